#pragma once

#include <array>

#include "model/rig/FixtureAttribute.h"
#include "model/look/FixtureState.h"

namespace lumora {

// What a dark fixture takes from its preposition, and what a recall moves in the dark.
inline constexpr std::array<FixtureAttribute, 5> darkMoveGroups{FixtureAttribute::color, FixtureAttribute::position,
                                                                FixtureAttribute::beam, FixtureAttribute::spins,
                                                                FixtureAttribute::picks};

inline const FixtureState darkState{};

}  // namespace lumora
