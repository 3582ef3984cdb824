/*
 * Drives a real scenes panel over a store the way an operator would, with clicks, keys, drags and
 * menu entries, then checks the store, the engine and the widgets. The fixture starts each test
 * with four scenes, one of them a sub-scene. A change made in the store reaches the rows once
 * settle() has refreshed the panel, so tests that look at widgets settle first, while tests that
 * read just the store need not. Naming, editing and delete questions go through the panel's open
 * sheet. The tests at the end build their own panel because they need a show without scenes.
 */
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "ScenesTestRig.h"
#include "engine/LightingEngine.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/NameSheet.h"
#include "ui/scenes/ChangesBar.h"
#include "ui/scenes/OwnSceneRowView.h"
#include "ui/scenes/OwnScenesList.h"
#include "ui/scenes/SceneEditor.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/model/SceneMenus.h"
#include "ui/timeline/TimelineViews.h"

using namespace lumora;
using namespace lumora::scenestest;

namespace {

struct ScenesPanelFixture : ::testing::Test {
    // Declared before the panel so that it is destroyed after it: the panel is built on a pointer
    // to this rig's store.
    ScenesRig rig;
    std::unique_ptr<ScenesPanel> panel;

    void SetUp() override {
        VazarIcene welcome = scene(1, "Welcome");
        welcome.fadeSeconds = 3.5;
        // Fixture 2 at full in red is what later tests look for to tell that Welcome's look
        // reached the engine or was saved again.
        welcome.look.states[rig.fixture(2)] = glow(1, {1, 0, 0});
        // The third argument is the number of the parent, so Verse is a sub-scene of Worship.
        // Names in order are Welcome, Worship, Verse, Message.
        rig.setScenes({welcome, scene(2, "Worship"), scene(3, "Verse", 2), scene(4, "Message")});
        panel = std::make_unique<ScenesPanel>(&rig.store());
        panel->resize(300, 760);
        panel->show();
        settle();
    }
    ShowStore& store() { return rig.store(); }
    // Pending events go first, then the refresh brings the rows in line with the store, and the
    // second pass lets the layout place them. Row positions are dependable only after that. Fetch
    // rows again with row() afterwards instead of keeping pointers across this call.
    void settle() {
        QCoreApplication::processEvents();
        panel->refresh();
        QCoreApplication::processEvents();  // the layout settles
    }
    // Finds a row by its shown name, taking the first match. A null result means the list has no
    // such row, which is how the tests check for folded or deleted scenes.
    OwnSceneRowView* row(const QString& name) {
        for (OwnSceneRowView* v : panel->ownScenes()->rowViews())
            if (v->model().name == name) return v;
        return nullptr;
    }
    // Sends any kind of mouse event, not just a press, and handles it before returning. The
    // buttons argument is what is held once the event has happened, so a release passes NoButton.
    void press(QWidget* w, QPoint at, QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A drag from the middle of one row to a point of another, as the pointer makes it.
    void drag(OwnSceneRowView* from, OwnSceneRowView* to, QPoint at) {
        const QPoint start = from->rect().center();
        press(from, start, QEvent::MouseButtonPress, Qt::LeftButton);
        // The whole gesture is sent to the row it began on, as Qt does while a button is held. The
        // target point must therefore be expressed in that row's coordinates, going through the
        // panel as the common ancestor.
        const QPoint target = from->mapFrom(panel.get(), to->mapTo(panel.get(), at));
        // A short move comes before the jump, so the row sees the pointer leave the press point
        // before it arrives at the target.
        press(from, start + QPoint(0, 4), QEvent::MouseMove, Qt::LeftButton);
        press(from, target, QEvent::MouseMove, Qt::LeftButton);
        press(from, target, QEvent::MouseButtonRelease, Qt::NoButton);
        settle();
    }
};

}  // namespace

TEST_F(ScenesPanelFixture, AClickTakesTheSceneLiveAndTheEngineFadesOverItsOwnTime) {
    ASSERT_NE(row("Welcome"), nullptr);
    uitest::clickAt(row("Welcome"), row("Welcome")->rect().center());
    EXPECT_EQ(store().show().activeSceneID, sceneID(1));
    {
        LightingEngine& engine = store().engine();
        // The engine's state is read under its own lock. The block ends before settle(), so the
        // lock is no longer held when the panel refreshes.
        std::lock_guard hold(engine.lock);
        const auto fades = engine.fades().find(rig.fixture(2));
        ASSERT_NE(fades, engine.fades().end());
        ASSERT_TRUE(fades->second.contains(FixtureAttribute::intensity));
        // 3.5 is the fade given to Welcome in SetUp.
        EXPECT_DOUBLE_EQ(fades->second.at(FixtureAttribute::intensity).duration, 3.5);
        // The target already holds the end value of 1 while the fade is still running.
        EXPECT_EQ(engine.target().states.at(rig.fixture(2)).intensity, 1);
    }
    settle();
    EXPECT_TRUE(row("Welcome")->model().isLive);
    // Up next is the scene after the live one in the list.
    EXPECT_TRUE(row("Worship")->model().upNext);
}

TEST_F(ScenesPanelFixture, LockedRowsTakeNoClickAndSayWhy) {
    store().setLocked(true);
    settle();
    EXPECT_FALSE(panel->plusButton()->isVisible());
    uitest::clickAt(row("Welcome"), row("Welcome")->rect().center());
    // No scene has been taken in this test, so an empty active scene proves that the click did
    // nothing.
    EXPECT_FALSE(store().show().activeSceneID);
    EXPECT_EQ(row("Welcome")->toolTip(), "Locked — unlock to recall scenes here. MIDI and Orvane still recall them.");
    uitest::clickAt(panel->presetsTab(), panel->presetsTab()->rect().center());
    EXPECT_TRUE(panel->showingPresets());  // tabs still switch
}

TEST_F(ScenesPanelFixture, PlusSavesWhatIsOnStageAsANewSceneThroughTheNameSheet) {
    // The new scene is captured from the stage, so a scene is taken first. Its lit fixture 2 must
    // turn up again in the saved look.
    store().takeScene(sceneID(1), 0);
    uitest::clickAt(panel->plusButton(), panel->plusButton()->rect().center());
    ASSERT_TRUE(panel->naming());
    EXPECT_EQ(panel->naming()->title, "Save scene");
    auto* sheet = qobject_cast<NameSheet*>(panel->openSheet());
    ASSERT_NE(sheet, nullptr);
    // Four scenes exist, the sub-scene included, so the suggestion is number 5.
    EXPECT_EQ(sheet->field()->text(), "Scene 5");
    // The spaces around the name are there to be trimmed: the saved name is "Offering".
    sheet->field()->setText("  Offering ");
    uitest::clickAt(sheet->confirmButton(), sheet->confirmButton()->rect().center());
    settle();
    EXPECT_FALSE(panel->naming());
    EXPECT_EQ(rig.names().last(), "Offering");
    EXPECT_EQ(store().show().scenes.back().look.states.at(rig.fixture(2)).intensity, 1);
    EXPECT_NE(row("Offering"), nullptr);
}

TEST_F(ScenesPanelFixture, CancellingTheNameSheetSavesNothing) {
    panel->saveAs("Scene 9", std::nullopt);
    auto* sheet = qobject_cast<NameSheet*>(panel->openSheet());
    ASSERT_NE(sheet, nullptr);
    uitest::clickAt(sheet->cancelButton(), sheet->cancelButton()->rect().center());
    settle();
    EXPECT_FALSE(panel->naming());
    EXPECT_EQ(rig.names().size(), 4);
}

TEST_F(ScenesPanelFixture, ANewPresetOpensThePresetsTab) {
    panel->savePresetAs("Preset 1", std::nullopt);
    // Confirms through the panel directly, without going through the sheet's widgets.
    panel->confirmNaming("Warm");
    EXPECT_EQ(store().show().presets.back().name, "Warm");
    EXPECT_TRUE(panel->showingPresets());
    // The choice of tab is also written to the settings, not just held in the panel.
    EXPECT_TRUE(store().settings().value(ScenesPanel::kShowsPresetsKey).toBool());
}

TEST_F(ScenesPanelFixture, TheChangesBarSavesIntoTheSceneTheChangesCameFrom) {
    EXPECT_FALSE(panel->changesBar()->isVisible());
    store().takeScene(sceneID(4), 0);
    // Changing a fixture after the take makes the stage differ from Message. That difference
    // brings up the bar and marks the row as changed; saving removes it and the bar hides again.
    store().setSelectionIntensity(std::set<QUuid>{rig.fixture(3)}, 0.8);
    settle();
    ASSERT_TRUE(panel->changesBar()->isVisible());
    EXPECT_EQ(panel->changesBar()->saveButton()->text(), "Save to “Message”");
    EXPECT_TRUE(row("Message")->model().changed);
    uitest::clickAt(panel->changesBar()->saveButton(), panel->changesBar()->saveButton()->rect().center());
    settle();
    EXPECT_DOUBLE_EQ(store().scene(sceneID(4))->look.states.at(rig.fixture(3)).intensity, 0.8);
    EXPECT_FALSE(panel->changesBar()->isVisible());
}

TEST_F(ScenesPanelFixture, SaveChangesHereWritesTheLookIntoAnotherScene) {
    store().takeScene(sceneID(1), 0);
    store().setSelectionIntensity(std::set<QUuid>{rig.fixture(4)}, 0.6);
    // Menu entries are found by their exact title and run through act(), so no menu has to be
    // opened. The stage came from Welcome, yet the look goes into Message, which then becomes the
    // active scene.
    SceneMenus::find(panel->sceneMenu(*store().scene(sceneID(4))), "Save Changes Here")->act();
    EXPECT_DOUBLE_EQ(store().scene(sceneID(4))->look.states.at(rig.fixture(4)).intensity, 0.6);
    EXPECT_EQ(store().show().activeSceneID, sceneID(4));
}

TEST_F(ScenesPanelFixture, TheEditorSavesEverythingAtOnceAndRefusesABlankName) {
    SceneMenus::find(panel->sceneMenu(*store().scene(sceneID(4))), "Edit…")->act();
    auto* editor = dynamic_cast<SceneEditor*>(panel->openSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), "Scene");
    // The slider counts half seconds: 5 stands for 2.5 s.
    editor->fadeSlider()->setValue(5);
    EXPECT_EQ(editor->fadeLabel()->text(), "2.5 s");
    editor->aliasField()->setText(" Sermon ");
    editor->addTypedAlias();
    // The second alias differs from the first only in case, so it is dropped and the first
    // spelling stays.
    editor->aliasField()->setText("sermon");
    editor->addTypedAlias();
    EXPECT_EQ(editor->aliasRows(), QStringList{"Sermon"});
    // A line separator, a space and an ideographic space: blank, though not an empty string.
    editor->nameField()->setText(QString::fromUtf8("\u2028 \u3000"));
    EXPECT_EQ(store().scene(sceneID(4))->fadeSeconds, 2);  // nothing reaches the store before Save
    EXPECT_FALSE(editor->save());
    // A refused save puts the stored name back into the field and explains itself in the problem
    // label.
    EXPECT_EQ(editor->nameField()->text(), "Message");
    EXPECT_FALSE(editor->problem()->text().isEmpty());
    EXPECT_EQ(store().scene(sceneID(4))->name, "Message");

    // The field holds "Message" again after the refusal, so it is selected for the typing to
    // replace it.
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), "Sermon time");
    EXPECT_TRUE(editor->save());
    settle();
    const VazarIcene* saved = store().scene(sceneID(4));
    EXPECT_EQ(saved->name, "Sermon time");
    // The fade and the alias were entered before the refused save and survive it, so this save
    // writes them together with the name.
    EXPECT_EQ(saved->fadeSeconds, 2.5);
    EXPECT_EQ(saved->links, std::vector<QString>{"Sermon"});
    EXPECT_FALSE(panel->editing());
}

// As in the save sheet, Save is off while the name is blank: neither a click nor Return closes the
// sheet on the old name.
TEST_F(ScenesPanelFixture, TheEditorsSaveIsOffForABlankName) {
    SceneMenus::find(panel->sceneMenu(*store().scene(sceneID(4))), "Edit…")->act();
    auto* editor = dynamic_cast<SceneEditor*>(panel->openSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    // U+200B has no width but is not white space to QChar, so trimming alone would let it through
    // as a name.
    const struct {
        const char* name;
        bool canSave;
    } cases[] = {{"", false}, {"   ", false}, {"\t\u2028\u3000", false}, {"\u200B", false}, {" Sermon ", true}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        editor->nameField()->setText(QString::fromUtf8(c.name));
        EXPECT_EQ(editor->saveButton()->isEnabled(), c.canSave);
    }

    // With the field empty both ways of saving are tried, and the same sheet must still be open
    // with the store unchanged.
    editor->nameField()->clear();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(panel->openSheet(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(store().scene(sceneID(4))->name, "Message");

    QTest::keyClicks(editor->nameField(), "Sermon");
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store().scene(sceneID(4))->name, "Sermon");
    EXPECT_FALSE(panel->editing());
}

TEST_F(ScenesPanelFixture, DeleteGoesAtOnceAndUndoBringsItBack) {
    // Welcome has no sub-scenes, so no question is asked. Undo must return it to the first place,
    // not to the end.
    SceneMenus::find(panel->sceneMenu(*store().scene(sceneID(1))), "Delete")->act();
    settle();
    EXPECT_EQ(rig.names(), (QStringList{"Worship", "Verse", "Message"}));
    EXPECT_EQ(row("Welcome"), nullptr);
    panel->undo()->undo();
    settle();
    EXPECT_EQ(rig.names(), (QStringList{"Welcome", "Worship", "Verse", "Message"}));
    EXPECT_NE(row("Welcome"), nullptr);
}

TEST_F(ScenesPanelFixture, DeletingAGroupAsksFirst) {
    SceneMenus::find(panel->sceneMenu(*store().scene(sceneID(2))), "Delete")->act();
    auto* box = qobject_cast<QMessageBox*>(panel->openSheet());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "1 sub-scenes go with it.");
    EXPECT_EQ(rig.names().size(), 4);
    // Cancelling clears the pending deletion. Choosing Delete again asks anew, so the box is
    // fetched a second time.
    panel->cancelDelete();
    EXPECT_FALSE(panel->deleting());
    EXPECT_EQ(rig.names().size(), 4);
    SceneMenus::find(panel->sceneMenu(*store().scene(sceneID(2))), "Delete")->act();
    box = qobject_cast<QMessageBox*>(panel->openSheet());
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::NoButton);
    // The button is found by its text among the box's buttons. One undo then brings back the group
    // and its sub-scene together.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == "Delete") b->click();
    settle();
    EXPECT_EQ(rig.names(), (QStringList{"Welcome", "Message"}));
    panel->undo()->undo();
    EXPECT_EQ(rig.names(), (QStringList{"Welcome", "Worship", "Verse", "Message"}));
}

TEST_F(ScenesPanelFixture, DraggingARowMovesItsSceneBeforeTheRowDroppedOn) {
    // Two pixels below the top edge of Welcome is in its upper part, which means a drop before it.
    drag(row("Message"), row("Welcome"), row("Welcome")->rect().topLeft() + QPoint(20, 2));
    EXPECT_EQ(rig.names(), (QStringList{"Message", "Welcome", "Worship", "Verse"}));
    // Below the last row: the end of the show's scenes.
    OwnSceneRowView* last = panel->ownScenes()->rowViews().back();
    // Twelve pixels under the last row hits no row. Message is looked up again because the first
    // drag has rebuilt the order.
    drag(row("Message"), last, last->rect().bottomLeft() + QPoint(20, 12));
    EXPECT_EQ(rig.names().last(), "Message");
}

TEST_F(ScenesPanelFixture, FoldingHidesSubScenesUnlessTheirGroupIsUp) {
    ASSERT_NE(row("Verse"), nullptr);
    ASSERT_NE(row("Worship")->foldToggle(), nullptr);
    // Folding is remembered apart from what is shown. Taking Verse forces its group open and
    // removes the toggle, and taking Message lets the remembered fold apply again.
    row("Worship")->foldToggle()->click();
    settle();
    EXPECT_EQ(row("Verse"), nullptr);
    store().takeScene(sceneID(3), 0);
    settle();
    EXPECT_NE(row("Verse"), nullptr);
    EXPECT_EQ(row("Worship")->foldToggle(), nullptr);
    store().takeScene(sceneID(4), 0);
    settle();
    EXPECT_EQ(row("Verse"), nullptr);  // still folded once its group is down
}

TEST_F(ScenesPanelFixture, TheListKeepsItsPlaceWhenTheStoreChanges) {
    std::vector<VazarIcene> many;
    for (int n = 1; n <= 40; ++n) many.push_back(scene(n, QStringLiteral("Scene %1").arg(n)));
    rig.setScenes(many);
    settle();
    QScrollBar* bar = panel->ownScenes()->verticalScrollBar();
    // The list has to be long enough to scroll past 100, otherwise setValue(100) would be clamped
    // and the last check would say nothing.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    store().changeShow([&](ShowFile& show) { show.scenes[5].name = "Renamed"; });
    settle();
    EXPECT_EQ(bar->value(), 100);
}

// Nothing was recalled before the show has a scene: a lit stage brings no "Changed since
// recalled" then. Blind changes are changes all the same, and so is a look changed after a save.
TEST(ScenesPanelEmpty, NoChangesBarBeforeAnySceneExists) {
    ScenesRig rig;
    ScenesPanel panel(&rig.store());
    panel.resize(300, 760);
    panel.show();
    rig.store().setSelectionIntensity(std::set<QUuid>{rig.fixture(1)}, 0.8);
    panel.refresh();
    // Shows that the store does report a change, so the hidden bar comes from the missing scene
    // and not from an unchanged stage.
    ASSERT_TRUE(rig.store().modifiedSinceRecall());
    EXPECT_FALSE(panel.changesBar()->isVisible());

    rig.store().enterBlind();
    rig.store().setSelectionIntensity(std::set<QUuid>{rig.fixture(2)}, 0.5);
    panel.refresh();
    ASSERT_TRUE(panel.changesBar()->isVisible());
    EXPECT_EQ(panel.changesBar()->title()->text(), "Blind changes");
    rig.store().discardBlind();
    panel.refresh();
    EXPECT_FALSE(panel.changesBar()->isVisible());

    // The first saved scene gives later changes something to be measured against. The bar then
    // offers to save into it, although it was never recalled by a click.
    panel.saveAs("Scene 1", std::nullopt);
    panel.confirmNaming("Welcome");
    rig.store().setSelectionIntensity(std::set<QUuid>{rig.fixture(3)}, 0.4);
    panel.refresh();
    ASSERT_TRUE(panel.changesBar()->isVisible());
    EXPECT_EQ(panel.changesBar()->title()->text(), "Changed since recalled");
    EXPECT_EQ(panel.changesBar()->saveButton()->text(), "Save to “Welcome”");
}

TEST(ScenesPanelEmpty, AnEmptyShowSaysHowToStart) {
    ScenesRig rig;
    ScenesPanel panel(&rig.store());
    panel.refresh();
    EXPECT_EQ(panel.ownScenes()->emptyText()->text(), "No scenes yet. Set up a look on the stage, then + saves it as a scene.");
    EXPECT_EQ(panel.plusButton()->toolTip(), "Save what's on stage as a new scene");
    // A locked show can't save a scene, so the hint about + is dropped from the text.
    rig.store().setLocked(true);
    panel.refresh();
    EXPECT_EQ(panel.ownScenes()->emptyText()->text(), "No scenes yet.");
}
