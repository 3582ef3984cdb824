#pragma once

#include <QString>

namespace lumora {

// The show file in the application-support folder.
QString showFilePath();

}  // namespace lumora
