#include "model/look/PositionEntry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "model/look/FixtureState.h"
#include "model/look/LightEffect.h"

using namespace lumora;

namespace {
const PanTiltBox square100{0, 100, 0, 100};

// Where a fixture points when it sits on the circle at a phase.
PanTilt onCircle(double phase) {
    const PatternPoint pt = patternPoint(PositionPattern::circle, phase);
    return square100.place(pt.x, pt.y);
}

LightEffect positionEffect(std::vector<QUuid> ids, double beats) {
    LightEffect e;
    e.id = QUuid::createUuid();
    e.kind = LightEffect::Kind::position;
    e.fixtureIDs = ids;
    e.beats = beats;
    e.enabled = true;
    e.boxes.emplace();
    for (const QUuid& id : ids) (*e.boxes)[id] = square100;
    return e;
}
}  // namespace

TEST(PositionEntryFitting, OffsetsTowardsTheNearestPointTheShortWayRound) {
    const QUuid a = QUuid::createUuid();
    struct Case { const char* what; double at; bool reversed; double offset; } cases[] = {
        // beat 1 of a 10-beat cycle: the regular phase is 0.1 (0.9 when reversed)
        {"behind by a fifth", 0.9, false, -0.2},
        {"ahead by a fifth", 0.3, false, 0.2},
        {"already in place", 0.1, false, 0},
        {"reversed, sits at 0.7", 0.7, true, 0.2},
        {"reversed, in place", 0.9, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LightEffect e = positionEffect({a}, 10);
        if (c.reversed) e.reversed = true;
        const PositionEntry entry = PositionEntry::fitted(e, {a}, {{a, onCircle(c.at)}}, 1);
        EXPECT_EQ(entry.beats, 1);
        ASSERT_EQ(entry.offsets.count(a), 1u);
        EXPECT_NEAR(entry.offsets.at(a), c.offset, 1e-6);
    }
}

TEST(PositionEntryFitting, ANearlyPlacedFixtureCarriesOn) {
    const QUuid a = QUuid::createUuid();
    // 0.4° off its regular point, which is within the half degree of slack: no shift at all.
    PanTilt near = onCircle(0.1);
    near.pan += 0.4;
    const PositionEntry entry = PositionEntry::fitted(positionEffect({a}, 10), {a}, {{a, near}}, 1);
    EXPECT_EQ(entry.offsets.at(a), 0);
}

TEST(PositionEntryFitting, SpreadLagsEachFixtureAndMissingDataGivesNoOffset) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    LightEffect e = positionEffect({a, b, c, d}, 4);
    e.spread = 1;
    e.boxes->erase(c);
    // Beat 0: regular phases 0, 0.75, 0.5, 0.25. Every fixture stands at phase 0.
    const std::map<QUuid, PanTilt> from{{a, onCircle(0)}, {b, onCircle(0)}, {c, onCircle(0)}};
    const PositionEntry entry = PositionEntry::fitted(e, {a, b, c, d}, from, 0);
    EXPECT_EQ(entry.offsets.size(), 2u);  // c has no box, d no position
    EXPECT_NEAR(entry.offsets.at(a), 0, 1e-6);
    EXPECT_NEAR(entry.offsets.at(b), 0.25, 1e-6);

    LightEffect none = e;
    none.boxes.reset();
    EXPECT_TRUE(PositionEntry::fitted(none, {a, b}, from, 0).offsets.empty());
}

TEST(PositionEntryWeight, EasesOutOverTwoCycles) {
    PositionEntry entry;
    entry.beats = 10;
    struct Case { double at; double weight; } cases[] = {{10, 1}, {14, 0.5}, {6, 0.5}, {18, 0}, {2, 0}, {30, 0}, {11, 1 - (3 - 0.25) * 0.015625}};
    for (const auto& c : cases) EXPECT_NEAR(entry.weight(c.at, 4), c.weight, 1e-12) << c.at;
    // Cycles shorter than a sixteenth of a beat count as a sixteenth.
    EXPECT_EQ(entry.weight(10.0625, 0), 0.5);
}

TEST(LightEffectFitting, OnlyEnabledPositionEffectsOverFixturesInTheLook) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const std::map<QUuid, FixtureState> states{{b, FixtureState{}}};
    const std::map<QUuid, PanTilt> from{{a, onCircle(0.75)}, {b, onCircle(0.75)}};

    LightEffect e = positionEffect({a, b}, 4);
    e.spread = 1;
    e.fitPositionEntry(states, from, 0);
    ASSERT_TRUE(e.entry);
    // a has no state, so b is the only fixture fitted and runs without lag.
    EXPECT_EQ(e.entry->offsets.size(), 1u);
    EXPECT_NEAR(e.entry->offsets.at(b), -0.25, 1e-6);

    LightEffect off = positionEffect({a, b}, 4);
    off.enabled = false;
    off.fitPositionEntry(states, from, 0);
    EXPECT_FALSE(off.entry);

    LightEffect circle = positionEffect({a, b}, 4);
    circle.kind = LightEffect::Kind::circle;
    circle.entry = PositionEntry{3, {}};
    circle.fitPositionEntry(states, from, 0);
    EXPECT_EQ(circle.entry, (PositionEntry{3, {}}));
}
