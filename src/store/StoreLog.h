/*
 * Lets any source that includes it log to the store's categories.
 */
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStoreShow)
Q_DECLARE_LOGGING_CATEGORY(lcStoreControl)
