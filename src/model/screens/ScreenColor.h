#pragma once

#include <vector>

#include <QJsonValue>

namespace lumora {

// A colour on the screens, components from 0 to 1 in use (not clamped here).
struct ScreenColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    bool operator==(const ScreenColor&) const = default;

    // The colour of a gradient of evenly spread stops at t (0 to 1, held there); opaque black
    // without stops.
    static ScreenColor sampleGradient(const std::vector<ScreenColor>& colors, double t);
};

QJsonValue toJson(const ScreenColor& c);
// Fails only for a value that is not an object; each component takes its own default.
ScreenColor screenColorFromJson(const QJsonValue& v);

}  // namespace lumora
