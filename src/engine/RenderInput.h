#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "model/look/FixtureState.h"

namespace lumora {

// Whether two states render alike for certain: every number bit for bit (0 and -0, or two NaNs
// with different payloads, count as different; the same NaN as the same), every map entry alike.
// Cheaper than a render, and never says "same" for states that could render differently.
namespace renderinput {

inline bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
inline bool same(const RGB& a, const RGB& b) { return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b); }
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

}  // namespace renderinput

// The same but for pan and tilt: a moving head running a position effect.
inline bool sameRenderInputButAim(const FixtureState& a, const FixtureState& b) {
    using renderinput::same;
    if (!(same(a.intensity, b.intensity) && same(a.color, b.color) && same(a.white, b.white) &&
          same(a.amber, b.amber) && same(a.uv, b.uv) && same(a.zoom, b.zoom) && same(a.focus, b.focus) && same(a.iris, b.iris) && same(a.frost, b.frost) &&
          same(a.strobe, b.strobe) && same(a.goboSpin, b.goboSpin) && same(a.prismSpin, b.prismSpin) &&
          same(a.cct, b.cct)))
        return false;
    if (a.cells.size() != b.cells.size()) return false;
    for (auto x = a.cells.begin(), y = b.cells.begin(); x != a.cells.end(); ++x, ++y)
        if (x->first != y->first || !same(x->second.intensity, y->second.intensity) || !same(x->second.color, y->second.color))
            return false;
    // Most states pick nothing, set nothing by hand and follow no gradient: no call for those.
    const auto sameMap = [](const auto& x, const auto& y) { return (x.empty() && y.empty()) || x == y; };
    return sameMap(a.picks, b.picks) && sameMap(a.raw, b.raw) && ((!a.gradient && !b.gradient) || a.gradient == b.gradient);
}

inline bool sameRenderInput(const FixtureState& a, const FixtureState& b) {
    return renderinput::same(a.pan, b.pan) && renderinput::same(a.tilt, b.tilt) && sameRenderInputButAim(a, b);
}

}  // namespace lumora
