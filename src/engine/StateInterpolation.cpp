/*
 * Blends two fixture states in place: `to` enters as the target and leaves as the mix at x. Fields
 * not named here hold the target's value as soon as x is above 0.
 */
#include "engine/StateInterpolation.h"

#include "engine/LightingEngine.h"
#include "model/look/FixtureState.h"

namespace lumora {

namespace {

double lerp(double a, double b, double x) { return a + (b - a) * x; }

// A level missing on one side counts as 0: none to 0.8 at x 0.25 gives 0.2.
std::optional<double> lerpLevel(const std::optional<double>& a, const std::optional<double>& b, double x) {
    if (!a && !b) return std::nullopt;
    return lerp(a.value_or(0), b.value_or(0), x);
}

}  // namespace

void interpolateInto(const FixtureState& from, FixtureState& to, double x) {
    if (x >= 1) return;
    if (x <= 0) {
        to = from;
        return;
    }
    // Both tests run before any field of `to` is written, so they judge the target and not a
    // half-blended state.
    const bool fromDark = LightingEngine::isDark(from);
    const bool toDark = LightingEngine::isDark(to);
    to.intensity = lerp(from.intensity, to.intensity, x);
    if (fromDark) {
        // a fixture coming up from dark shows the new colour from the start
    } else if (toDark) {
        to.color = from.color;
    } else {
        to.color = {lerp(from.color.r, to.color.r, x), lerp(from.color.g, to.color.g, x), lerp(from.color.b, to.color.b, x)};
    }
    to.white = lerpLevel(from.white, to.white, x);
    to.amber = lerpLevel(from.amber, to.amber, x);
    to.uv = lerpLevel(from.uv, to.uv, x);
    to.pan = lerp(from.pan, to.pan, x);
    to.tilt = lerp(from.tilt, to.tilt, x);
    to.zoom = lerp(from.zoom, to.zoom, x);
    to.focus = lerp(from.focus, to.focus, x);
    to.iris = lerp(from.iris, to.iris, x);
    to.frost = lerp(from.frost, to.frost, x);
    to.goboSpin = lerp(from.goboSpin, to.goboSpin, x);
    to.prismSpin = lerp(from.prismSpin, to.prismSpin, x);
    // Strobe is not blended but switches over at the midpoint.
    if (x < 0.5) to.strobe = from.strobe;
}

}  // namespace lumora
