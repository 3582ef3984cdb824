#pragma once

#include <vector>

#include "model/rig/PatchedFixture.h"

namespace lumora {

// The console's one order of fixtures: by number, ascending; equal numbers keep their order.
void sortByFixtureNumber(std::vector<PatchedFixture>& fixtures);

}  // namespace lumora
