/*
 * Turns an optional scene type into a Qt colour from 0 to 1 components.
 */
#include "ui/scenes/model/ScenesColors.h"

namespace lumora::ScenesColor {

QColor forType(const std::optional<SceneType>& type) {
    if (!type) return cyan();
    const RGB c = color(*type);
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b));
}

}  // namespace lumora::ScenesColor
