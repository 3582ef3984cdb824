#pragma once

#include <QLoggingCategory>

// The engine's messages go to the "Output" category.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
