/*
 * Works out overlaps and fitted positions of pixel rectangles, and carries rectangles and sizes to
 * and from JSON.
 */
#include "model/screens/ScreenGeometry.h"

#include <algorithm>

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

std::optional<ScreenRect> ScreenRect::intersection(const ScreenRect& o) const {
    const double left = std::max(x, o.x);
    const double top = std::max(y, o.y);
    const double right = std::min(x + width, o.x + o.width);
    const double bottom = std::min(y + height, o.y + o.height);
    // Strict comparisons, so a shared edge is no overlap. Spans 0 to 100 and 60 to 160 give left
    // 60 and right 100, a width of 40.
    if (!(left < right && top < bottom)) return std::nullopt;
    return ScreenRect{left, top, right - left, bottom - top};
}

ScreenRect frame(ScreenFit fit, double a, double b, const ScreenRect& target) {
    // Written as a negation so that a NaN size also returns the target; it also keeps the
    // divisions below from dividing by zero.
    if (!(a > 0 && b > 0)) return target;
    double sx = target.width / a;
    double sy = target.height / b;
    switch (fit) {
    case ScreenFit::fit: sx = sy = std::min(sx, sy); break;
    case ScreenFit::fill: sx = sy = std::max(sx, sy); break;
    case ScreenFit::stretch: break;
    case ScreenFit::none: sx = sy = 1; break;
    }
    // Half the leftover space goes on each side. A 1600 × 900 picture fitted into 1000 × 1000
    // scales by 0.625 to 1000 × 562.5 and starts 218.75 down. Under fill the leftover is negative,
    // so the picture overhangs equally on both sides.
    return {target.x + (target.width - a * sx) / 2, target.y + (target.height - b * sy) / 2, a * sx, b * sy};
}

QJsonValue toJson(const ScreenRect& r) {
    return QJsonObject{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

QJsonValue toJson(const ScreenSize& s) {
    // A double holds whole numbers exactly up to 2^53, far beyond a usual picture size.
    return QJsonObject{{"width", double(s.width)}, {"height", double(s.height)}};
}

ScreenRect screenRectFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenRect r;
    r.x = json::forgiving(o, "x", r.x, json::toDouble);
    r.y = json::forgiving(o, "y", r.y, json::toDouble);
    r.width = json::forgiving(o, "width", r.width, json::toDouble);
    r.height = json::forgiving(o, "height", r.height, json::toDouble);
    return r;
}

ScreenSize screenSizeFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenSize s;
    s.width = json::forgiving(o, "width", s.width, json::toInt64);
    s.height = json::forgiving(o, "height", s.height, json::toInt64);
    return s;
}

}  // namespace lumora
