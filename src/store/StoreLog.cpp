/*
 * Defines the store's two logging categories, which StoreLog.h declares.
 */
#include "store/StoreLog.h"

Q_LOGGING_CATEGORY(lcStoreShow, "com.orvane.lumora.Show")
Q_LOGGING_CATEGORY(lcStoreControl, "com.orvane.lumora.Control")
