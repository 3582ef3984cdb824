#pragma once

#include <vector>

#include <QJsonValue>

namespace lumora {
namespace json {
class FastValue;
}  // namespace json

// A colour on the screens, components from 0 to 1 in use (not clamped here).
struct ScreenColor {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    bool operator==(const ScreenColor&) const = default;

    // The colour of a gradient of evenly spread stops at t (0 to 1, held there); opaque black
    // without stops. Inline: the engine samples gradients for every screen-coloured fixture.
    static ScreenColor sampleGradient(const std::vector<ScreenColor>& colors, double t) {
        const size_t n = colors.size();
        if (n == 0) return {0, 0, 0, 1};
        if (n == 1) return colors[0];
        const double x = double(n - 1) * (t >= 0 ? (t <= 1 ? t : 1) : 0);
        const size_t i = size_t(x) < n - 2 ? size_t(x) : n - 2;
        const double f = x - double(i);
        const ScreenColor& a = colors[i];
        const ScreenColor& b = colors[i + 1];
        return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
    }
};

QJsonValue toJson(const ScreenColor& c);
// Fails only for a value that is not an object; each component takes its own default.
ScreenColor screenColorFromJson(const QJsonValue& v);
// The same rule over the fast reader's value (events read in bulk).
ScreenColor screenColorFromFastJson(const json::FastValue& v);

}  // namespace lumora
