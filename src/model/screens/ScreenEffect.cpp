/*
 * Supplies the starting values for each kind of effect and carries effects to and from JSON by the
 * kind's word.
 */
#include "model/screens/ScreenEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QJsonObject>

#include "model/core/Numbers.h"

namespace lumora {

ScreenEffect ScreenEffect::defaults(Kind kind) {
    switch (kind) {
    case Kind::hue: return {kind, 30, std::nullopt, std::nullopt};
    // The amount is added to 1 when applied, so −0.3 multiplies the distance from grey by 0.7;
    // brightness scales the channels the same way.
    case Kind::saturation: return {kind, -0.3, std::nullopt, std::nullopt};
    case Kind::brightness: return {kind, -0.3, std::nullopt, std::nullopt};
    // Goes 40% of the way to the colour: a blue of 0 becomes 0.2 × 0.4 = 0.08.
    case Kind::tint: return {kind, 0.4, ScreenColor{1, 0.6, 0.2, 1}, std::nullopt};
    case Kind::blur: return {kind, 12, std::nullopt, std::nullopt};
    case Kind::beatPulse: return {kind, 0.4, std::nullopt, 1};
    case Kind::beatFlash: return {kind, 0.6, std::nullopt, 4};
    }
    // Reached only by a value outside the enum, as the switch returns for every named kind.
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
    // Required because an amount means nothing without its kind.
    e.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, screenEffectKindNames); });
    e.amount = json::forgiving(o, "amount", e.amount, json::toDouble);
    e.color = json::optionalForgiving(o, "color", screenColorFromJson);
    e.beats = json::optionalForgiving(o, "beats", json::toDouble);
    return e;
}

}  // namespace lumora
