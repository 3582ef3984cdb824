#include "model/screens/ScreenColor.h"

#include <QJsonObject>

#include <algorithm>

#include "model/core/Numbers.h"
#include "model/json/Json.h"

namespace lumora {

ScreenColor ScreenColor::sampleGradient(const std::vector<ScreenColor>& c, double t) {
    const size_t n = c.size();
    if (n == 0) return {0, 0, 0, 1};
    if (n == 1) return c[0];
    const double x = double(n - 1) * num::clamp(t, 0, 1);
    const size_t i = std::min(n - 2, size_t(x));
    const double f = x - double(i);
    const ScreenColor& a = c[i];
    const ScreenColor& b = c[i + 1];
    return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

QJsonValue toJson(const ScreenColor& c) { return QJsonObject{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

ScreenColor screenColorFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenColor c;
    c.r = json::forgiving(o, "r", c.r, json::toDouble);
    c.g = json::forgiving(o, "g", c.g, json::toDouble);
    c.b = json::forgiving(o, "b", c.b, json::toDouble);
    c.a = json::forgiving(o, "a", c.a, json::toDouble);
    return c;
}

}  // namespace lumora
