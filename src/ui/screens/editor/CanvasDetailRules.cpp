/*
 * Turns typed sizes and ids, light counts and colours into the values and texts that the canvas
 * detail stores or shows, keeping no state.
 */
#include "ui/screens/editor/CanvasDetailRules.h"

#include <algorithm>
#include <cmath>

#include <QColorSpace>
#include <QSet>

namespace lumora {

std::optional<qint64> CanvasDetailRules::heldPixels(double typed) {
    if (!std::isfinite(typed)) return std::nullopt;
    // Held first: a cast of a huge double to an integer is undefined.
    const double held = std::clamp(typed, double(kLeastPixels), double(kMostPixels));
    // 1919.5 becomes 1920, and 0.2 was already held to 1.
    return std::max<qint64>(kLeastPixels, std::llround(held));
}

QString CanvasDetailRules::askedID(const QString& typed) { return ScreenLayout::uniqueID(typed, {}); }

std::optional<QString> CanvasDetailRules::setIntoText(qsizetype count) {
    if (count <= 0) return std::nullopt;
    const QString lights = count == 1 ? QStringLiteral("1 light") : QStringLiteral("%1 lights").arg(count);
    return QStringLiteral("\u25CF %1 set into it will take its colour").arg(lights);
}

QColor CanvasDetailRules::wellColor(const ScreenColor& c) {
    // The finite test comes first because clamp lets NaN through. An infinite channel becomes 0,
    // not 1.
    auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(float(unit(c.r)), float(unit(c.g)), float(unit(c.b)), float(unit(c.a)));
}

ScreenColor CanvasDetailRules::pickedColor(const QColor& picked) {
    if (!picked.isValid()) return kBlack;
    // The channels are read as RGB, so a colour picked in another model, such as HSV, is converted
    // first.
    const QColor rgb = picked.toRgb();
    if (!rgb.isValid()) return kBlack;
    return {rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

}  // namespace lumora
