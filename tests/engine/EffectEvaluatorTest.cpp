/*
 * Checks how `applyEffects` rewrites a map of fixture states at one moment in beats, and how
 * `rainbowColor` maps hue to colour. A test builds ids, starting states and a `LightEffect`
 * through the helpers, passes them in with a map of cell counts per fixture, and reads the result
 * from the same map. Because states are changed in place, the tables build a new map for each
 * case; reusing one would stack effects. Beats over cycle length, less a fixture's lag, give the
 * phase that the expected values are worked out from.
 */
#include "engine/EffectEvaluator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "model/look/FixtureState.h"
#include "model/look/LightEffect.h"

#include "support/Expect.h"

using namespace lumora;
using EffectKind = LightEffect::Kind;
using Waveform = LightEffect::Waveform;

namespace {

const RGB red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};

// The ids are random, so their order as map keys has no relation to their order in this vector.
// Tests that expect a lag must therefore index by `fixtures[k]`, never by walking the state map.
std::vector<QUuid> ids(int n) {
    std::vector<QUuid> out;
    for (int i = 0; i < n; ++i) out.push_back(QUuid::createUuid());
    return out;
}

// Gives an enabled effect at full depth with a one-beat cycle unless told otherwise, so the beats
// passed to `applyEffects` can be read as the phase. Waveform, spread, pixels and colours keep the
// model's defaults until a test sets them.
LightEffect effect(EffectKind kind, const std::vector<QUuid>& fixtures, double beats = 1) {
    LightEffect e;
    e.id = QUuid::createUuid();
    e.kind = kind;
    e.fixtureIDs = fixtures;
    e.beats = beats;
    e.depth = 1;
    e.enabled = true;
    return e;
}

// Sets intensity only; `operator[]` creates each state with defaults for the rest. An empty list
// gives an empty map, and a repeated id gives one entry.
std::map<QUuid, FixtureState> statesAt(const std::vector<QUuid>& fixtures, double intensity) {
    std::map<QUuid, FixtureState> out;
    for (const QUuid& id : fixtures) out[id].intensity = intensity;
    return out;
}


}  // namespace

// The expected level is intensity times 1 - depth * (1 - wave). Half-depth sine at the start of a
// cycle has wave 0, so 0.8 * (1 - 0.5) = 0.4; in the middle wave is 1 and 0.8 stays. Beats 3 and
// 3.5 also show that whole cycles drop out.
TEST(EffectDimmer, Table) {
    struct Case {
        const char* what;
        Waveform waveform;
        double depth;
        double beats;  // one-beat cycles, so this is the phase
        double intensity;
        double expected;
    } cases[] = {
        {"sine at the start of the cycle", Waveform::sine, 1, 0, 0.8, 0},
        {"sine in the middle", Waveform::sine, 1, 0.5, 0.8, 0.8},
        {"sine half depth at the start", Waveform::sine, 0.5, 3, 0.8, 0.4},
        {"sine half depth in the middle", Waveform::sine, 0.5, 3.5, 0.8, 0.8},
        {"depth above 1 acts as 1", Waveform::sine, 2, 0, 0.8, 0},
        {"negative depth acts as 0", Waveform::sine, -1, 0, 0.8, 0.8},
        {"ramp falls across the cycle", Waveform::ramp, 1, 0.25, 1, 0.75},
        {"square on in the first half", Waveform::square, 1, 0.25, 0.6, 0.6},
        {"square off in the second", Waveform::square, 1, 0.75, 0.6, 0},
        {"chase without spread keeps its level", Waveform::chase, 1, 0.9, 0.6, 0.6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fixtures = ids(1);
        auto states = statesAt(fixtures, c.intensity);
        LightEffect e = effect(EffectKind::dimmer, fixtures);
        e.waveform = c.waveform;
        e.depth = c.depth;
        applyEffects({e}, states, {}, c.beats);
        EXPECT_NEAR(states[fixtures[0]].intensity, c.expected, 1e-12);
    }
}

// Fixture k of n lags by spread * k / n of a cycle, and the phase wraps into 0...1. With four
// fixtures at spread 1, the second sits at 0 - 0.25, which wraps to 0.75, and the ramp gives 1 -
// 0.75 = 0.25. Dividing by n rather than n - 1 keeps the last fixture from coinciding with the
// first at full spread.
TEST(EffectPhase, FixturesLagAcrossTheSpread) {
    struct Case {
        const char* what;
        int fixtures;
        double spread;
        double effectBeats;
        double beats;
        // A cycle length of zero or less acts as 1/16 beat, so 0.015625 beats is a quarter of a
        // cycle and the ramp stands at 0.75.
        std::vector<double> expected;  // ramp at depth 1 from intensity 1: 1 - phase
    } cases[] = {
        {"four fixtures spread over the cycle", 4, 1, 1, 0, {1, 0.25, 0.5, 0.75}},
        {"spread halved", 4, 0.5, 1, 0, {1, 0.125, 0.25, 0.375}},
        {"a single fixture never lags", 1, 0.7, 1, 0.25, {0.75}},
        {"a cycle of 0 beats runs sixteen to the beat", 1, 0, 0, 0.015625, {0.75}},
        {"a negative cycle does too", 1, 0, -3, 0.015625, {0.75}},
        {"two-beat cycles", 2, 1, 2, 1, {0.5, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fixtures = ids(c.fixtures);
        auto states = statesAt(fixtures, 1);
        LightEffect e = effect(EffectKind::dimmer, fixtures, c.effectBeats);
        e.waveform = Waveform::ramp;
        e.spread = c.spread;
        applyEffects({e}, states, {}, c.beats);
        for (size_t k = 0; k < fixtures.size(); ++k) EXPECT_NEAR(states[fixtures[k]].intensity, c.expected[k], 1e-12) << k;
    }
}

// With four fixtures the chase window is a quarter cycle wide, and each fixture's lag moves it on
// by one quarter.
TEST(EffectDimmer, ChaseGivesEachFixtureItsQuarterInTurn) {
    const auto fixtures = ids(4);
    LightEffect e = effect(EffectKind::dimmer, fixtures);
    e.waveform = Waveform::chase;
    e.spread = 1;
    for (int lit = 0; lit < 4; ++lit) {
        SCOPED_TRACE(lit);
        auto states = statesAt(fixtures, 0.7);
        // The 0.1 keeps every phase clear of the window edges. For `lit` = 2 the beat is 0.6: the
        // third fixture, lagging 0.5, is at 0.1 and lit, while the second is at 0.35 and dark.
        applyEffects({e}, states, {}, 0.1 + 0.25 * lit);
        // Compared exactly, since a chase either keeps the level untouched or gives zero; nothing
        // in between is accepted.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(states[fixtures[size_t(k)]].intensity, k == lit ? 0.7 : 0) << k;
    }
}

// Steps pick the colour at floor(phase * count): 0.33 * 3 = 0.99 is still red, 0.34 * 3 = 1.02 is
// green. Fades blend towards the next colour and wrap: 5/6 * 3 = 2.5 lies halfway from blue back
// to red. Rainbow needs no colour list.
TEST(EffectColor, Table) {
    struct Case {
        const char* what;
        EffectKind kind;
        std::vector<RGB> colors;
        double phase;
        RGB expected;
    } cases[] = {
        {"step starts red", EffectKind::colorStep, {red, green, blue}, 0, red},
        {"step just before a third", EffectKind::colorStep, {red, green, blue}, 0.33, red},
        {"step at a third", EffectKind::colorStep, {red, green, blue}, 0.34, green},
        {"step near the end", EffectKind::colorStep, {red, green, blue}, 0.99, blue},
        {"fade wraps back to the first", EffectKind::colorFade, {red, green, blue}, 5.0 / 6, {0.5, 0, 0.5}},
        {"fade at a third", EffectKind::colorFade, {red, green, blue}, 1.0 / 3, green},
        {"rainbow red", EffectKind::rainbow, {}, 0, red},
        {"rainbow yellow", EffectKind::rainbow, {}, 1.0 / 6, {1, 1, 0}},
        {"rainbow green", EffectKind::rainbow, {}, 1.0 / 3, green},
        {"rainbow cyan", EffectKind::rainbow, {}, 0.5, {0, 1, 1}},
        {"rainbow blue", EffectKind::rainbow, {}, 2.0 / 3, blue},
        {"rainbow magenta side", EffectKind::rainbow, {}, 0.75, {0.5, 0, 1}},
        {"rainbow back towards red", EffectKind::rainbow, {}, 11.0 / 12, {1, 0, 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fixtures = ids(1);
        auto states = statesAt(fixtures, 1);
        LightEffect e = effect(c.kind, fixtures, 4);
        e.colors = c.colors;
        // The cycle is four beats here, so the phase is scaled by 4 to land on the intended point.
        applyEffects({e}, states, {}, 4 * c.phase);
        test::expectNear(states[fixtures[0]].color, c.expected, 1e-12);
    }
}

TEST(EffectColor, ClearsWhiteAndCellColoursButKeepsCellIntensities) {
    const auto fixtures = ids(1);
    auto states = statesAt(fixtures, 1);
    // This reference stays usable after the call because `std::map` entries do not move when the
    // map changes, as long as the entry itself is not erased.
    FixtureState& s = states[fixtures[0]];
    s.white = 0.4;
    s.cells[1] = {0.5, RGB{0, 0, 1}};
    s.cells[2] = {std::nullopt, RGB{0, 1, 0}};
    LightEffect e = effect(EffectKind::colorStep, fixtures);
    e.colors = {red};
    applyEffects({e}, states, {}, 0);
    EXPECT_EQ(s.color, red);
    EXPECT_FALSE(s.white);
    // Cell 1 survives with just its intensity. Cell 2 held nothing but a colour, so once that is
    // cleared the whole entry goes instead of staying behind empty.
    EXPECT_EQ(s.cells, (CellMap{{1, {0.5, std::nullopt}}}));
}

TEST(EffectColor, AnEmptyListChangesNothing) {
    const auto fixtures = ids(1);
    auto states = statesAt(fixtures, 1);
    states[fixtures[0]].white = 0.4;
    states[fixtures[0]].cells[2] = {std::nullopt, RGB{0, 1, 0}};
    // One snapshot serves both kinds and both forms, since none of the four calls may leave a
    // trace: white stays, cell colours stay, and the pixel form adds no cells.
    const auto before = states;
    for (EffectKind kind : {EffectKind::colorStep, EffectKind::colorFade}) {
        LightEffect e = effect(kind, fixtures);
        applyEffects({e}, states, {}, 0.3);
        e.pixels = true;
        applyEffects({e}, states, {{fixtures[0], 4}}, 0.3);
        EXPECT_EQ(states, before);
    }
}

TEST(EffectStrobeHit, Table) {
    // During the hit the level is the larger of intensity and depth, so 0.1 at depth 0.3 rises to
    // 0.3 while 0.5 stays. Afterwards it is intensity * (1 - depth), as in 0.5 * 0.7 = 0.35.
    // Phases 0.11 and 0.13 bracket the end of the hit.
    struct Case { double depth; double intensity; double phase; double expected; } cases[] = {
        {1, 0.2, 0, 1}, {1, 0.2, 0.11, 1}, {1, 0.2, 0.13, 0}, {0.3, 0.5, 0.05, 0.5}, {0.3, 0.5, 0.5, 0.35},
        {0.3, 0.1, 0.05, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " at " << c.phase);
        const auto fixtures = ids(1);
        auto states = statesAt(fixtures, c.intensity);
        LightEffect e = effect(EffectKind::strobeHit, fixtures);
        e.depth = c.depth;
        applyEffects({e}, states, {}, c.phase);
        EXPECT_NEAR(states[fixtures[0]].intensity, c.expected, 1e-12);
    }
}

TEST(EffectMovement, Table) {
    // `pan` and `tilt` are offsets, not final positions. The circle follows cosine in pan and sine
    // in tilt, and the sweeps follow sine. The row with depth 400 shows that movement depth is not
    // limited to 1 as dimmer depth is.
    struct Case { EffectKind kind; double depth; double phase; double pan; double tilt; } cases[] = {
        {EffectKind::circle, 10, 0, 10, 0},      {EffectKind::circle, 10, 0.25, 0, 10},   {EffectKind::circle, 10, 0.5, -10, 0},
        {EffectKind::panSweep, 30, 0.25, 30, 0}, {EffectKind::panSweep, 30, 0.75, -30, 0}, {EffectKind::tiltSweep, 20, 0.25, 0, 20},
        {EffectKind::circle, 400, 0, 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << label(c.kind).toStdString() << " at " << c.phase);
        const auto fixtures = ids(1);
        auto states = statesAt(fixtures, 1);
        // A nonzero start tells adding to the position apart from replacing it; from 0 both would
        // give the same numbers.
        states[fixtures[0]].pan = 5;
        states[fixtures[0]].tilt = -5;
        LightEffect e = effect(c.kind, fixtures);
        e.depth = c.depth;
        applyEffects({e}, states, {}, c.phase);
        EXPECT_NEAR(states[fixtures[0]].pan, 5 + c.pan, 1e-9);
        EXPECT_NEAR(states[fixtures[0]].tilt, -5 + c.tilt, 1e-9);
    }
}

TEST(EffectPosition, Table) {
    const auto fixtures = ids(1);
    const QUuid id = fixtures[0];
    // Pan spans 0 to 100 and tilt 0 to 50, so the circle is centred on 50, 25 with radii 50 and
    // 25. The unequal sides reveal any mix-up of the two axes.
    const PanTiltBox box{0, 100, 0, 50};
    // Sine and cosine of an eighth turn: the entry offset of 0.25 has faded to 0.125 after one
    // cycle.
    const double diagonal = std::sqrt(0.5);
    // The offset joins the phase before the direction is flipped, which is why a reversed path
    // needs -0.25 to start at the same point as a forward one with 0.25. On the square, phase 0.3
    // is a fifth of the way down the right side: 50 - 10 = 40.
    struct Case {
        const char* what;
        std::optional<PositionPattern> pattern;
        bool hasBox;
        std::optional<bool> reversed;
        std::optional<double> offset;  // fitted at beat 0
        double beats;                  // four-beat cycles
        double pan;
        double tilt;
    } cases[] = {
        {"no pattern is a circle, from the top", std::nullopt, true, {}, {}, 0, 50, 50},
        {"a quarter round", std::nullopt, true, {}, {}, 1, 100, 25},
        {"square a quarter round", PositionPattern::square, true, {}, {}, 1.2, 100, 40},
        {"reversed runs the other way", PositionPattern::circle, true, true, {}, 1, 0, 25},
        {"no box leaves the fixture alone", PositionPattern::circle, false, {}, {}, 1, 7, 8},
        {"the entry offset counts fully when fitted", std::nullopt, true, {}, 0.25, 0, 100, 25},
        {"half of it one cycle later", std::nullopt, true, {}, 0.25, 4, 50 + 50 * diagonal, 25 + 25 * diagonal},
        {"none of it two cycles later", std::nullopt, true, {}, 0.25, 8, 50, 50},
        {"reversed with a negated offset", std::nullopt, true, true, -0.25, 0, 100, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<QUuid, FixtureState> states;
        // Start values that no path in the table passes through, so the case without a box can
        // show that nothing was written.
        states[id].pan = 7;
        states[id].tilt = 8;
        LightEffect e = effect(EffectKind::position, fixtures, 4);
        e.pattern = c.pattern;
        e.reversed = c.reversed;
        if (c.hasBox) e.boxes = std::map<QUuid, PanTiltBox>{{id, box}};
        // The leading 0 is the beat the entry was fitted at; the fade of the offset is measured
        // from there.
        if (c.offset) e.entry = PositionEntry{0, {{id, *c.offset}}};
        applyEffects({e}, states, {}, c.beats);
        EXPECT_NEAR(states[id].pan, c.pan, 1e-9);
        EXPECT_NEAR(states[id].tilt, c.tilt, 1e-9);
    }
}

TEST(EffectList, AppliesInOrderAndSkipsWhatCannotRun) {
    const auto fixtures = ids(2);
    auto states = statesAt(fixtures, 0.8);
    LightEffect half = effect(EffectKind::dimmer, fixtures);
    half.waveform = Waveform::ramp;  // at phase 0.5 the ramp halves
    LightEffect disabled = effect(EffectKind::dimmer, fixtures);
    disabled.enabled = false;
    // Ids that are not in `states`. The effect must pass over them without creating entries, which
    // the size check at the end confirms.
    LightEffect strangers = effect(EffectKind::dimmer, ids(3));
    LightEffect circle = effect(EffectKind::circle, fixtures);
    circle.depth = 10;
    LightEffect position = effect(EffectKind::position, {fixtures[0]});
    position.boxes = std::map<QUuid, PanTiltBox>{{fixtures[0], PanTiltBox{-10, 10, -20, 20}}};
    // `half` is listed twice so that its factors multiply: 0.8 * 0.5 * 0.5 = 0.2. `position` has
    // to come after `circle`, because it overwrites pan and tilt where the circle adds to them.
    applyEffects({half, half, disabled, strangers, circle, position}, states, {}, 0.5);
    for (const QUuid& id : fixtures) EXPECT_NEAR(states[id].intensity, 0.2, 1e-12);
    EXPECT_NEAR(states[fixtures[0]].pan, 0, 1e-9);  // the circle's pan replaced by the path's
    EXPECT_NEAR(states[fixtures[0]].tilt, -20, 1e-9);
    // The position effect does not list the second fixture, so the circle's offset at half a turn
    // remains.
    EXPECT_NEAR(states[fixtures[1]].pan, -10, 1e-9);
    EXPECT_EQ(states.size(), 2u);
}

TEST(EffectPixels, DimmerRunsOverEveryCellAndWholeFixtures) {
    const auto fixtures = ids(2);
    auto states = statesAt(fixtures, 0.5);
    // A preset cell level is scaled, while cells without one count as full. Cell 2 should thus end
    // at 0.2 * 0.5 and cell 3 at 0.4.
    states[fixtures[0]].cells[2] = {0.5, std::nullopt};
    LightEffect e = effect(EffectKind::dimmer, fixtures);
    e.pixels = true;
    e.waveform = Waveform::ramp;
    e.spread = 1;
    // A fixture with four cells yields four targets and one with a single cell counts whole, so
    // the spread is divided by five.
    applyEffects({e}, states, {{fixtures[0], 4}, {fixtures[1], 1}}, 0);
    const FixtureState& bar = states[fixtures[0]];
    // The bar's own intensity must stay: the effect is written to its cells, and dimming both
    // would apply it twice.
    EXPECT_EQ(bar.intensity, 0.5);
    ASSERT_EQ(bar.cells.size(), 4u);
    // Targets lag 0, 0.2, 0.4, 0.6, 0.8: ramp factors 1, 0.2, 0.4, 0.6 and 0.8.
    EXPECT_NEAR(*bar.cells.at(1).intensity, 1, 1e-12);
    EXPECT_NEAR(*bar.cells.at(2).intensity, 0.2 * 0.5, 1e-12);
    EXPECT_NEAR(*bar.cells.at(3).intensity, 0.4, 1e-12);
    EXPECT_NEAR(*bar.cells.at(4).intensity, 0.6, 1e-12);
    EXPECT_FALSE(bar.cells.at(4).color);
    EXPECT_NEAR(states[fixtures[1]].intensity, 0.5 * 0.8, 1e-12);
    EXPECT_TRUE(states[fixtures[1]].cells.empty());
}

// A state may carry cells the count does not reach (a cell 0, or one past the end, from a profile
// that changed): the effect's cells are 1...count, in order, and the others keep what they had.
TEST(EffectPixels, RunsOverCellsOneToCountWhateverElseTheStateHolds) {
    const auto fixtures = ids(1);
    auto states = statesAt(fixtures, 1);
    FixtureState& bar = states[fixtures[0]];
    bar.cells[0] = {0.7, green};
    bar.cells[3] = {0.5, std::nullopt};
    bar.cells[9] = {std::nullopt, blue};
    LightEffect e = effect(EffectKind::dimmer, fixtures);
    e.pixels = true;
    e.waveform = Waveform::ramp;
    e.spread = 1;
    applyEffects({e}, states, {{fixtures[0], 4}}, 0);
    // Cells 1 to 4 lag 0, 0.25, 0.5 and 0.75: ramp factors 1, 0.25, 0.5 and 0.75.
    ASSERT_EQ(bar.cells.size(), 6u);
    EXPECT_EQ(bar.cells.at(0), (CellState{0.7, green}));
    EXPECT_NEAR(*bar.cells.at(1).intensity, 1, 1e-12);
    EXPECT_NEAR(*bar.cells.at(2).intensity, 0.25, 1e-12);
    EXPECT_NEAR(*bar.cells.at(3).intensity, 0.5 * 0.5, 1e-12);
    EXPECT_NEAR(*bar.cells.at(4).intensity, 0.75, 1e-12);
    EXPECT_EQ(bar.cells.at(9), (CellState{std::nullopt, blue}));
}

// The window is a fifth of the cycle for five cells, not the whole cycle that one fixture would
// give. At 0.1 the first cell is inside it; the second, at 0.1 - 0.2, wraps to 0.9 and is dark.
TEST(EffectPixels, ChaseWindowIsOneTargetWide) {
    const auto fixtures = ids(1);
    auto states = statesAt(fixtures, 1);
    LightEffect e = effect(EffectKind::dimmer, fixtures);
    e.pixels = true;
    e.waveform = Waveform::chase;
    e.spread = 1;
    applyEffects({e}, states, {{fixtures[0], 5}}, 0.1);
    std::vector<double> levels;
    for (const auto& [cell, c] : states[fixtures[0]].cells) levels.push_back(*c.intensity);
    EXPECT_EQ(levels, (std::vector<double>{1, 0, 0, 0, 0}));
}

TEST(EffectPixels, ColourPaintsCellsAndLeavesWholeFixturesCellsAlone) {
    const auto fixtures = ids(2);
    auto states = statesAt(fixtures, 1);
    states[fixtures[0]].white = 0.5;
    states[fixtures[0]].cells[1] = {0.3, std::nullopt};
    states[fixtures[1]].white = 0.5;
    states[fixtures[1]].cells[1] = {std::nullopt, blue};
    LightEffect e = effect(EffectKind::colorStep, fixtures);
    e.pixels = true;
    e.spread = 1;
    e.colors = {red, green, blue};
    // The second fixture is absent from the cell counts, so it is one whole target even though its
    // state holds a cell.
    applyEffects({e}, states, {{fixtures[0], 2}}, 0.1);
    // Three targets lagging 0, 1/3 and 2/3 sit at phases 0.1, 0.77 and 0.43: red, blue, green.
    const FixtureState& bar = states[fixtures[0]];
    EXPECT_EQ(bar.cells.at(1), (CellState{0.3, red}));
    EXPECT_EQ(bar.cells.at(2), (CellState{std::nullopt, blue}));
    EXPECT_FALSE(bar.white);
    // The bar's overall colour is left as it was because the cells carry the effect, yet its white
    // is cleared so that it does not wash them out.
    EXPECT_EQ(bar.color, (RGB{1, 1, 1}));
    const FixtureState& par = states[fixtures[1]];
    test::expectNear(par.color, green, 1e-12);
    EXPECT_FALSE(par.white);
    EXPECT_EQ(par.cells.at(1).color, blue);
}

TEST(EffectPixels, WithoutMultiCellFixturesTheFixtureFormRuns) {
    const auto fixtures = ids(2);
    auto states = statesAt(fixtures, 1);
    states[fixtures[0]].cells[1] = {std::nullopt, blue};
    LightEffect e = effect(EffectKind::colorStep, fixtures);
    e.pixels = true;
    e.colors = {red};
    // `pixels` is set, but no fixture here has more than one cell.
    applyEffects({e}, states, {{fixtures[0], 1}}, 0);
    // The fixture form clears cell colours; the pixel form's whole-fixture targets would keep them.
    EXPECT_TRUE(states[fixtures[0]].cells.empty());
    EXPECT_EQ(states[fixtures[0]].color, red);
}

// The rainbow's hue wheel across a fine sweep and at each sector's edges: the fade within a sector
// is 1 − |(6h mod 2) − 1|, exactly.
TEST(EffectRainbow, FadeWithinEachSectorIsExact) {
    std::vector<double> hues;
    for (int k = 0; k <= 60000; ++k) hues.push_back(k / 60000.0);
    // Rounding can tip a hue into the neighbouring sector right at an edge, so each edge is tried
    // together with the closest doubles on either side, including just below 0 and just above 1.
    for (int edge = 0; edge <= 6; ++edge)
        for (double h : {edge / 6.0, std::nextafter(edge / 6.0, -1.0), std::nextafter(edge / 6.0, 2.0)}) hues.push_back(h);
    for (double h : hues) {
        // For a tiny negative hue, h - floor(h) rounds up to exactly 1, which would lie past the
        // last sector; it is taken as 0 instead.
        const double h6 = 6 * (h - std::floor(h) < 1 ? h - std::floor(h) : 0);
        const double v = 1 - std::abs(std::fmod(h6, 2.0) - 1);
        const RGB c = rainbowColor(h);
        // The cap keeps the index inside the six rows should the product reach 6. As an example,
        // hue 0.75 gives h6 = 4.5, sector 4 and v = 0.5, so the colour is 0.5, 0, 1.
        const int sector = std::min(int(h6), 5);
        const double expected[6][3] = {{1, v, 0}, {v, 1, 0}, {0, 1, v}, {0, v, 1}, {v, 0, 1}, {1, 0, v}};
        // Exact comparison is intended here, so a rewrite of `rainbowColor` that rounds
        // differently fails even when the colours look the same. The first mismatch ends the test,
        // as the sweep could otherwise report thousands.
        if (c.r != expected[sector][0] || c.g != expected[sector][1] || c.b != expected[sector][2]) {
            ADD_FAILURE() << "hue " << h << " gave " << c.r << "," << c.g << "," << c.b;
            return;
        }
    }
}
