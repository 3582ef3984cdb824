#pragma once

#include <cstddef>
#include <vector>

#include "model/look/ColorGradient.h"
#include "model/rig/FixtureProfile.h"
#include "model/look/RGB.h"

namespace lumora::ColorGradient {

// Where each cell of one fixture lies along a gradient inside it: round the fixture for `around`,
// out from its middle for any other direction. One value in 0...1 per cell, in cell order.
std::vector<double> cellPlaces(const FixtureProfile::Physical& physical, int cells, Direction direction);

// The colour a target takes under a style: the smooth colour at its position (wrapping when the
// gradient runs around), its band, or the stops in turn by its index in the order.
RGB styledColor(const std::vector<RGB>& stops, Style style, Direction direction, double position, size_t index);

}  // namespace lumora::ColorGradient
