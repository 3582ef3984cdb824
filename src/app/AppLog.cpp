/*
 * Holds the one definition behind the header's declaration of the lcAppShow category.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcAppShow, "com.orvane.lumora.Show")
