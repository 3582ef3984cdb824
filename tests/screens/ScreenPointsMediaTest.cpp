/*
 * Checks that pushing the rig gives the lighting engine sample points for the fixture that takes
 * its colour from the screens, and none for the other. The show is put in the store first, then
 * pushed, then read back from the engine.
 */
#include "screens/ScreenPointsMedia.h"

#include <mutex>

#include <gtest/gtest.h>

#include "ScreenWall.h"
#include "engine/EngineRigs.h"
#include "store/StoreHarness.h"

using namespace lumora;
using namespace lumora::test;

TEST(ScreenPointsMedia, TheRigPushGivesTheEngineEachScreenColouredFixturesPointAndCells) {
    StoreHarness h;
    h.services.media = std::make_shared<ScreenPointsMedia>();
    h.open(std::nullopt);
    PatchedFixture bar = patched(1, "bar");
    bar.position = {0, 3, -3.8};
    bar.colorFromScreen = true;
    PatchedFixture par = patched(2, "par", 1, 20);
    par.position = {0.5, 3, -3.8};
    h.store->changeShow([&](ShowFile& s) {
        s.screens = wallLayout();
        s.fixtures = {bar, par};
        s.profiles = {{"bar", barProfile()}, {"par", parProfile()}};
    });
    h.store->pushRig();
    // The rig is read by reference, so the engine's lock is held until the last expectation.
    std::lock_guard guard(h.store->engine().lock);
    const LightingEngine::Rig& rig = h.store->engine().rig();
    ASSERT_EQ(rig.screenPoints.size(), 1u);
    EXPECT_EQ(rig.screenPoints.at(bar.id).canvas, "wall");
    ASSERT_EQ(rig.screenCellPoints.size(), 1u);
    EXPECT_EQ(rig.screenCellPoints.at(bar.id).size(), 3u);
}
