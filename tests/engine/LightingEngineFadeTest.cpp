/*
 * Checks how the lighting engine gets from one look to the next: the curves of a single fade,
 * which groups of a fixture get a fade and when it starts, how a new look takes over a running
 * fade, and how finished fades are dropped. A test usually puts a first look on stage with a zero
 * fade, gives the engine a second one, then reads the stored fades or the blended state at a
 * chosen time. Times are plain seconds passed in by the tests, so results follow from arithmetic.
 * The last tests add a stage and follow a moving head's spot across the deck.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "EngineHarness.h"
#include "EngineRigs.h"
#include "model/geometry/AimGeometry.h"

using namespace lumora;
using namespace lumora::test;

namespace {

using Fade = LightingEngine::Fade;
using Group = FixtureAttribute;

const QUuid one = idOf(1);

LookState lookWith(const FixtureState& s) {
    LookState look;
    look.states[one] = s;
    return look;
}

// Returns null both when the fixture has no fades and when only this group has none, so tests can
// assert that a group was left alone. The pointer leads into the engine's own map: use it inside
// h.locked and fetch it again after a call that may replace or drop fades.
const Fade* fadeOf(const LightingEngine& e, const QUuid& id, Group g) {
    const auto fixture = e.fades().find(id);
    if (fixture == e.fades().end()) return nullptr;
    const auto fade = fixture->second.find(g);
    return fade == fixture->second.end() ? nullptr : &fade->second;
}

TEST(EngineFade, ProgressAndEasedProgress) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double start, duration, t, progress, eased;
    };
    // The eased column is 3p² - 2p³: a quarter of the way gives 0.1875 - 0.03125 = 0.15625. A
    // duration that is zero, negative or not a number counts as complete from the start time on,
    // but the start still has to be reached: at 9, a zero fade starting at 10 has progress 0.
    const Case cases[] = {
        {10, 2, 9, 0, 0},        {10, 2, 10, 0, 0},        {10, 2, 10.5, 0.25, 0.15625},
        {10, 2, 11, 0.5, 0.5},   {10, 2, 11.5, 0.75, 0.84375}, {10, 2, 12, 1, 1},
        {10, 2, 30, 1, 1},       {10, 0, 10, 1, 1},        {10, -1, 10, 1, 1},
        {10, nan, 11, 1, 1},     {10, 0, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " duration " << c.duration << " at " << c.t);
        // The curves need only the two times and the retarget flag, so the state to fade from can
        // stay null here.
        const Fade f{nullptr, c.start, c.duration, false};
        EXPECT_DOUBLE_EQ(f.progress(c.t), c.progress);
        EXPECT_DOUBLE_EQ(f.eased(c.t), c.eased);
    }
}

TEST(EngineFade, GroupFractionFollowsItsCurve) {
    struct Case {
        bool retarget;
        double t;
        std::optional<double> fraction;
    };
    // A plain fade uses the same slow-in, slow-out curve as eased. A retargeted one uses 1 - (1 -
    // p)², which sets off at full speed: p = 0.25 gives 1 - 0.5625 = 0.4375. At the end time the
    // result is empty rather than 1, which tells a finished fade from one that still blends.
    const Case cases[] = {
        {false, 9, 0},    {false, 10.5, 0.15625}, {false, 11, 0.5}, {false, 12, std::nullopt},
        {true, 9, 0},     {true, 10.5, 0.4375},   {true, 11, 0.75}, {true, 12, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.retarget ? "retarget" : "plain") << " at " << c.t);
        const Fade f{nullptr, 10, 2, c.retarget};
        const auto got = f.fraction(c.t);
        // This has to stop the case on a mismatch, because the expected fraction is dereferenced
        // below on the strength of the actual one having a value.
        ASSERT_EQ(got.has_value(), c.fraction.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.fraction);
        }
    }
}

// What a new look does to one group, given what the fixture shows and where it goes.
TEST(EngineSetLook, EachChangedGroupGetsTheStageRuleTiming) {
    const double now = 100;
    struct Case {
        const char* name;
        FixtureState shown;
        FixtureState next;
        bool moveInBlack;
        double fade;
        Group group;
        // An absolute time, not a delay. A start later than now with a duration of 0 describes a
        // switch that waits.
        double start;
        double duration;
    };
    FixtureState redLit = lit(1, {1, 0, 0});
    FixtureState blueLit = lit(1, {0, 0, 1});
    FixtureState strobing = redLit;
    strobing.strobe = 0.5;
    FixtureState picked = redLit;
    picked.picks[QStringLiteral("gobo")] = 20;
    FixtureState panned = redLit;
    panned.pan = 90;
    FixtureState blueDark = lit(0, {0, 0, 1});
    FixtureState pickedDark = blueDark;
    pickedDark.picks[QStringLiteral("gobo")] = 20;
    // With now at 100 and a 2 s fade, a switch at the end has start 102, one half way has start
    // 101, and both have duration 0. The colour and picks rules depend on whether the fixture is
    // lit before and after; the strobe rule does not. The pair 0.005 and 0.01 pins the threshold,
    // which itself counts as lit.
    const Case cases[] = {
        {"a zero fade switches at once", redLit, blueLit, true, 0, Group::color, now, 0},
        {"a negative fade counts as zero", redLit, blueLit, true, -3, Group::color, now, 0},
        {"a fade that is not a number counts as zero", redLit, blueLit, true, std::nan(""), Group::color, now, 0},
        {"intensity fades over the time", redLit, lit(0.5, {1, 0, 0}), true, 2, Group::intensity, now, 2},
        {"a lit fixture fades its colour", redLit, blueLit, true, 2, Group::color, now, 2},
        {"a dark fixture changes colour at once", lit(0.005, {1, 0, 0}), lit(1, {0, 0, 1}), true, 2, Group::color, now, 0},
        {"0.01 counts as lit", lit(0.01, {1, 0, 0}), lit(1, {0, 0, 1}), true, 2, Group::color, now, 2},
        {"without move in black a dark fixture fades its colour", lit(0, {1, 0, 0}), blueLit, false, 2, Group::color, now, 2},
        {"a fixture fading out changes colour at the end", redLit, blueDark, true, 2, Group::color, now + 2, 0},
        {"a fixture fading out changes picks at the end", redLit, pickedDark, true, 2, Group::picks, now + 2, 0},
        {"strobe switches half way", redLit, strobing, true, 2, Group::strobe, now + 1, 0},
        {"strobe switches half way even when dark", lit(0, {1, 0, 0}), [&] {
             FixtureState s = lit(0, {1, 0, 0});
             s.strobe = 1;
             return s;
         }(), true, 2, Group::strobe, now + 1, 0},
        {"picks switch at the start", redLit, picked, true, 2, Group::picks, now, 0},
        {"position fades", redLit, panned, true, 2, Group::position, now, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        // The shown look goes up ten seconds early with no fade, so at now it is fully on stage
        // and the new fades are not retargets.
        h.setLook(lookWith(c.shown), 0, now - 10);
        h.locked([&](LightingEngine& e) {
            e.advanceFades(now);
            e.setLook(c.moveInBlack, lookWith(c.next), c.fade, now);
            const Fade* f = fadeOf(e, one, c.group);
            // A failed ASSERT only leaves the lambda, not the test, so the loop goes on with the
            // next case. It also guards the dereferences below.
            ASSERT_NE(f, nullptr);
            // A fade keeps the whole state the fixture showed, not just the values of its own
            // group.
            EXPECT_EQ(*f->from, c.shown);
            EXPECT_DOUBLE_EQ(f->start, c.start);
            EXPECT_DOUBLE_EQ(f->duration, c.duration);
            EXPECT_FALSE(f->retarget);
        });
    }
}

TEST(EngineSetLook, OnlyChangedGroupsGetFades) {
    EngineHarness h;
    h.setLook(lookWith(lit(1, {1, 0, 0})), 0, 0);
    h.locked([&](LightingEngine& e) {
        // Clears what the first look left behind, so the count below covers only the fades made by
        // the second look.
        e.advanceFades(10);
        e.setLook(true, lookWith(lit(0.5, {1, 0, 0})), 2, 10);
        ASSERT_EQ(e.fades().count(one), 1u);
        EXPECT_EQ(e.fades().at(one).size(), 1u);
        EXPECT_TRUE(e.fades().at(one).count(Group::intensity));
    });
}

TEST(EngineSetLook, ReturnsWhatEachKnownFixtureShowedAndStartsNewOnesFromTheirDefault) {
    EngineHarness h;
    PatchedFixture homed = patched(2, "par");
    // Fixture 2 has a home state and gets no entry in the first look, so it shows its home:
    // intensity 0.3 in green.
    homed.home = FixtureHome{lit(0.3, {0, 1, 0}), {Group::intensity, Group::color}};
    // Only fixture 2 is in the rig. Fixtures 1 and 3 become known to the engine through the looks
    // alone.
    h.pushRig(rigOf({homed}, {parProfile()}));
    h.setLook(lookWith(lit(1)), 0, 0);
    h.locked([&](LightingEngine& e) {
        LookState next;
        next.states[one] = lit(0);
        next.states[idOf(2)] = lit(1, {0, 0, 1});
        next.states[idOf(3)] = lit(1);
        const auto shown = e.setLook(true, next, 4, 10);
        EXPECT_EQ(shown.size(), 2u);  // fixture 3 was not known before
        EXPECT_EQ(shown.at(one), lit(1));
        EXPECT_EQ(shown.at(idOf(2)).intensity, 0.3);
        // A fixture new to the engine starts from the dark default state.
        EXPECT_EQ(*fadeOf(e, idOf(3), Group::intensity)->from, FixtureState{});
        // The home colour is the starting point too, so a fixture at home fades from what it
        // really shows instead of from the default.
        EXPECT_EQ(fadeOf(e, idOf(2), Group::intensity)->from->color, (RGB{0, 1, 0}));
    });
}

TEST(EngineSetLook, ALookArrivingMidFadeStartsFromTheStageAndEasesOut) {
    EngineHarness h;
    h.setLook(lookWith(lit(0.2)), 0, 0);
    h.locked([&](LightingEngine& e) {
        FixtureState up = lit(1);
        up.pan = 100;
        e.setLook(true, lookWith(up), 4, 10);  // intensity and position over 10...14
        // Half way, a new intensity: it starts from what the stage shows, on the ease-out curve.
        FixtureState down = up;
        down.intensity = 0.5;
        e.setLook(true, lookWith(down), 2, 12);
        const Fade* intensity = fadeOf(e, one, Group::intensity);
        // At 12 the first fade is half way, where the eased fraction is also 0.5: 0.2 + 0.8 * 0.5
        // = 0.6. Starting from the old target 1 or the old origin 0.2 would make the light jump.
        EXPECT_DOUBLE_EQ(intensity->from->intensity, 0.6);
        EXPECT_TRUE(intensity->retarget);
        // At 13 the new 2 s fade is half way, and the ease-out curve gives 0.75 there: 0.6 - 0.1 *
        // 0.75 = 0.525. The slow-in curve would give 0.55.
        EXPECT_DOUBLE_EQ(e.state(one, 13).intensity, 0.6 + (0.5 - 0.6) * 0.75);
        // The position did not change and finishes its old fade on the old schedule.
        const Fade* position = fadeOf(e, one, Group::position);
        EXPECT_DOUBLE_EQ(position->start, 10);
        EXPECT_DOUBLE_EQ(position->duration, 4);
        // Three of four seconds have passed, so the position is still on the plain curve, at 3 *
        // 0.5625 - 2 * 0.421875 = 0.84375.
        EXPECT_DOUBLE_EQ(e.state(one, 13).pan, 100 * 0.84375);
    });
}

TEST(EngineSetLook, RetargetsOnlyOverAFadeStillRunningOrPending) {
    struct Case {
        const char* name;
        double firstFade;
        double secondAt;
        bool retarget;
    };
    // The first fade runs from 10 to 14. Its end time already counts as finished, while its start
    // time counts as unfinished although nothing has moved yet. A zero fade is over at the moment
    // it starts, so a second look at the same time is not a retarget.
    const Case cases[] = {
        {"running", 4, 12, true},
        {"pending at its start", 4, 10, true},
        {"finished", 4, 14, false},
        {"a switch at once", 0, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        h.setLook(lookWith(lit(0)), 0, 0);
        h.locked([&](LightingEngine& e) {
            e.setLook(true, lookWith(lit(1)), c.firstFade, 10);
            e.setLook(true, lookWith(lit(0.2)), 2, c.secondAt);
            EXPECT_EQ(fadeOf(e, one, Group::intensity)->retarget, c.retarget);
        });
    }
}

TEST(EngineSetLook, ColourOfAFixtureAlreadyFadingOutFadesNormally) {
    EngineHarness h;
    h.setLook(lookWith(lit(1, {1, 0, 0})), 0, 0);
    h.locked([&](LightingEngine& e) {
        // By 101 a tenth of this 10 s fade has passed, which eases to 0.028, so the fixture still
        // shows about 0.97. Only a look that itself takes the intensity down to dark puts the
        // colour change off to the end.
        e.setLook(true, lookWith(lit(0, {1, 0, 0})), 10, 100);
        // Still lit at 101, and its intensity target stays 0: the colour fades over the time.
        e.setLook(true, lookWith(lit(0, {0, 0, 1})), 2, 101);
        const Fade* color = fadeOf(e, one, Group::color);
        EXPECT_DOUBLE_EQ(color->start, 101);
        EXPECT_DOUBLE_EQ(color->duration, 2);
    });
}

TEST(EngineSetLook, AFadingOutFixtureKeepsItsColourUntilDark) {
    EngineHarness h;
    h.setLook(lookWith(lit(1, {1, 0, 0})), 0, 0);
    h.locked([&](LightingEngine& e) {
        e.setLook(true, lookWith(lit(0, {0, 0, 1})), 2, 100);
        // The colour change is a switch waiting at 102 with duration 0. Until then the state
        // answers with the old red, and at exactly 102 with the new blue; no mixed colour appears
        // while there is light.
        EXPECT_EQ(e.state(one, 101.9).color, (RGB{1, 0, 0}));
        EXPECT_EQ(e.state(one, 102).color, (RGB{0, 0, 1}));
    });
}

TEST(EngineSetLook, StrobeSwitchesHalfWay) {
    EngineHarness h;
    h.setLook(lookWith(lit(1)), 0, 0);
    h.locked([&](LightingEngine& e) {
        FixtureState strobing = lit(1);
        strobing.strobe = 0.7;
        // Half of 3 s puts the switch at 101.5, and that instant already shows the new value.
        e.setLook(true, lookWith(strobing), 3, 100);
        EXPECT_EQ(e.state(one, 101.4).strobe, 0);
        EXPECT_EQ(e.state(one, 101.5).strobe, 0.7);
    });
}

TEST(EngineSetLook, EffectsAndBackdropsCrossFadeOnlyWhenTheyChange) {
    LightEffect effect;
    effect.id = idOf(50);
    effect.kind = LightEffect::Kind::dimmer;
    effect.enabled = true;
    effect.beats = 1;
    LookState withEffect;
    withEffect.effects = {effect};
    withEffect.backdrops = {backdropNamed("#ff0000")};

    EngineHarness h;
    h.locked([&](LightingEngine& e) {
        e.setLook(true, withEffect, 2, 10);
        // An empty list inside the optional means a cross-fade from nothing. An optional without a
        // value means that no cross-fade is running, so both checks are needed.
        ASSERT_TRUE(e.effectsFrom().has_value());
        EXPECT_TRUE(e.effectsFrom()->empty());
        EXPECT_EQ(e.effectsFade().start, 10);
        EXPECT_EQ(e.effectsFade().duration, 2);
        ASSERT_TRUE(e.backdropsFrom().has_value());
        EXPECT_EQ(e.backdropsFade().duration, 2);

        // The same effects again: the running cross-fade goes on untouched.
        e.setLook(true, withEffect, 5, 11);
        EXPECT_EQ(e.effectsFade().start, 10);
        EXPECT_EQ(e.backdropsFade().start, 10);

        // A zero fade: no cross-fade, though its timing is still replaced.
        e.setLook(true, LookState{}, 0, 12);
        EXPECT_FALSE(e.effectsFrom().has_value());
        EXPECT_EQ(e.effectsFade().start, 12);
        EXPECT_EQ(e.effectsFade().duration, 0);
        EXPECT_FALSE(e.backdropsFrom().has_value());
    });
}

TEST(EngineAdvanceFades, ReportsTheLeastProgressAndDropsFinishedFades) {
    EngineHarness h;
    h.locked([&](LightingEngine& e) {
        EXPECT_FALSE(e.advanceFades(0).has_value());
        // Both intensities fade over 10 to 14. The later look changes only the colour of fixture
        // 2, which gives that fixture two fades with different ends.
        LookState look;
        look.states[idOf(1)] = lit(1);
        look.states[idOf(2)] = lit(0.5);
        e.setLook(true, look, 4, 10);
        LookState later = look;
        later.states[idOf(2)] = lit(0.5, {0, 1, 0});
        e.setLook(false, later, 2, 11);  // colour of fixture 2 over 11...13
        EXPECT_DOUBLE_EQ(*e.advanceFades(12), 0.5);  // fixture 2's colour half way; intensities at 0.5
        // The colour is finished at 13, so only the intensities count: 3 of 4 s. The report is
        // linear progress, not the eased 0.84375.
        EXPECT_DOUBLE_EQ(*e.advanceFades(13), 0.75);
        EXPECT_EQ(e.fades().at(idOf(2)).count(Group::color), 0u);
        // Empty means that nothing is left to fade, and the fixtures' entries go away together
        // with their last fade.
        EXPECT_FALSE(e.advanceFades(14).has_value());
        EXPECT_TRUE(e.fades().empty());
    });
}

// Frames between changes answer from the fades' shared times; every way fades are made must
// count from the next frame on.
TEST(EngineAdvanceFades, CountsFadesMadeBetweenFrames) {
    PatchedFixture f = patched(1, "par");
    // Captures f by reference, so each call builds a rig with whatever f.held is at that moment.
    const auto rig = [&] { return rigOf({f}, {parProfile()}); };
    struct Case {
        const char* name;
        bool heldFirst;  // the fixture was disabled before the steady frames
        // Each change takes another way into the engine: a look, a recall with prepositions, or a
        // new rig.
        std::function<void(EngineHarness&)> change;  // at 20, after steady frames
        double least;  // at 21
    };
    // The long fade would stand at 0.21 at 21, so every expected value lies below it and shows
    // that the new fade was counted. A 4 s fade begun at 20 gives 1/4, and an 8 s one gives 1/8.
    // The waiting move gives 0 although the fade-out itself is half way.
    const Case cases[] = {
        {"a look change", false, [](EngineHarness& h) { h.setLook(lookWith(lit(0.2)), 4, 20); }, 0.25},
        // The move waits for the fade-out, until 22.
        {"a recall with a dark move", false,
         [](EngineHarness& h) { h.engine.recallLook(lookWith(lit(0)), {{one, lit(0, {0, 0, 1})}}, true, 2, 2, 20); }, 0},
        {"a fixture enabled again", true, [&](EngineHarness& h) { h.pushRig(rig(), 8, 20); }, 0.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        // f is shared by all cases, so the held state of an earlier one must not carry over.
        f.held.reset();
        h.pushRig(rig());
        h.setLook(lookWith(lit(1)), 0, 0);
        if (c.heldFirst) {
            f.held = lit(0.5);
            h.pushRig(rig(), 0, 0);
            // Only the local fixture is released here. The engine goes on holding it until the
            // change pushes the rig again.
            f.held.reset();
        }
        h.setLook(lookWith(lit(0.6)), 100, 0);  // a long fade, still running
        h.locked([](LightingEngine& e) {
            // These frames let the engine settle on the times of the 100 s fade before the change
            // arrives: 10 of 100 s, then 19.
            EXPECT_DOUBLE_EQ(*e.advanceFades(10), 0.1);
            EXPECT_DOUBLE_EQ(*e.advanceFades(19), 0.19);
        });
        c.change(h);
        h.locked([&](LightingEngine& e) { EXPECT_DOUBLE_EQ(*e.advanceFades(21), c.least); });
    }
}

TEST(EngineAdvanceFades, APendingFadeHoldsProgressAtZero) {
    EngineHarness h;
    h.setLook(lookWith(lit(1)), 0, 0);
    h.locked([&](LightingEngine& e) {
        FixtureState strobing = lit(1);
        strobing.strobe = 1;
        e.setLook(true, lookWith(strobing), 4, 10);  // strobe waits until 12
        // A waiting fade reports 0, not an empty result, so a caller can tell that a change is
        // still to come.
        EXPECT_EQ(e.advanceFades(11), 0.0);
        EXPECT_FALSE(e.advanceFades(12).has_value());
    });
}

TEST(EngineAdvanceFades, EndsTheEffectsAndBackdropsCrossFades) {
    EngineHarness h;
    h.locked([&](LightingEngine& e) {
        LookState look;
        look.backdrops = {backdropNamed("#00ff00")};
        e.setLook(true, look, 2, 10);
        // No fixture is involved: the cross-fade of the backdrops counts towards the progress on
        // its own.
        EXPECT_DOUBLE_EQ(*e.advanceFades(11), 0.5);
        EXPECT_TRUE(e.backdropsFrom().has_value());
        // The call that reaches the end also drops the old backdrops, which is why the check for
        // them comes after it.
        EXPECT_FALSE(e.advanceFades(12).has_value());
        EXPECT_FALSE(e.backdropsFrom().has_value());
    });
}

TEST(EngineTargetState, ADarkTargetTakesItsPrepositionButNotItsIntensityOrStrobe) {
    EngineHarness h;
    h.locked([&](LightingEngine& e) {
        FixtureState moved = lit(0.8, {0, 1, 0});
        moved.pan = 45;
        moved.zoom = 0.1;
        moved.strobe = 0.9;
        moved.picks[QStringLiteral("gobo")] = 30;
        e.setLookAndPrepositions(true, lookWith(lit(0)), {{one, moved}}, 0, 0);
        // Colour, pan, zoom and picks come from the preposition. Intensity stays 0 and strobe
        // keeps the look's value, so a preposition cannot bring up light.
        FixtureState expected = lit(0, {0, 1, 0});
        expected.pan = 45;
        expected.zoom = 0.1;
        expected.picks[QStringLiteral("gobo")] = 30;
        EXPECT_EQ(e.targetState(one), expected);

        // The preposition of a fixture that is lit in the look is not applied.
        e.setLookAndPrepositions(true, lookWith(lit(1)), {{one, moved}}, 0, 1);
        EXPECT_EQ(e.targetState(one), lit(1));
        // A fixture with no state anywhere is the dark default.
        EXPECT_EQ(e.targetState(idOf(9)), FixtureState{});
    });
}

TEST(EngineRecallLook, MovesFixturesThatStayDarkToTheirPrepositions) {
    struct Case {
        const char* name;
        double shownIntensity;
        double darkFade;
        double moveStart;
        double moveDuration;
    };
    // The look fades over 4 s from 100, so a lit fixture is dark at 104 and moves then. One that
    // is already dark does not wait. The move takes the dark fade time with a floor of half a
    // second, which also replaces a value that is not a number.
    const Case cases[] = {
        {"dark already: moves now", 0, 3, 100, 3},
        {"lit: moves once the fade-out is over", 1, 3, 104, 3},
        {"a short dark fade is raised to half a second", 0, 0.2, 100, 0.5},
        {"a dark fade that is not a number counts as half a second", 0, std::nan(""), 100, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        h.setLook(lookWith(lit(c.shownIntensity, {1, 0, 0})), 0, 0);
        FixtureState preposition = lit(0, {0, 0, 1});
        preposition.pan = 30;
        preposition.picks[QStringLiteral("gobo")] = 40;
        // The look keeps the colour red and the preposition asks for blue, so the colour fade
        // found below comes from the preposition and not from the look.
        h.engine.recallLook(lookWith(lit(0, {1, 0, 0})), {{one, preposition}}, false, 4, c.darkFade, 100);
        h.locked([&](LightingEngine& e) {
            for (Group g : {Group::color, Group::position}) {
                const Fade* f = fadeOf(e, one, g);
                ASSERT_NE(f, nullptr);
                EXPECT_DOUBLE_EQ(f->start, c.moveStart);
                EXPECT_DOUBLE_EQ(f->duration, c.moveDuration);
                EXPECT_EQ(f->from->color, (RGB{1, 0, 0}));
            }
            const Fade* picks = fadeOf(e, one, Group::picks);
            EXPECT_DOUBLE_EQ(picks->start, c.moveStart);
            // Picks switch without a fade, but they wait for the same start as the move, so they
            // do not change in view.
            EXPECT_DOUBLE_EQ(picks->duration, 0);
            EXPECT_EQ(fadeOf(e, one, Group::beam), nullptr);  // beam was the same
            EXPECT_EQ(e.prepositions().at(one), preposition);
        });
    }
}

TEST(EngineRecallLook, LeavesFixturesThatComeUpAlone) {
    EngineHarness h;
    h.setLook(lookWith(lit(0, {1, 0, 0})), 0, 0);
    // Drops the fades of the first look, so a colour fade found later could only come from the
    // recall.
    h.locked([](LightingEngine& e) { e.advanceFades(1); });
    FixtureState preposition = lit(0, {0, 0, 1});
    // The look lights this fixture, so its preposition must have no effect. Had the blue been
    // used, there would be a colour fade and a different target.
    h.engine.recallLook(lookWith(lit(1, {1, 0, 0})), {{one, preposition}}, true, 4, 3, 100);
    h.locked([&](LightingEngine& e) {
        EXPECT_EQ(fadeOf(e, one, Group::color), nullptr);
        EXPECT_EQ(e.targetState(one), lit(1, {1, 0, 0}));
    });
}

}  // namespace

namespace {

// A moving head hung 6 m above the deck, 2 m upstage of centre.
struct HeadOverDeck {
    explicit HeadOverDeck(bool withStage = true, const char* profile = "head") {
        head = patched(1, profile);
        head.position = {0, 6, -2};
        auto rig = rigOf({head}, {headProfile(), parProfile()});
        if (withStage) rig.stage = Stage{};
        h.pushRig(rig);
    }
    FixtureState aimed(double pan, double tilt) const {
        FixtureState s = lit(1);
        s.pan = pan;
        s.tilt = tilt;
        return s;
    }
    // Where the beam meets the deck.
    Vec3 spot(const FixtureState& s) const {
        // Dereferences the hit without a check, so pass only aims whose beam meets the stage
        // within 40 m.
        return *rayHit(Stage{}, head.position, beamDirection(head, s.pan, s.tilt), 40);
    }
    // The state half way through a 2 s move from one aim to the other.
    FixtureState halfWay(const FixtureState& from, const FixtureState& to) {
        // The first aim goes up with a zero fade and is finished well before 10, so the move is no
        // retarget. That matters for the middle: at 11 the plain curve gives exactly 0.5, where
        // the ease-out curve would give 0.75.
        h.setLook(lookWith(from), 0, 0);
        return h.locked([&](LightingEngine& e) {
            e.advanceFades(1);
            e.setLook(true, lookWith(to), 2, 10);
            return e.state(one, 11);
        });
    }
    EngineHarness h;
    PatchedFixture head;
};

TEST(EngineAimAlongFloor, TheSpotTravelsInAStraightLineOverTheDeck) {
    HeadOverDeck rig;
    const FixtureState from = rig.aimed(0, 30), to = rig.aimed(90, 30);
    const FixtureState mid = rig.halfWay(from, to);
    // The expected point is the middle of the straight line between the two end spots, worked out
    // from the geometry and not from the engine's own blend.
    const Vec3 want = (rig.spot(from) + rig.spot(to)) * 0.5;
    const Vec3 got = rig.spot(mid);
    EXPECT_NEAR(got.x, want.x, 0.01);
    EXPECT_NEAR(got.z, want.z, 0.01);
    // At 30° from 6 m up, each end lies about 3.46 m from the point below the fixture. The middle
    // of the line between them, a quarter turn apart, is only about 2.45 m away, which takes a
    // tilt of about 22°.
    EXPECT_LT(mid.tilt, 29);  // the linear blend would keep 30°
}

TEST(EngineAimAlongFloor, FallsBackToTheLinearBlend) {
    struct Case {
        const char* name;
        bool stage;
        const char* profile;
        double fromPan, fromTilt, toPan, toTilt;
    };
    // Each case removes one thing the straight path needs. In the first, the line runs through the
    // point right below the fixture, where pan has no definite value. In the second, a tilt of
    // 100° points above the horizon and never reaches the deck.
    const Case cases[] = {
        {"a path passing under the fixture", true, "head", 90, 30, -90, 30},
        {"an end off the floor, on a wall", true, "head", 0, 30, 0, 100},
        {"no stage", false, "head", 0, 30, 90, 30},
        {"a fixture without pan or tilt travel", true, "par", 0, 30, 90, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadOverDeck rig(c.stage, c.profile);
        const FixtureState mid = rig.halfWay(rig.aimed(c.fromPan, c.fromTilt), rig.aimed(c.toPan, c.toTilt));
        EXPECT_DOUBLE_EQ(mid.pan, (c.fromPan + c.toPan) / 2);
        // For the aims 0/30 and 90/30 the tilt tells the two blends apart: pan is 45 half way on
        // either path, by symmetry, but only the linear blend keeps the tilt at 30.
        EXPECT_DOUBLE_EQ(mid.tilt, (c.fromTilt + c.toTilt) / 2);
    }
}

}  // namespace
