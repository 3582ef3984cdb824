/*
 * Holds the single definition behind lcEngine, which the header only declares.
 */
#include "engine/EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "com.orvane.lumora.Output")
