/*
 * Defines the category once, under the name logging rules filter by.
 */
#include "control/ControlLog.h"

Q_LOGGING_CATEGORY(lcControl, "com.orvane.lumora.Control")
