/*
 * Converts a colour of any QColor spec to red, green and blue between 0 and 1, with white for
 * invalid ones.
 */
#include "ui/inspector/rules/RgbComponents.h"

#include "model/core/Numbers.h"

namespace lumora {

RGB rgbComponents(const QColor& color) {
    if (!color.isValid()) return RGB{1, 1, 1};
    const QColor srgb = color.convertTo(QColor::Rgb);
    if (!srgb.isValid()) return RGB{1, 1, 1};
    return RGB{num::clamp(srgb.redF(), 0, 1), num::clamp(srgb.greenF(), 0, 1), num::clamp(srgb.blueF(), 0, 1)};
}

}  // namespace lumora
