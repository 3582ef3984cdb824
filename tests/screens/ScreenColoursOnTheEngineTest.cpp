/*
 * Runs the lighting engine with a screen wall to check that fixtures set to take the screen's
 * colour follow what the look puts on it. WallRig patches two pars and installs the local colour
 * source and the layer builder. A test then shows backdrops, ticks the engine and looks at the
 * latest frame, in that order, because readings and emissions are taken from the frame.
 */
#include <memory>

#include <gtest/gtest.h>

#include "ScreenWall.h"
#include "engine/EngineHarness.h"
#include "engine/EngineRigs.h"
#include "model/json/Json.h"
#include "screens/FixtureSamplePoints.h"
#include "screens/LocalScreenColorSource.h"
#include "screens/ScreenLookBuilder.h"

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr ScreenColor wallRed{1, 0, 0, 1};

// A par in front of the wall's middle and one in front of its right column, both taking their
// colour from the screen, on an engine that works the wall's colours out itself.
struct WallRig {
    WallRig() : h(60, 0) {
        PatchedFixture middle = patched(1, "par", 1, 1);
        middle.position = {0, 3, -3.7};
        middle.colorFromScreen = true;
        PatchedFixture side = patched(2, "par", 1, 10);
        side.position = {2.8, 3, -3.7};
        side.colorFromScreen = true;
        LightingEngine::Rig rig = rigOf({middle, side}, {parProfile()});
        rig.screens = wallLayout();
        // The canvases must be in the rig by now. The pars add no cell points, so each id is the
        // plain fixture id and parses back into the map's key.
        for (const ScreenSamplePoint& p : fixtureSamplePoints(rig.fixtures, rig.profiles, rig.screens.canvases, 0.5, 8))
            rig.screenPoints[QUuid::fromString(p.id)] = p;
        h.pushRig(rig);
        h.locked([](LightingEngine& e) {
            e.screenSource = std::make_shared<LocalScreenColorSource>();
            e.layerBuilder = std::make_shared<ScreenLookBuilder>();
        });
    }

    void show(std::vector<Backdrop> backdrops, double now) {
        LookState look;
        look.states[idOf(1)] = lit(1);
        look.states[idOf(2)] = lit(1);
        look.backdrops = std::move(backdrops);
        h.setLook(look, 0, now);
    }

    ScreenColorReading reading(int n) {
        // The frame is held in a local because the iterator points into it. A fixture missing from
        // the readings counts as nothing.
        const auto frame = h.latest();
        const auto it = frame.screenReadings.find(idOf(n));
        return it == frame.screenReadings.end() ? ScreenColorReading::nothing() : it->second;
    }

    EngineHarness h;
};

}  // namespace

TEST(ScreenColoursOnTheEngine, AFixtureSetIntoARedWallTakesRed) {
    WallRig w;
    w.show({}, 0);
    w.h.tick(1);
    EXPECT_EQ(w.reading(1), ScreenColorReading::nothing());
    // With nothing on the wall the par stays white instead of going dark.
    EXPECT_EQ(w.h.latest().emissions.at(idOf(1)).color, (RGB{1, 1, 1}));

    w.show({backdropOf("wall", wallRed)}, 1);
    for (double t : {2.0, 2.5, 3.0}) {
        SCOPED_TRACE(t);
        w.h.tick(t);
        EXPECT_EQ(w.reading(1), ScreenColorReading::color(wallRed));
        EXPECT_EQ(w.reading(2), ScreenColorReading::color(wallRed));
        EXPECT_EQ(w.h.latest().emissions.at(idOf(1)).color, (RGB{1, 0, 0}));
    }
}

TEST(ScreenColoursOnTheEngine, ABeatPulsedColumnPulsesWithTheBeatClock) {
    WallRig w;  // 60 beats a minute from uptime 0: the beat is the uptime
    Backdrop column = backdropOf("wall", wallRed, QStringLiteral("right-column"));
    column.effects = {ScreenEffect{ScreenEffect::Kind::beatPulse, 1, std::nullopt, std::nullopt}};
    w.show({backdropOf("wall", {0, 0, 1, 1}), column}, 0);
    // The phase is the part after the decimal point: at 10.75 a quarter is still to go, so red is
    // 1 - 0.25 squared = 0.9375, and each whole second starts from black again.
    struct Case {
        double t;
        double wallRed;
    } cases[] = {{10, 0}, {10.5, 0.75}, {10.75, 1 - 0.0625}, {11, 0}, {11.5, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        w.h.tick(c.t);
        const ScreenColorReading side = w.reading(2);
        ASSERT_EQ(side.kind, ScreenColorReading::Kind::color);
        EXPECT_NEAR(side.value.r, c.wallRed, 1e-9);
        // The opaque column covers the blue wall even on the beat, when the pulse has taken it to
        // black.
        EXPECT_EQ(side.value.b, 0);
        EXPECT_EQ(w.reading(1), ScreenColorReading::color({0, 0, 1, 1}));  // the middle stays blue
    }
}
