#pragma once

#include <vector>

#include "model/rig/HouseStyle.h"
#include "model/geometry/Vec3.h"

namespace lumora {

struct Stage;

// Where one new house fixture goes and which way its base faces (degrees, as PatchedFixture::yaw).
struct HousePlacement {
    Vec3 position;
    double yaw = 0;
    bool operator==(const HousePlacement&) const = default;
};

// Places `count` new house fixtures of one style around the room: cans and pendants in a grid over
// the house, sconces and coves in facing pairs on the side walls. Pure; empty below one fixture.
std::vector<HousePlacement> houseLightPositions(const Stage& stage, int count, HouseStyle style);

}  // namespace lumora
