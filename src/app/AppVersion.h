#pragma once

#include <QString>

namespace lumora {

// "Lumora" and the application's version, joined by a space; "Lumora" alone when none is set.
QString appVersion();

}  // namespace lumora
