/*
 * Turns a target's place along a gradient into a colour in three ways, and gives the gradient's
 * choices their menu and saved text. The lookups depend only on the stops and the place handed to
 * them. The name tables in the header serve both writing and reading, so changing an entry there
 * also changes which saved text can be read.
 */
#include "model/look/ColorGradient.h"

#include <algorithm>
#include <cmath>

#include "model/core/Numbers.h"

namespace lumora {
namespace ColorGradient {

namespace {
constexpr RGB white{1, 1, 1};

RGB mix(const RGB& a, const RGB& b, double u) {
    return {a.r + u * (b.r - a.r), a.g + u * (b.g - a.g), a.b + u * (b.b - a.b)};
}
}  // namespace

QString label(Direction d) {
    switch (d) {
    case Direction::leftToRight: return QStringLiteral("Left → right");
    case Direction::frontToBack: return QStringLiteral("Front → back");
    case Direction::bottomToTop: return QStringLiteral("Bottom → top");
    case Direction::centerOut: return QStringLiteral("Center out");
    case Direction::middleOut: return QStringLiteral("Middle of each out");
    case Direction::around: return QStringLiteral("Around each");
    case Direction::selectionOrder: return QStringLiteral("Fixture order");
    }
    return {};
}

RGB color(const std::vector<RGB>& stops, double position, bool wraps) {
    const size_t n = stops.size();
    if (n == 0) return white;
    // One stop has no neighbour to blend with, and unwrapped it would leave zero segments, so
    // segments - 1 would wrap round to a huge index.
    if (n == 1) return stops[0];
    double t;
    size_t segments;
    if (wraps) {
        // A position that is not finite has no fraction; it lands on the first stop as it does unwrapped.
        t = std::isfinite(position) ? position - std::floor(position) : 0;
        segments = n;
    } else {
        t = num::clamp(position, 0, 1);
        segments = n - 1;
    }
    const double f = double(segments) * t;
    // With three stops at 0.75, unwrapped f is 1.5, halfway from the second stop to the third.
    // Wrapped, f is 2.25, a quarter of the way from the last stop back to the first. The min keeps
    // t = 1 in the final segment, where the blend fraction becomes 1.
    const size_t i = std::min(segments - 1, size_t(std::floor(f)));
    const size_t next = i + 1 == n ? 0 : i + 1;
    return mix(stops[i], stops[next], f - double(i));
}

RGB bandColor(const std::vector<RGB>& stops, double position) {
    const size_t n = stops.size();
    if (n == 0) return white;
    const double t = num::clamp(position, 0, 1);
    // Three stops at 0.5 give floor(1.5), the second band; at 1 the product is 3, which the min
    // brings back to the last.
    return stops[std::min(n - 1, size_t(std::floor(double(n) * t)))];
}

RGB alternateColor(const std::vector<RGB>& stops, size_t index) {
    if (stops.empty()) return white;
    return stops[index % stops.size()];
}

}  // namespace ColorGradient

QJsonValue toJson(ColorGradient::Style s) { return json::enumToJson(s, ColorGradient::styleNames); }
QJsonValue toJson(ColorGradient::Direction d) { return json::enumToJson(d, ColorGradient::directionNames); }

ColorGradient::Style gradientStyleFromJson(const QJsonValue& v) {
    return json::enumFromJson(v, ColorGradient::styleNames);
}

ColorGradient::Direction gradientDirectionFromJson(const QJsonValue& v) {
    return json::enumFromJson(v, ColorGradient::directionNames);
}

}  // namespace lumora
