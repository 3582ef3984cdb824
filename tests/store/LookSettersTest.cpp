// The setters: one road for every change of what fixtures do, and each setter's own change.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "LookRig.h"
#include "model/geometry/AimGeometry.h"
#include "store/ShowStore.h"

using namespace lumora;
using namespace lumora::test;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A lit, coloured par with a colour-wheel, a colour-correction and a gobo pick and two cells.
FixtureState busyState() {
    FixtureState s = lit(0.5, {1, 0, 0});
    s.white = 0.3;
    s.cct = 3200;
    s.picks = {{QStringLiteral("Color Wheel"), 5}, {QStringLiteral("CTO"), 3}, {QStringLiteral("Gobo"), 2}};
    s.cells[1] = CellState{0.4, RGB{0, 1, 0}};
    s.cells[2] = CellState{std::nullopt, RGB{0, 0, 1}};
    return s;
}

struct SetterCase {
    const char* name;
    FixtureState start;
    std::function<void(ShowStore&, const std::set<QUuid>&)> set;
    std::function<void(FixtureState&)> expect;  // applied to `start`
};

FixtureState dark() { return FixtureState{}; }

FixtureState withIntensity(FixtureState s, double v) {
    s.intensity = v;
    return s;
}

const std::vector<SetterCase>& setterCases() {
    static const std::vector<SetterCase> cases{
        {"intensity 0.4", busyState(), [](ShowStore& s, auto ids) { s.setSelectionIntensity(ids, 0.4); },
         [](FixtureState& e) { e.intensity = 0.4; }},
        {"intensity 1.5 clamps to 1", busyState(), [](ShowStore& s, auto ids) { s.setSelectionIntensity(ids, 1.5); },
         [](FixtureState& e) { e.intensity = 1; }},
        {"intensity -0.2 clamps to 0", busyState(), [](ShowStore& s, auto ids) { s.setSelectionIntensity(ids, -0.2); },
         [](FixtureState& e) { e.intensity = 0; }},
        {"intensity NaN gives 0", busyState(), [](ShowStore& s, auto ids) { s.setSelectionIntensity(ids, nan); },
         [](FixtureState& e) { e.intensity = 0; }},
        {"mapped intensity is not clamped", busyState(), [](ShowStore& s, auto ids) { s.setMappedIntensity(ids, 1.5); },
         [](FixtureState& e) { e.intensity = 1.5; }},
        {"full", busyState(), [](ShowStore& s, auto ids) { s.setSelectionFull(ids); }, [](FixtureState& e) { e.intensity = 1; }},
        {"bring up dark: 0 goes to 1", dark(), [](ShowStore& s, auto ids) { s.bringUpDark(ids); },
         [](FixtureState& e) { e.intensity = 1; }},
        {"bring up dark: 0.001 stays", withIntensity(dark(), 0.001), [](ShowStore& s, auto ids) { s.bringUpDark(ids); },
         [](FixtureState&) {}},
        {"intensity and colour touch nothing else", busyState(),
         [](ShowStore& s, auto ids) { s.setSelectionIntensityAndColor(ids, 0.8, {0.3, 0.6, 1.0}); },
         [](FixtureState& e) {
             e.intensity = 0.8;
             e.color = {0.3, 0.6, 1.0};
         }},
        {"white none removes it", busyState(), [](ShowStore& s, auto ids) { s.setSelectionWhite(ids, std::nullopt); },
         [](FixtureState& e) { e.white.reset(); }},
        {"amber", busyState(), [](ShowStore& s, auto ids) { s.setSelectionAmber(ids, 0.25); },
         [](FixtureState& e) { e.amber = 0.25; }},
        {"uv", busyState(), [](ShowStore& s, auto ids) { s.setSelectionUV(ids, 0.75); }, [](FixtureState& e) { e.uv = 0.75; }},
        {"beam and spins", busyState(),
         [](ShowStore& s, auto ids) {
             s.setSelectionZoom(ids, 0.1);
             s.setSelectionFocus(ids, 0.2);
             s.setSelectionIris(ids, 0.3);
             s.setSelectionFrost(ids, 0.4);
             s.setSelectionGoboSpin(ids, -0.5);
             s.setSelectionPrismSpin(ids, 0.6);
         },
         [](FixtureState& e) {
             e.zoom = 0.1;
             e.focus = 0.2;
             e.iris = 0.3;
             e.frost = 0.4;
             e.goboSpin = -0.5;
             e.prismSpin = 0.6;
         }},
        {"strobe", busyState(), [](ShowStore& s, auto ids) { s.setSelectionStrobe(ids, 0.7); },
         [](FixtureState& e) { e.strobe = 0.7; }},
        {"mapped strobe on takes the rate", busyState(), [](ShowStore& s, auto ids) { s.setMappedStrobe(ids, true, 0.6); },
         [](FixtureState& e) { e.strobe = 0.6; }},
        {"mapped strobe off stores 0 whatever the rate",
         [] {
             FixtureState s = busyState();
             s.strobe = 0.9;
             return s;
         }(),
         [](ShowStore& s, auto ids) { s.setMappedStrobe(ids, false, 0.6); }, [](FixtureState& e) { e.strobe = 0; }},
        {"mapped pick", busyState(), [](ShowStore& s, auto ids) { s.setMappedPick(ids, QStringLiteral("Gobo"), 40); },
         [](FixtureState& e) { e.picks[QStringLiteral("Gobo")] = 40; }},
        {"pick none removes it", busyState(),
         [](ShowStore& s, auto ids) { s.setSelectionPick(ids, std::nullopt, QStringLiteral("Gobo")); },
         [](FixtureState& e) { e.picks.erase(QStringLiteral("Gobo")); }},
        {"demo spins the gobo", busyState(), [](ShowStore& s, auto ids) { s.setDemoStates(ids); },
         [](FixtureState& e) { e.goboSpin = 0.3; }},
        {"pad pan and tilt unchecked", busyState(), [](ShowStore& s, auto ids) { s.setPanTiltFromPad(ids, 90, 45); },
         [](FixtureState& e) {
             e.pan = 90;
             e.tilt = 45;
         }},
        {"key path 50 is 50 %", busyState(),
         [](ShowStore& s, auto ids) { s.setOptionalAttributeByKeyPath(ids, &FixtureState::white, 50); },
         [](FixtureState& e) { e.white = 0.5; }},
        {"key path 0.7 is a fraction", busyState(),
         [](ShowStore& s, auto ids) { s.setOptionalAttributeByKeyPath(ids, &FixtureState::amber, 0.7); },
         [](FixtureState& e) { e.amber = 0.7; }},
        {"key path 1 stays 1", busyState(),
         [](ShowStore& s, auto ids) { s.setPlainAttributeByKeyPath(ids, &FixtureState::zoom, 1); },
         [](FixtureState& e) { e.zoom = 1; }},
        {"key path 150 clamps to 1", busyState(),
         [](ShowStore& s, auto ids) { s.setPlainAttributeByKeyPath(ids, &FixtureState::iris, 150); },
         [](FixtureState& e) { e.iris = 1; }},
        {"key path -3 clamps to 0", busyState(),
         [](ShowStore& s, auto ids) { s.setPlainAttributeByKeyPath(ids, &FixtureState::frost, -3); },
         [](FixtureState& e) { e.frost = 0; }},
        {"key path NaN gives 0", busyState(),
         [](ShowStore& s, auto ids) { s.setOptionalAttributeByKeyPath(ids, &FixtureState::uv, nan); },
         [](FixtureState& e) { e.uv = 0.0; }},
        {"line-up state",
         [] {
             FixtureState s = busyState();
             s.amber = 0.2;
             s.pan = 30;
             s.zoom = 0.9;
             s.strobe = 0.5;
             return s;
         }(),
         [](ShowStore& s, auto ids) { s.setLineUpState(ids); },
         [](FixtureState& e) {
             e.intensity = 1;
             e.color = {1, 1, 1};
             e.white.reset();
             e.zoom = 0;
             e.iris = 1;
             e.frost = 0;
             e.strobe = 0;
             e.goboSpin = 0;
             e.prismSpin = 0;
             e.picks.clear();
         }},
        {"colour: whites, temperature, cell colours and wheel picks go; correction stays", busyState(),
         [](ShowStore& s, auto ids) { s.setSelectionColor(ids, {0, 0, 1}); },
         [](FixtureState& e) {
             e.color = {0, 0, 1};
             e.white.reset();
             e.cct.reset();
             e.picks.erase(QStringLiteral("Color Wheel"));
             e.cells[1].color.reset();
             e.cells.erase(e.cells.find(2));  // left with nothing
         }},
        {"colour brings a dark fixture to 1", dark(), [](ShowStore& s, auto ids) { s.setSelectionColor(ids, {0, 1, 0}); },
         [](FixtureState& e) {
             e.color = {0, 1, 0};
             e.intensity = 1;
         }},
        {"colour leaves 0.001 alone", withIntensity(dark(), 0.001),
         [](ShowStore& s, auto ids) { s.setSelectionColor(ids, {0, 1, 0}); }, [](FixtureState& e) { e.color = {0, 1, 0}; }},
        {"colour temperature also drops the correction pick", busyState(),
         [](ShowStore& s, auto ids) { s.setSelectionColorTemperature(ids, {1, 0.8, 0.6}, 4000); },
         [](FixtureState& e) {
             e.color = {1, 0.8, 0.6};
             e.white.reset();
             e.cct = 4000;
             e.picks.erase(QStringLiteral("Color Wheel"));
             e.picks.erase(QStringLiteral("CTO"));
             e.cells[1].color.reset();
             e.cells.erase(e.cells.find(2));
         }},
        {"API colour with an intensity in the request leaves dark dark", dark(),
         [](ShowStore& s, auto ids) { s.applyAPIColorRaisingDark(ids, true, {1, 0, 1}); },
         [](FixtureState& e) { e.color = {1, 0, 1}; }},
        {"API colour without one brings dark up", dark(),
         [](ShowStore& s, auto ids) { s.applyAPIColorRaisingDark(ids, false, {1, 0, 1}); },
         [](FixtureState& e) {
             e.color = {1, 0, 1};
             e.intensity = 1;
         }},
        {"palette colours from the map, correction pick goes too", busyState(),
         [](ShowStore& s, auto ids) {
             const RGB c{0.2, 0.4, 0.6};
             s.setColorsFromMap(ids, {{idOf(LookRig::leader), c}, {idOf(LookRig::follower1), c}, {idOf(LookRig::follower2), c}});
         },
         [](FixtureState& e) {
             e.color = {0.2, 0.4, 0.6};
             e.white.reset();
             e.cct.reset();
             e.picks.erase(QStringLiteral("Color Wheel"));
             e.picks.erase(QStringLiteral("CTO"));
             e.cells[1].color.reset();
             e.cells.erase(e.cells.find(2));
         }},
    };
    return cases;
}

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class SetterTable : public testing::TestWithParam<SetterCase> {};

TEST_P(SetterTable, ChangesTheGroupInTheLiveLookAndPushesOnce) {
    const SetterCase& c = GetParam();
    LookRig h;
    for (int n : {LookRig::leader, LookRig::follower1, LookRig::follower2}) h.putLive(n, c.start);
    FieldLog log(h.store());
    const size_t fadesBefore = h.media->sentFades.size();
    const int savesBefore = h.media->preloads;

    c.set(h.store(), LookRig::ids({LookRig::leader}));

    FixtureState expected = c.start;
    c.expect(expected);
    // The leader and both followers, in the look and on the engine.
    for (int n : {LookRig::leader, LookRig::follower1, LookRig::follower2}) EXPECT_EQ(h.live(n), expected) << n;
    EXPECT_EQ(h.target().states.at(idOf(LookRig::leader)), expected);
    EXPECT_GT(h.media->sentFades.size(), fadesBefore);
    EXPECT_GT(h.media->preloads, savesBefore);  // the autosave was asked for
    EXPECT_TRUE(log.paired());
    // Nothing else of the rig joined the look.
    EXPECT_FALSE(h.liveHolds(LookRig::head1));
}

INSTANTIATE_TEST_SUITE_P(Setters, SetterTable, testing::ValuesIn(setterCases()),
                         [](const testing::TestParamInfo<SetterCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(LookSetters, NothingSelectedAndNoIdsTouchesNothing) {
    LookRig h;
    const LookState before = h.store().show().live;
    const LookState engineBefore = h.target();
    FieldLog log(h.store());
    const int saves = h.media->preloads;
    const auto fades = h.media->sentFades.size();
    h.store().setSelectionColor(std::nullopt, {1, 0, 0});
    h.store().setSelectionIntensity(std::nullopt, 1);
    h.store().updateStates(std::set<QUuid>{}, [](const QUuid&, FixtureState& s) { s.intensity = 1; });
    EXPECT_EQ(h.store().show().live, before);
    EXPECT_EQ(h.target(), engineBefore);
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.media->preloads, saves);
    EXPECT_EQ(h.media->sentFades.size(), fades);
}

TEST(LookSetters, AColourMapLeavesTheFixturesItDoesNotNameAsTheyWere) {
    LookRig h;
    h.putLive(LookRig::follower1, lit(0.5, {1, 0, 0}));
    h.store().setColorsFromMap(LookRig::ids({LookRig::leader}), {{idOf(LookRig::leader), RGB{0, 0, 1}}});
    EXPECT_EQ(h.live(LookRig::leader).color, (RGB{0, 0, 1}));
    EXPECT_EQ(h.live(LookRig::follower1), lit(0.5, {1, 0, 0}));
    EXPECT_EQ(h.live(LookRig::follower2), FixtureState{});  // written back at rest
}

TEST(LookSetters, UnknownIdsStillWriteAndPushTheLook) {
    LookRig h;
    FieldLog log(h.store());
    h.store().setSelectionIntensity(std::set<QUuid>{idOf(999)}, 1);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_FALSE(h.store().show().live.states.contains(idOf(999)));
}

TEST(LookSetters, TheSelectionIsTheTargetWhenNoIdsAreGiven) {
    LookRig h;
    h.store().setSelection({idOf(LookRig::follower2)});
    h.store().setSelectionIntensity(std::nullopt, 0.6);
    for (int n : {LookRig::leader, LookRig::follower1, LookRig::follower2}) EXPECT_EQ(h.live(n).intensity, 0.6);
    EXPECT_FALSE(h.liveHolds(LookRig::head1));
}

TEST(LookSetters, AFixtureNewToTheLookStartsFromItsHome) {
    LookRig h;
    h.store().setSelectionZoom(LookRig::ids({LookRig::homed}), 0.8);
    FixtureState expected;
    expected.zoom = 0.8;
    expected.focus = 0.3;
    expected.iris = 0.4;
    expected.frost = 0.6;
    EXPECT_EQ(h.live(LookRig::homed), expected);
}

TEST(LookSetters, BlindTakesTheEditUnlessForcedLive) {
    LookRig h;
    h.store().enterBlind();
    const LookState live = h.store().show().live;
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1}), 0.7);
    EXPECT_EQ(h.store().show().live, live);
    EXPECT_EQ(h.store().blind()->states.at(idOf(LookRig::head1)).intensity, 0.7);
    ASSERT_TRUE(h.preview());
    EXPECT_EQ(h.preview()->states.at(idOf(LookRig::head1)).intensity, 0.7);

    h.store().setForcedLive(true);
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head2}), 0.4);
    h.store().setForcedLive(false);
    EXPECT_EQ(h.live(LookRig::head2).intensity, 0.4);
    EXPECT_FALSE(h.store().blind()->states.contains(idOf(LookRig::head2)));
}

TEST(LookSetters, LiveEditsFadeWithTheLiveChangeTime) {
    LookRig h;
    h.store().setLiveFadeSeconds(2.5);
    h.store().setSelectionIntensity(LookRig::ids({LookRig::head1}), 1);
    ASSERT_FALSE(h.media->sentFades.empty());
    EXPECT_EQ(h.media->sentFades.back(), 2.5);
    EXPECT_EQ(h.intensityFade(LookRig::head1), 2.5);
}

// Pan and tilt within the travel: head 540° by 270°.
struct PositionCase {
    const char* name;
    int fixture;
    double pan, tilt;  // before
    std::function<void(ShowStore&, const std::set<QUuid>&)> set;
    double wantPan, wantTilt;
};

TEST(LookSetters, PositionsStayWithinTheTravel) {
    const std::vector<PositionCase> cases{
        {"nudge past the end", LookRig::head1, 260, 0, [](ShowStore& s, auto ids) { s.nudgePosition(ids, 20, 10); }, 270, 10},
        {"nudge tilt past the end", LookRig::head1, 0, -130, [](ShowStore& s, auto ids) { s.nudgePosition(ids, 0, -20); }, 0, -135},
        {"set pan only", LookRig::head1, 10, 20, [](ShowStore& s, auto ids) { s.setSelectionPanTilt(ids, 400, std::nullopt); }, 270, 20},
        {"set tilt only", LookRig::head1, 10, 20, [](ShowStore& s, auto ids) { s.setSelectionPanTilt(ids, std::nullopt, -200); }, 10, -135},
        {"a par does not nudge", LookRig::leader, 5, 6, [](ShowStore& s, auto ids) { s.nudgePosition(ids, 20, 20); }, 5, 6},
        {"a par keeps its position", LookRig::leader, 5, 6, [](ShowStore& s, auto ids) { s.setSelectionPanTilt(ids, 0, 0); }, 5, 6},
        {"no profile, no nudge", LookRig::ghost, 5, 6, [](ShowStore& s, auto ids) { s.nudgePosition(ids, 20, 20); }, 5, 6},
        {"line-up nudge uses the given travel",  LookRig::leader, 260, 0,
         [](ShowStore& s, auto ids) { s.nudgeFromLineUp(ids, headProfile(), 20, 200); }, 270, 135},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.name);
        LookRig h;
        FixtureState s;
        s.pan = c.pan;
        s.tilt = c.tilt;
        h.putLive(c.fixture, s);
        c.set(h.store(), LookRig::ids({c.fixture}));
        EXPECT_EQ(h.live(c.fixture).pan, c.wantPan);
        EXPECT_EQ(h.live(c.fixture).tilt, c.wantTilt);
    }
}

TEST(LookSetters, AimingCountsOnlyTheHeadsThatFoundTheirPoint) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::leader}));
    FieldLog log(h.store());
    // Only fixed fixtures: nothing aimed, but the look is still stored and sent.
    EXPECT_EQ(h.store().aim(Vec3{0, 0, 2}, AimSpread::together), 0);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);

    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::head2, LookRig::leader}));
    EXPECT_EQ(h.store().aim(Vec3{0, 0, 2}, AimSpread::together), 2);
    // Heads hang at the origin by default: a point straight below them is reachable.
    EXPECT_NE(h.live(LookRig::head1), FixtureState{});
}

TEST(LookSetters, TemperatureIsClampedBeforeItIsStored) {
    for (const auto& [asked, used] : std::vector<std::pair<double, double>>{{800, 1500}, {20000, 12000}, {5600, 5600}, {nan, 1500}}) {
        SCOPED_TRACE(asked);
        LookRig h;
        h.store().setSelection(LookRig::ids({LookRig::head1}));
        h.store().setColorTemperature(asked);
        EXPECT_EQ(h.live(LookRig::head1).cct, used);
        EXPECT_EQ(h.live(LookRig::head1).color, RGB::fromKelvin(used));
        EXPECT_EQ(h.live(LookRig::head1).intensity, 1);
    }
}

TEST(LookSetters, ResetCellsDropsPickedCellsAndTheGradientOfPixelFixtures) {
    LookRig h;
    FixtureState s = lit(1);
    for (int c = 1; c <= 3; ++c) s.cells[c] = CellState{0.5, std::nullopt};
    s.gradient = GradientLink{};
    h.putLive(LookRig::bar, s);
    h.putLive(LookRig::leader, s);
    h.putLive(LookRig::follower1, s);
    h.store().resetCells(LookRig::ids({LookRig::bar, LookRig::leader}),
                         {{idOf(LookRig::bar), {2, 7}}, {idOf(LookRig::leader), {1}}});
    const FixtureState bar = h.live(LookRig::bar);
    EXPECT_TRUE(bar.cells.contains(1));
    EXPECT_FALSE(bar.cells.contains(2));
    EXPECT_TRUE(bar.cells.contains(3));
    EXPECT_FALSE(bar.gradient);  // three cells
    EXPECT_FALSE(h.live(LookRig::leader).cells.contains(1));
    EXPECT_TRUE(h.live(LookRig::leader).gradient);  // one cell: the link stays
    // A follower widened in with no picked cells loses all of them.
    EXPECT_TRUE(h.live(LookRig::follower1).cells.empty());
}

TEST(LookSetters, BackToDefaultTakesTheGroupsFromHome) {
    LookRig h;
    FixtureState s = busyState();
    s.zoom = 1;
    s.iris = 0.1;
    h.putLive(LookRig::homed, s);
    h.store().backToDefault(LookRig::ids({LookRig::homed}), std::vector{FixtureAttribute::beam});
    FixtureState expected = s;
    expected.zoom = 0.2;
    expected.focus = 0.3;
    expected.iris = 0.4;
    expected.frost = 0.6;
    EXPECT_EQ(h.live(LookRig::homed), expected);

    h.store().resetToDefaults(LookRig::ids({LookRig::homed}));
    FixtureState rest;
    rest.zoom = 0.2;
    rest.focus = 0.3;
    rest.iris = 0.4;
    rest.frost = 0.6;
    EXPECT_EQ(h.live(LookRig::homed), rest);
}

// Painting picked cells: only the painted cell shows on a fixture that was dark.
TEST(LookSetters, PaintingCellsOfADarkFixtureLightsOnlyThoseCells) {
    LookRig h;
    const RGB red{1, 0, 0}, blue{0, 0, 1};
    const auto strip = [&] { return h.live(LookRig::strip); };
    h.store().setCellColor(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {3}}}, red);
    EXPECT_EQ(strip().intensity, 1);
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        if (c == 3) {
            EXPECT_EQ(strip().cells.at(3), (CellState{std::nullopt, red}));
        } else {
            EXPECT_EQ(strip().cells.at(c), (CellState{0.0, std::nullopt}));
        }
    }
    EXPECT_FALSE(strip().cells.contains(9));

    // No longer dark: the others keep their levels; cell 5's own 0 comes up to 1.
    h.store().setCellColor(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {5}}}, blue);
    EXPECT_EQ(strip().cells.at(5), (CellState{1.0, blue}));
    EXPECT_EQ(strip().cells.at(4), (CellState{0.0, std::nullopt}));
    EXPECT_EQ(strip().cells.at(3), (CellState{std::nullopt, red}));
}

TEST(LookSetters, PaintingACellOfAFixtureWithoutItsProfileCreatesNoCellsAboveIt) {
    LookRig h;
    h.store().setCellColor(LookRig::ids({LookRig::ghost}), {{idOf(LookRig::ghost), {4}}}, RGB{1, 0, 0});
    const FixtureState s = h.live(LookRig::ghost);
    EXPECT_EQ(s.cells.size(), 4u);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.cells.at(c).intensity, 0.0);
    EXPECT_FALSE(s.cells.at(4).intensity);
}

TEST(LookSetters, CellIntensity) {
    {
        LookRig h;  // level 0 on a dark fixture does not light it
        h.store().setCellIntensity(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {2}}}, 0);
        EXPECT_EQ(h.live(LookRig::strip).intensity, 0);
        EXPECT_EQ(h.live(LookRig::strip).cells.size(), 1u);
        EXPECT_EQ(h.live(LookRig::strip).cells.at(2).intensity, 0.0);
    }
    {
        LookRig h;  // 1.5 stores 1 and brings the fixture up with only that cell
        h.store().setCellIntensity(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {2}}}, 1.5);
        EXPECT_EQ(h.live(LookRig::strip).intensity, 1);
        EXPECT_EQ(h.live(LookRig::strip).cells.at(2).intensity, 1.0);
        EXPECT_EQ(h.live(LookRig::strip).cells.at(1).intensity, 0.0);
        EXPECT_EQ(h.live(LookRig::strip).cells.at(8).intensity, 0.0);
    }
    {
        LookRig h;  // NaN gives 0
        h.putLive(LookRig::strip, lit(1));
        h.store().setCellIntensity(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {2}}}, nan);
        EXPECT_EQ(h.live(LookRig::strip).cells.at(2).intensity, 0.0);
    }
}

TEST(LookSetters, CellColourDropsTheWhiteAndCellTemperatureKeepsIt) {
    LookRig h;
    FixtureState s = lit(1);
    s.white = 0.5;
    h.putLive(LookRig::strip, s);
    h.putLive(LookRig::bar, s);
    h.store().setCellTemperature(LookRig::ids({LookRig::strip}), {{idOf(LookRig::strip), {1}}}, RGB{1, 0.9, 0.8});
    EXPECT_EQ(h.live(LookRig::strip).white, 0.5);
    h.store().setCellColor(LookRig::ids({LookRig::bar}), {{idOf(LookRig::bar), {1}}}, RGB{1, 0, 0});
    EXPECT_FALSE(h.live(LookRig::bar).white);
}

TEST(LookSetters, PickedCellsTakePrecedenceOverTheSelection) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::strip}));
    h.store().setCellSelection({CellRef{idOf(LookRig::strip), 2}});
    h.store().setColor(RGB{0, 1, 0});
    EXPECT_FALSE(h.liveHolds(LookRig::head1));
    EXPECT_EQ(h.live(LookRig::strip).cells.at(2).color, (RGB{0, 1, 0}));

    h.store().setCellSelection({});
    h.store().setIntensity(0.5);
    EXPECT_EQ(h.live(LookRig::head1).intensity, 0.5);
}

TEST(LookSetters, WheelPicksGoOnlyToTheSelectedFixturesOfOneProfile) {
    LookRig h;
    h.store().setSelection(LookRig::ids({LookRig::head1, LookRig::bar}));
    h.store().setForSelectedOfProfile(QStringLiteral("head"), QStringLiteral("Gobo"), 12);
    EXPECT_EQ(h.live(LookRig::head1).picks.at(QStringLiteral("Gobo")), 12);
    EXPECT_FALSE(h.liveHolds(LookRig::bar));
}

TEST(LookSetters, BringUpDarkMappedRaisesFixturesWithoutAPaintToo) {
    LookRig h;
    edits::Painted paint;
    paint.whole = {0, 0, 1};
    h.store().bringUpDarkMapped(LookRig::ids({LookRig::head1, LookRig::head2}), {{idOf(LookRig::head1), paint}});
    EXPECT_EQ(h.live(LookRig::head1).color, (RGB{0, 0, 1}));
    EXPECT_EQ(h.live(LookRig::head1).intensity, 1);
    EXPECT_EQ(h.live(LookRig::head2).intensity, 1);
    EXPECT_EQ(h.live(LookRig::head2).color, (RGB{1, 1, 1}));
}

// A setter hands the engine only the states it wrote, so the engine's look must stay the live
// look through setters, whole-look edits, Blind, and a patch reordered and cut between steps.
TEST(LookSetters, TheEnginesLookStaysTheLiveLook) {
    LookRig h;
    const auto repatch = [&](bool cut) {
        ShowFile show = h.store().show();
        std::reverse(show.fixtures.begin(), show.fixtures.end());
        if (cut) show.fixtures.erase(show.fixtures.begin() + 2);  // the strip goes
        h.store().setShow(std::move(show));
        h.store().pushRig();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"intensity", [&] { h.store().setSelectionIntensity(LookRig::ids({LookRig::head1, LookRig::leader}), 0.4); }},
        {"a whole look", [&] { h.edit(LookRig::bar, 0.9); }},
        {"colour map", [&] { h.store().setColorsFromMap(LookRig::ids({LookRig::bar, LookRig::ghost}), {{idOf(LookRig::bar), RGB{0, 1, 0}}}); }},
        {"new to the look", [&] { h.store().setSelectionZoom(LookRig::ids({LookRig::homed, LookRig::strip, 999}), 0.1); }},
        {"in Blind", [&] {
             h.store().enterBlind();
             h.store().setSelectionIntensity(LookRig::ids({LookRig::head2}), 1);
         }},
        {"Blind taken live", [&] { h.store().applyBlind(); }},
        {"patch reordered", [&] { repatch(false); }},
        {"after the reorder", [&] { h.store().setSelectionIntensity(LookRig::ids({LookRig::head3, LookRig::follower2}), 0.7); }},
        {"patch reordered and cut", [&] { repatch(true); }},
        {"after the cut", [&] { h.store().setSelectionIris(LookRig::ids({LookRig::head2, LookRig::bar}), 0.3); }},
        {"nudged", [&] { h.store().nudgePosition(LookRig::ids({LookRig::head1, LookRig::head3}), 10, -5); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        EXPECT_EQ(h.target().states, h.store().show().live.states) << what;
    }
    EXPECT_EQ(h.live(LookRig::head3).intensity, 0.7);
    EXPECT_EQ(h.live(LookRig::follower1).intensity, 0.7);
}

}  // namespace
