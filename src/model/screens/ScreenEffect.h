#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QJsonValue>

#include "model/json/Json.h"
#include "model/screens/ScreenColor.h"

namespace lumora {

// One step of a layer's or backdrop's effect chain.
struct ScreenEffect {
    enum class Kind { hue, saturation, brightness, tint, blur, beatPulse, beatFlash };

    Kind kind = Kind::hue;
    double amount = 0;  // its scale depends on the kind (degrees for hue)
    std::optional<ScreenColor> color;
    std::optional<double> beats;

    bool operator==(const ScreenEffect&) const = default;

    // The effect added when the operator picks a kind.
    static ScreenEffect defaults(Kind kind);
    static bool isBeat(Kind kind) { return kind == Kind::beatPulse || kind == Kind::beatFlash; }

    // The colour after every effect in order at a beat position; alpha is never changed.
    static ScreenColor apply(const std::vector<ScreenEffect>& effects, ScreenColor color, double beats);
};

inline constexpr std::array<json::EnumName<ScreenEffect::Kind>, 7> screenEffectKindNames{{
    {ScreenEffect::Kind::hue, "hue"},
    {ScreenEffect::Kind::saturation, "saturation"},
    {ScreenEffect::Kind::brightness, "brightness"},
    {ScreenEffect::Kind::tint, "tint"},
    {ScreenEffect::Kind::blur, "blur"},
    {ScreenEffect::Kind::beatPulse, "beatPulse"},
    {ScreenEffect::Kind::beatFlash, "beatFlash"},
}};

QJsonValue toJson(const ScreenEffect& e);
// Fails for a kind that is not one of the words; other keys take their defaults.
ScreenEffect screenEffectFromJson(const QJsonValue& v);

}  // namespace lumora
