#pragma once

#include <map>
#include <vector>

#include <QString>

#include "model/rig/FixtureProfile.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// Where fixtures that take their colour from a screen sample it: each fixture's own point on the
// nearest screen within `within` metres, then one point per cell on that same canvas, with a
// radius of half the cells' spacing on the screen (at least 1 pixel, at most `radius`).
// The callers pass the fixtures whose colorFromScreen is on, 0.5 m and 8 pixels.
std::vector<ScreenSamplePoint> fixtureSamplePoints(const std::vector<PatchedFixture>& fixtures,
                                                   const std::map<QString, FixtureProfile>& profiles,
                                                   const std::vector<ScreenCanvas>& canvases, double within, double radius);

}  // namespace lumora
