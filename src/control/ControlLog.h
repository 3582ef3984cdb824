#pragma once

#include <QLoggingCategory>

// The control server's and pairing's messages go to the "Control" category.
Q_DECLARE_LOGGING_CATEGORY(lcControl)
