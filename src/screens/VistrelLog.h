#pragma once

#include <QLoggingCategory>

// The screens link's log: tokens, the launcher.
Q_DECLARE_LOGGING_CATEGORY(lcVistrel)
