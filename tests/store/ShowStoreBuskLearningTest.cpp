/*
 * Exercises the learning of busk mappings from incoming MIDI, and the editing, removal and lookup
 * of the result. A learning is armed on the store and the next message either finishes it or is
 * refused with a status text, in which case it stays armed. Finishing stores one mapping or a run
 * of them and takes the message away from whatever used it before. The later tests cover the state
 * kept beside a mapping, such as mix amounts and added effects, and the list of wheels that can be
 * learned.
 */
#include <gtest/gtest.h>

#include "BuskRig.h"
#include "model/busking/BuskTexts.h"

namespace lumora::test {
namespace {

// With replacing set, the learned mapping takes over the place and id of that mapping; without it,
// a new one is appended.
BuskLearning learnOne(BuskAction action, BuskTarget target = BuskRig::all(), std::optional<QUuid> replacing = {}) {
    return BuskLearning{BuskLearning::One{std::move(action), std::move(target), replacing}};
}

TEST(ShowStoreBuskLearning, RefusalsKeepTheLearningArmed) {
    // Each row sends a message the learning must turn down and then one it must accept, both to
    // the same armed learning.
    struct Case {
        BuskLearning learning;
        MidiMessage refused;
        const char* refusal;
        MidiMessage fits;
        const char* learned;
    };
    // A learning that fills a run needs room up to the top of the range. Eight colors from note
    // 120 end at 127. Red, green, blue and level from CC 124 also end at 127, while CC 125 would
    // need 128. Spread over channels, which count from 0 here, three faders fit from 13 as 13 to
    // 15, shown as ch 14 to 16, but not from 14.
    const Case cases[] = {
        {learnOne(BuskAction{BuskAction::Flash{}}), BuskRig::program(3), "Flash needs a key or button that lets go",
         BuskRig::note(60), "Learned: Flash on everything"},
        {learnOne(BuskAction{BuskAction::GrandMaster{}}), BuskRig::note(60), "Grand master needs a fader or knob",
         BuskRig::cc(7), "Learned: Grand master"},
        {BuskLearning{BuskLearning::Colors{busk::builtInPalettes()[0], BuskRig::all()}}, BuskRig::cc(1),
         "The color map needs a key", BuskRig::note(120), "Learned: 8 keys, C8 to G8"},
        {BuskLearning{BuskLearning::Rgb{BuskSpread::controllers, true, BuskRig::all()}}, BuskRig::note(1),
         "Red, green and blue need a fader or knob", BuskRig::cc(124), "Learned: 4 faders, CC 124 to CC 127"},
        {BuskLearning{BuskLearning::Rgb{BuskSpread::controllers, true, BuskRig::all()}}, BuskRig::cc(125),
         "No room for the rest above it", BuskRig::cc(124), "Learned: 4 faders, CC 124 to CC 127"},
        {BuskLearning{BuskLearning::Rgb{BuskSpread::channels, false, BuskRig::all()}}, BuskRig::cc(7, 14),
         "No room for the rest above it", BuskRig::cc(7, 13), "Learned: 3 faders, CC 7 · ch 14 to CC 7 · ch 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.learned);
        BuskRig rig;
        rig.store().startBuskLearning(c.learning);
        rig.press(c.refused);
        EXPECT_EQ(rig.status(), c.refusal);
        // A refusal changes the status text and nothing else: the learning stays armed and no part
        // of a run is stored.
        EXPECT_TRUE(rig.store().buskLearning());
        EXPECT_TRUE(rig.store().show().buskMappings.empty());
        // The finishing message is not applied: an RGB learning's level fader would lift nothing.
        if (c.fits.kind == MidiMessage::Kind::controlChange)
            rig.move(c.fits, 127);
        else
            rig.press(c.fits);
        EXPECT_EQ(rig.status(), c.learned);
        EXPECT_FALSE(rig.store().buskLearning());
        EXPECT_EQ(rig.live(1).intensity, 0);
    }
}

TEST(ShowStoreBuskLearning, ArmingEndsTriggerLearningAndTellsOnChangeOnly) {
    BuskRig rig;
    FieldLog log(rig.store());
    rig.store().setLearning(MidiTrigger::Action{MidiTrigger::Action::Tap{}});
    const BuskLearning learning = learnOne(BuskAction{BuskAction::Select{}});
    rig.store().startBuskLearning(learning);
    EXPECT_FALSE(rig.store().learning());
    // Arming an equal learning again is no change, so the count stays at 1; clearing it brings the
    // count to 2.
    rig.store().startBuskLearning(learning);
    EXPECT_EQ(log.count(ShowStore::Field::buskLearning), 1);
    rig.store().setBuskLearning(std::nullopt);
    EXPECT_EQ(log.count(ShowStore::Field::buskLearning), 2);
    EXPECT_TRUE(log.paired());
}

TEST(ShowStoreBuskLearning, LearnedMessageTakesOverTriggersAndMappings) {
    BuskRig rig;
    ShowFile show = rig.store().show();
    show.midiTriggers.push_back(MidiTrigger{QUuid::createUuid(), BuskRig::note(60),
                                            MidiTrigger::Action{MidiTrigger::Action::Blackout{}}});
    rig.store().setShow(show);
    // Three mappings on notes 50, 51 and 60, with a trigger also on 60. The middle one is learned
    // again onto note 60, which collides with both the last mapping and the trigger.
    const QUuid first = rig.map(BuskRig::note(50), BuskAction{BuskAction::Select{}}, BuskRig::all());
    const QUuid middle = rig.map(BuskRig::note(51), BuskAction{BuskAction::Flash{}}, BuskRig::all());
    const QUuid last = rig.map(BuskRig::note(60), BuskAction{BuskAction::Select{}}, BuskRig::one(1));

    // Learning a mapping's message again keeps its place and id; the other mapping and the
    // trigger on that message go.
    rig.store().startBuskLearning(learnOne(BuskAction{BuskAction::Flash{}}, rig.washes(), middle));
    rig.press(BuskRig::note(60));
    const auto& mappings = rig.store().show().buskMappings;
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].id, first);
    EXPECT_EQ(mappings[1].id, middle);
    EXPECT_EQ(mappings[1].message, BuskRig::note(60));
    EXPECT_EQ(mappings[1].target, rig.washes());
    EXPECT_TRUE(rig.store().show().midiTriggers.empty());
    // The survivor on note 60 is the relearned mapping and not the one that had the note before.
    EXPECT_NE(mappings[1].id, last);

    // A new mapping goes to the end.
    rig.store().startBuskLearning(learnOne(BuskAction{BuskAction::Select{}}, BuskRig::all()));
    // Note 50 belongs to the first mapping, so that one goes as the new one is appended: the count
    // stays at 2 and the middle mapping moves up to index 0.
    rig.press(BuskRig::note(50));
    ASSERT_EQ(rig.store().show().buskMappings.size(), 2u);
    EXPECT_EQ(rig.store().show().buskMappings[0].id, middle);
}

TEST(ShowStoreBuskLearning, WheelLearningWhoseWheelIsGone) {
    BuskRig rig;
    rig.store().startBuskLearning(BuskLearning{BuskLearning::Wheel{"spot", "Gobo", BuskRig::all()}});
    // The kind of message is judged before the wheel is looked up, so a controller gets the
    // ordinary refusal and the learning stays armed even though no "spot" profile exists.
    rig.press(BuskRig::cc(3));
    EXPECT_EQ(rig.status(), "The wheel map needs a key");
    // A key is the right kind of message, so now the missing wheel shows. Waiting for another key
    // could not help, and the learning ends with nothing stored.
    rig.press(BuskRig::note(40));
    EXPECT_EQ(rig.status(), "That wheel's fixtures are gone");
    EXPECT_FALSE(rig.store().buskLearning());
    EXPECT_TRUE(rig.store().show().buskMappings.empty());
}

TEST(ShowStoreBuskLearning, EditingAndRemovingMappings) {
    BuskRig rig;
    const QUuid effect =
        rig.map(BuskRig::note(60), BuskAction{BuskAction::Effect{LightEffect::Kind::rainbow}}, rig.washes());
    const QUuid mix = rig.map(BuskRig::cc(1), BuskAction{BuskAction::Color{{1, 0, 0}, "Red", BuskValue::mix}},
                              rig.washes());
    // Playing both mappings first gives the store something to remember for each: the effect the
    // key added, and the amount the fader holds in the mix.
    rig.press(BuskRig::note(60));
    rig.move(BuskRig::cc(1), 100);
    ASSERT_TRUE(rig.store().busking().effectAdded.contains(effect));
    ASSERT_TRUE(rig.store().busking().amounts.contains(mix));

    // No longer a mix: its amount goes.
    BuskMapping edited = rig.store().show().buskMappings[1];
    // Color and name stay the same; the change from mix to level alone must make the store forget
    // the held amount.
    edited.action = BuskAction{BuskAction::Color{{1, 0, 0}, "Red", BuskValue::level}};
    rig.store().updateBuskMapping(edited);
    EXPECT_FALSE(rig.store().busking().amounts.contains(mix));
    EXPECT_EQ(rig.store().show().buskMappings[1], edited);

    // Removing a mapping forgets which effect it added but does not undo what it did on stage.
    rig.store().removeBuskMappings({effect});
    EXPECT_EQ(rig.store().show().live.effects.size(), 1u) << "the effect stays in the look";
    EXPECT_FALSE(rig.store().busking().effectAdded.contains(effect));
    EXPECT_EQ(rig.store().show().buskMappings.size(), 1u);

    // A message the action cannot take changes nothing; one it can moves the mapping.
    rig.store().setMessage(BuskRig::program(1), mix);
    EXPECT_EQ(rig.store().show().buskMappings[0].message, BuskRig::cc(1));
    rig.store().setMessage(BuskRig::cc(2), mix);
    EXPECT_EQ(rig.store().show().buskMappings[0].message, BuskRig::cc(2));
}

TEST(ShowStoreBuskLearning, WhatAMessageDrives) {
    BuskRig rig;
    const QUuid id = rig.map(BuskRig::cc(1), BuskAction{BuskAction::GrandMaster{}}, BuskRig::all());
    EXPECT_EQ(rig.store().messageUse(BuskRig::cc(1), std::nullopt), "Grand master");
    // Passing an id leaves that mapping out of the search, so a mapping is not reported as being
    // in conflict with itself.
    EXPECT_EQ(rig.store().messageUse(BuskRig::cc(1), id), std::nullopt);
    // A second mapping on the same controller is what the search finds once the first is left out.
    rig.map(BuskRig::cc(1), BuskAction{BuskAction::Intensity{}}, rig.washes());
    EXPECT_EQ(rig.store().messageUse(BuskRig::cc(1), id), "Level on Washes");
    ShowFile show = rig.store().show();
    show.midiTriggers.push_back(
        MidiTrigger{QUuid::createUuid(), BuskRig::note(5), MidiTrigger::Action{MidiTrigger::Action::NextScene{}}});
    rig.store().setShow(show);
    // Triggers are searched as well as mappings, and are named by their action.
    EXPECT_EQ(rig.store().messageUse(BuskRig::note(5), std::nullopt), "Next scene");
}

TEST(ShowStoreBuskLearning, WheelsOfAProfileByMode) {
    BuskRig rig;
    const auto wheelOf = [](const char* name, ChannelFunction fn, Capability::Kind kind) {
        ChannelDef c;
        c.name = name;
        c.function = fn;
        Capability cap;
        cap.min = 0;
        cap.max = 127;
        cap.kind = kind;
        cap.label = "Slot";
        c.capabilities = {cap};
        return c;
    };
    FixtureProfile spot;
    spot.id = "spot";
    spot.model = "Spot";
    spot.channels["Color"] = wheelOf("Color", ChannelFunction::colorWheel, Capability::Kind::color);
    spot.channels["Gobo"] = wheelOf("Gobo", ChannelFunction::gobo, Capability::Kind::gobo);
    // The slots of this channel are of the maintenance kind, and the channel is missing from the
    // expected wheels although the Basic mode uses it.
    spot.channels["Prism"] = wheelOf("Prism", ChannelFunction::prism, Capability::Kind::maintenance);
    // Basic lists Gobo, a gap and Prism; Extended lists Color and Gobo. Taking Basic first gives
    // Gobo, then Extended adds Color, as Gobo is already there. The gap must be passed over.
    spot.modes = {FixtureProfile::ModeDef{"Basic", {QString("Gobo"), std::nullopt, QString("Prism")}},
                  FixtureProfile::ModeDef{"Extended", {QString("Color"), QString("Gobo")}}};
    ShowFile show = rig.store().show();
    show.profiles["spot"] = spot;
    // Extended is patched before Basic, so the expected order cannot come from the patch order.
    for (const char* mode : {"Extended", "Basic"}) {
        PatchedFixture f = patched(int(show.fixtures.size()) + 1, "spot", 3, 1);
        f.mode = mode;
        show.fixtures.push_back(f);
    }
    rig.store().setShow(show);
    const auto wheels = rig.store().wheelChannels("spot");
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].name, "Gobo") << "the mode whose name sorts first leads";
    EXPECT_EQ(wheels[1].name, "Color");
    EXPECT_TRUE(rig.store().wheelChannels("par").empty());
    const auto profiles = rig.store().wheelProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].id, "spot");
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

TEST(ShowStoreBuskLearning, AControllerCrossing64FinishesOnceThenPlaysItsMapping) {
    BuskRig rig;
    rig.store().startBuskLearning(learnOne(BuskAction{BuskAction::Intensity{}}, rig.washes()));
    // The press comes first and finishes the learning; the value that follows drives the fader.
    rig.press(BuskRig::cc(7), 100);
    EXPECT_EQ(rig.status(), "Learned: Level on Washes");
    // Sends the same value as the press. The press was used up by the learning, so it is this
    // message that sets the level, to 100 / 127.
    rig.move(BuskRig::cc(7), 100);
    EXPECT_DOUBLE_EQ(rig.live(1).intensity, 100.0 / 127);
    // One mapping means the second message did not finish the learning again.
    EXPECT_EQ(rig.store().show().buskMappings.size(), 1u);
}

}  // namespace
}  // namespace lumora::test
