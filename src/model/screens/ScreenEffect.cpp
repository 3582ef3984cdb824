#include "model/screens/ScreenEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonObject>

#include "model/core/Numbers.h"

namespace lumora {

namespace {

constexpr double shortestBeatPeriod = 0.0625;

// Turns the hue by `turns` of a whole turn, keeping saturation and value.
void turnHue(double& r, double& g, double& b, double turns) {
    const double top = std::max({r, g, b});
    const double delta = top - std::min({r, g, b});
    double hue = 0;
    if (delta != 0) {
        if (top == r) hue = std::fmod((g - b) / delta, 6.0);
        else if (top == g) hue = (b - r) / delta + 2;
        else hue = (r - g) / delta + 4;
        hue /= 6;
        if (hue < 0) hue += 1;
    }
    const double saturation = top == 0 ? 0 : delta / top;
    const double h6 = num::fraction(hue + turns) * 6;
    const double chroma = saturation * top;
    const double x = chroma * (1 - std::abs(std::fmod(h6, 2.0) - 1));
    const double m = top - chroma;
    double rr = 0, gg = 0, bb = 0;
    switch (std::min(int(h6), 5)) {
    case 0: rr = chroma, gg = x; break;
    case 1: rr = x, gg = chroma; break;
    case 2: gg = chroma, bb = x; break;
    case 3: gg = x, bb = chroma; break;
    case 4: rr = x, bb = chroma; break;
    default: rr = chroma, bb = x; break;
    }
    r = rr + m;
    g = gg + m;
    b = bb + m;
}

}  // namespace

ScreenColor ScreenEffect::apply(const std::vector<ScreenEffect>& effects, ScreenColor c, double beats) {
    for (const ScreenEffect& e : effects) {
        const double k = 1 + num::clamp(e.amount, -1, 1);
        const double p = num::clamp(e.amount, 0, 1);
        const double period = e.beats ? num::clamp(*e.beats, shortestBeatPeriod, std::numeric_limits<double>::max()) : 1;
        switch (e.kind) {
        case Kind::hue: turnHue(c.r, c.g, c.b, e.amount / 360); break;
        case Kind::saturation: {
            const double luma = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
            for (double* ch : {&c.r, &c.g, &c.b}) *ch = num::clamp(luma + (*ch - luma) * k, 0, 1);
            break;
        }
        case Kind::brightness:
            for (double* ch : {&c.r, &c.g, &c.b}) *ch = num::clamp(*ch * k, 0, 1);
            break;
        case Kind::tint: {
            const ScreenColor target = e.color.value_or(ScreenColor{1, 1, 1, 1});
            c.r += (target.r - c.r) * p;
            c.g += (target.g - c.g) * p;
            c.b += (target.b - c.b) * p;
            break;
        }
        case Kind::blur: break;
        case Kind::beatPulse: {
            const double f = num::fraction(beats / period);
            const double keep = 1 - p * (1 - f) * (1 - f);
            c.r *= keep;
            c.g *= keep;
            c.b *= keep;
            break;
        }
        case Kind::beatFlash: {
            const double f = num::fraction(beats / period);
            const double fall = std::max(0.0, 1 - f * period / std::min(period, 0.5));
            const double w = fall * fall * p;
            c.r += (1 - c.r) * w;
            c.g += (1 - c.g) * w;
            c.b += (1 - c.b) * w;
            break;
        }
        }
    }
    return c;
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
