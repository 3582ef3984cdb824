/*
 * Drives the busking cards as an operator would, by clicking buttons, choosing items and typing
 * numbers, then checks the widgets and the mappings in the store. Cards write to the store, and
 * MIDI messages are fed straight into it, so a learning started in a card is finished by the
 * store. Some cards rebuild their widgets only after the event in hand, so tests call settle() and
 * fetch the widgets again before looking at them. The last tests open the whole view or its window
 * and check that closing ends a learning.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "BuskingRig.h"
#include "model/busking/BuskTexts.h"
#include "ui/busking/BuskWidgets.h"
#include "ui/busking/BuskingView.h"
#include "ui/busking/DraftOptions.h"
#include "ui/busking/LastHeardCard.h"
#include "ui/busking/MappingEditor.h"
#include "ui/busking/MappingsCard.h"
#include "ui/busking/MessageEditor.h"
#include "ui/busking/NewMappingCard.h"
#include "ui/busking/PaintPicker.h"
#include "ui/busking/QuickMapCard.h"
#include "ui/busking/TargetPicker.h"
#include "ui/busking/WheelPickers.h"
#include "ui/main/AppWindows.h"

namespace lumora::busking_view_test {

using buskingtest::BuskingRig;
using buskview::QuickSection;
using K = MidiMessage::Kind;

// Chooses the pop-up's item with this text, as a click in its list would.
void chooseItem(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    // An assertion leaves only the function it stands in, so after a missing item the calling test
    // still goes on.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    // Qt sends activated only when a user picks an item, not from setCurrentIndex, so the signal
    // is sent by hand for code that listens to it.
    emit combo->activated(i);
}

// Copies the messages in the order the mappings are stored, which lets a test check order and
// content in one comparison.
std::vector<MidiMessage> storedMessages(const ShowStore& store) {
    std::vector<MidiMessage> out;
    for (const BuskMapping& m : store.show().buskMappings) out.push_back(m.message);
    return out;
}

TEST(NewMappingCard, StartsOnRedForTheSelectionAndLearnsTheNextKey) {
    BuskingRig rig;
    NewMappingCard card(&rig.store());
    EXPECT_EQ(card.kindPicker()->currentText(), "Color, white or gradient");
    // The card opens on an untouched draft, so the defaults of BuskDraft are what the operator
    // first sees.
    EXPECT_EQ(card.draft(), BuskDraft{});
    EXPECT_EQ(card.targetPicker()->combo()->currentText(), "Selected fixtures");
    EXPECT_EQ(card.hintText(), "… then press a key or move a fader for “Red on selected”");
    EXPECT_EQ(card.options()->paintPicker()->valuePicker()->labels(), (QStringList{"Not used", "Level", "Mix"}));

    card.learnButton()->click();
    ASSERT_TRUE(card.waiting());
    // The learning carries the finished action and target, so the store can make the mapping from
    // the next message without asking the card.
    EXPECT_EQ(rig.store().buskLearning(),
              (BuskLearning{BuskLearning::One{BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}},
                                              BuskTarget{BuskTarget::Selection{}}, std::nullopt}}));
    card.cancelButton()->click();
    EXPECT_FALSE(rig.store().buskLearning());
    // Cancel takes the place of Learn while the card waits, so the button has to be back
    // afterwards.
    ASSERT_TRUE(card.learnButton());

    // Learned twice in a row from the same settings: nothing resets the draft.
    card.chooseTarget(rig.group("Washes"));
    // A learning ends with the first message it takes, so Learn is clicked before each note.
    for (int note : {60, 61}) {
        card.learnButton()->click();
        rig.store().handleMidiMessage({K::note, 0, note}, 100, false);
        EXPECT_FALSE(card.waiting());
    }
    ASSERT_EQ(rig.store().show().buskMappings.size(), 2u);
    // The second mapping has the chosen group as well, not the selection the card started with.
    EXPECT_EQ(rig.store().show().buskMappings[1].target, rig.group("Washes"));
    EXPECT_EQ(card.target(), rig.group("Washes"));
}

TEST(NewMappingCard, KindsDecideTheTargetAndTheOptions) {
    BuskingRig rig;
    NewMappingCard card(&rig.store());
    card.chooseKind(DraftKind::select);
    // The card opened on the selection, which Select can't use, so the target moves to everything
    // and the pop-up drops that item.
    EXPECT_EQ(card.target(), BuskTarget{BuskTarget::All{}});
    EXPECT_EQ(card.targetPicker()->combo()->findText("Selected fixtures"), -1);
    card.chooseKind(DraftKind::grandMaster);
    EXPECT_TRUE(card.targetPicker()->isHidden());
    EXPECT_EQ(card.hintText(), "… then press a key or move a fader for “" +
                                   busk::label(BuskAction{BuskAction::GrandMaster{}}, true) + "”");

    // A wheel slot: the picker settles on the gobo wheel, and nothing can be learned until a slot is chosen.
    card.chooseKind(DraftKind::pick);
    PickPicker* pick = card.options()->pickPicker();
    ASSERT_TRUE(pick);
    // The rig lists the colour wheel first, so landing on Gobo shows that the picker prefers gobo
    // wheels to the profile's order.
    EXPECT_EQ(card.draft().pickProfile, "spot");
    EXPECT_EQ(card.draft().pickChannel, "Gobo");
    // -1 stands for no slot, because 0 is a real value: the Open slot starts there.
    EXPECT_EQ(card.draft().pickValue, -1);
    EXPECT_FALSE(card.learnButton()->isEnabled());
    EXPECT_FALSE(card.typeButton()->isEnabled());
    // The hint is empty while the draft makes no complete action, in step with the two disabled
    // buttons.
    EXPECT_EQ(card.hintText(), "");
    chooseItem(pick->slotCombo(), "Dots");
    // The draft stores the slot's first value. Dots is the third slot, so that is 20.
    EXPECT_EQ(card.draft().pickValue, 20);
    EXPECT_TRUE(card.learnButton()->isEnabled());
    // Another wheel forgets the slot, even one with a slot at the same value.
    chooseItem(pick->wheel()->wheelCombo(), "Color");
    // Blue on the colour wheel also starts at 20. Had the value been kept, the mapping would have
    // gone from Dots to Blue without anyone choosing it.
    EXPECT_EQ(card.draft().pickValue, -1);
    EXPECT_EQ(pick->slotCombo()->currentText(), "Choose…");

    // The other kinds' settings were kept all along.
    card.chooseKind(DraftKind::color);
    // One draft holds the settings of every kind, so going through Select, the grand master and a
    // wheel slot has not touched the colour.
    EXPECT_EQ(card.draft().color, (RGB{1, 0, 0}));
    card.options()->paintPicker()->modePicker()->segment(2)->click();
    EXPECT_EQ(card.options()->paintPicker()->valuePicker()->labels(), (QStringList{"Not used", "Level", "Mix", "Sweep"}));
}

// A typed number outside MIDI is refused in place; only a message MIDI can carry reaches a mapping.
TEST(NewMappingCard, TypedMessagesStayInsideMidi) {
    BuskingRig rig;
    NewMappingCard card(&rig.store());
    card.typeButton()->click();
    MessageEditor* editor = card.typedEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->numberField()->text(), "20");
    EXPECT_EQ(editor->kindCombo()->currentText(), "Controller");

    editor->numberField()->setText("200");
    // setText alone does not send editingFinished, the signal for Enter or leaving the field, so
    // the test sends it.
    emit editor->numberField()->editingFinished();
    EXPECT_EQ(editor->warning(), "A controller is 0 to 127.");
    EXPECT_EQ(editor->numberField()->text(), "20") << "the field shows what the message keeps";
    editor->channelField()->setText("17");
    emit editor->channelField()->editingFinished();
    EXPECT_EQ(editor->warning(), "A MIDI channel is 1 to 16.");
    EXPECT_EQ(editor->channelField()->text(), "1");
    editor->typeChannel("16");
    editor->typeNumber("127");
    // Accepted input clears the warning left by the refused channel.
    EXPECT_EQ(editor->warning(), "");
    editor->button()->click();
    // The channel was typed as 16 and is stored as 15, while a controller number is stored as
    // typed.
    EXPECT_EQ(storedMessages(rig.store()), (std::vector<MidiMessage>{{K::controlChange, 15, 127}}));
    BuskingRig::settle();
    EXPECT_FALSE(card.typedEditor()) << "Add closes the popover";

    // Programs are counted from 1 on screen.
    card.typeButton()->click();
    // The first editor went away with its popover, so its pointer must not be used again.
    editor = card.typedEditor();
    editor->setKind(K::programChange);
    editor->typeNumber("0");
    EXPECT_EQ(editor->warning(), "A program is 1 to 128.");
    editor->typeNumber("128");
    // Typed 128 is stored as 127. The channel is still 15 although this is a new editor, so the
    // card remembers the last typed message.
    EXPECT_EQ(editor->message(), (MidiMessage{K::programChange, 15, 127}));
    editor->button()->click();
    EXPECT_EQ(storedMessages(rig.store()).back(), (MidiMessage{K::programChange, 15, 127}));
}

TEST(NewMappingCard, TypedMessageAlreadyInUseWarnsAndTakesItOver) {
    BuskingRig rig;
    rig.store().storeLearned({BuskMapping{QUuid::createUuid(), {K::controlChange, 0, 20}, BuskAction{BuskAction::GrandMaster{}},
                                          BuskTarget{BuskTarget::All{}}}},
                             std::nullopt);
    NewMappingCard card(&rig.store());
    // The editor opens on controller 20 of the first channel, the very message the stored mapping
    // uses, so the warning appears before anything is typed.
    card.chooseKind(DraftKind::flash);
    card.typeButton()->click();
    MessageEditor* editor = card.typedEditor();
    EXPECT_EQ(editor->warning(), "CC 20 is “" + busk::label(BuskAction{BuskAction::GrandMaster{}}, true) +
                                     "” now, and will stop doing that.");
    // A clash only warns, since taking a message over is allowed. A message that can't do the
    // action at all disables the button, as the program change below does.
    EXPECT_TRUE(editor->button()->isEnabled());
    editor->setKind(K::programChange);
    EXPECT_EQ(editor->warning(), "Flash needs a key or button that lets go");
    EXPECT_FALSE(editor->button()->isEnabled());
    editor->setKind(K::controlChange);
    editor->button()->click();
    // Still one mapping: the new one took the message and the old one is gone, so a message never
    // drives two actions here.
    ASSERT_EQ(rig.store().show().buskMappings.size(), 1u);
    EXPECT_EQ(rig.store().show().buskMappings[0].action, BuskAction{BuskAction::Flash{}});
}

TEST(QuickMapCard, OneLearningAtATimeAndTypedPlans) {
    BuskingRig rig;
    QuickMapCard card(&rig.store());
    // Each check asks for the row again, because starting or ending a learning swaps its Learn
    // button and its text.
    card.learnRow(QuickSection::rgb).learn->click();
    EXPECT_EQ(card.learnRow(QuickSection::rgb).text->text(), "Move the first fader…");
    card.learnRow(QuickSection::colors).learn->click();
    // The store holds a single learning, so starting this one ends the first, and the other row
    // has to notice that by itself.
    EXPECT_EQ(card.learnRow(QuickSection::colors).text->text(), "Press the first key…");
    ASSERT_TRUE(card.learnRow(QuickSection::rgb).learn) << "the red, green and blue row is back to Learn";
    // The palette from note 120: only notes 120 to 127 fit.
    rig.store().handleMidiMessage({K::note, 0, 120}, 90, false);
    // A palette that runs past the top is cut short, while the red, green and blue plan below is
    // all or nothing.
    EXPECT_EQ(rig.store().show().buskMappings.size(), 8u);
    EXPECT_TRUE(card.learnRow(QuickSection::colors).learn);

    card.levelBox()->setChecked(false);
    EXPECT_EQ(card.learnRow(QuickSection::rgb).text->text(), "Move the red fader — the next ones along are green, blue");
    card.levelBox()->setChecked(true);
    card.openTyping();
    MessageEditor* editor = card.typedEditor();
    ASSERT_TRUE(editor);
    // With the level included the plan needs four controllers, and 126 to 129 runs past 127.
    editor->typeNumber("126");
    EXPECT_EQ(card.planLabel()->text(), "No room for the rest above it.");
    card.addButton()->click();
    EXPECT_EQ(rig.store().show().buskMappings.size(), 8u);
    EXPECT_TRUE(card.typedEditor()) << "without a plan the popover stays open";
    editor->typeNumber("20");
    // Four messages make four lines, so three line breaks.
    EXPECT_EQ(card.planLabel()->text().count('\n'), 3);
    card.addButton()->click();
    const std::vector<MidiMessage> messages = storedMessages(rig.store());
    // New mappings go at the end, after the eight from the palette, so the last four are the plan
    // in order: red, green, blue and level.
    EXPECT_EQ(std::vector<MidiMessage>(messages.end() - 4, messages.end()),
              (std::vector<MidiMessage>{{K::controlChange, 0, 20}, {K::controlChange, 0, 21}, {K::controlChange, 0, 22},
                                        {K::controlChange, 0, 23}}));
}

TEST(QuickMapCard, WheelSection) {
    BuskingRig rig;
    {
        QuickMapCard card(&rig.store());
        ASSERT_TRUE(card.wheelPicker());
        EXPECT_EQ(card.wheelPicker()->wheelCombo()->currentText(), "Gobo");
        EXPECT_EQ(card.slotList()->text(), "3 keys: Open, Stars, Dots");
        ASSERT_TRUE(card.learnRow(QuickSection::wheel).learn->isEnabled());
        card.learnRow(QuickSection::wheel).learn->click();
        rig.store().handleMidiMessage({K::controlChange, 0, 9}, 100, false);
        // A controller can't start a wheel map. The message is reported but does not use up the
        // learning, so the row goes on waiting for a key.
        EXPECT_EQ(rig.store().lastMidi()->did, "The wheel map needs a key");
        EXPECT_EQ(card.learnRow(QuickSection::wheel).text->text(), "Press the first key…");
        rig.store().handleMidiMessage({K::note, 0, 40}, 100, false);
        ASSERT_EQ(rig.store().show().buskMappings.size(), 3u);
        // The first key takes the first slot and the next keys follow the wheel, so the second
        // mapping is Stars, which starts at 10.
        EXPECT_EQ(rig.store().show().buskMappings[1].action, (BuskAction{BuskAction::Pick{"spot", "Gobo", 10, "Stars"}}));
    }
    ShowFile bare = rig.store().show();
    // Only the fixtures go and the spot's profile stays in the show. The wheel picker must
    // therefore go by what is patched, not by the profiles at hand.
    std::erase_if(bare.fixtures, [](const PatchedFixture& f) { return f.profileID == "spot"; });
    rig.store().setShow(bare);
    QuickMapCard card(&rig.store());
    EXPECT_FALSE(card.wheelPicker());
    ASSERT_TRUE(card.noWheelText());
    EXPECT_EQ(card.noWheelText()->text(), "No fixture in the rig has a gobo or color wheel.");
}

// Three mappings chosen to give different rows: a colour on the selection, a Select on the second
// channel, and a grand master without a target.
struct MappingsRig : BuskingRig {
    MappingsRig() {
        a = {QUuid::createUuid(), {K::note, 0, 60}, BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}},
             BuskTarget{BuskTarget::Selection{}}};
        b = {QUuid::createUuid(), {K::note, 1, 61}, BuskAction{BuskAction::Select{}}, BuskTarget{BuskTarget::All{}}};
        c = {QUuid::createUuid(), {K::controlChange, 0, 15}, BuskAction{BuskAction::GrandMaster{}}, BuskTarget{BuskTarget::All{}}};
        store().storeLearned({a, b, c}, std::nullopt);
    }
    // Ids in stored order, for checks that care about place and not about content.
    std::vector<QUuid> ids() const {
        std::vector<QUuid> out;
        for (const BuskMapping& m : quiet.store->show().buskMappings) out.push_back(m.id);
        return out;
    }
    BuskMapping a, b, c;
};

TEST(MappingsCard, RowsDividersAndTargets) {
    BuskingRig empty;
    MappingsCard none(&empty.store());
    ASSERT_TRUE(none.emptyText());
    EXPECT_EQ(none.emptyText()->text(), "None yet.");
    // With nothing mapped there is nothing to remove, so the button is absent rather than
    // disabled.
    EXPECT_FALSE(none.removeAllButton());

    MappingsRig rig;
    MappingsCard card(&rig.store());
    ASSERT_EQ(card.rows().size(), 3u);
    // Dividers stand only between rows, so three rows have two.
    EXPECT_EQ(card.dividers(), 2);
    EXPECT_EQ(card.rows()[0].message->text(), "C3");
    EXPECT_EQ(card.rows()[1].message->text(), "C♯3 · ch 2");
    EXPECT_EQ(card.rows()[0].action->toolTip(), "Red on selected");
    EXPECT_TRUE(card.rows()[0].swatch);
    EXPECT_FALSE(card.rows()[2].target) << "the grand master acts on no fixtures";
    // The row of a Select mapping leaves out the selection, the same rule as on the new mapping
    // card.
    EXPECT_EQ(card.rows()[1].target->combo()->findText("Selected fixtures"), -1);

    chooseItem(card.rows()[0].target->combo(), "Washes");
    EXPECT_EQ(rig.store().show().buskMappings[0].target, rig.group("Washes"));
    // A change in the store makes the card rebuild its rows, so they are read again through rows()
    // after this and never kept across it.
    BuskingRig::settle();

    // Learning again on one row, then another: only the last waits.
    card.rows()[0].learn->click();
    BuskingRig::settle();
    ASSERT_TRUE(card.rows()[0].cancel);
    card.rows()[1].learn->click();
    BuskingRig::settle();
    // The second click took the learning over, so the first row offers Learn again without being
    // cancelled.
    EXPECT_TRUE(card.rows()[0].learn);
    EXPECT_TRUE(card.rows()[1].cancel);
    rig.store().handleMidiMessage({K::note, 0, 70}, 100, false);
    BuskingRig::settle();
    EXPECT_EQ(rig.ids(), (std::vector<QUuid>{rig.a.id, rig.b.id, rig.c.id})) << "a moved mapping keeps its place";
    // The message went to the row that was waiting last. Learning again changes the mapping's
    // message and keeps its id.
    EXPECT_EQ(rig.store().show().buskMappings[1].message, (MidiMessage{K::note, 0, 70}));
}

TEST(MappingsCard, RemovingOneCanBeUndoneInItsPlace) {
    MappingsRig rig;
    MappingsCard card(&rig.store());
    card.rows()[1].remove->click();
    BuskingRig::settle();
    EXPECT_EQ(rig.ids(), (std::vector<QUuid>{rig.a.id, rig.c.id}));
    ASSERT_TRUE(card.undoButton());
    card.undoButton()->click();
    BuskingRig::settle();
    // Compares whole mappings, so undo has to bring back the id, message, action and target as
    // well as the middle place.
    EXPECT_EQ(rig.store().show().buskMappings, (std::vector<BuskMapping>{rig.a, rig.b, rig.c}));

    // Its key given to another mapping meanwhile: undo refuses and changes nothing.
    card.removeOne(rig.b.id);
    // Takes the removed mapping's exact message, so putting that mapping back would leave two on
    // one key.
    const BuskMapping other{QUuid::createUuid(), rig.b.message, BuskAction{BuskAction::Flash{}}, BuskTarget{BuskTarget::All{}}};
    rig.store().storeLearned({other}, std::nullopt);
    BuskingRig::settle();
    card.undoLast();
    BuskingRig::settle();
    // The new mapping sits at the end and the removed one is still missing, so the refused undo
    // left the list as it was.
    EXPECT_EQ(rig.ids(), (std::vector<QUuid>{rig.a.id, rig.c.id, other.id}));
    // The line names both the key and what it does now, so the operator can see why nothing came
    // back.
    EXPECT_EQ(card.undoLine(), "C♯3 · ch 2 has been given to “Flash on everything” since, so the removed mapping was not put back.");
}

// A removal joins the show's history: the card offers it back while it is the last step, and the
// busking window's Ctrl+Z steps the same history as every other window.
TEST(MappingsCard, ARemovalIsOfferedBackWhileItIsTheShowsLastStep) {
    MappingsRig rig;
    MappingsCard card(&rig.store());
    card.removeOne(rig.b.id);
    BuskingRig::settle();
    ASSERT_TRUE(card.undoButton());
    EXPECT_EQ(card.undoLine(), "Removed. Undo puts it back where it was.");

    // Keeps the id because the number is about to change, and the id still finds the fixture
    // afterwards.
    const QUuid first = rig.store().show().fixtures.front().id;
    const int number = rig.store().show().fixtures.front().number;
    // Adds a newer step to the shared history. Undo would now take back the renumbering and not
    // the removal, so the card must withdraw its offer.
    rig.store().renumberFixtures({{first, 500}}, rig.store().history());
    BuskingRig::settle();
    EXPECT_FALSE(card.undoButton());
    EXPECT_EQ(card.undoLine(), "");
    card.undoLast();  // Ctrl+Z in the busking window: the show's last step
    BuskingRig::settle();
    EXPECT_EQ(rig.store().fixture(first)->number, number);
    // With the renumbering undone, the removal is the last step again and the offer returns by
    // itself.
    ASSERT_TRUE(card.undoButton());
    card.undoButton()->click();
    BuskingRig::settle();
    EXPECT_EQ(rig.ids(), (std::vector<QUuid>{rig.a.id, rig.b.id, rig.c.id}));
}

TEST(MappingsCard, RemoveAllAsksFirst) {
    MappingsRig rig;
    MappingsCard card(&rig.store());
    card.removeAllButton()->click();
    // The click returns while the question is still open, so the test can read it and press its
    // buttons. A box that blocked would hang the test here.
    QMessageBox* confirm = card.confirmation();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), "Remove all 3 busking mappings?");
    EXPECT_EQ(confirm->informativeText(), "Keys and faders go back to doing nothing. Triggers (scenes, Tap, Blackout) stay.");
    EXPECT_EQ(rig.store().show().buskMappings.size(), 3u) << "nothing goes before the operator says so";
    confirm->button(QMessageBox::Cancel)->click();
    BuskingRig::settle();
    // Cancel must leave the mappings as they were, and the button must be able to ask again.
    EXPECT_EQ(rig.store().show().buskMappings.size(), 3u);

    card.removeAllButton()->click();
    QAbstractButton* removeAll = nullptr;
    // The button is found by its text, so the wording on it is checked too.
    for (QAbstractButton* b : card.confirmation()->buttons())
        if (b->text() == "Remove All") removeAll = b;
    ASSERT_TRUE(removeAll);
    removeAll->click();
    BuskingRig::settle();
    EXPECT_TRUE(rig.store().show().buskMappings.empty());
    ASSERT_TRUE(card.emptyText());
    EXPECT_FALSE(card.removeAllButton());
    card.undoLast();
    // One undo brings back all three in their order, so removing them all counts as a single step.
    // This is read from the store and not from the widgets, so no settle() is needed.
    EXPECT_EQ(rig.store().show().buskMappings, (std::vector<BuskMapping>{rig.a, rig.b, rig.c}));
}

TEST(MappingEditor, OpensOnTheNearestPresetAndStoresEachChange) {
    BuskingRig rig;
    const BuskMapping level{QUuid::createUuid(), {K::note, 0, 60}, BuskAction{BuskAction::Intensity{0.625}}, BuskTarget{BuskTarget::Selection{}}};
    const BuskMapping program{QUuid::createUuid(), {K::programChange, 0, 3}, BuskAction{BuskAction::Color{{0, 0, 1}, "Blue", std::nullopt}},
                              BuskTarget{BuskTarget::All{}}};
    rig.store().storeLearned({level, program}, std::nullopt);

    MappingEditor editor(&rig.store(), level.id);
    EXPECT_EQ(editor.title(), "Note C3 · ch 1");
    // The stored 62.5% is 12.5 points from both presets, so only the rule for a tie decides.
    EXPECT_EQ(editor.draft().level, 1) << "75% and 50% are as near; the lower index wins";
    // Try It is hidden for a level and shown for the colour below. It follows the action, so
    // changing the kind can bring it up or take it away.
    EXPECT_TRUE(editor.tryButton()->isHidden());
    editor.chooseKind(DraftKind::select);
    // There is no button to confirm an edit: choosing a kind writes the new action to the store at
    // once, and the target moves off the selection with it.
    EXPECT_EQ(rig.store().show().buskMappings[0].action, BuskAction{BuskAction::Select{}});
    EXPECT_EQ(rig.store().show().buskMappings[0].target, BuskTarget{BuskTarget::All{}});
    EXPECT_EQ(editor.targetPicker()->combo()->findText("Selected fixtures"), -1);

    MappingEditor onProgram(&rig.store(), program.id);
    EXPECT_FALSE(onProgram.tryButton()->isHidden());
    onProgram.chooseKind(DraftKind::flash);
    EXPECT_EQ(onProgram.refusalText(), "Flash needs a key or button that lets go, so it still does what it did.");
    // The editor shows Flash, but the store keeps the colour, because a program change has no
    // release that could end a flash.
    EXPECT_EQ(rig.store().show().buskMappings[1].action, program.action);
    onProgram.chooseKind(DraftKind::level);
    // A fixed level needs no value from the message, so a program change can carry it. Storing it
    // also clears the refusal.
    EXPECT_EQ(rig.store().show().buskMappings[1].action, BuskAction{BuskAction::Intensity{1.0}});
    EXPECT_EQ(onProgram.refusalText(), "");
    EXPECT_TRUE(onProgram.tryButton()->isHidden());
    onProgram.chooseKind(DraftKind::liveChangeTime);
    EXPECT_TRUE(onProgram.targetPicker()->isHidden());

    // "Move Here" with a message the action cannot take moves nothing.
    onProgram.messageEditor()->setKind(K::note);
    onProgram.messageEditor()->typeNumber("64");
    onProgram.messageEditor()->button()->click();
    EXPECT_EQ(rig.store().show().buskMappings[1].message, (MidiMessage{K::note, 0, 64}));
}

// The wheel pickers settle on a wheel of the rig when they come up; opening the editor is no edit,
// even where the settled wheel has a slot at the stored value.
TEST(MappingEditor, OpeningOnAWheelThatLeftTheShowLeavesTheMappingAsStored) {
    // Two ways a stored wheel can be missing: its profile is not in the show, or the profile has
    // no such channel.
    struct Case {
        const char* why;
        BuskAction::Pick pick;
    };
    const Case cases[] = {
        {"the fixture type left the show", {"gone", "Gobo", 0, "Open"}},
        {"the wheel left its fixture type", {"spot", "Prism", 10, "Big prism"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BuskingRig rig;
        const BuskMapping stored{QUuid::createUuid(), {K::note, 0, 60}, BuskAction{c.pick}, BuskTarget{BuskTarget::All{}}};
        rig.store().storeLearned({stored}, std::nullopt);

        MappingEditor editor(&rig.store(), stored.id);
        PickPicker* pick = editor.options()->pickPicker();
        ASSERT_TRUE(pick);
        EXPECT_EQ(pick->wheel()->profileID(), "spot");
        // The picker had to settle somewhere, and chose the same wheel it would for a new mapping.
        EXPECT_EQ(pick->wheel()->channel(), "Gobo");
        // Both stored values, 0 and 10, are also slots of this gobo wheel, Open and Stars. Code
        // that matched by value alone would rewrite the mapping here.
        EXPECT_EQ(rig.store().show().buskMappings, std::vector<BuskMapping>{stored});
        // The kind it has, chosen again from the menu, changes nothing either.
        editor.chooseKind(DraftKind::pick);
        EXPECT_EQ(rig.store().show().buskMappings, std::vector<BuskMapping>{stored});

        // A slot the operator picks is stored.
        chooseItem(pick->slotCombo(), "Dots");
        // Only the operator's own choice moves the mapping to the settled wheel, with profile,
        // channel, value and name taken from it together.
        EXPECT_EQ(rig.store().show().buskMappings.at(0).action, (BuskAction{BuskAction::Pick{"spot", "Gobo", 20, "Dots"}}));
    }
}

// The row of fixture, wheel and slot pickers is wider than the editor's usual width: at its
// smallest the editor still shows each picker whole, side by side.
TEST(MappingEditor, AWheelPickShowsItsPickersWhole) {
    BuskingRig rig;
    const BuskMapping stored{QUuid::createUuid(), {K::note, 0, 60}, BuskAction{BuskAction::Pick{"spot", "Gobo", 20, "Dots"}},
                             BuskTarget{BuskTarget::All{}}};
    rig.store().storeLearned({stored}, std::nullopt);
    QWidget popover;
    auto* body = new QVBoxLayout(&popover);
    // The popover owns the editor through Qt's parent link. It is declared after the rig, so both
    // widgets are gone before the store is.
    auto* editor = new MappingEditor(&rig.store(), stored.id, &popover);
    body->addWidget(editor);
    popover.show();
    // Shrinks to the smallest size the layout allows, where pickers would be the first to be cut
    // or to overlap.
    popover.resize(popover.minimumSize());
    // Lets the pending resize and layout happen, since the positions below are read from the real
    // geometry.
    QCoreApplication::processEvents();
    PickPicker* pick = editor->options()->pickPicker();
    ASSERT_TRUE(pick);
    const std::vector<QWidget*> pickers{pick->wheel()->fixtureCombo(), pick->wheel()->wheelCombo(), pick->slotCombo()};
    for (size_t i = 0; i < pickers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pickers[i]->width(), pickers[i]->minimumWidth());
        // Each picker sits in a parent of its own, so its corner is mapped to the popover before
        // positions are compared.
        const QRect at(pickers[i]->mapTo(&popover, QPoint()), pickers[i]->size());
        EXPECT_TRUE(popover.rect().contains(at));
        if (i > 0) {
            // The left edge plus the width is the first pixel past the picker before, so the next
            // one has to start after at least a small gap.
            EXPECT_GT(at.left(), pickers[i - 1]->mapTo(&popover, QPoint()).x() + pickers[i - 1]->width());
        }
    }
    // Back on a colour the editor keeps its usual width.
    editor->chooseKind(DraftKind::color);
    // Choosing another kind has to take the wider limit back, or the editor would stay wide after
    // one visit to the wheel pickers.
    EXPECT_EQ(editor->maximumWidth(), 470);
}

TEST(MappingEditor, TryItPaintsTheLiveLookEvenInBlind) {
    BuskingRig rig;
    const BuskMapping red{QUuid::createUuid(), {K::note, 0, 60}, BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}},
                          rig.group("Spots")};
    rig.store().storeLearned({red}, std::nullopt);
    // In blind, edits normally stay off the live look, so the checks below read show().live
    // directly.
    rig.store().enterBlind();
    MappingEditor editor(&rig.store(), red.id);
    editor.tryButton()->click();
    // Trying a mapping must not leave the store forced to live, or later edits made in blind would
    // reach the stage.
    EXPECT_FALSE(rig.store().forcedLive());
    // Fixtures 1 and 10 are the members of the Spots group.
    for (int n : {1, 10}) {
        const FixtureState s = rig.store().show().live.states.at(rig.fixture(n).id);
        EXPECT_EQ(s.color, (RGB{1, 0, 0}));
        EXPECT_EQ(s.intensity, 1) << "a dark fixture comes up";
    }
    // The par is outside the group, so it gets no live state at all, not even a dark one.
    EXPECT_FALSE(rig.store().show().live.states.contains(rig.fixture(2).id));
}

TEST(MappingEditor, DemoEditorIsTheFirstGradientMapping) {
    BuskingRig rig;
    // Without a gradient mapping there is nothing to open, so the function returns a view that
    // holds no editor.
    EXPECT_TRUE(demoMappingEditor(&rig.store())->findChildren<MappingEditor*>().isEmpty());
    rig.store().loadBuskingDemo();
    const auto view = demoMappingEditor(&rig.store());
    const auto editors = view->findChildren<MappingEditor*>();
    ASSERT_EQ(editors.size(), 1);
    EXPECT_EQ(editors[0]->title(), "CC 16 · ch 1");
}

TEST(BuskingView, LastHeardAndItsDevices) {
    BuskingRig rig;
    LastHeardCard bare(&rig.store(), std::nullopt, [] { return Date{100}; });
    // Without devices to ask, the card shows only what the store last heard and none of the device
    // lines.
    EXPECT_EQ(bare.lines(), (QStringList{"Nothing yet — press a key or move a fader to see what it is."}));

    std::vector<QString> sources;
    std::optional<QString> destination;
    // The first two functions read the variables above by reference, so the test can plug devices
    // in later while the card exists.
    BuskingDevices devices{[&] { return sources; }, [&] { return destination; }, [] { return std::vector<QString>{"APC"}; },
                           [] { return true; }};
    LastHeardCard card(&rig.store(), devices, [] { return Date{100}; });
    EXPECT_EQ(card.lines(), (QStringList{"Nothing yet — press a key or move a fader to see what it is.", "No MIDI devices connected.",
                                         "Settings ▸ Tempo & MIDI can light a controller’s pads to match what they do."}));
    sources = {"A", "B"};
    destination = "Lumora";
    ShowFile show = rig.store().show();
    show.midiFeedback = {{"APC", MidiFeedbackStyle::apcMiniMK2, false}};
    rig.store().setShow(show);
    // The card's clock stands at 100 and the message came at 88, which gives the 12 seconds shown
    // below.
    rig.store().setLastMidi(ShowStore::LastMidi{{K::note, 0, 50}, "Amber on Washes", Date{88}});
    // No refresh() is needed here: the change in the store brings the card up to date, and it asks
    // for the devices again as it does so.
    EXPECT_EQ(card.lines(), (QStringList{"Note D2 · ch 1", "→ Amber on Washes", "12 s ago", "From A, B",
                                         "Programs on this computer can send to the MIDI output “Lumora”.",
                                         "Lighting the pads on APC to match."}));
}

// With no MIDI sequencer and no JACK server, no device can connect: the card says that, not that
// none is connected, and says it no more once MIDI runs.
TEST(BuskingView, LastHeardSaysWhenMidiItselfCannotRun) {
    BuskingRig rig;
    bool runs = false;
    std::vector<QString> sources;
    BuskingDevices devices{[&] { return sources; }, [] { return std::nullopt; }, [] { return std::vector<QString>{}; },
                           [&] { return runs; }};
    LastHeardCard card(&rig.store(), devices, [] { return Date{100}; });
    const QString cannotRun = "MIDI isn’t running on this computer: there’s no MIDI sequencer and no JACK server. Lumora joins "
                              "in by itself once one starts.";
    EXPECT_EQ(card.lines(), (QStringList{"Nothing yet — press a key or move a fader to see what it is.", cannotRun,
                                         "Settings ▸ Tempo & MIDI can light a controller’s pads to match what they do."}));
    runs = true;
    // Whether MIDI runs and what is connected is not kept in the store, so no store change
    // announces it and the card has to be told to ask again.
    card.refresh();
    EXPECT_EQ(card.lines().at(1), "No MIDI devices connected.");
    sources = {"APC mini"};
    card.refresh();
    EXPECT_EQ(card.lines().at(1), "From APC mini");
    // Without the application's MIDI to ask, it runs as far as the card knows.
    devices.midiRuns = nullptr;
    LastHeardCard unasked(&rig.store(), devices, [] { return Date{100}; });
    EXPECT_EQ(unasked.lines().at(1), "From APC mini");
}

TEST(BuskingView, ClosingAbandonsALearning) {
    BuskingRig rig;
    BuskingView view(&rig.store(), std::nullopt);
    // The view has to be visible first, since hiding a widget that was never shown sends no hide
    // event.
    view.show();
    view.newMapping()->learnButton()->click();
    ASSERT_TRUE(rig.store().buskLearning());
    view.hide();
    // The learning lives in the store and would outlast the view, so the view has to end it when
    // it is hidden. Otherwise a key pressed much later would be mapped.
    EXPECT_FALSE(rig.store().buskLearning());
    // The next message is an ordinary one: no mapping is made from it.
    rig.store().handleMidiMessage({K::note, 0, 60}, 100, false);
    EXPECT_TRUE(rig.store().show().buskMappings.empty());
}

TEST(BuskingView, TheBuskingWindowHoldsItAndClosingEndsALearning) {
    BuskingRig rig;
    AppWindows windows(&rig.store());
    QWidget* window = windows.open("busking");
    ASSERT_TRUE(window);
    // The view is looked up inside the window, so this also checks that the name "busking" opens
    // the right content.
    BuskingView* view = window->findChild<BuskingView*>();
    ASSERT_TRUE(view);
    view->quickMaps()->learnRow(QuickSection::colors).learn->click();
    ASSERT_TRUE(rig.store().buskLearning());
    // Here the window is closed and not the view itself, so the end of the learning has to reach
    // the view inside it.
    window->close();
    EXPECT_FALSE(rig.store().buskLearning());
}

// Escape and Ctrl+W close the busking window, as they close Settings.
TEST(BuskingView, EscapeAndCtrlWCloseItsWindow) {
    // Each key gets a rig and a window of its own, because the first key closes the window it is
    // sent to.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        BuskingRig rig;
        AppWindows windows(&rig.store());
        // The window may delete itself on closing. A QPointer turns null then, while a plain
        // pointer would dangle.
        QPointer<QWidget> window = windows.open("busking");
        ASSERT_TRUE(window);
        // Qt matches window shortcuts only in the active window, so it is made active before the
        // key is sent.
        QApplication::setActiveWindow(window);
        BuskingView* view = window->findChild<BuskingView*>();
        view->setFocus();
        QTest::keyClick(view, key.key(), key.keyboardModifiers());
        // Deleted or merely hidden both count as closed. The null check comes first, so a deleted
        // window is never asked whether it is visible.
        EXPECT_TRUE(!window || !window->isVisible()) << QKeySequence(key).toString().toStdString();
    }
}

}  // namespace lumora::busking_view_test
