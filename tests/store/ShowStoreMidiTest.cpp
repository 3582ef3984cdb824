/*
 * Drives the store's MIDI handling end to end: a message goes in through press or
 * performMidiAction, and the checks read the status text, the show, the engine and the recorded
 * scene recalls. MidiRig supplies a show with three scenes and replaces the scene recall with a
 * recorder, so a test sees which scene was asked for without the recall taking place. Triggers,
 * mappings and armed learning compete for the same message, and much of the code pins down who
 * wins and what is left in the show afterwards. Tests that read the engine take its lock for the
 * read.
 */
#include <gtest/gtest.h>

#include "BuskRig.h"

namespace lumora::test {
namespace {

using Action = MidiTrigger::Action;

// A rig whose scene seam records what it was asked to take.
struct MidiRig : BuskRig {
    // Edits a copy of the show and hands it back whole through setShow. The recorder captures
    // this, so a rig has to stay where it was built: a copy or move would leave the lambda writing
    // into the old object.
    MidiRig() {
        ShowFile show = store().show();
        for (const char* name : {"Welcome", "Sermon", "Finale"}) {
            VazarIcene s;
            s.id = QUuid::createUuid();
            s.name = name;
            show.scenes.push_back(s);
        }
        store().setShow(show);
        // Notes forcedLive at the moment of the call, because the flag is back to false by the
        // time press returns and could not be observed from the test body.
        store().takeSceneForMidi = [this](const QUuid& id) {
            taken.push_back(id);
            forcedLiveWhileTaking.push_back(store().forcedLive());
        };
    }
    // Looks the id up in the current show, since the ids are random for each rig. The index is not
    // checked, so i must be below the number of scenes.
    QUuid scene(size_t i) { return store().show().scenes[i].id; }
    // Appends without looking for an existing trigger on the same message or action, which lets a
    // test set up duplicates that learning would have replaced.
    void trigger(const MidiMessage& m, Action a) {
        ShowFile show = store().show();
        show.midiTriggers.push_back(MidiTrigger{QUuid::createUuid(), m, a});
        store().setShow(show);
    }
    std::vector<QUuid> taken;
    std::vector<bool> forcedLiveWhileTaking;
};

// Each row drops the front entry of the row before, so the expected status moves to the next in
// line: busk learning, trigger learning, a busk mapping, then a stored trigger. With none present
// the press reports that nothing is learned.
TEST(ShowStoreMidi, DispatchTakesTheFirstThatApplies) {
    // Each row arms or adds what it names on note 60; the press goes to the first in order.
    enum What { buskLearn, triggerLearn, mapping, trigger };
    struct Case {
        std::vector<What> present;
        const char* status;
    };
    const Case cases[] = {
        {{buskLearn, triggerLearn, mapping, trigger}, "Learned: Red on everything"},
        {{triggerLearn, mapping, trigger}, "Learned: Blackout on/off"},
        {{mapping, trigger}, "Red on everything"},
        {{trigger}, "Tap tempo"},
        {{}, "Nothing learned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        MidiRig rig;
        // The switch is the whole body of the loop, so a break leaves the switch and the loop goes
        // on to the next entry in present.
        for (What w : c.present) switch (w) {
                case buskLearn:
                    rig.store().setBuskLearning(BuskLearning{BuskLearning::One{
                        BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}}, BuskRig::all(), std::nullopt}});
                    break;
                case triggerLearn: rig.store().setLearning(Action{Action::Blackout{}}); break;
                case mapping:
                    rig.map(BuskRig::note(60), BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}}, BuskRig::all());
                    break;
                case trigger: rig.trigger(BuskRig::note(60), Action{Action::Tap{}}); break;
            }
        rig.press(BuskRig::note(60));
        EXPECT_EQ(rig.status(), c.status);
    }
}

// A message keeps one meaning and the learned action one message. Starting from Tap on 60,
// Blackout on 61 and a Flash mapping on 60, learning Blackout on note 60 leaves a single trigger:
// Tap and the mapping go because they share the message, the trigger on 61 because it shares the
// action.
TEST(ShowStoreMidi, LearningATriggerTakesOverTheMessageAndTheAction) {
    MidiRig rig;
    rig.trigger(BuskRig::note(60), Action{Action::Tap{}});
    rig.trigger(BuskRig::note(61), Action{Action::Blackout{}});
    rig.map(BuskRig::note(60), BuskAction{BuskAction::Flash{}}, BuskRig::all());
    std::vector<bool> learningFlags;
    rig.store().setMidiConfigChanged(
        [&](const std::set<MidiMessage>&, bool, bool learning) { learningFlags.push_back(learning); });
    rig.store().setLearning(Action{Action::Blackout{}});
    rig.press(BuskRig::note(60));
    // Stops the test here on a wrong size, since the next lines index the first element.
    ASSERT_EQ(rig.store().show().midiTriggers.size(), 1u);
    EXPECT_EQ(rig.store().show().midiTriggers[0].message, BuskRig::note(60));
    EXPECT_EQ(rig.store().show().midiTriggers[0].action, Action{Action::Blackout{}});
    EXPECT_TRUE(rig.store().show().buskMappings.empty());
    EXPECT_FALSE(rig.store().learning());
    EXPECT_EQ(rig.status(), "Learned: Blackout on/off");
    ASSERT_FALSE(learningFlags.empty());
    // The last announcement has to say that learning ended, or a listener would go on treating
    // input as something to learn.
    EXPECT_FALSE(learningFlags.back());
}

// The program number is a zero-based index into the scenes, so program 0 recalls Welcome. The
// first press comes before the option is switched on and shows that the default is off.
TEST(ShowStoreMidi, ProgramChangesRecallScenesByPosition) {
    MidiRig rig;
    rig.press(BuskRig::program(0));
    EXPECT_EQ(rig.status(), "Nothing learned") << "off unless the show allows it";
    ShowFile show = rig.store().show();
    show.beat.programChangesRecallScenes = true;
    rig.store().setShow(show);
    // The second argument differs from the first press, yet the scene at position 0 is still the
    // one taken.
    rig.press(BuskRig::program(0, 9));
    ASSERT_EQ(rig.taken.size(), 1u);
    EXPECT_EQ(rig.taken[0], rig.scene(0));
    // Forced live is on during the recall and off again right after it.
    EXPECT_TRUE(rig.forcedLiveWhileTaking[0]);
    EXPECT_FALSE(rig.store().forcedLive());
    EXPECT_EQ(rig.status(), "Recall \u201CWelcome\u201D");
    // With three scenes the valid positions are 0 to 2, so program 5 falls through to the same
    // status as an unknown message and takes nothing.
    rig.press(BuskRig::program(5));
    EXPECT_EQ(rig.status(), "Nothing learned");
    EXPECT_EQ(rig.taken.size(), 1u);
}

// With three scenes, next from index 2 gives 0 and previous from 0 gives 2. Without an active
// scene, next starts at the first and previous at the last.
TEST(ShowStoreMidi, NextAndPreviousWrapAround) {
    struct Case {
        std::optional<size_t> active;
        Action action;
        size_t taken;
    };
    const Case cases[] = {
        {2, Action{Action::NextScene{}}, 0},
        {0, Action{Action::PreviousScene{}}, 2},
        {1, Action{Action::NextScene{}}, 2},
        {std::nullopt, Action{Action::NextScene{}}, 0},
        {std::nullopt, Action{Action::PreviousScene{}}, 2},
    };
    for (const Case& c : cases) {
        MidiRig rig;
        ShowFile show = rig.store().show();
        // A row without an active index leaves activeSceneID as the rig made it, which stands for
        // no scene being active.
        if (c.active) show.activeSceneID = show.scenes[*c.active].id;
        rig.store().setShow(show);
        rig.store().performMidiAction(c.action, false);
        ASSERT_EQ(rig.taken.size(), 1u);
        EXPECT_EQ(rig.taken[0], rig.scene(c.taken));
    }
    MidiRig empty;
    // An empty scene list has no position to wrap to, so the action must end without a recall.
    empty.store().changeShow([](ShowFile& show) { show.scenes.clear(); });
    empty.store().performMidiAction(Action{Action::NextScene{}}, false);
    EXPECT_TRUE(empty.taken.empty());
}

// The status takes the name from the scene the id points to. The second trigger holds a fresh id
// that matches no scene, and the press still has to report something readable.
TEST(ShowStoreMidi, SceneTriggerNamesTheScene) {
    MidiRig rig;
    rig.trigger(BuskRig::note(10), Action{Action::Scene{rig.scene(1)}});
    rig.trigger(BuskRig::note(11), Action{Action::Scene{QUuid::createUuid()}});
    rig.press(BuskRig::note(10));
    EXPECT_EQ(rig.status(), "Recall \u201CSermon\u201D");
    rig.press(BuskRig::note(11));
    EXPECT_EQ(rig.status(), "Recall a deleted scene");
}

// The same action is sent twice: the first turns blackout on, the second off. Store and engine
// hold their own flags, so both are compared after each step.
TEST(ShowStoreMidi, BlackoutTogglesTheEngine) {
    MidiRig rig;
    for (bool expected : {true, false}) {
        rig.store().performMidiAction(Action{Action::Blackout{}}, false);
        EXPECT_EQ(rig.store().blackout(), expected);
        // The guard ends with the loop body, so the lock is free again before the next toggle.
        std::lock_guard guard(rig.store().engine().lock);
        EXPECT_EQ(rig.store().engine().blackout, expected);
    }
}

TEST(ShowStoreMidi, TapIsSkippedWhenMidiInputTappedAlready) {
    MidiRig rig;
    // Moves the fake clock 0.4 s before each tap, so two counted taps are 0.4 s apart, which is 60
    // / 0.4 = 150 beats per minute. The return value is read while the guard is still held.
    const auto tapTwice = [&](bool alreadyTapped) {
        for (int i = 0; i < 2; ++i) {
            rig.look.harness.clock.set(rig.look.harness.clock.uptime() + 0.4);
            rig.store().performMidiAction(Action{Action::Tap{}}, alreadyTapped);
        }
        std::lock_guard guard(rig.store().engine().lock);
        return rig.store().engine().clock.source;
    };
    // The skipped taps have to come first: the rig is shared, and once the counted taps have set
    // the source to tap this check could no longer tell the two apart.
    EXPECT_NE(tapTwice(true), BeatClock::Source::tap);
    EXPECT_EQ(tapTwice(false), BeatClock::Source::tap);
    // Taken after both tapTwice calls, which lock the same engine themselves.
    std::lock_guard guard(rig.store().engine().lock);
    EXPECT_NEAR(rig.store().engine().clock.bpm, 150, 1e-9);
}

// A trigger pressed while blind still recalls its scene, with forced live raised for the length of
// the recall and lowered afterwards.
TEST(ShowStoreMidi, TriggerWhileBlindPutsForcedLiveBack) {
    MidiRig rig;
    rig.trigger(BuskRig::note(10), Action{Action::Scene{rig.scene(0)}});
    rig.store().enterBlind();
    rig.press(BuskRig::note(10));
    ASSERT_EQ(rig.forcedLiveWhileTaking.size(), 1u);
    EXPECT_TRUE(rig.forcedLiveWhileTaking[0]);
    EXPECT_FALSE(rig.store().forcedLive());
}

// The announced set holds the messages of Tap triggers. Two of them on note 1 collapse into one
// entry, and the Blackout on note 2 is left out.
TEST(ShowStoreMidi, AnnouncesOnlyTapMessages) {
    MidiRig rig;
    rig.trigger(BuskRig::note(1), Action{Action::Tap{}});
    rig.trigger(BuskRig::note(1), Action{Action::Tap{}});
    rig.trigger(BuskRig::note(2), Action{Action::Blackout{}});
    std::set<MidiMessage> taps;
    // Starts as true so that the later check for false proves the listener was called.
    bool learning = true;
    // Setting the listener calls it at once with the present state; nothing else happens between
    // here and the first checks.
    rig.store().setMidiConfigChanged([&](const std::set<MidiMessage>& m, bool, bool l) {
        taps = m;
        learning = l;
    });
    EXPECT_EQ(taps, (std::set<MidiMessage>{BuskRig::note(1)}));
    EXPECT_FALSE(learning);
    // Busk learning raises the same learning flag as trigger learning, and starting it announces
    // again.
    rig.store().startBuskLearning(BuskLearning{BuskLearning::Rgb{}});
    EXPECT_TRUE(learning);
}

// Removal goes by id and takes all matches: two of the three triggers share an id, so one remains.
TEST(ShowStoreMidi, RemovingATrigger) {
    MidiRig rig;
    const QUuid twice = QUuid::createUuid();
    ShowFile show = rig.store().show();
    show.midiTriggers = {MidiTrigger{twice, BuskRig::note(1), Action{Action::Tap{}}},
                         MidiTrigger{QUuid::createUuid(), BuskRig::note(2), Action{Action::Tap{}}},
                         MidiTrigger{twice, BuskRig::note(3), Action{Action::Blackout{}}}};
    rig.store().setShow(show);
    int announced = 0;
    rig.store().setMidiConfigChanged([&](const std::set<MidiMessage>&, bool, bool) { ++announced; });
    const size_t pending = rig.look.harness.tasks.pending();
    rig.store().removeMidiTrigger(twice);
    EXPECT_EQ(rig.store().show().midiTriggers.size(), 1u);
    // One call came from setting the listener and one from the removal.
    EXPECT_EQ(announced, 2);
    // An id that matches nothing leaves the list alone but is announced all the same.
    rig.store().removeMidiTrigger(QUuid::createUuid());
    EXPECT_EQ(rig.store().show().midiTriggers.size(), 1u);
    EXPECT_EQ(announced, 3);
    EXPECT_GE(rig.look.harness.tasks.pending(), pending) << "a save is scheduled";
    // Looks a trigger up by its action. The Tap on note 1 is gone, so the one on note 2 is found;
    // an action without a trigger gives an empty result.
    EXPECT_EQ(rig.store().midiTrigger(Action{Action::Tap{}})->message, BuskRig::note(2));
    EXPECT_FALSE(rig.store().midiTrigger(Action{Action::Scene{rig.scene(0)}}));
}

// The pad lights coalesce their updates themselves: every press and let-go tells them at once,
// also when it changed nothing the store announces (a flash on an empty note).
TEST(ShowStoreMidi, PressesAndLetGoTellThePadLights) {
    MidiRig rig;
    // Runs before a sender is set, so a press has to cope with its absence.
    rig.press(BuskRig::note(60));  // no sender: nothing to tell
    int told = 0;
    rig.store().setPadFeedback([&] { ++told; });
    for (int i = 0; i < 3; ++i) rig.press(BuskRig::note(60));
    EXPECT_EQ(told, 3);
    rig.store().buskRelease(BuskRig::note(60));
    EXPECT_EQ(told, 4);
}

TEST(ShowStoreMidi, SceneTriggersTakeTheSceneWithoutASeam) {
    MidiRig rig;
    // The rig's constructor installed the recorder, so it has to be cleared for the store to
    // recall the scene itself and set activeSceneID.
    rig.store().takeSceneForMidi = nullptr;
    rig.trigger(BuskRig::note(62), Action{Action::Scene{rig.scene(1)}});
    rig.press(BuskRig::note(62));
    EXPECT_EQ(rig.store().show().activeSceneID, rig.scene(1));
}

}  // namespace
}  // namespace lumora::test
