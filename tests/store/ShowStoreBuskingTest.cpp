/*
 * Plays mapped keys and faders against a store and checks the live look, the status text and the
 * state kept between messages. A press or release goes through the key path and a controller's
 * value stream through the fader path, so one action can behave differently on each. Flashes,
 * mixes and effects leave bookkeeping behind on a press, which a release or a later press uses to
 * undo them. Some tests clear the last MIDI record before a message, so that any status it writes
 * can be noticed.
 */
#include <limits>

#include <gtest/gtest.h>

#include "BuskRig.h"

namespace lumora::test {
namespace {

BuskAction flashAction() { return BuskAction{BuskAction::Flash{}}; }
// Without a level the key's velocity or the fader's value decides; with one, a key uses the stored
// level.
BuskAction levelAction(std::optional<double> level) { return BuskAction{BuskAction::Intensity{level}}; }
// The optional value picks how the color follows the message; left empty, a press simply paints
// it.
BuskAction redAction(std::optional<BuskValue> v = std::nullopt) {
    return BuskAction{BuskAction::Color{{1, 0, 0}, "Red", v}};
}

TEST(ShowStoreBusking, OverlappingFlashesRestoreTheLevelsFromBeforeTheFirst) {
    BuskRig rig;
    rig.setLive(1, lit(0.3));
    rig.setLive(2, lit(0.5));
    rig.setLive(3, lit(0));
    const QUuid fixtureA = QUuid::createUuid();
    ShowFile show = rig.store().show();
    // Fixture 2 is in both groups, so both flashes hold it at the same time.
    FixtureGroup a{.id = fixtureA, .name = "A", .fixtureIDs = {idOf(1), idOf(2)}, .position = std::nullopt};
    FixtureGroup b{.id = QUuid::createUuid(), .name = "B", .fixtureIDs = {idOf(2), idOf(3)}, .position = std::nullopt};
    show.groups = {a, b};
    rig.store().setShow(show);
    rig.map(BuskRig::note(60), flashAction(), BuskTarget{BuskTarget::Group{a.id}});
    rig.map(BuskRig::note(61), flashAction(), BuskTarget{BuskTarget::Group{b.id}});
    // A nonzero live change time gives meaning to the fade checks below: a flash that used it
    // would report 3 and not 0.
    rig.store().setLiveFadeSeconds(3);

    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.lastFade(), 0) << "a flash goes up at once";
    rig.press(BuskRig::note(61));
    for (int n : {1, 2, 3}) EXPECT_EQ(rig.live(n).intensity, 1) << n;

    struct Step {
        int note;
        double one, two, three;
        const char* status;
    };
    // Letting go of A returns fixture 1 to 0.3, but fixture 2 stays at 1 because B still holds it.
    // Letting go of B then returns fixture 2 to 0.5, its level before the first flash, and not to
    // the 1 it had when B was pressed.
    const Step steps[] = {
        {60, 0.3, 1, 1, "Flash on A: let go"},
        {61, 0.3, 0.5, 0, "Flash on B: let go"},
    };
    for (const Step& s : steps) {
        rig.release(BuskRig::note(s.note));
        EXPECT_EQ(rig.live(1).intensity, s.one);
        EXPECT_EQ(rig.live(2).intensity, s.two);
        EXPECT_EQ(rig.live(3).intensity, s.three);
        EXPECT_EQ(rig.status(), s.status);
        EXPECT_EQ(rig.lastFade(), 0) << "the let-go goes out at once";
    }
    // Once no flash is held, no base level may stay behind, or a later flash would restore an
    // outdated one.
    EXPECT_TRUE(rig.store().busking().flashing.empty());
    EXPECT_TRUE(rig.store().busking().flashBase.empty());
}

// A fade override held by whoever called (a control request with its own fade) outlives the
// busking that runs inside it, instant or not.
TEST(ShowStoreBusking, KeysAndFlashesLeaveTheFadeOverrideTheyFound) {
    BuskRig rig;
    rig.map(BuskRig::note(60), levelAction(0.4), BuskRig::all());
    rig.map(BuskRig::note(61), flashAction(), BuskRig::all());
    // Runs once with an override of 2.5 s in force and once with none, because restoring a value
    // and clearing it are different outcomes. The level key runs with the override as it is, while
    // the flash needs an instant change and has to put the old value back.
    for (const std::optional<double> held : {std::optional<double>(2.5), std::optional<double>()}) {
        SCOPED_TRACE(held ? "an override held" : "no override");
        rig.store().setFadeOverride(held);
        rig.press(BuskRig::note(60));
        EXPECT_EQ(rig.live(1).intensity, 0.4);
        EXPECT_EQ(rig.store().fadeOverride(), held);
        rig.press(BuskRig::note(61));
        rig.release(BuskRig::note(61));
        EXPECT_EQ(rig.store().fadeOverride(), held);
    }
}

TEST(ShowStoreBusking, FlashPressedTwiceOrReleasedUnheldChangesNothing) {
    BuskRig rig;
    rig.setLive(1, lit(0.4));
    rig.map(BuskRig::note(60), flashAction(), BuskRig::one(1));
    rig.press(BuskRig::note(60));
    rig.setLive(1, lit(0.9));  // moved by hand while held
    rig.press(BuskRig::note(60));
    // The second press finds the flash already held and must not record the base again, or 0.9
    // would replace 0.4.
    EXPECT_EQ(rig.store().busking().flashBase.at(idOf(1)), 0.4);
    rig.release(BuskRig::note(60));
    EXPECT_EQ(rig.live(1).intensity, 0.4);
    // Cleared so that the release below would be noticed if it wrote a status.
    rig.store().setLastMidi(std::nullopt);
    rig.release(BuskRig::note(60));
    EXPECT_EQ(rig.live(1).intensity, 0.4);
    EXPECT_FALSE(rig.store().lastMidi()) << "a release that frees nothing writes nothing";
}

TEST(ShowStoreBusking, FlashWhileBlindReachesTheLiveLookOnly) {
    BuskRig rig;
    rig.map(BuskRig::note(60), flashAction(), rig.washes());
    rig.store().enterBlind();
    const LookState blind = *rig.store().blind();
    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.live(1).intensity, 1);
    EXPECT_EQ(*rig.store().blind(), blind);
    // The flash reaches the live look past an open Blind, so neither the forced-live state nor an
    // instant fade may remain afterwards, or later edits would miss Blind or lose their fade.
    EXPECT_FALSE(rig.store().forcedLive());
    EXPECT_EQ(rig.store().fadeOverride(), std::nullopt);
}

TEST(ShowStoreBusking, FlashReleasedAfterItsMappingWentSaysFlash) {
    BuskRig rig;
    const QUuid id = rig.map(BuskRig::note(60), flashAction(), rig.washes());
    rig.press(BuskRig::note(60));
    // The mapping goes while its key is down. The release must still bring the level back to 0,
    // working from the flash state alone; the target's name went with the mapping, so the status
    // says just "Flash".
    rig.store().removeBuskMappings({id});
    rig.release(BuskRig::note(60));
    EXPECT_EQ(rig.status(), "Flash: let go");
    EXPECT_EQ(rig.live(1).intensity, 0);
}

TEST(ShowStoreBusking, StrobeKeySwitchesOnUnlessAllStrobe) {
    BuskRig rig;
    // One strobing fixture of three does not count as all, so the first press switches on and
    // brings fixture 1 from 0.5 to 0.85 like the others. The second press finds all three strobing
    // and switches them off.
    FixtureState strobing = lit(1);
    strobing.strobe = 0.5;
    rig.setLive(1, strobing);
    rig.map(BuskRig::note(60), BuskAction{BuskAction::Strobe{0.85}}, rig.washes());
    rig.press(BuskRig::note(60));
    for (int n : {1, 2, 3}) EXPECT_EQ(rig.live(n).strobe, 0.85);
    EXPECT_EQ(rig.status(), "Strobe on/off (fast) on Washes: on");
    rig.press(BuskRig::note(60));
    for (int n : {1, 2, 3}) EXPECT_EQ(rig.live(n).strobe, 0);
    EXPECT_EQ(rig.status(), "Strobe on/off (fast) on Washes: off");
}

TEST(ShowStoreBusking, EmptyTargetsSayNoFixtures) {
    BuskRig rig;
    // Three ways to reach no fixture: one that is not patched, a group that does not exist and an
    // empty selection. The toggles report off, and neither an effect nor a held flash may be left
    // behind.
    rig.map(BuskRig::note(60), BuskAction{BuskAction::Strobe{0.5}}, BuskRig::one(99));
    rig.map(BuskRig::note(61), BuskAction{BuskAction::Effect{LightEffect::Kind::rainbow}},
            BuskTarget{BuskTarget::Group{QUuid::createUuid()}});
    rig.map(BuskRig::note(62), flashAction(), BuskTarget{BuskTarget::Selection{}});
    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.status(), "Strobe on/off (medium) on a deleted fixture: off (no fixtures)");
    rig.press(BuskRig::note(61));
    EXPECT_EQ(rig.status(), "Rainbow on/off on a deleted group: off (no fixtures)");
    EXPECT_TRUE(rig.store().show().live.effects.empty());
    rig.press(BuskRig::note(62));
    EXPECT_EQ(rig.status(), "Flash on selected (no fixtures)");
    EXPECT_TRUE(rig.store().busking().flashing.empty());
}

TEST(ShowStoreBusking, IntensityOnKeysAndFaders) {
    struct Case {
        MidiMessage message;
        std::optional<double> level;
        int value;
        bool fader;
        double expected;
        const char* status;
    };
    // A key with a stored level ignores its velocity, so 10 still gives 0.5. A fader ignores the
    // stored level, so 127 gives 1. Without a stored level a key follows its velocity: 64 / 127 is
    // about 0.504, shown as 50%. A program change acts as a key.
    const Case cases[] = {
        {BuskRig::note(60), 0.5, 10, false, 0.5, "Level 50% on Washes"},
        {BuskRig::cc(7), 0.5, 127, true, 1, "Level on Washes 100%"},
        {BuskRig::cc(7), std::nullopt, 0, true, 0, "Level on Washes 0%"},
        {BuskRig::program(3), std::nullopt, 127, false, 1, "Level by velocity on Washes 100%"},
        {BuskRig::note(60), std::nullopt, 64, false, 64.0 / 127, "Level by velocity on Washes 50%"},
    };
    for (const Case& c : cases) {
        BuskRig rig;
        rig.setLive(1, lit(0.2));
        rig.map(c.message, levelAction(c.level), rig.washes());
        if (c.fader)
            rig.move(c.message, c.value);
        else
            rig.press(c.message, c.value);
        EXPECT_DOUBLE_EQ(rig.live(1).intensity, c.expected) << c.status;
        EXPECT_EQ(rig.status(), c.status);
    }
}

TEST(ShowStoreBusking, FadersOnTheStoreSettings) {
    struct Case {
        BuskAction action;
        int value;
        const char* status;
    };
    // The change time runs from 0 to 30 s in steps of 0.1: value 64 gives 64 / 127 * 300 = 151.2,
    // rounded to 151, or 15.1 s, and value 1 gives 0.2 s. For the grand master, 95 / 127 rounds to
    // 75%. The strobe counts as off up to value 2, and 3 / 127 shows as 2%.
    const Case cases[] = {
        {BuskAction{BuskAction::LiveChangeTime{}}, 127, "Live change time 30.0 s"},
        {BuskAction{BuskAction::LiveChangeTime{}}, 64, "Live change time 15.1 s"},
        {BuskAction{BuskAction::LiveChangeTime{}}, 1, "Live change time 0.2 s"},
        {BuskAction{BuskAction::LiveChangeTime{}}, 0, "Live change time 0.0 s"},
        {BuskAction{BuskAction::GrandMaster{}}, 95, "Grand master 75%"},
        {BuskAction{BuskAction::Strobe{0.25}}, 2, "Strobe rate on Washes off"},
        {BuskAction{BuskAction::Strobe{0.25}}, 3, "Strobe rate on Washes 2%"},
    };
    for (const Case& c : cases) {
        BuskRig rig;
        rig.map(BuskRig::cc(1), c.action, rig.washes());
        rig.move(BuskRig::cc(1), c.value);
        EXPECT_EQ(rig.status(), c.status);
    }
    // A fresh rig checks the stored values behind the texts, which are rounded for display.
    BuskRig rig;
    rig.map(BuskRig::cc(1), BuskAction{BuskAction::Strobe{0.25}}, rig.washes());
    rig.move(BuskRig::cc(1), 3);
    EXPECT_DOUBLE_EQ(rig.live(2).strobe, 3.0 / 127) << "a fader's strobe follows the fader, not the rate";
    rig.map(BuskRig::cc(2), BuskAction{BuskAction::GrandMaster{}}, rig.all());
    rig.move(BuskRig::cc(2), 127);
    EXPECT_EQ(rig.store().grandMaster(), 1);
    rig.map(BuskRig::cc(3), BuskAction{BuskAction::LiveChangeTime{}}, rig.all());
    rig.move(BuskRig::cc(3), 64);
    // The stored time is itself rounded to a tenth and not kept at the exact 15.118.
    EXPECT_DOUBLE_EQ(rig.store().liveFadeSeconds(), 15.1);
    // Pressing a settings fader past 64 does nothing of its own.
    rig.store().setLastMidi(std::nullopt);
    rig.press(BuskRig::cc(3), 100);
    EXPECT_FALSE(rig.store().lastMidi());
}

TEST(ShowStoreBusking, LiveChangeTimeFaderWritesTheDefaultOnceItRests) {
    BuskRig rig;
    rig.map(BuskRig::cc(3), BuskAction{BuskAction::LiveChangeTime{}}, rig.all());
    SettingsStore& settings = rig.look.harness.settings;
    int writes = 0;
    // Counts how often the saved default changes, apart from the store's current time, which moves
    // with each step of the fader.
    QObject::connect(&settings, &SettingsStore::changed, [&](const QString& key) { writes += key == "liveFadeSeconds"; });
    // A second of a fader sweeping up at 60 values a second: the time follows every step.
    for (int v = 0; v <= 127; v += 2) {
        rig.move(BuskRig::cc(3), v);
        // The same rounding to a tenth as for a single move: value 2 gives 4.7, rounded to 5, or
        // 0.5 s.
        EXPECT_DOUBLE_EQ(rig.store().liveFadeSeconds(), double(std::lround(v / 127.0 * 300)) / 10);
        // Each step comes well before the delay has run out and puts the write off again, so a
        // sweep of 64 steps writes nothing.
        rig.look.harness.tasks.advance(1.0 / 60);
    }
    EXPECT_EQ(writes, 0) << "the defaults wait for the fader to rest";
    rig.move(BuskRig::cc(3), 127);
    // Resting for the full delay lets the one pending write through, with the last value of 30 s.
    rig.look.harness.tasks.advance(ShowStore::liveFadeDefaultDelay);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(settings.value("liveFadeSeconds").toDouble(), 30.0);
    // The top bar's own setting still writes at once, and a pending fader write does not follow it.
    rig.move(BuskRig::cc(3), 64);
    // Comes while the fader's 15.1 s is still waiting. It must cancel that write, or the default
    // would change from 4 to 15.1 a moment later and the count would reach 3.
    rig.store().setLiveFadeSeconds(4);
    rig.look.harness.tasks.advance(1);
    EXPECT_EQ(settings.value("liveFadeSeconds").toDouble(), 4.0);
    EXPECT_EQ(writes, 2);
}

TEST(ShowStoreBusking, ControllerWithNothingOnIt) {
    BuskRig rig;
    rig.move(BuskRig::cc(9), 20);
    EXPECT_EQ(rig.status(), "Nothing learned");
    rig.store().setLastMidi(std::nullopt);
    ShowFile show = rig.store().show();
    // With a trigger on the controller it no longer counts as free, so its value stream must not
    // report "Nothing learned".
    show.midiTriggers.push_back(MidiTrigger{QUuid::createUuid(), BuskRig::cc(9), {MidiTrigger::Action::Tap{}}});
    rig.store().setShow(show);
    rig.move(BuskRig::cc(9), 20);
    EXPECT_FALSE(rig.store().lastMidi()) << "a trigger's controller writes no status";
    rig.map(BuskRig::cc(9), levelAction(std::nullopt), rig.all());
    rig.store().setLearning(MidiTrigger::Action{MidiTrigger::Action::Blackout{}});
    // Full value on a mapped level fader would bring fixture 1 to 1 if the learning did not hold
    // it back.
    rig.move(BuskRig::cc(9), 127);
    EXPECT_EQ(rig.live(1).intensity, 0) << "values are ignored while a trigger learns";
}

TEST(ShowStoreBusking, ControllerAsAButtonPaintsOnItsRise) {
    BuskRig rig;
    rig.map(BuskRig::cc(20), redAction(), rig.washes());
    rig.move(BuskRig::cc(20), 100);
    EXPECT_EQ(rig.live(1).color, (RGB{1, 1, 1})) << "the value stream does not paint";
    // The same controller counts as pressed when it rises, and a press paints. Only this path may
    // act, or one push of the button would paint more than once.
    rig.press(BuskRig::cc(20), 100);
    EXPECT_EQ(rig.live(1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(rig.live(1).intensity, 1) << "a key lifts dark fixtures";
    EXPECT_EQ(rig.status(), "Red on Washes");
    // Sets a level that differs from the one the press gave, so a release that restored or
    // repainted anything would show. A painted color is not held.
    rig.setLive(1, lit(0.2));
    rig.release(BuskRig::cc(20));
    EXPECT_EQ(rig.live(1).intensity, 0.2);
}

TEST(ShowStoreBusking, OnlyTheFirstMappingOnAMessageActs) {
    BuskRig rig;
    // Two mappings share the note and two share the controller, each pair aimed at different
    // fixtures. Fixture 2 belongs to the second of each pair, so it must stay white and dark.
    rig.map(BuskRig::note(60), redAction(), BuskRig::one(1));
    rig.map(BuskRig::note(60), redAction(), BuskRig::one(2));
    rig.map(BuskRig::cc(1), levelAction(std::nullopt), BuskRig::one(1));
    rig.map(BuskRig::cc(1), levelAction(std::nullopt), BuskRig::one(2));
    rig.press(BuskRig::note(60));
    rig.move(BuskRig::cc(1), 127);
    EXPECT_EQ(rig.live(1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(rig.live(2).color, (RGB{1, 1, 1}));
    EXPECT_EQ(rig.live(2).intensity, 0);
}

TEST(ShowStoreBusking, MixKeyLetsGoOnRelease) {
    BuskRig rig;
    rig.setLive(1, lit(0));
    rig.map(BuskRig::note(60), redAction(BuskValue::mix), BuskRig::one(1));
    // Full velocity mixes in all of the red and lifts the dark fixture to full.
    rig.press(BuskRig::note(60), 127);
    EXPECT_EQ(rig.status(), "Red while held on Fixture 1 100%");
    EXPECT_EQ(rig.live(1).color, (RGB{1, 0, 0}));
    EXPECT_EQ(rig.live(1).intensity, 1);
    rig.release(BuskRig::note(60));
    EXPECT_EQ(rig.status(), "Red while held on Fixture 1: let go");
    // Letting go takes red's amount to zero, and with no other color in the mix the result is
    // black.
    EXPECT_EQ(rig.live(1).color, (RGB{0, 0, 0}));
    // A second release finds no held amount, so it must not report another let-go.
    rig.store().setLastMidi(std::nullopt);
    rig.release(BuskRig::note(60));
    EXPECT_FALSE(rig.store().lastMidi());
}

TEST(ShowStoreBusking, EffectKeyTogglesTheEffectItAdded) {
    BuskRig rig;
    // The id is kept because the store records, for each mapping, which effect its key added.
    const QUuid id = rig.map(BuskRig::note(60), BuskAction{BuskAction::Effect{LightEffect::Kind::dimmer}}, rig.washes());
    rig.press(BuskRig::note(60));
    ASSERT_EQ(rig.store().show().live.effects.size(), 1u);
    EXPECT_EQ(rig.status(), "Dimmer pulse on/off on Washes: on");
    // Taken as a copy, since the next press empties the list it comes from.
    const LightEffect added = rig.store().show().live.effects[0];
    EXPECT_EQ(added.fixtureIDs, (std::vector<QUuid>{idOf(1), idOf(2), idOf(3)}));
    EXPECT_EQ(added.waveform, LightEffect::Waveform::ramp);
    EXPECT_EQ(rig.store().busking().effectAdded.at(id), added.id);
    rig.press(BuskRig::note(60));
    EXPECT_TRUE(rig.store().show().live.effects.empty());
    EXPECT_EQ(rig.status(), "Dimmer pulse on/off on Washes: off");

    // Deleted by hand: the next press adds a new one.
    rig.press(BuskRig::note(60));
    // Removes the effect without going through the key, so the store's record still names an
    // effect that is gone. The press must look for the effect itself and not trust the record, or
    // it would switch off nothing.
    rig.store().changeShow([](ShowFile& show) { show.live.effects.clear(); });
    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.store().show().live.effects.size(), 1u);
    EXPECT_EQ(rig.status(), "Dimmer pulse on/off on Washes: on");

    // An equal effect made by hand (same kind and fixtures) is taken off by a key that added none.
    rig.store().busking().effectAdded.clear();
    rig.press(BuskRig::note(60));
    EXPECT_TRUE(rig.store().show().live.effects.empty());
}

TEST(ShowStoreBusking, SweepOnAFaderLeavesDarkFixturesDark) {
    GradientFill fill;
    fill.stops = {{1, 0, 0}, {0, 0, 1}};
    // The same sweep goes on a fader and on a key to show the difference: the key lifts dark
    // fixtures, the fader does not.
    const BuskAction sweep{BuskAction::Gradient{fill, BuskValue::sweep}};
    BuskRig rig;
    rig.map(BuskRig::cc(5), sweep, rig.washes());
    rig.map(BuskRig::note(60), sweep, rig.washes());
    // The top of the fader is the last stop, so all the washes turn blue at once. Their level
    // stays 0, and the status says so because nothing can be seen on stage.
    rig.move(BuskRig::cc(5), 127);
    EXPECT_EQ(rig.live(1).color, (RGB{0, 0, 1}));
    EXPECT_EQ(rig.live(3).color, (RGB{0, 0, 1}));
    EXPECT_EQ(rig.live(1).intensity, 0);
    EXPECT_EQ(rig.status(), "Along Red \u2192 Blue on Washes 100% (their level is 0)");
    // A press with velocity 0 lands on the first stop, red, and still lifts the fixtures to full.
    rig.press(BuskRig::note(60), 0);
    EXPECT_EQ(rig.live(2).color, (RGB{1, 0, 0}));
    EXPECT_EQ(rig.live(2).intensity, 1);

    GradientFill empty;
    // With no stops there is no color to look up, and the sweep falls back to white.
    empty.stops = {};
    rig.map(BuskRig::cc(6), BuskAction{BuskAction::Gradient{empty, BuskValue::sweep}}, rig.washes());
    rig.move(BuskRig::cc(6), 40);
    EXPECT_EQ(rig.live(1).color, (RGB{1, 1, 1}));
}

TEST(ShowStoreBusking, BandsSweepStepsThroughTheStops) {
    GradientFill fill;
    fill.stops = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    fill.style = ColorGradient::Style::bands;
    BuskRig rig;
    rig.map(BuskRig::cc(5), BuskAction{BuskAction::Gradient{fill, BuskValue::sweep}}, rig.washes());
    // Three bands share the range: 42 / 127 * 3 is 0.99, still the first band, and 43 / 127 * 3 is
    // 1.02, the second. At 127 the result is exactly 3, one past the last band, so it has to be
    // held to the last stop.
    const std::pair<int, RGB> cases[] = {{0, {1, 0, 0}}, {42, {1, 0, 0}}, {43, {0, 1, 0}}, {127, {0, 0, 1}}};
    for (const auto& [value, color] : cases) {
        rig.move(BuskRig::cc(5), value);
        EXPECT_EQ(rig.live(2).color, color) << value;
    }
}

TEST(ShowStoreBusking, PicksReachOnlyTheirProfile) {
    BuskRig rig;
    ShowFile show = rig.store().show();
    show.profiles[dimmerProfile().id] = dimmerProfile();
    // Fixture 9 is part of "everything" but has another profile, so the target reaches it while
    // the pick, made for "par", must pass it by.
    show.fixtures.push_back(patched(9, "dimmer", 2, 1));
    rig.store().setShow(show);
    rig.map(BuskRig::note(60), BuskAction{BuskAction::Pick{"par", "Gobo", 24, "Stars"}}, rig.all());
    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.live(1).picks.at("Gobo"), 24);
    EXPECT_FALSE(rig.live(9).picks.contains("Gobo"));
    EXPECT_EQ(rig.status(), "Gobo: Stars on everything");
}

TEST(ShowStoreBusking, SelectMakesTheTargetTheSelection) {
    BuskRig rig;
    rig.map(BuskRig::note(60), BuskAction{BuskAction::Select{}}, rig.washes());
    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.store().selection(), (std::set<QUuid>{idOf(1), idOf(2), idOf(3)}));
    EXPECT_EQ(rig.status(), "Select Washes");
}

TEST(ShowStoreBusking, TargetsReachPatchedFixturesOnly) {
    BuskRig rig;
    // No fixture 42 is patched. The id may stand in the selection or in a group, but it must drop
    // out when a target is resolved to fixtures.
    rig.store().setSelection({idOf(1), idOf(42)});
    EXPECT_EQ(rig.store().fixtureIDs(BuskTarget{BuskTarget::Selection{}}), (std::set<QUuid>{idOf(1)}));
    ShowFile show = rig.store().show();
    show.groups[0].fixtureIDs.push_back(idOf(42));
    rig.store().setShow(show);
    // The group now lists four ids, of which three are patched.
    EXPECT_EQ(rig.store().fixtureIDs(rig.washes()).size(), 3u);
    EXPECT_TRUE(rig.store().fixtureIDs(BuskRig::one(42)).empty());
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

TEST(ShowStoreBusking, LampsOnASharedAddressGoWithTheirFixture) {
    BuskRig rig(2);
    ShowFile show = rig.store().show();
    PatchedFixture lamp = patched(7, "par", 1, 1);
    // Fixture 7 sits on the same address as fixture 1 and follows it, so the two cannot show
    // different things; an action aimed at fixture 1 has to change both.
    lamp.follows = idOf(1);
    show.fixtures.push_back(lamp);
    rig.store().setShow(show);
    rig.setLive(1, lit(0.3));
    // The lamp gets its own level, so the flash has to record and restore a base for it as well
    // and not just for the fixture in the target.
    rig.setLive(7, lit(0.3));
    rig.map(BuskRig::note(60), BuskAction{BuskAction::Flash{}}, BuskRig::one(1));
    rig.map(BuskRig::note(61), BuskAction{BuskAction::Color{{0, 0, 1}, "Blue", std::nullopt}}, BuskRig::one(1));
    rig.press(BuskRig::note(60));
    EXPECT_EQ(rig.live(7).intensity, 1);
    rig.release(BuskRig::note(60));
    EXPECT_EQ(rig.live(1).intensity, 0.3);
    EXPECT_EQ(rig.live(7).intensity, 0.3);
    rig.press(BuskRig::note(61));
    EXPECT_EQ(rig.live(7).color, (RGB{0, 0, 1}));
    EXPECT_EQ(rig.live(2).color, (RGB{1, 1, 1})) << "others are untouched";
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

TEST(ShowStoreBusking, ValuesOutsideMidisRangeAreClamped) {
    // Values just outside 0 to 127 and the two ends of int are held to the nearest end before they
    // are scaled. Arithmetic on the extremes before clamping could overflow.
    const std::pair<int, double> cases[] = {{-10, 0}, {300, 1}, {std::numeric_limits<int>::min(), 0},
                                            {std::numeric_limits<int>::max(), 1}};
    for (const auto& [value, level] : cases) {
        BuskRig rig;
        // Three routes turn a value into a level: a key's velocity, a level fader and a color
        // fader that follows by level. Each gets its own fixture, so a route without the clamp
        // shows up by itself.
        rig.map(BuskRig::note(60), BuskAction{BuskAction::Intensity{}}, BuskRig::one(1));
        rig.map(BuskRig::cc(1), BuskAction{BuskAction::Intensity{}}, BuskRig::one(2));
        rig.map(BuskRig::cc(2), BuskAction{BuskAction::Color{{1, 0, 0}, "Red", BuskValue::level}}, BuskRig::one(3));
        rig.press(BuskRig::note(60), value);
        rig.move(BuskRig::cc(1), value);
        rig.move(BuskRig::cc(2), value);
        EXPECT_EQ(rig.live(1).intensity, level) << value;
        EXPECT_EQ(rig.live(2).intensity, level) << value;
        EXPECT_EQ(rig.live(3).intensity, level) << value;
    }
}

}  // namespace
}  // namespace lumora::test
