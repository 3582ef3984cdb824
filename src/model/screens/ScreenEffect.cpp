#include "model/screens/ScreenEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonObject>

#include "model/core/Numbers.h"

namespace lumora {

void ScreenEffect::turnHue(double& r, double& g, double& b, double turns) {
    const double top = std::max(r, std::max(g, b));
    const double delta = top - std::min(r, std::min(g, b));
    // A grey has no hue: it comes back as it went in.
    if (delta == 0) return;
    double sixths;  // the hue in sixths of a turn, 0 to 6
    if (top == r) {
        sixths = (g - b) / delta;
        if (sixths < 0) sixths += 6;
    } else if (top == g) {
        sixths = (b - r) / delta + 2;
    } else {
        sixths = (r - g) / delta + 4;
    }
    const double h6 = num::fraction(sixths * (1.0 / 6) + turns) * 6;
    const int sector = std::min(int(h6), 5);
    // The chroma is saturation × value, which is the spread itself.
    const double chroma = delta;
    const double x = chroma * (1 - std::abs(h6 - double(sector & ~1) - 1));
    const double m = top - chroma;
    switch (sector) {
    case 0: r = top, g = x + m, b = m; break;
    case 1: r = x + m, g = top, b = m; break;
    case 2: r = m, g = top, b = x + m; break;
    case 3: r = m, g = x + m, b = top; break;
    case 4: r = x + m, g = m, b = top; break;
    default: r = top, g = m, b = x + m; break;
    }
}

ScreenEffect ScreenEffect::defaults(Kind kind) {
    switch (kind) {
    case Kind::hue: return {kind, 30, std::nullopt, std::nullopt};
    case Kind::saturation: return {kind, -0.3, std::nullopt, std::nullopt};
    case Kind::brightness: return {kind, -0.3, std::nullopt, std::nullopt};
    case Kind::tint: return {kind, 0.4, ScreenColor{1, 0.6, 0.2, 1}, std::nullopt};
    case Kind::blur: return {kind, 12, std::nullopt, std::nullopt};
    case Kind::beatPulse: return {kind, 0.4, std::nullopt, 1};
    case Kind::beatFlash: return {kind, 0.6, std::nullopt, 4};
    }
    return {kind, 0, std::nullopt, std::nullopt};
}

QJsonValue toJson(const ScreenEffect& e) {
    QJsonObject o{{"kind", json::enumToJson(e.kind, screenEffectKindNames)}, {"amount", e.amount}};
    json::putOptional(o, "color", e.color, [](const ScreenColor& c) { return toJson(c); });
    json::putOptional(o, "beats", e.beats, [](double b) { return QJsonValue(b); });
    return o;
}

ScreenEffect screenEffectFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenEffect e;
    e.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, screenEffectKindNames); });
    e.amount = json::forgiving(o, "amount", e.amount, json::toDouble);
    e.color = json::optionalForgiving(o, "color", screenColorFromJson);
    e.beats = json::optionalForgiving(o, "beats", json::toDouble);
    return e;
}

}  // namespace lumora
