#pragma once

#include <QString>

namespace lumora::test {

// The fresh folder that XDG_DATA_HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME point into for this run,
// so no test ever touches a real show.
QString sandboxFolder();

}  // namespace lumora::test
