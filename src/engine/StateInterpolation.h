#pragma once

namespace lumora {

struct FixtureState;

// `to` becomes from.interpolated(to, x) in place, so the maps it carries keep their storage.
void interpolateInto(const FixtureState& from, FixtureState& to, double x);

}  // namespace lumora
