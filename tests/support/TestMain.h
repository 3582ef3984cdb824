#pragma once

#include <QString>

namespace lumora::test {

// The fresh folder that XDG_DATA_HOME, XDG_CACHE_HOME and XDG_CONFIG_HOME point into for this run,
// so no test ever touches a real show.
QString sandboxFolder();

// Points those three variables into `folder` (and Qt at its offscreen platform unless told otherwise);
// every test program's main calls it before making its application object.
void enterSandbox(const QString& folder);

}  // namespace lumora::test
