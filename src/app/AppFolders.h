#pragma once

#include <QString>

namespace lumora {

// The application-support folder "com.orvane.lumora" under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), and the show file in it.
QString appSupportFolder();
QString showFilePath();

// The INI file of the user defaults: "com.orvane.lumora/lumora.ini" under $XDG_CONFIG_HOME
// (else ~/.config).
QString userDefaultsFile();

}  // namespace lumora
