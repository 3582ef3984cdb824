/*
 * Puts a live ScenesPanel over the rig's store and checks what a person at the console would see
 * and be able to do. Data goes in through the store or through receive(), settle() carries it into
 * the widgets, and the checks then read labels, buttons and rows and follow clicks back into the
 * show. Time comes from the fixture's own clock, so silence can be passed without waiting.
 * Questions are message boxes that stay open while the test goes on, and the tests answer them by
 * clicking a button found by its label.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "store/UndoRegistrar.h"
#include "ui/scenes/CopiesBar.h"
#include "ui/scenes/FollowHold.h"
#include "ui/scenes/OrvaneCard.h"
#include "ui/scenes/OwnScenesList.h"
#include "ui/scenes/PresetEditor.h"
#include "ui/scenes/PresetsList.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/ServiceList.h"
#include "ui/scenes/ServiceRowView.h"
#include "ui/timeline/TimelineViews.h"

using namespace lumora;
using namespace lumora::scenestest;

namespace {

// Fills in id, name and type and leaves the rest at its defaults; the lineages are added later, in
// receive(), once the whole list is known.
SharedScene panelControllerScene(const QString& id, const QString& name, std::optional<SceneType> type = std::nullopt) {
    SharedScene s;
    s.id = id;
    s.name = name;
    s.type = type;
    return s;
}

QMessageBox::ButtonRole roleOf(QMessageBox* box, QAbstractButton* b) { return box->buttonRole(b); }

QStringList buttonTexts(QMessageBox* box) {
    QStringList out;
    for (QAbstractButton* b : box->buttons()) out << b->text();
    return out;
}

// Compares the whole label, curly quotes included, and gives null when no button carries it.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

// The rig is declared before the panel so that it is destroyed after it: the panel holds a pointer
// to the rig's store.
struct ControllerPanelFixture : ::testing::Test {
    ScenesRig rig;
    std::unique_ptr<ScenesPanel> panel;
    Date now{5000};

    void SetUp() override {
        rig.setScenes({scene(1, "Opening"), scene(2, "Message")});
        panel = std::make_unique<ScenesPanel>(&rig.store());
        // The clock reads the member through this at each call, so assigning to now moves the
        // panel's time as well.
        panel->setClock([this] { return now; });
        panel->resize(300, 760);
        panel->show();
        settle();
    }
    ShowStore& store() { return rig.store(); }
    // Events are handled on both sides of the refresh: first what the test's last change left
    // queued, then what the refresh itself queues. Checks made without it may read widgets from
    // before the change.
    void settle() {
        QCoreApplication::processEvents();
        panel->refresh();
        QCoreApplication::processEvents();
    }
    // Plays the arrival of a list from the controller. The same moment is stored as the list's
    // time and as the time the controller was last heard, so it counts as present right after this
    // call.
    void receive(std::vector<SharedScene> scenes) {
        SharedSceneList list;
        list.scenes = std::move(scenes);
        list.fillLineages();
        store().setOrvaneList(list);
        store().setOrvaneListAt(now);
        store().setOrvaneHeardAt(now);
        settle();
    }
    // Searches the current rows at each call, so ask again after a settle() instead of keeping the
    // pointer.
    ServiceRowView* serviceRow(const QString& name) {
        for (ServiceRowView* v : panel->serviceList()->rowViews())
            if (v->model().name == name) return v;
        return nullptr;
    }
};

}  // namespace

TEST_F(ControllerPanelFixture, TheServiceListTakesOverOnceAListWithScenesArrives) {
    EXPECT_EQ(panel->currentList(), panel->ownScenes()->parentWidget());
    EXPECT_FALSE(panel->controllerCard()->isVisibleTo(panel.get()));
    receive({});
    // An empty list keeps the own scenes, but the card comes up for it.
    EXPECT_EQ(panel->currentList(), panel->ownScenes()->parentWidget());
    EXPECT_TRUE(panel->controllerCard()->isVisibleTo(panel.get()));
    receive({panelControllerScene("a", "Welcome"), panelControllerScene("b", "Opening")});
    EXPECT_EQ(panel->currentList(), panel->serviceList());
    ASSERT_EQ(panel->serviceList()->rowViews().size(), 2u);
    EXPECT_EQ(panel->serviceList()->headerCount()->text(), "2");
    // "Opening" answers by name; "Welcome" has nothing.
    EXPECT_EQ(serviceRow("Welcome")->model().tone, ServiceRowModel::Tone::warn);
    // The row's clicked is a stored callback, called here directly in place of a mouse event.
    serviceRow("Opening")->clicked();
    EXPECT_EQ(store().show().activeSceneID, sceneID(1));
    // Of the two scenes, "Opening" is the one that follows, through the own scene of that name,
    // and "Welcome" has nothing, so neither counts as having a look of its own.
    EXPECT_EQ(panel->controllerCard()->summary()->text(),
              "0 of 2 of today's scenes have a look of their own; 1 more follows a preset or another scene’s");
}

TEST_F(ControllerPanelFixture, LockedServiceRowsCarryTheLockAndTakeNoClick) {
    receive({panelControllerScene("b", "Opening")});
    store().setLocked(true);
    settle();
    ServiceRowView* row = serviceRow("Opening");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->toolTip(), "Locked — unlock to recall scenes here. MIDI and Orvane still recall them.");
    // A locked row has no callback at all. The next call therefore goes round the row and asks the
    // list by id, to show that the lock holds on that path too.
    EXPECT_FALSE(row->clicked);
    panel->serviceList()->clickRow("b");
    EXPECT_FALSE(store().show().activeSceneID);
    EXPECT_FALSE(panel->serviceList()->nextButton()->isEnabled());
    EXPECT_FALSE(panel->serviceList()->followHold()->button()->isEnabled());
}

TEST_F(ControllerPanelFixture, TheHeaderTurnsAwayOnTheTickAfterThirtySecondsOfSilence) {
    receive({panelControllerScene("b", "Opening")});
    EXPECT_TRUE(panel->serviceList()->headerTitle()->text().startsWith("Orvane"));
    // "Orvane away" also begins with "Orvane", so the check above would pass in both states
    // without this one.
    EXPECT_FALSE(panel->serviceList()->headerTitle()->text().startsWith("Orvane away"));
    // The controller was last heard at 5000, so 5030.1 is just past the thirty seconds. Nothing in
    // the store changes; the header turns on the clock alone.
    now = Date{now.seconds + 30.1};
    panel->serviceList()->rebuild(false);  // the list's 5-second tick
    EXPECT_TRUE(panel->serviceList()->headerTitle()->text().startsWith("Orvane away · list from "));
}

TEST_F(ControllerPanelFixture, TheOwnFooterShowsFollowHoldOnceTheControllerIsHeard) {
    EXPECT_FALSE(panel->ownFooter()->followHold());
    // Hearing the controller is enough for the button. No list has arrived, so the own scenes and
    // their footer stay in place.
    store().setOrvaneHeardAt(now);
    settle();
    ASSERT_TRUE(panel->ownFooter()->followHold());
    // No scene is active yet, so the next one is the first of the list.
    EXPECT_TRUE(panel->ownFooter()->nextButton()->toolTip().contains("Bring up “Opening”"));
    panel->ownFooter()->nextButton()->click();
    EXPECT_EQ(store().show().activeSceneID, sceneID(1));
}

TEST_F(ControllerPanelFixture, HoldingIsOneClickAndFollowingAgainAsksAboutTheHeldCue) {
    store().setOrvaneHeardAt(now);
    settle();
    FollowHoldButton* button = panel->ownFooter()->followHold();
    ASSERT_TRUE(button);
    button->click();
    EXPECT_FALSE(store().followsOrvane());
    // Nothing has been held back so far, so there is nothing to ask about.
    EXPECT_FALSE(button->question());
    // The controller moves on to "Message" while the console holds.
    ShowStore::CueRequest cue;
    cue.name = "Message";
    cue.at = now;
    // With following off, the cue is kept as an answer waiting to be brought up, and the stage
    // stays as it is.
    store().followCue(cue);
    ASSERT_TRUE(store().answerName());
    settle();
    // Fetched again because settle() refreshes the panel, and the footer's button need not be the
    // same object afterwards.
    button = panel->ownFooter()->followHold();
    button->click();
    QMessageBox* box = button->question();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Orvane moved on");
    EXPECT_EQ(box->text(), "While you weren’t following, it went to “Message”.");
    QStringList texts = buttonTexts(box);
    // Sorted so that the check does not depend on the order in which the box returns its buttons.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Bring Up “Message”", "Cancel", "Wait for Its Next Scene"}));
    // Cancel leaves following off and the stage alone.
    buttonNamed(box, "Cancel")->click();
    // Lets the closing of the first box finish before the next click asks again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store().followsOrvane());
    EXPECT_NE(store().show().activeSceneID, sceneID(2));
    button->click();
    ASSERT_TRUE(button->question());
    // This one answer does two things: it turns following back on and takes the held scene.
    buttonNamed(button->question(), "Bring Up “Message”")->click();
    EXPECT_TRUE(store().followsOrvane());
    EXPECT_EQ(store().show().activeSceneID, sceneID(2));
}

TEST_F(ControllerPanelFixture, TheCardOffersToBringUpAHeldCueUnlessLocked) {
    // Following has to be off before the cue comes in, or the cue would be taken instead of held.
    store().setFollowsOrvane(false);
    ShowStore::CueRequest cue;
    cue.name = "Message";
    cue.at = now;
    store().followCue(cue);
    settle();
    OrvaneCard* card = panel->controllerCard();
    EXPECT_EQ(card->answer()->text(), "→ Message, held");
    ASSERT_TRUE(card->bringUpButton());
    store().setLocked(true);
    settle();
    // The lock takes away the button but not the news of what is held.
    EXPECT_EQ(card->answer()->text(), "→ Message, held");
    EXPECT_FALSE(card->bringUpButton());
    store().setLocked(false);
    settle();
    card->bringUpButton()->click();
    EXPECT_EQ(store().show().activeSceneID, sceneID(2));
}

TEST_F(ControllerPanelFixture, PresetsListStartsEmptyThenBringsUpAndDeletesOnlyWhenConfirmed) {
    panel->setShowingPresets(true);
    settle();
    PresetsList* list = panel->presetsList();
    EXPECT_EQ(panel->currentList(), list);
    EXPECT_TRUE(list->emptyState()->isVisibleTo(panel.get()));
    list->firstPresetButton()->click();
    // The button opens the naming step with a suggested name; the preset is made when the name is
    // confirmed.
    ASSERT_TRUE(panel->naming());
    EXPECT_EQ(panel->naming()->name, "Preset 1");
    panel->confirmNaming("Warm");
    settle();
    ASSERT_EQ(store().show().presets.size(), 1u);
    ASSERT_EQ(list->rowViews().size(), 1u);
    EXPECT_FALSE(list->emptyState()->isVisibleTo(panel.get()));
    const QUuid warm = store().show().presets[0].id;
    // Puts a scene on stage first, so that the check for no active scene shows the preset's click
    // clearing it.
    store().takeScene(sceneID(1), 0);
    list->rowViews()[0]->clicked();
    EXPECT_EQ(store().show().activePresetID, warm);
    EXPECT_FALSE(store().show().activeSceneID);

    list->setDeleting(*store().preset(warm));
    ASSERT_TRUE(list->deleteQuestion());
    EXPECT_EQ(list->deleteQuestion()->windowTitle(), "Delete the “Warm” preset?");
    EXPECT_EQ(list->deleteQuestion()->text(), "Scenes building on it keep their looks, and presets building on it keep "
                                              "theirs. Nothing on stage changes.");
    EXPECT_EQ(store().show().presets.size(), 1u);
    buttonNamed(list->deleteQuestion(), "Cancel")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(store().show().presets.size(), 1u);
    EXPECT_FALSE(list->deleting());
    // Cancel dropped the pending deletion, so the question has to be raised anew.
    list->setDeleting(*store().preset(warm));
    QAbstractButton* del = buttonNamed(list->deleteQuestion(), "Delete");
    EXPECT_EQ(roleOf(list->deleteQuestion(), del), QMessageBox::DestructiveRole);
    del->click();
    EXPECT_TRUE(store().show().presets.empty());

    // The list is empty again here, as at the start, when this button could be clicked; now the
    // lock hides it.
    store().setLocked(true);
    settle();
    EXPECT_FALSE(list->firstPresetButton()->isVisibleTo(panel.get()));
}

TEST_F(ControllerPanelFixture, LockedPresetRowsSayWhyAndTakeNoClick) {
    rig.setPresets({preset(1, "Warm")});
    panel->setShowingPresets(true);
    store().setLocked(true);
    settle();
    ASSERT_EQ(panel->presetsList()->rowViews().size(), 1u);
    EXPECT_EQ(panel->presetsList()->rowViews()[0]->toolTip(), "Locked — unlock to work on presets.");
    EXPECT_FALSE(panel->presetsList()->rowViews()[0]->clicked);
}

TEST_F(ControllerPanelFixture, ThePresetEditorKeepsSaveOffForABlankNameAndSavesOnlyOnSave) {
    rig.setPresets({preset(1, "Warm")});
    PresetEditor editor(&store(), *store().preset(presetID(1)));
    editor.show();
    QCoreApplication::processEvents();
    // The order matters: the last name typed, " Cool ", stays in the field and is what the save
    // below stores.
    const struct {
        QString typed;
        bool enabled;
    } names[] = {{"Cool", true}, {"\n", false}, {QString(QChar(0x2028)), false}, {" \t", false}, {" Cool ", true}};
    for (const auto& n : names) {
        editor.nameField()->setText(n.typed);
        EXPECT_EQ(editor.saveButton()->isEnabled(), n.enabled) << n.typed.toStdString();
    }
    // Position 5 reads as 2.5 s, so the slider counts in half seconds.
    editor.fadeSlider()->setValue(5);
    EXPECT_EQ(editor.fadeLabel()->text(), "2.5 s");
    editor.typeBoxes()[1]->setChecked(true);
    EXPECT_EQ(store().preset(presetID(1))->name, "Warm");  // nothing before Save
    editor.save();
    // The outer spaces are kept; a name is tested for being blank but not trimmed.
    EXPECT_EQ(store().preset(presetID(1))->name, " Cool ");
    EXPECT_EQ(store().preset(presetID(1))->fadeSeconds, 2.5);
    EXPECT_EQ(store().preset(presetID(1))->types, (std::vector<SceneType>{SceneType::speaking}));
}

TEST_F(ControllerPanelFixture, ClearingCopiesAsksFirstAndTheWindowsUndoPutsThemBack) {
    store().setServiceTimeZone("UTC");
    const auto undo = std::make_shared<UndoRegistrar>();
    panel->setUndo(undo);
    // The scene now has a preset made from it, which is what makes it a copy that can be cleared.
    store().presetFromScene(sceneID(1));
    MirrorCopies copies;
    copies.scenes = {sceneID(1)};
    // Setting the good day by hand brings the offer up without playing through a service.
    copies.goodDay = Date{100};
    store().changeShow([&](ShowFile& show) { show.mirrorCopies = copies; });
    receive({panelControllerScene("a", "Welcome")});
    CopiesBar* bar = panel->copiesBar();
    ASSERT_TRUE(bar->isVisibleTo(panel.get()));
    ASSERT_TRUE(bar->clearButton());
    EXPECT_EQ(bar->clearButton()->text(), "Clear the Copy");
    bar->clearButton()->click();
    ASSERT_TRUE(bar->question());
    EXPECT_EQ(bar->question()->windowTitle(), "Clear the copy?");
    EXPECT_TRUE(store().scene(sceneID(1)));  // nothing cleared yet
    buttonNamed(bar->question(), "Cancel")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store().scene(sceneID(1)));
    bar->clearButton()->click();
    buttonNamed(bar->question(), "Clear the Copy")->click();
    settle();
    EXPECT_FALSE(store().scene(sceneID(1)));
    ASSERT_TRUE(bar->undoButton());
    EXPECT_EQ(bar->texts().summary, "Cleared the copy: “Opening”. The preset stays.");
    ASSERT_TRUE(undo->canUndo());
    // Undone through the registrar given to the panel, as the window's Undo would, and not through
    // the bar's own button.
    undo->undo();
    settle();
    ASSERT_TRUE(store().scene(sceneID(1)));
    // The scene returns to its old place at the front, not behind "Message".
    EXPECT_EQ(store().show().scenes[0].id, sceneID(1));
    EXPECT_FALSE(store().copiesCleared());
    EXPECT_TRUE(bar->clearButton());  // the offer is back
}
