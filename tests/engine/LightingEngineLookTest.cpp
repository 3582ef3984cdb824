#include <cmath>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "EngineRigs.h"
#include "engine/StateInterpolation.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using Reading = ScreenColorReading;

LightEffect colourEffect(int n, std::vector<QUuid> fixtures, std::vector<RGB> colors,
                         LightEffect::Kind kind = LightEffect::Kind::colorStep) {
    LightEffect e;
    // The offset keeps effect ids apart from the fixture ids, which use small numbers such as 1, 2
    // and 9.
    e.id = idOf(100 + n);
    e.kind = kind;
    e.fixtureIDs = std::move(fixtures);
    // The list of colours is spread over these four beats: four colours change once a beat, while
    // a single colour holds throughout and makes the effect's output constant.
    e.beats = 4;
    e.colors = std::move(colors);
    e.enabled = true;
    return e;
}

// The name becomes the layer's id, and the tests rely on that twice: the colour source looks the
// colour up by it, and the layers built from `backdropNamed` must compare equal to these.
std::vector<ScreenLayer> layersNamed(std::initializer_list<const char*> names) {
    std::vector<ScreenLayer> layers;
    for (const char* name : names) {
        ScreenLayer l;
        l.id = QString::fromUtf8(name);
        l.canvas = QStringLiteral("main");
        layers.push_back(l);
    }
    return layers;
}

// Uses the same canvas as `layersNamed`, so that a point and the layers it is tested against
// belong together. The id lets a test give this point its own answer through `perPoint`.
ScreenSamplePoint pointNamed(const QString& id) {
    ScreenSamplePoint p;
    p.id = id;
    p.canvas = QStringLiteral("main");
    return p;
}

// Compares with a tolerance because blended channels come out of floating point arithmetic.
void expectColor(const RGB& got, const RGB& want) {
    EXPECT_NEAR(got.r, want.r, 1e-9);
    EXPECT_NEAR(got.g, want.g, 1e-9);
    EXPECT_NEAR(got.b, want.b, 1e-9);
}

// An engine whose rig has one par on the main canvas's screen, coloured from the screens.
struct ScreenRig {
    // Only fixture 1 gets a sample point; the bar is left without one so that tests can show it is
    // untouched. The engine shares ownership of the colour source, which keeps the raw `source`
    // pointer valid for tests that change its answers later.
    ScreenRig() {
        auto colors = std::make_shared<NamedColors>();
        source = colors.get();
        LightingEngine::Rig rig = rigOf({patched(1, "par"), patched(2, "bar", 1, 10)}, {parProfile(), barProfile()});
        rig.screens = oneCanvas();
        rig.screenPoints[idOf(1)] = pointNamed(idOf(1).toString());
        h.pushRig(rig);
        h.locked([&](LightingEngine& e) {
            e.screenSource = colors;
            e.layerBuilder = std::make_shared<NamedLayers>();
        });
    }
    EngineHarness h;
    NamedColors* source = nullptr;
};

// Both looks hold the same fixture state, so a difference in colour can come only from their
// effects. The fade runs from 10 to 12: at 11 the red and the blue effect count half each, giving
// (0.5, 0, 0.5).
TEST(EngineTargetStates, EffectsCrossFadeFromTheOldLookToTheNew) {
    const QUuid one = idOf(1);
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "par")}, {parProfile()}));
    LookState a;
    a.states[one] = lit(1);
    a.effects = {colourEffect(1, {one}, {{1, 0, 0}})};
    LookState b = a;
    b.effects = {colourEffect(2, {one}, {{0, 0, 1}})};
    h.setLook(a, 0, 0);
    h.locked([&](LightingEngine& e) {
        e.advanceFades(1);
        e.setLook(true, b, 2, 10);
        expectColor(e.targetStates(10).at(one).color, {1, 0, 0});
        expectColor(e.targetStates(11).at(one).color, {0.5, 0, 0.5});  // eased progress 0.5
        expectColor(e.targetStates(12).at(one).color, {0, 0, 1});
        // Advancing to the end of the fade must drop the old look's effects, and the query at 13
        // shows that the new effect carries on without them.
        e.advanceFades(12);
        EXPECT_FALSE(e.effectsFrom().has_value());
        expectColor(e.targetStates(13).at(one).color, {0, 0, 1});
    });
}

// At 60 beats a minute from uptime 0, seconds equal beats. Uptime 0.5 falls in the first of the
// four one-beat steps, red, and 2.5 in the third, blue.
TEST(EngineTargetStates, EffectsRunAtTheClocksBeatCount) {
    const QUuid one = idOf(1);
    EngineHarness h(60, 0);  // one beat a second from uptime 0
    LookState look;
    look.states[one] = lit(1);
    look.effects = {colourEffect(1, {one}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}})};  // one colour a beat
    h.setLook(look, 0, 0);
    h.locked([&](LightingEngine& e) {
        expectColor(e.targetStates(0.5).at(one).color, {1, 0, 0});
        expectColor(e.targetStates(2.5).at(one).color, {0, 0, 1});
    });
}

// The result is the union of both sides: a fixture known only to the look keeps its state, and a
// rig fixture the look leaves out gets a default one.
TEST(EngineTargetStates, IncludeLookFixturesOutsideTheRig) {
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "par")}, {parProfile()}));
    LookState look;
    look.states[idOf(9)] = lit(0.7);
    h.setLook(look, 0, 0);
    h.locked([&](LightingEngine& e) {
        const auto states = e.targetStates(5);
        EXPECT_EQ(states.size(), 2u);
        EXPECT_EQ(states.at(idOf(9)).intensity, 0.7);
        EXPECT_EQ(states.at(idOf(1)), FixtureState{});
    });
}

// The four second fade starts at 10, so uptime 11 is a quarter of the way: 3 × 0.25² − 2 × 0.25³ =
// 0.15625. At 14 the old layers are gone and progress is 1.
TEST(EngineScreensNow, CrossFadesBackdropLayersAlongTheSmoothstep) {
    ScreenRig s;
    LookState red;
    red.backdrops = {backdropNamed("#ff0000")};
    LookState blue;
    blue.backdrops = {backdropNamed("#0000ff")};
    s.h.setLook(red, 0, 0);
    s.h.locked([&](LightingEngine& e) {
        e.setLook(true, blue, 4, 10);
        const auto at = [&](double t) { return e.screensNow(t); };
        EXPECT_EQ(at(10).layers, layersNamed({"#0000ff"}));
        ASSERT_TRUE(at(10).from.has_value());
        EXPECT_EQ(*at(10).from, layersNamed({"#ff0000"}));
        EXPECT_DOUBLE_EQ(at(10).progress, 0);
        EXPECT_DOUBLE_EQ(at(11).progress, 0.15625);
        EXPECT_DOUBLE_EQ(at(12).progress, 0.5);
        EXPECT_EQ(at(14), (LightingEngine::ScreensNow{layersNamed({"#0000ff"}), std::nullopt, 1}));
    });
}

TEST(EngineScreenColors, BlendsTheScreenColoursWithTheCrossFade) {
    const RGB own{0, 1, 0};
    struct Case {
        const char* name;
        std::vector<ScreenLayer> layers;
        // None means no cross-fade is running, and the cases without it pass a progress of 1.
        std::optional<std::vector<ScreenLayer>> from;
        double progress;
        std::optional<RGB> color;  // none: the look's own colour stays, with its white
        // Describes the new layers alone, not the blend: halfway from red to blue the fixture
        // turns purple, yet the reading is blue.
        Reading reading;
    };
    const Reading red = Reading::color({1, 0, 0, 1});
    const Case cases[] = {
        {"a colour on the screen", layersNamed({"#ff0000"}), std::nullopt, 1, RGB{1, 0, 0}, red},
        {"red turning blue passes through purple", layersNamed({"#0000ff"}), layersNamed({"#ff0000"}), 0.5,
         RGB{0.5, 0, 0.5}, Reading::color({0, 0, 1, 1})},
        {"a new look with no colour there fades to the look's own", layersNamed({"blank"}), layersNamed({"#ff0000"}),
         0.25, RGB{0.75, 0.25, 0}, Reading::nothing()},
        {"a colour coming in fades from the look's own", layersNamed({"#ff0000"}), layersNamed({"blank"}), 0.25,
         RGB{0.25, 0.75, 0}, red},
        {"a picture the source cannot sample", layersNamed({"picture"}), std::nullopt, 1, std::nullopt,
         Reading::needsVistrel()},
        {"nothing on the screens", {}, std::nullopt, 1, std::nullopt, Reading::nothing()},
        {"nothing before or after", layersNamed({"blank"}), layersNamed({"picture"}), 0.5, std::nullopt,
         Reading::nothing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, so no sampled colour or fade can carry over from the one
        // before.
        ScreenRig s;
        s.h.locked([&](LightingEngine& e) {
            // The look's own green differs from the red and blue on the screens, so its share in a
            // blend is visible: at 0.25 from red to no colour, (0.75, 0.25, 0). White and cct are
            // set because a screen colour must clear them, amber because it must survive either
            // way.
            FixtureState look = lit(1, own);
            look.white = 0.5;
            look.amber = 0.3;
            look.cct = 3200;
            LightingEngine::States states{{idOf(1), look}, {idOf(2), lit(1)}};
            const auto readings = e.screenColors(states, c.layers, c.from, c.progress, 0);
            // Comparing the whole map also proves that the bar, which has no point, gets no
            // reading.
            EXPECT_EQ(readings, (std::map<QUuid, Reading>{{idOf(1), c.reading}}));
            const FixtureState& got = states.at(idOf(1));
            if (c.color) {
                expectColor(got.color, *c.color);
                EXPECT_FALSE(got.white.has_value());
                EXPECT_FALSE(got.cct.has_value());
            } else {
                EXPECT_EQ(got.color, own);
                EXPECT_EQ(got.white, 0.5);
                EXPECT_EQ(got.cct, 3200);
            }
            EXPECT_EQ(got.amber, 0.3);
            EXPECT_EQ(states.at(idOf(2)), lit(1));  // takes no colour from the screens
        });
    }
}

// With no layers given, the live look's backdrop is sampled and the old layers and progress passed
// along have no effect: the result is pure green, not a half blend with red.
TEST(EngineScreenColors, WithoutLayersUsesTheLiveScreens) {
    ScreenRig s;
    LookState look;
    look.states[idOf(1)] = lit(1);
    look.backdrops = {backdropNamed("#00ff00")};
    s.h.setLook(look, 0, 0);
    s.h.locked([&](LightingEngine& e) {
        LightingEngine::States states{{idOf(1), lit(1)}};
        const auto readings = e.screenColors(states, std::nullopt, layersNamed({"#ff0000"}), 0.5, 1);
        EXPECT_EQ(readings.at(idOf(1)), Reading::color({0, 1, 0, 1}));
        expectColor(states.at(idOf(1)).color, {0, 1, 0});
    });
}

TEST(EngineScreenColors, ColoursPixelCellsFromTheirOwnPoints) {
    ScreenRig s;
    // Starts from a copy of the current rig, so the screens and the par's point stay in place when
    // the changed rig is pushed back.
    LightingEngine::Rig rig = s.h.locked([](LightingEngine& e) { return e.rig(); });
    const QUuid bar = idOf(2);
    rig.screenPoints[bar] = pointNamed(QStringLiteral("bar"));
    rig.screenCellPoints[bar][1] = pointNamed(QStringLiteral("bar#1"));
    rig.screenCellPoints[bar][2] = pointNamed(QStringLiteral("bar#2"));
    s.h.pushRig(rig);
    // Keyed by layer id and point id, so the one layer "split" can show something different at
    // each point of the bar.
    s.source->perPoint[{QStringLiteral("split"), QStringLiteral("bar")}] = QStringLiteral("picture");
    s.source->perPoint[{QStringLiteral("split"), QStringLiteral("bar#1")}] = QStringLiteral("#ff0000");
    s.source->perPoint[{QStringLiteral("split"), QStringLiteral("bar#2")}] = QStringLiteral("blank");
    s.source->perPoint[{QStringLiteral("split"), idOf(1).toString()}] = QStringLiteral("blank");
    s.h.locked([&](LightingEngine& e) {
        FixtureState look = lit(1, {0, 0, 1});
        look.white = 1;
        look.cells[2] = CellState{std::nullopt, RGB{0, 1, 0}};
        look.cells[3] = CellState{std::nullopt, RGB{1, 1, 0}};
        look.cells[4] = CellState{0.5, RGB{1, 1, 0}};
        LightingEngine::States states{{bar, look}};
        e.screenColors(states, layersNamed({"split"}), std::nullopt, 1, 0);
        // Cells 2 and 3 are missing here on purpose. Cell 2's point is blank and cell 3 has no
        // point, so both lose their colour, and with no intensity of their own nothing is left to
        // keep.
        FixtureState want = lit(1, {0, 0, 1});  // the bar itself gets no colour: its point shows a picture
        want.cells[1] = CellState{std::nullopt, RGB{1, 0, 0}};  // from its point; white goes
        want.cells[4] = CellState{0.5, std::nullopt};  // without a point: shows the fixture's colour
        EXPECT_EQ(states.at(bar), want);
    });
}

// A colour source alone is not enough: without points in the rig, the readings are empty and the
// states stay as they were.
TEST(EngineScreenColors, NothingFollowsTheScreensWithoutPoints) {
    EngineHarness h;
    h.pushRig(rigOf({patched(1, "par")}, {parProfile()}));
    h.locked([&](LightingEngine& e) {
        e.screenSource = std::make_shared<NamedColors>();
        LightingEngine::States states{{idOf(1), lit(1)}};
        EXPECT_TRUE(e.screenColors(states, layersNamed({"#ff0000"}), std::nullopt, 1, 0).empty());
        EXPECT_EQ(states.at(idOf(1)), lit(1));
    });
}

// Unlike `targetStates`, the preview leaves out look fixtures that are not in the rig, so fixture
// 9 does not appear. Fixture 2 is in the rig but not in the look, and takes its intensity from its
// home.
TEST(EngineBlindStates, ShowThePreviewLookOnTheRigAtTheLiveBeat) {
    EngineHarness h(60, 0);
    PatchedFixture homed = patched(2, "par");
    homed.home = FixtureHome{lit(0.25), {FixtureAttribute::intensity}};
    h.pushRig(rigOf({patched(1, "par"), homed}, {parProfile()}));
    LookState preview;
    preview.states[idOf(1)] = lit(1);
    preview.states[idOf(9)] = lit(1);  // not in the rig
    preview.effects = {colourEffect(1, {idOf(1)}, {}, LightEffect::Kind::rainbow)};
    h.locked([&](LightingEngine& e) {
        // A rainbow over 4 beats at beat 4/3 is a third of the way round: green.
        const auto states = e.blindStates(preview, 4.0 / 3);
        EXPECT_EQ(states.size(), 2u);
        expectColor(states.at(idOf(1)).color, {0, 1, 0});
        EXPECT_EQ(states.at(idOf(2)).intensity, 0.25);
    });
}

TEST(StateInterpolation, InPlaceMatchesTheWholeStateBlend) {
    // Apart from pan, the optional values are set on one side only, so the blends must also handle
    // a value that appears or vanishes.
    FixtureState a = lit(0.8, {1, 0, 0});
    a.white = 0.4;
    a.pan = 10;
    a.strobe = 0.2;
    a.picks[QStringLiteral("gobo")] = 10;
    a.cells[1] = CellState{0.5, std::nullopt};
    FixtureState b = lit(0.2, {0, 0, 1});
    b.uv = 1;
    b.pan = 50;
    b.zoom = 1;
    b.cct = 5600;
    b.raw[QStringLiteral("macro")] = 7;
    const FixtureState darkB = lit(0.005, {0, 1, 0});
    struct Case {
        // References, so the states must outlive the table of cases.
        const FixtureState& from;
        const FixtureState& to;
        double x;
    };
    // Covers a progress below 0, both ends, the middle, and a nearly dark state as start and as
    // target.
    const Case cases[] = {{a, b, -1}, {a, b, 0}, {a, b, 0.3}, {a, b, 0.5}, {a, b, 1}, {b, a, 0.7},
                          {a, darkB, 0.4}, {darkB, a, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The second argument is both input and output: it starts as the target and is overwritten
        // with the blend, so each case needs its own copy.
        FixtureState inPlace = c.to;
        interpolateInto(c.from, inPlace, c.x);
        EXPECT_EQ(inPlace, c.from.interpolated(c.to, c.x));
    }
}

}  // namespace
