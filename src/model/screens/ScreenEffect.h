#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <QJsonValue>

#include "model/core/Numbers.h"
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

    // The colour after every effect in order at a beat position; alpha is never changed. Always
    // inline: the engine runs it for every layer over every screen-coloured fixture each frame.
    static ScreenColor apply(const std::vector<ScreenEffect>& effects, ScreenColor color, double beats);

    // Turns the hue by `turns` of a whole turn, keeping saturation and value.
    static void turnHue(double& r, double& g, double& b, double turns);
    // The period of a beat effect: its beats held to a sixteenth or more (NaN gives a sixteenth), else one.
    static double beatPeriod(const std::optional<double>& beats) {
        constexpr double shortest = 0.0625, longest = std::numeric_limits<double>::max();
        if (!beats) return 1;
        const double b = *beats;
        const double below = b < longest ? b : longest;
        return b >= shortest ? below : shortest;
    }
};

// Sums and masks rather than branches: across a gradient, which channel is largest and where the
// turned hue lands change from point to point, and each mispredicted jump costs more than all the sums.
[[gnu::always_inline]] inline void ScreenEffect::turnHue(double& r, double& g, double& b, double turns) {
    const double top = std::max(r, std::max(g, b));
    const double spread = top - std::min(r, std::min(g, b));
    // A grey has no hue: its spread of 0 brings every channel back to `top`, whatever the hue says.
    const double d = spread > 0 ? spread : 1;
    const double redTop = r == top;
    const double greenTop = (1 - redTop) * (g == top);
    const double blueTop = 1 - redTop - greenTop;
    // The hue in sixths of a turn, from the largest channel: above −1 (red's below 0 wraps round).
    const double sixths = (redTop * (g - b) + greenTop * (b - r) + blueTop * (r - g)) / d + greenTop * 2 + blueTop * 4;
    // Turned and kept above 0, so that its whole part is a plain truncation whatever the colour.
    const double turned = sixths * (1.0 / 6) + 1 + num::fraction(turns);
    const double h6 = (turned - double(int64_t(turned))) * 6;
    // Saturation × value is the spread, but for a largest channel of 0 (a colour read from outside
    // 0…1), whose saturation counts as 0.
    const double chroma = top != 0 ? spread : 0;
    // Each channel is full over its own third of the circle and falls off over the sixth each side.
    const auto channel = [&](double n) {
        const double k = n + h6 - 6 * double(n + h6 >= 6);
        return top - chroma * num::clamp01(std::min(k, 4 - k));
    };
    const double red = channel(5), green = channel(3), blue = channel(1);
    r = red;
    g = green;
    b = blue;
}

[[gnu::always_inline]] inline ScreenColor ScreenEffect::apply(const std::vector<ScreenEffect>& effects, ScreenColor c, double beats) {
    double r = c.r, g = c.g, b = c.b;
    for (const ScreenEffect& e : effects) {
        switch (e.kind) {
        case Kind::hue: turnHue(r, g, b, e.amount * (1.0 / 360)); break;
        case Kind::saturation: {
            const double k = 1 + num::clamp(e.amount, -1, 1);
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            r = num::clamp01(luma + (r - luma) * k);
            g = num::clamp01(luma + (g - luma) * k);
            b = num::clamp01(luma + (b - luma) * k);
            break;
        }
        case Kind::brightness: {
            const double k = 1 + num::clamp(e.amount, -1, 1);
            r = num::clamp01(r * k);
            g = num::clamp01(g * k);
            b = num::clamp01(b * k);
            break;
        }
        case Kind::tint: {
            const double p = num::clamp01(e.amount);
            const ScreenColor target = e.color.value_or(ScreenColor{1, 1, 1, 1});
            r += (target.r - r) * p;
            g += (target.g - g) * p;
            b += (target.b - b) * p;
            break;
        }
        case Kind::blur: break;
        case Kind::beatPulse: {
            // Darkest on each period's start, back to full just before the next.
            const double f = num::fraction(beats / beatPeriod(e.beats));
            const double keep = 1 - num::clamp01(e.amount) * (1 - f) * (1 - f);
            r *= keep;
            g *= keep;
            b *= keep;
            break;
        }
        case Kind::beatFlash: {
            // Toward white on each period's start, fading out over at most half a beat.
            const double period = beatPeriod(e.beats);
            const double f = num::fraction(beats / period);
            // f·P / min(P, ½) without a second division: P / min(P, ½) is 1 up to half a beat, else 2P.
            const double fall = std::max(0.0, 1 - f * std::max(1.0, 2 * period));
            const double w = fall * fall * num::clamp01(e.amount);
            r += (1 - r) * w;
            g += (1 - g) * w;
            b += (1 - b) * w;
            break;
        }
        }
    }
    return {r, g, b, c.a};
}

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
