#pragma once

#include <QString>

namespace lumora {

// The application-support folder "com.orvane.lumora" under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), and the show file in it.
QString appSupportFolder();
QString showFilePath();

}  // namespace lumora
