#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcAppShow, "com.orvane.lumora.Show")
Q_LOGGING_CATEGORY(lcVistrel, "com.orvane.lumora.Vistrel")
