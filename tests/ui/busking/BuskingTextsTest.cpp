/*
 * Checks the wording and the small decisions behind the busking window without opening any widget.
 * Most tests are tables of input and expected text, run through one function in a loop. The rest
 * change a draft or a mapping through the helpers the cards rely on, and check which changes are
 * kept, adjusted or refused. Tests that need stored mappings or wheels build a rig of their own,
 * so none depends on another's order.
 */
#include <gtest/gtest.h>

#include "BuskingRig.h"
#include "model/busking/BuskTexts.h"
#include "ui/busking/BuskingTexts.h"

// A namespace of its own: its using-directive must not reach the other tests of a unity batch.
namespace lumora::busking_texts_test {

using namespace buskview;
using buskingtest::BuskingRig;

TEST(BuskingTexts, DeviceLines) {
    EXPECT_EQ(sourcesLine({}), "No MIDI devices connected.");
    EXPECT_EQ(sourcesLine({"A", "B"}), "From A, B");
    // No output gives no line at all, rather than an empty one.
    EXPECT_EQ(destinationLine(std::nullopt), std::nullopt);
    EXPECT_EQ(destinationLine(QString("Lumora")), "Programs on this computer can send to the MIDI output “Lumora”.");

    const QString none = "Settings ▸ Tempo & MIDI can light a controller’s pads to match what they do.";
    const MidiFeedbackOutput x{"X", MidiFeedbackStyle::apcMiniMK2, false};
    const MidiFeedbackOutput y{"Y", MidiFeedbackStyle::generic, true};
    // Shares the name X with the first output but is styled off, so a match by name alone would
    // count it.
    const MidiFeedbackOutput off{"X", MidiFeedbackStyle::off, false};
    struct Case {
        std::vector<MidiFeedbackOutput> outputs;
        std::vector<QString> present;
        QString line;
    };
    // An output is named only if it is styled on and its name is among those present. When none
    // passes, the line falls back to the hint about Settings.
    const std::vector<Case> cases{
        {{}, {"X"}, none},
        {{off}, {"X"}, none},                 // styled off
        {{x}, {"Z"}, none},                   // not plugged in
        {{x, y}, {"Y", "X"}, "Lighting the pads on X, Y to match."},  // the show's order
        {{x, off, y}, {"X"}, "Lighting the pads on X to match."},
    };
    for (const Case& c : cases) EXPECT_EQ(padsLine(c.outputs, c.present), c.line);
}

TEST(BuskingTexts, HeardAgo) {
    const Date at{1000};
    // Ages are cut down, not rounded: 12.9 seconds reads as 12 s and 61 seconds as 1 min. Less
    // than a second is "now", and so is a negative age, which happens if the clock is set back
    // after the message. One day and three days check the singular and the plural.
    const std::vector<std::pair<double, QString>> cases{
        {0, "now"}, {0.5, "now"}, {12.9, "12 s ago"}, {61, "1 min ago"}, {7200, "2 h ago"}, {86400, "1 day ago"},
        {3 * 86400, "3 days ago"}, {-5, "now"},
    };
    for (const auto& [later, text] : cases) EXPECT_EQ(heardAgo(at, Date{1000 + later}), text) << later;
}

// Nothing outside MIDI's range is taken: it would be another key on the wire.
TEST(BuskingTexts, TypedNumbersOutsideMidiAreRefused) {
    using K = MidiMessage::Kind;
    struct Case {
        K kind;
        const char* typed;
        // Either the number as MIDI carries it or the sentence that refuses it.
        std::variant<int, QString> result;
    };
    // Spaces around the number are ignored and a fraction is cut off, so " 7.9 " gives 7. Programs
    // are typed from 1 to 128 but stored one lower, so "1" gives 0, "128" gives 127 and "0" is
    // refused. Text, empty input and "inf" get the same sentence as a number out of range.
    const std::vector<Case> cases{
        {K::controlChange, "20", 20},
        {K::controlChange, "127", 127},
        {K::controlChange, " 7.9 ", 7},
        {K::controlChange, "200", QString("A controller is 0 to 127.")},
        {K::controlChange, "128", QString("A controller is 0 to 127.")},
        {K::controlChange, "-1", QString("A controller is 0 to 127.")},
        {K::note, "60", 60},
        {K::note, "abc", QString("A note is 0 to 127.")},
        {K::note, "", QString("A note is 0 to 127.")},
        {K::programChange, "1", 0},
        {K::programChange, "128", 127},
        {K::programChange, "0", QString("A program is 1 to 128.")},
        {K::programChange, "129", QString("A program is 1 to 128.")},
        {K::programChange, "inf", QString("A program is 1 to 128.")},
    };
    for (const Case& c : cases) EXPECT_EQ(typedNumber(c.kind, c.typed), c.result) << c.typed;
    // Channels are typed from 1 and stored from 0. The fraction goes before the range is judged:
    // "16.5" counts as 16 and gives 15, while "17" is refused.
    const std::vector<std::pair<const char*, std::variant<int, QString>>> channels{
        {"1", 0}, {"16", 15}, {"16.5", 15}, {"0", QString("A MIDI channel is 1 to 16.")},
        {"17", QString("A MIDI channel is 1 to 16.")}, {"nan", QString("A MIDI channel is 1 to 16.")},
    };
    for (const auto& [typed, result] : channels) EXPECT_EQ(typedChannel(typed), result) << typed;
    // The way back from the stored number to the screen: only programs gain one, so a stored 0
    // shows as 1 for a program and as 0 for a note.
    EXPECT_EQ(shownNumber({K::programChange, 0, 0}), 1);
    EXPECT_EQ(shownNumber({K::note, 0, 0}), 0);
}

// setDraftMode keeps the draft's value when the new mode offers it and clears it otherwise.
// Without that, a draft could hold a value that its picker has no segment for.
TEST(BuskingTexts, ValuesFollowTheColorMode) {
    using M = BuskDraft::ColorMode;
    EXPECT_EQ(valuesOffered(M::color), (std::vector<BuskValue>{BuskValue::level, BuskValue::mix}));
    EXPECT_EQ(valuesOffered(M::gradient), (std::vector<BuskValue>{BuskValue::level, BuskValue::mix, BuskValue::sweep}));
    BuskDraft d;
    setDraftMode(d, M::gradient);
    d.value = BuskValue::sweep;
    setDraftMode(d, M::white);
    EXPECT_EQ(d.value, std::nullopt) << "sweep runs along gradients only";
    // Mix is offered for a plain colour too, so this change of mode leaves it alone.
    d.value = BuskValue::mix;
    setDraftMode(d, M::color);
    EXPECT_EQ(d.value, BuskValue::mix);
    EXPECT_EQ(d.mode, M::color);
    // No value is the "Not used" choice: the mapping then works as a plain press, and the help
    // text says so.
    EXPECT_EQ(valueHelp(std::nullopt), "A key or button turns them this, and brings them up if they’re dark.");
}

TEST(BuskingTexts, SelectingTheSelectionWouldChangeNothing) {
    BuskDraft d;
    BuskTarget t{BuskTarget::Selection{}};
    // The target is passed by reference, so changing the kind may rewrite it. Level works on the
    // selection, so nothing changes here.
    setDraftKind(d, t, DraftKind::level);
    EXPECT_EQ(t, BuskTarget{BuskTarget::Selection{}});
    setDraftKind(d, t, DraftKind::select);
    // Select can't act on the selection itself, so the target moves to everything. A group, as
    // below, is a useful target for it and stays.
    EXPECT_EQ(t, BuskTarget{BuskTarget::All{}});
    BuskTarget g{BuskTarget::Group{QUuid::createUuid()}};
    setDraftKind(d, g, DraftKind::select);
    EXPECT_TRUE(std::holds_alternative<BuskTarget::Group>(g.value));
}

TEST(BuskingTexts, LearnHintAndMessageWarnings) {
    BuskingRig rig;
    ShowStore& store = rig.store();
    const BuskAction red{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}};
    const BuskTarget sel{BuskTarget::Selection{}};
    EXPECT_EQ(learnHint(store, red, sel, DraftKind::color), "… then press a key or move a fader for “Red on selected”");
    // The grand master acts on no fixtures, so the hint leaves the target out even though one is
    // passed in.
    EXPECT_EQ(learnHint(store, BuskAction{BuskAction::GrandMaster{}}, sel, DraftKind::grandMaster),
              "… then press a key or move a fader for “" + busk::label(BuskAction{BuskAction::GrandMaster{}}, true) + "”");

    using K = MidiMessage::Kind;
    const BuskMapping used{QUuid::createUuid(), {K::note, 0, 60}, red, sel};
    const BuskMapping second{QUuid::createUuid(), {K::note, 1, 61}, red, sel};
    store.storeLearned({used, second}, std::nullopt);
    const BuskAction flash{BuskAction::Flash{}};
    const BuskAction level{BuskAction::Color{{1, 0, 0}, "Red", BuskValue::level}};
    struct Case {
        MidiMessage message;
        BuskAction action;
        // The mapping being edited, if any, which must not be reported as a clash with itself.
        std::optional<QUuid> except;
        std::optional<QString> line;
    };
    // A clash needs the same kind, channel and number, so note 62 is free while 60 and 61 are
    // taken. Channels are stored from 0 and the first is left out of the label: channel 1 with
    // note 61 reads "C♯3 · ch 2". The program change rows fail on what the message can't do: it
    // has no release for Flash and no value for a colour that follows a level. A note can't drive
    // the grand master either.
    const std::vector<Case> cases{
        {{K::note, 0, 60}, flash, std::nullopt, QString("C3 is “Red on selected” now, and will stop doing that.")},
        {{K::note, 1, 61}, flash, std::nullopt, QString("C♯3 · ch 2 is “Red on selected” now, and will stop doing that.")},
        {{K::note, 0, 60}, flash, used.id, std::nullopt},  // its own mapping, being edited
        {{K::note, 0, 62}, flash, std::nullopt, std::nullopt},
        {{K::programChange, 0, 3}, flash, std::nullopt, QString("Flash needs a key or button that lets go")},
        {{K::programChange, 0, 3}, level, std::nullopt, QString("That carries no value: use a fader, a knob or a key")},
        {{K::note, 0, 3}, BuskAction{BuskAction::GrandMaster{}}, std::nullopt,
         busk::label(BuskAction{BuskAction::GrandMaster{}}, true) + " needs a fader or knob"},
    };
    for (const Case& c : cases) EXPECT_EQ(messageWarning(store, c.message, c.action, c.except), c.line) << c.message.label().toStdString();
}

TEST(BuskingTexts, RgbPlans) {
    BuskingRig rig;
    using K = MidiMessage::Kind;
    const BuskTarget all{BuskTarget::All{}};
    struct Case {
        // Counted from 0 as MIDI carries it, so 12 is the channel shown as 13.
        int channel;
        int number;
        BuskSpread spread;
        bool level;
        std::optional<QString> text;
    };
    // A mix takes three messages in a row, or four with the level, and there is no plan unless all
    // of them fit. Spread over controllers, 126 with the level would need 126 to 129, past 127,
    // while 125 without it ends exactly at 127. Spread over channels, the number stays and the
    // channel climbs: from 12 the four end at 15, the last there is, and from 13 they would run
    // past it.
    const std::vector<Case> cases{
        {0, 20, BuskSpread::controllers, true,
         QString("CC 20 Red amount on everything\nCC 21 Green amount on everything\nCC 22 Blue amount on everything\nCC 23 ") +
             busk::label(BuskAction{BuskAction::Intensity{}}, true) + " on everything"},
        {0, 126, BuskSpread::controllers, true, std::nullopt},
        {0, 125, BuskSpread::controllers, false,
         QString("CC 125 Red amount on everything\nCC 126 Green amount on everything\nCC 127 Blue amount on everything")},
        {13, 7, BuskSpread::channels, true, std::nullopt},  // MIDI channels 14 to 17
        {12, 7, BuskSpread::channels, true,
         QString("CC 7 · ch 13 Red amount on everything\nCC 7 · ch 14 Green amount on everything\nCC 7 · ch 15 Blue amount on "
                 "everything\nCC 7 · ch 16 ") +
             busk::label(BuskAction{BuskAction::Intensity{}}, true) + " on everything"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planText(rig.store(), busk::rgbMix(K::controlChange, c.channel, c.number, c.spread, c.level, all)), c.text)
            << c.number;
    EXPECT_EQ(quickHint(QuickSection::rgb, false), "Move the red fader — the next ones along are green, blue");
    EXPECT_EQ(quickHint(QuickSection::rgb, true), "Move the red fader — the next ones along are green, blue and the level");
}

// editedMapping returns a mapping only when there is something to store. It gives nothing for an
// action the message can't carry, for a draft that makes no action yet and for an action equal to
// the stored one, so an editor can call it after each change without writing needlessly.
TEST(BuskingTexts, EditorStoresOnlyWhatTheMessageCarries) {
    using K = MidiMessage::Kind;
    const BuskMapping program{QUuid::createUuid(), {K::programChange, 0, 4}, BuskAction{BuskAction::Select{}},
                              BuskTarget{BuskTarget::All{}}};
    EXPECT_EQ(editedMapping(program, BuskAction{BuskAction::Flash{}}), std::nullopt);
    // The refusal adds that the old action stays, because the editor by then shows a choice that
    // was not stored.
    EXPECT_EQ(editorRefusal(program, BuskAction{BuskAction::Flash{}}),
              "Flash needs a key or button that lets go, so it still does what it did.");
    EXPECT_EQ(editedMapping(program, std::nullopt), std::nullopt);
    EXPECT_EQ(editedMapping(program, program.action), std::nullopt);
    EXPECT_EQ(editedMapping(program, BuskAction{BuskAction::Intensity{1.0}})->action, BuskAction{BuskAction::Intensity{1.0}});

    const BuskMapping onSelection{QUuid::createUuid(), {K::note, 0, 4}, BuskAction{BuskAction::Flash{}},
                                  BuskTarget{BuskTarget::Selection{}}};
    const auto selecting = editedMapping(onSelection, BuskAction{BuskAction::Select{}});
    ASSERT_TRUE(selecting);
    // The same rule as in the draft: selecting the selection would do nothing, so the target
    // becomes everything. The id stays, so the result replaces the stored mapping instead of
    // adding one.
    EXPECT_EQ(selecting->target, BuskTarget{BuskTarget::All{}});
    EXPECT_EQ(selecting->id, onSelection.id);
    EXPECT_EQ(editorRefusal(onSelection, BuskAction{BuskAction::Select{}}), std::nullopt);
}

TEST(BuskingTexts, MappingList) {
    EXPECT_EQ(removeAllTitle(3), "Remove all 3 busking mappings?");
    EXPECT_EQ(removeAllMessage(), "Keys and faders go back to doing nothing. Triggers (scenes, Tap, Blackout) stay.");
    EXPECT_EQ(slotListText({}), "");
    BuskingRig rig;
    // The spot's gobo wheel has four slots, but the shake slot gets no key, which leaves three. A
    // wheel the profile lacks or an empty choice gives an empty list.
    EXPECT_EQ(slotListText(chosenWheelSlots(rig.store(), "spot", "Gobo")), "3 keys: Open, Stars, Dots");
    EXPECT_TRUE(chosenWheelSlots(rig.store(), "spot", "Prism").empty());
    EXPECT_TRUE(chosenWheelSlots(rig.store(), "", "").empty());
}

}  // namespace lumora::busking_texts_test
