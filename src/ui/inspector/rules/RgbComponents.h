#pragma once

#include <QColor>

#include "model/look/RGB.h"

namespace lumora {

// A colour chosen in a colour dialog as the red, green and blue the show stores; white when it
// cannot be expressed in sRGB.
RGB rgbComponents(const QColor& color);

}  // namespace lumora
