/*
 * Defines the lcVistrel category that the header only declares.
 */
#include "screens/VistrelLog.h"

Q_LOGGING_CATEGORY(lcVistrel, "com.orvane.lumora.Vistrel")
