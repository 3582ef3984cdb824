/*
 * Gathers both kinds of engine sample points, one per whole fixture and one per cell, from the
 * same canvases and fixtures.
 */
#include "screens/ScreenPointsMedia.h"

#include "screens/ScreenLookBuilder.h"

namespace lumora {

EnginePoints ScreenPointsMedia::enginePoints(const std::vector<ScreenCanvas>& canvases,
                                             const std::vector<PatchedFixture>& fixtures,
                                             const std::map<QString, FixtureProfile>& profiles) const {
    // Only the cell points need the profiles, which tell how many cells a fixture has.
    return {ScreenLookBuilder::enginePoints(canvases, fixtures), ScreenLookBuilder::engineCellPoints(canvases, fixtures, profiles)};
}

}  // namespace lumora
