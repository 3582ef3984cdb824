/*
 * Drives the patch window and the add-fixture sheet with key presses, clicks and menu entries,
 * then reads the store, the model and the shown texts. Every test builds a PatchRig before its
 * window or sheet, so the store outlives what was built on it. A cell edit goes from the view's
 * editor through the model into the store, and the window's undo takes it back. Editors finish in
 * the event queue, so tests settle it before looking at results. Typing reaches the widget with
 * the keyboard focus, so tests that type that way activate their window first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "WindowTestSupport.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/PatchWindow.h"
#include "ui/patch/logic/PatchTableModel.h"
#include "ui/shapes/CellShapeFields.h"
#include "model/geometry/LengthUnit.h"

using namespace lumora;
using namespace lumora::patch;

namespace {

// A rig of four RGB pars on universe 1, patched through the store as the sheet would.
struct PatchRig {
    // Each par takes three slots, so the four fill 1 to 12 and the first free slot is 13; many
    // expected texts below build on that. The selection is cleared so that a test starts with
    // nothing chosen.
    PatchRig() {
        store().addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 4, 1);
        store().setSelection({});
    }
    ShowStore& store() { return *w.quiet.store; }
    // The row is the position in the current sort order, not an index into the show's fixtures.
    // After a sort or an edit that may move rows, ask the model's rowOf first.
    QModelIndex cell(PatchWindow& window, int row, PatchColumn column) {
        return window.model()->index(row, int(column));
    }
    uitest::Window w;
    // Shared by every window built on the same rig, which is how a second window can find the sort
    // that the first one kept.
    InMemorySettingsStore sorts;
};

// The view commits a finished editor from its queue, and the cells store once it has let go.
void settlePatchEdits() {
    // Several passes, so that work started by one of them can finish in the next.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

}  // namespace

// Every case runs the same circle: edit, undo, redo, undo. Comparing the whole fixture after the
// undo shows that nothing else was changed for good, and canUndo being false shows that the edit
// made one step and not two.
TEST(PatchWindowCells, EachKindOfCellEditsTheStoreAsOneUndoStep) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    const QUuid first = window.model()->fixtures()[0].id;
    // The values are in the form an editor hands over: text for typed cells, a number for the
    // stepper. Several are changed on the way in: "450" is stored as a rotation of 90, "270" as a
    // roll of -90, "2,5" as 2.5, and a height of "-3" as 0.
    struct Case {
        PatchColumn column;
        QVariant value;
        std::function<bool(const PatchedFixture&)> changed;
    } cases[] = {
        {PatchColumn::name, QString("Front wash"), [](const PatchedFixture& f) { return f.name == "Front wash"; }},
        {PatchColumn::universe, 3, [](const PatchedFixture& f) { return f.universe == 3; }},
        {PatchColumn::address, QString("+100"), [](const PatchedFixture& f) { return f.address == 100; }},
        {PatchColumn::rotation, QString("450"), [](const PatchedFixture& f) { return f.yaw == 90; }},
        {PatchColumn::roll, QString("270"), [](const PatchedFixture& f) { return f.roll == -90; }},
        {PatchColumn::across, QString("2,5"), [](const PatchedFixture& f) { return f.position.x == 2.5; }},
        {PatchColumn::height, QString("-3"), [](const PatchedFixture& f) { return f.position.y == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PatchTableModel::title(c.column).toStdString());
        const PatchedFixture before = *rig.store().fixture(first);
        // Looked up again for each case, because the fixture is followed by its id and its row may
        // change.
        const int row = window.model()->rowOf(first);
        ASSERT_TRUE(window.model()->setData(rig.cell(window, row, c.column), c.value, Qt::EditRole));
        EXPECT_TRUE(c.changed(*rig.store().fixture(first)));
        window.undo()->undo();
        EXPECT_EQ(*rig.store().fixture(first), before);
        EXPECT_FALSE(window.undo()->canUndo());
        window.undo()->redo();
        EXPECT_TRUE(c.changed(*rig.store().fixture(first)));
        // Leaves the fixture as it was and the undo stack empty, which the next case's canUndo
        // check relies on.
        window.undo()->undo();
    }
    // Texts that do not read store nothing and leave no undo step.
    for (const char* text : {"0", "513", "12a", " 12", ""})
        EXPECT_FALSE(window.model()->setData(rig.cell(window, 0, PatchColumn::address), QString(text), Qt::EditRole));
    // "nan" can be read as a number, so this needs a check for finite values and not just for
    // readable ones.
    EXPECT_FALSE(window.model()->setData(rig.cell(window, 0, PatchColumn::rotation), QString("nan"), Qt::EditRole));
    EXPECT_FALSE(window.undo()->canUndo());

    // The on box disables and the undo enables again.
    window.model()->setData(rig.cell(window, 0, PatchColumn::on), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(rig.store().fixture(first)->isHeld());
    window.undo()->undo();
    EXPECT_FALSE(rig.store().fixture(first)->isHeld());
}

TEST(PatchWindowCells, TheNameIsStoredWhenEditingEndsNotOnEveryKey) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.show();
    QTableView* table = window.table();
    const QModelIndex name = rig.cell(window, 0, PatchColumn::name);
    table->setCurrentIndex(name);
    table->edit(name);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    int showChanges = 0;
    // Counts only changes of the show itself; signals for other fields add 0. A rename stored per
    // key would count ten for "House left".
    QObject::connect(&rig.store(), &ShowStore::fieldChanged, [&](ShowStore::Field f) { showChanges += f == ShowStore::Field::show; });
    editor->selectAll();
    QTest::keyClicks(editor, "House left");
    EXPECT_EQ(showChanges, 0);
    QTest::keyClick(editor, Qt::Key_Return);
    settlePatchEdits();
    EXPECT_EQ(showChanges, 1);
    EXPECT_EQ(window.model()->fixtures()[0].name, "House left");
}

// Follows one pair of fixtures through copy, disable, remove and back. Each step works on the
// selection the one before it left, so the order of the blocks matters.
TEST(PatchWindowFooter, DuplicateDisableRemoveAndUndo) {
    PatchRig rig;
    const QUuid a = rig.store().show().fixtures[0].id, b = rig.store().show().fixtures[1].id;
    PatchWindow window(rig.store(), nullptr, {a, b}, &rig.sorts);
    EXPECT_EQ(window.footerText(), footerHint());

    window.duplicate({a, b}, false);
    EXPECT_EQ(rig.store().show().fixtures.size(), 6u);
    // The selection moves from the originals to the two copies, so the next action hits the
    // copies.
    EXPECT_EQ(window.selection().size(), 2u);
    EXPECT_FALSE(window.selection().contains(a));
    EXPECT_EQ(window.undo()->undoName(), "Duplicate");

    // Taken by value, because the removal below empties the window's selection while the ids are
    // still needed.
    const std::set<QUuid> copies = window.selection();
    // The button is found by its full text, so finding it also shows that its title counts the two
    // selected copies.
    QPushButton* disable = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "Disable 2 Fixtures") disable = b;
    ASSERT_TRUE(disable);
    disable->click();
    for (const QUuid& id : copies) EXPECT_TRUE(rig.store().fixture(id)->isHeld());
    window.undo()->undo();
    for (const QUuid& id : copies) EXPECT_FALSE(rig.store().fixture(id)->isHeld());
    // With true the removal also clears the window's selection; with false, as in the last lines
    // of this test, the selection stays as it is.
    window.remove(copies, true);
    EXPECT_EQ(rig.store().show().fixtures.size(), 4u);
    EXPECT_TRUE(window.selection().empty());
    window.undo()->undo();  // the removal
    EXPECT_EQ(rig.store().show().fixtures.size(), 6u);
    window.undo()->undo();  // the duplicate
    EXPECT_EQ(rig.store().show().fixtures.size(), 4u);

    // A menu removal leaves the window's selection alone.
    window.setSelection({a});
    window.remove({b}, false);
    EXPECT_EQ(window.selection(), std::set<QUuid>{a});
}

TEST(PatchWindowSort, TheSortIsKeptUnderPatchSortAndOnlyNumberOrderReorders) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    EXPECT_TRUE(window.model()->reorders);
    window.setSort(PatchSort::name);
    EXPECT_EQ(rig.sorts.value("patchSort").toString(), "name");
    EXPECT_FALSE(window.model()->reorders);
    // Built on the same settings as the first window, so the sort it starts with can only have
    // come from what was kept there.
    PatchWindow again(rig.store(), nullptr, {}, &rig.sorts);
    EXPECT_EQ(again.sort(), PatchSort::name);
}

namespace {

// Hidden buttons are passed over, so the window has to be shown before the call. Gives the first
// match, or null, which callers check where the button is not certain.
QPushButton* patchButton(QWidget& in, const QString& text) {
    for (QPushButton* b : in.findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

}  // namespace

// The sheet deletes itself on closing; the window let go of it only when it asked for another.
TEST(PatchAddSheet, OpensAgainAfterAddOrCancel) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.show();
    QPushButton* addFixtures = patchButton(window, "Add Fixtures…");
    ASSERT_TRUE(addFixtures);
    // Three ways for the sheet to go: cancelled, added, closed from outside. Only the second one
    // patches a fixture, which is why the count at the end has grown by exactly one.
    const std::function<void(AddFixtureSheet&)> finish[] = {
        [](AddFixtureSheet& sheet) { patchButton(sheet, "Cancel")->click(); },
        [](AddFixtureSheet& sheet) {
            // A failed assertion in here leaves only the lambda. The sheet would then still be
            // open, and the check after the loop's close call stops the test.
            ASSERT_TRUE(sheet.pick(builtInRGBPar().id));
            sheet.pane()->addButton()->click();
        },
        [](AddFixtureSheet& sheet) { sheet.close(); },
    };
    size_t patched = rig.store().show().fixtures.size();
    for (const auto& close : finish) {
        QTest::mouseClick(addFixtures, Qt::LeftButton);
        auto* sheet = dynamic_cast<AddFixtureSheet*>(window.sheet());
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        close(*sheet);
        // Qt deletes such an object through a posted event that an ordinary processEvents call may
        // leave waiting. Sending it by hand makes the sheet really go, so the null check below
        // tests the window's pointer and not the timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window.sheet(), nullptr);
    }
    EXPECT_EQ(rig.store().show().fixtures.size(), patched + 1);
    // Opening once more after the last close is the real point: a window holding on to the old
    // sheet would fail here.
    QTest::mouseClick(addFixtures, Qt::LeftButton);
    ASSERT_TRUE(window.sheet());
    EXPECT_TRUE(window.sheet()->isVisible());
}

TEST(PatchAddSheet, AddsTwelveFixturesThroughTheSheetAndPlacingPane) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.openAddSheet(std::nullopt);
    auto* sheet = static_cast<AddFixtureSheet*>(window.sheet());
    ASSERT_TRUE(sheet);
    // The generic entry takes its channels from the search text: "rgbw" makes four slots per
    // fixture. Twelve of them need 12 × 4 = 48, hence "Uses 1–48" on the empty universe 2.
    sheet->searchField()->setText("rgbw");
    ASSERT_TRUE(sheet->pick("generic"));
    PlacingPane* pane = sheet->pane();
    ASSERT_TRUE(pane);
    pane->countField()->setValue(12);
    pane->universeField()->setValue(2);
    EXPECT_EQ(pane->roomLine(), "Uses 1–48");
    pane->addButton()->click();
    EXPECT_EQ(rig.store().show().fixtures.size(), 16u);
    int onTwo = 0;
    for (const PatchedFixture& f : rig.store().show().fixtures) onTwo += f.universe == 2;
    EXPECT_EQ(onTwo, 12);
}

TEST(PatchAddSheet, ATypedStartPastSlot512KeepsAddOffAndSaysWhy) {
    PatchRig rig;
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    ASSERT_TRUE(sheet.pick(builtInRGBPar().id));
    PlacingPane* pane = sheet.pane();
    const int footprint = int(builtInRGBPar().modes.front().channels.size());
    // One past the last start that fits. With three slots this is 513 − 3 + 1 = 511, and slots 511
    // to 513 would run over the end.
    pane->addressField()->setText(QString::number(513 - footprint + 1));
    EXPECT_FALSE(pane->addButton()->isEnabled());
    // One line says why, in place of the slots it would have used.
    EXPECT_TRUE(pane->roomLine().contains("run past slot 512"));
    EXPECT_EQ(pane->refusal(), "");
    pane->addressField()->setText("2");  // on the first par's channels
    // Sharing slots with other fixtures is only a warning: Add stays on and the second line tells
    // about it. Running past slot 512 turns Add off.
    EXPECT_TRUE(pane->addButton()->isEnabled());
    EXPECT_TRUE(pane->refusal().startsWith("Other fixtures already use universe 1 from slot 2"));
}

// The footer names Edit Layout's key as the operator set it, and none once they took it away.
TEST(PatchAddSheet, ThePlacementNoteNamesTheOperatorsEditLayoutKey) {
    PatchRig rig;
    const auto keys = std::make_shared<KeyShortcutStore>(lumora_shortcuts::catalog(), nullptr, "keyboardShortcuts");
    // The store and the test hold the same object, so the key changes made by the cases below
    // reach the sheet through the store.
    rig.store().setKeys(keys);
    const QString editLayout = "window.editLayout";
    // The cases build on each other and must stay in this order. The second replaces Ctrl+E with
    // F7, and the third takes F7 away, which leaves no key to name.
    struct Case {
        const char* what;
        std::function<void()> change;
        QString said;
    } cases[] = {
        {"the default key", [] {}, "Drag them into place with **Edit Layout** (Ctrl+E)."},
        {"F7 in its place", [&] { keys->setKey(KeyCombo("f7"), editLayout, KeyCombo("e", KeyModifiers::command())); },
         "Drag them into place with **Edit Layout** (F7)."},
        {"no key at all", [&] { keys->removeKey(KeyCombo("f7"), editLayout); }, "Drag them into place with **Edit Layout**."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // A new sheet for every case, made after the change, so that its text is built from the
        // keys as they are now.
        AddFixtureSheet sheet(rig.store(), std::nullopt);
        ASSERT_TRUE(sheet.pick(builtInRGBPar().id));
        EXPECT_TRUE(sheet.pane()->placementText().endsWith(c.said)) << sheet.pane()->placementText().toStdString();
    }
}

TEST(PatchAddSheet, DeletingALibraryProfileAsksFirst) {
    PatchRig rig;
    FixtureProfile mine = builtInRGBPar();
    mine.id = "custom/mine";
    mine.source = FixtureProfile::Source::custom;
    rig.store().library().save(mine);
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    // The second argument is the question to the operator. Passing it in lets the test answer
    // without a dialog: false must leave the profile in the library, true must remove it.
    sheet.deleteFromLibrary(mine, [] { return false; });
    EXPECT_EQ(rig.store().library().imported().size(), 1u);
    sheet.deleteFromLibrary(mine, [] { return true; });
    EXPECT_TRUE(rig.store().library().imported().empty());
}

namespace {

// Searches depth first. An entry's own text is compared before its submenu is entered, so both
// "Show As" and the choices inside it can be found. Gives null when no entry has the text.
QAction* patchMenuAction(QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* inside = patchMenuAction(*a->menu(), text)) return inside;
    }
    return nullptr;
}

}  // namespace

TEST(PatchFixtureMenu, TitlesShowAsAndLineUpFollowTheFixtures) {
    PatchRig rig;
    // A fifth fixture, at index 4, on universe 2 and clear of the pars.
    rig.store().addFixtures(builtInMovingSpot(), builtInMovingSpot().modes.front().name, 1, 2);
    const auto& fixtures = rig.store().show().fixtures;
    // The ids are copied out here, so they stay valid whatever later edits do to the fixture list.
    const QUuid par = fixtures[0].id, spot = fixtures[4].id;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);

    // Lining up is offered for the single moving spot only: not for a par, and not for a choice of
    // several even when the spot is among them.
    struct Case {
        std::set<QUuid> ids;
        const char* duplicate;
        const char* remove;
        bool lineUp;
    } cases[] = {
        {{par}, "Duplicate Fixture", "Remove Fixture", false},
        {{spot}, "Duplicate Fixture", "Remove Fixture", true},
        {{par, spot, fixtures[1].id}, "Duplicate 3 Fixtures", "Remove 3 Fixtures", false},
    };
    for (const Case& c : cases) {
        QMenu menu;
        window.fillFixtureMenu(menu, c.ids);
        EXPECT_TRUE(patchMenuAction(menu, c.duplicate)) << c.duplicate;
        EXPECT_TRUE(patchMenuAction(menu, c.remove)) << c.remove;
        EXPECT_TRUE(patchMenuAction(menu, "Show As"));
        EXPECT_EQ(bool(patchMenuAction(menu, "Line Up with the Room…")), c.lineUp) << c.duplicate;
    }

    // Without anyone to open the line-up sheet the entry is there but off; with one it opens it.
    QMenu off;
    window.fillFixtureMenu(off, {spot});
    EXPECT_FALSE(patchMenuAction(off, "Line Up with the Room…")->isEnabled());
    std::optional<QUuid> linedUp;
    // The entry's enabled state is settled when the menu is filled, so the handler is set first
    // and a new menu is filled after it.
    window.lineUp = [&](const QUuid& id) { linedUp = id; };
    QMenu on;
    window.fillFixtureMenu(on, {spot});
    patchMenuAction(on, "Line Up with the Room…")->trigger();
    EXPECT_EQ(linedUp, spot);

    // "Show As" changes the fixtures as the stage's menu does, and the window takes it back.
    QMenu showAs;
    window.fillFixtureMenu(showAs, {par});
    // The choice sits in the "Show As" submenu; the recursive search reaches it by the same label
    // the menu uses.
    QAction* tree = patchMenuAction(showAs, label(Practical::tree));
    ASSERT_TRUE(tree);
    tree->trigger();
    EXPECT_EQ(rig.store().fixture(par)->practical, Practical::tree);
}

TEST(PatchFixtureMenu, ShowAsIsOneUndoStep) {
    PatchRig rig;
    const QUuid par = rig.store().show().fixtures[0].id;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    QMenu menu;
    window.fillFixtureMenu(menu, {par});
    QAction* tree = patchMenuAction(menu, label(Practical::tree));
    ASSERT_TRUE(tree);
    tree->trigger();
    EXPECT_EQ(rig.store().fixture(par)->practical, Practical::tree);
    ASSERT_TRUE(window.undo()->canUndo());
    window.undo()->undo();
    // Undo brings back the empty optional, meaning no choice was ever made, and not some default
    // kind.
    EXPECT_FALSE(rig.store().fixture(par)->practical.has_value());
}

TEST(PatchMountCell, AMembersNameIsShownAsTypedWithItsAmpersand) {
    PatchRig rig;
    // The show is copied, given its one truss, and set back as a whole, before the window exists.
    ShowFile show = rig.store().show();
    Truss beam;
    beam.id = QUuid::createUuid();
    beam.name = QStringLiteral("Truss & Beams");
    beam.start = {-3, 5, 0};
    beam.end = {3, 5, 0};
    show.trusses = {beam};
    rig.store().setShow(show);
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.show();
    QStringList shown;
    // The text a menu draws: Qt strips a lone "&" as the mnemonic's mark and shows "&&" as "&".
    window.popMenu = [&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions()) shown << (a->isSeparator() ? QStringLiteral("—") : a->iconText());
    };
    // visualRect is in viewport coordinates, which is why the click below goes to the viewport and
    // not to the table. An empty rectangle would mean the cell is not shown, and the click would
    // miss it.
    const QRect cell = window.table()->visualRect(rig.cell(window, 0, PatchColumn::mount));
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(window.table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(shown.contains(QStringLiteral("Truss & Beams"))) << shown.join(", ").toStdString();
    // A line between the members and the ground.
    EXPECT_EQ(shown.mid(shown.size() - 3), (QStringList{"—", "The Ground", "Nothing"})) << shown.join(", ").toStdString();
}

TEST(PatchMountCell, ItsMenuButtonMountsTheFixtureAsOneUndoStep) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.show();
    const QUuid first = window.model()->fixtures()[0].id;
    QStringList offered;
    window.popMenu = [&](QMenu& menu, const QPoint&) {
        // The star marks the checked entry, so one comparison covers both the entries and the
        // current choice.
        for (QAction* a : menu.actions()) offered << a->text() + (a->isChecked() ? "*" : "");
        patchMenuAction(menu, "The Ground")->trigger();
    };
    const QRect cell = window.table()->visualRect(rig.cell(window, 0, PatchColumn::mount));
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(window.table()->viewport(), Qt::LeftButton, {}, cell.center());
    // With no truss in the show there are no members, and no separator either. "Nothing" is
    // checked because a fresh par is not mounted.
    EXPECT_EQ(offered, (QStringList{"The Ground", "Nothing*"}));
    EXPECT_EQ(rig.store().fixture(first)->mount, FixtureMount::onGround());
    EXPECT_EQ(window.model()->data(rig.cell(window, 0, PatchColumn::mount), Qt::DisplayRole).toString(), "The ground");
    window.undo()->undo();
    EXPECT_NE(rig.store().fixture(first)->mount, FixtureMount::onGround());
    EXPECT_FALSE(window.undo()->canUndo());
}

// Follows a single pane through a chain of layouts. Each choice starts from the one before, so
// removing or reordering a step changes the numbers expected after it. The slots always start at
// 13, and each cell takes four of them.
TEST(PatchAddSheet, BuiltAsLaysAGenericFixtureOutAsABarMatrixOrShape) {
    PatchRig rig;
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    sheet.searchField()->setText("rgbw bar 30");
    ASSERT_TRUE(sheet.pick("generic"));
    PlacingPane* pane = sheet.pane();
    EXPECT_EQ(pane->builtAsText(), "Bar | Cells: 30 (120 channels)");
    pane->builtAsButton("Matrix")->click();
    // 5 columns × 5 rows × 4 channels = 100.
    EXPECT_EQ(pane->builtAsText(), "Matrix | Columns: 5 | Rows: 5 (100 channels)");
    // The steppers stop at two columns and one row; each keeps the other dimension.
    pane->columnsField()->setValue(1);
    pane->rowsField()->setValue(0);
    EXPECT_EQ(pane->builtAsText(), "Matrix | Columns: 2 | Rows: 1 (8 channels)");
    EXPECT_EQ(pane->roomLine(), "Uses 13–20");  // after the four pars' twelve slots
    pane->columnsField()->setValue(4);
    EXPECT_EQ(pane->builtAsText(), "Matrix | Columns: 4 | Rows: 1 (16 channels)");
    pane->builtAsButton("Donut")->click();
    // get_if gives null when the layout holds something other than a shape, so the assertion also
    // proves that the button changed the kind of layout.
    const auto* donut = std::get_if<CellShape>(&pane->cellLayout().value);
    ASSERT_TRUE(donut);
    EXPECT_EQ(donut->kind, CellShape::Kind::donut);
    EXPECT_EQ(pane->builtAsText(), "Donut");
    EXPECT_EQ(pane->roomLine(), "Uses 13–108");  // 24 cells of four channels
    // Runs typed in change the cells; text that does not read goes back.
    pane->runsField()->setText("10, 6");
    // Setting the text from code does not send editingFinished, so it is sent by hand, as leaving
    // the field would. The pane takes the runs up only then: 10 + 6 = 16 cells, 64 slots, 13 to
    // 76.
    emit pane->runsField()->editingFinished();
    EXPECT_EQ(pane->roomLine(), "Uses 13–76");
    pane->runsField()->setText("ten");
    emit pane->runsField()->editingFinished();
    EXPECT_EQ(pane->runsField()->text(), "10, 6");
    pane->builtAsButton("Bar")->click();
    // The bar takes over the donut's 16 cells, so a change of layout does not start again from the
    // 30 searched for.
    EXPECT_EQ(pane->builtAsText(), "Bar | Cells: 16 (64 channels)");
    pane->builtAsButton("Cone")->click();
    pane->builtAsButton("Bar")->click();
    EXPECT_EQ(pane->builtAsText(), "Bar | Cells: 12 (48 channels)");
    pane->addButton()->click();
    EXPECT_EQ(rig.store().show().fixtures.size(), 5u);
}

TEST(PatchAddSheet, AShapedGenericFixtureGetsEveryShapeFieldInTheUnitInForce) {
    PatchRig rig;
    // Set before the sheet is made, so its fields come up in feet and inches from the start.
    setLengthUnit(rig.store().settings(), LengthUnit::imperial);
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    sheet.searchField()->setText("rgb tree 150");
    ASSERT_TRUE(sheet.pick("generic"));
    PlacingPane* pane = sheet.pane();
    CellShapeFields* fields = pane->shapeFields();
    // Reads the layout again on each call and returns a copy, so every check sees the state after
    // the last edit. std::get throws if the layout is not a shape.
    const auto shape = [&] { return std::get<CellShape>(pane->cellLayout().value); };
    // The field is looked up on every call, so no pointer is held across an edit. editingFinished
    // is sent by hand because setText does not send it, and the events are run so that the
    // follow-up work is done before the next check.
    const auto edit = [&](shapes::ShapeRow row, const QString& text) {
        auto* field = dynamic_cast<QLineEdit*>(fields->field(row));
        ASSERT_TRUE(field);
        field->setText(text);
        emit field->editingFinished();
        QApplication::processEvents();
    };
    // setCurrentIndex alone does not send activated, the signal for a choice made by the user, so
    // it is sent here as well.
    const auto choose = [&](shapes::ShapeRow row, int index) {
        auto* box = dynamic_cast<QComboBox*>(fields->field(row));
        ASSERT_TRUE(box);
        box->setCurrentIndex(index);
        emit box->activated(index);
        QApplication::processEvents();
    };
    ASSERT_EQ(shape().kind, CellShape::Kind::cone);
    EXPECT_EQ(fields->footerText(), "150 cells, 450 channels");
    EXPECT_FALSE(fields->footerWarns());
    // Shapes are kept in metres whatever the unit shown: the height of 2.0 appears as feet and
    // inches.
    EXPECT_EQ(dynamic_cast<QLineEdit*>(fields->field(shapes::ShapeRow::height))->text(), feetAndInches(2.0));

    edit(shapes::ShapeRow::turns, "0.1");
    // Fewer turns than a quarter are raised to 0.25 instead of being refused.
    EXPECT_EQ(shape().turns, 0.25);
    edit(shapes::ShapeRow::acrossBase, "6 ft");
    // 6 × 0.3048 = 1.8288 metres. The comparison allows a tiny error because the value went
    // through a conversion.
    EXPECT_NEAR(shape().diameter, 1.8288, 1e-9);
    edit(shapes::ShapeRow::around, "180");
    EXPECT_EQ(shape().sweep, 180);
    // At half the way round the angle names the middle of the arc, and the label says so.
    EXPECT_EQ(fields->label(shapes::ShapeRow::start), "Middle at");
    edit(shapes::ShapeRow::start, "-400");
    // Held at one full turn back: -400 becomes -360.
    EXPECT_EQ(shape().start, -360);
    choose(shapes::ShapeRow::theyGo, 1);
    EXPECT_TRUE(shape().reversed);
    choose(shapes::ShapeRow::cellOneIs, 1);
    EXPECT_TRUE(shape().fromFarEnd);

    // Strings: twelve of the same 150 cells, then three of the shown string, then 600 cells each.
    choose(shapes::ShapeRow::cellsRunAs, 1);
    EXPECT_EQ(shape().wiring, CellShape::Wiring::strings);
    EXPECT_EQ(shape().runs.size(), 12u);
    // 150 does not divide by twelve, so the strings cannot all be equally long; what has to hold
    // is their sum.
    EXPECT_EQ(shapes::runsTotal(shape()), 150);
    EXPECT_EQ(shape().sweep, 180);  // the rest of the shape stays
    auto* zigzag = dynamic_cast<QCheckBox*>(fields->field(shapes::ShapeRow::zigzag));
    ASSERT_TRUE(zigzag);
    zigzag->click();
    EXPECT_TRUE(shape().zigzag);
    // The length of the first string, noted before the count changes, since the three new strings
    // all take it over.
    const int each = shape().runs.front();
    edit(shapes::ShapeRow::strings, "3");
    EXPECT_EQ(shape().runs, std::vector<int>(3, each));
    edit(shapes::ShapeRow::cellsOnEach, "600");
    // The 600 typed is cut to 512 for each string. That still makes 3 × 512 = 1536 cells and 1536
    // × 3 = 4608 channels, so the footer has to warn.
    EXPECT_EQ(shape().runs, std::vector<int>(3, 512));
    EXPECT_EQ(fields->footerText(), "4608 channels: more than a universe’s 512. Use fewer cells, or make it as several "
                                    "fixtures, each part of the way around.");
    EXPECT_TRUE(fields->footerWarns());
    edit(shapes::ShapeRow::cellsOnEach, "10");
    EXPECT_EQ(pane->roomLine(), "Uses 13–102");  // 30 cells of three channels after the pars
    pane->addButton()->click();
    ASSERT_EQ(rig.store().show().fixtures.size(), 5u);
    // Looks up the profile of the fixture just added, because the shape has to be stored with the
    // type and not only live in the pane.
    const FixtureProfile* added = rig.store().profile(rig.store().show().fixtures.back());
    ASSERT_TRUE(added && added->physical.shape);
    EXPECT_EQ(*added->physical.shape, shape());
}

namespace {

// Keys go where the keyboard focus is, as they do at a desk.
void typeAtFocus(const QString& text) {
    // The focus is asked for anew with every letter: the first key pressed on a table opens the
    // cell's editor, which takes the focus, and the rest must go there. Letters outside Latin-1
    // can't be typed this way, and some widget must have the focus.
    for (const QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCoreApplication::processEvents();
    }
}

QLineEdit* focusedField() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// An absent label and a hidden one both give an empty text, so callers need not know whether the
// label was ever made.
QString shownCellProblem(QTableView* table) {
    auto* label = table->viewport()->findChild<QLabel*>("cellProblem");
    return label && label->isVisible() ? label->text() : QString();
}

// Collects the view's complaints about editors while it lives.
struct ViewWarnings {
    // The list is emptied here, so each instance starts clean. It is shared by all instances, so
    // only one should live at a time. While one lives, messages other than the one looked for are
    // dropped and not passed on.
    ViewWarnings() {
        caught().clear();
        // Qt takes a plain function pointer, so the lambda can't capture anything; that is why the
        // list sits in a static function.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && message.contains("does not belong to this view")) caught() << message;
        });
    }
    // Gives the handler that was there before its place back, so later tests print their messages
    // again.
    ~ViewWarnings() { qInstallMessageHandler(previous); }
    static QStringList& caught() {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
};

// A window that is shown, active and has the focus on its table, so that keys sent to the focus
// land in the cells from the first letter on. The rig has to outlive it.
struct ShownPatchWindow {
    explicit ShownPatchWindow(PatchRig& rig) : window(rig.store(), nullptr, {}, &rig.sorts) {
        window.show();
        QApplication::setActiveWindow(&window);
        window.table()->setFocus();
    }
    QRect cellRect(int row, PatchColumn column) {
        return window.table()->visualRect(window.model()->index(row, int(column)));
    }
    PatchWindow window;
};

}  // namespace

TEST(PatchTableEditing, ADoubleClickOpensACellAndNoTypedLetterIsLost) {
    PatchRig rig;
    ShownPatchWindow shown(rig);
    QTableView* table = shown.window.table();
    for (PatchColumn column : {PatchColumn::name, PatchColumn::address, PatchColumn::across}) {
        SCOPED_TRACE(PatchTableModel::title(column).toStdString());
        const QPoint at = shown.cellRect(1, column).center();
        // A click on the row, a second on the cell, then typing at once.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        // The second click falls on the row the first one chose. Whether or not it opens the
        // editor, the "a" typed straight after must be in the field.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        typeAtFocus("abc");
        ASSERT_TRUE(focusedField());
        EXPECT_EQ(focusedField()->text(), "abc");
        // Escape throws the typed text away, so the double-click below finds the cell with its
        // stored value.
        QTest::keyClick(focusedField(), Qt::Key_Escape);
        settlePatchEdits();

        // A double-click opens the cell at once, its text chosen to be typed over.
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QLineEdit* field = focusedField();
        ASSERT_TRUE(field);
        EXPECT_FALSE(field->text().isEmpty());
        // The whole text being selected means the next letter replaces it instead of being added
        // to it.
        EXPECT_EQ(field->selectedText(), field->text());
        QTest::keyClick(field, Qt::Key_Escape);
        settlePatchEdits();
    }
}

TEST(PatchTableEditing, EditsStoreWithoutTheViewLosingItsEditor) {
    PatchRig rig;
    ShownPatchWindow shown(rig);
    PatchWindow& window = shown.window;
    QTableView* table = window.table();
    // Made after the window and so destroyed before it; messages sent while the window closes are
    // no longer collected.
    ViewWarnings warnings;

    // A rename that moves the row, while sorted by name.
    window.setSort(PatchSort::name);
    // The id is noted before the rename, because afterwards row 0 belongs to another fixture.
    const QUuid first = window.model()->fixtures()[0].id;
    table->setCurrentIndex(rig.cell(window, 0, PatchColumn::name));
    // The first letter typed replaces the old name. "Z" sorts behind the other pars, so storing it
    // moves the row while its editor is just closing, the moment this test is about.
    typeAtFocus("Z");
    QTest::keyClick(focusedField(), Qt::Key_Return);
    settlePatchEdits();
    EXPECT_EQ(rig.store().fixture(first)->name, "Z");
    EXPECT_EQ(window.model()->fixtures().back().id, first);

    // A pick in the orientation list.
    window.setSort(PatchSort::number);
    const QModelIndex orientation = rig.cell(window, 0, PatchColumn::orientation);
    table->setCurrentIndex(orientation);
    table->edit(orientation);
    auto* picker = table->viewport()->findChild<QComboBox*>();
    ASSERT_TRUE(picker);
    const int standing = picker->findText("Standing");
    ASSERT_GE(standing, 0);
    picker->setCurrentIndex(standing);
    emit picker->activated(standing);
    settlePatchEdits();
    // Read from the store and not from the picker, which would show the choice even if nothing had
    // been stored.
    EXPECT_EQ(rig.store().orientation(*rig.store().fixture(window.model()->fixtures()[0].id)), Orientation::standing);

    // The universe stepper stays open from step to step.
    const QUuid second = window.model()->fixtures()[1].id;
    const QModelIndex universe = rig.cell(window, 1, PatchColumn::universe);
    table->setCurrentIndex(universe);
    table->edit(universe);
    // A QPointer turns null when the view deletes the editor. The checks below can therefore tell
    // a closed stepper from an open one without touching a dead object.
    QPointer<QSpinBox> stepper = table->viewport()->findChild<QSpinBox*>();
    ASSERT_TRUE(stepper);
    // Two steps take universe 1 to 3. Each is stored and settled before the next, so an editor
    // that closed after the first would fail the assertion in the loop.
    for (int step = 0; step < 2; ++step) {
        ASSERT_TRUE(stepper);
        QTest::keyClick(stepper, Qt::Key_Up);
        settlePatchEdits();
    }
    EXPECT_EQ(rig.store().fixture(second)->universe, 3);
    EXPECT_TRUE(stepper && stepper->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settlePatchEdits();

    EXPECT_TRUE(warnings.caught().isEmpty()) << warnings.caught().join("\n").toStdString();
}

TEST(PatchTableEditing, AnEntryThatWouldStoreNothingSaysWhyBesideTheCell) {
    PatchRig rig;
    ShownPatchWindow shown(rig);
    PatchWindow& window = shown.window;
    QTableView* table = window.table();
    const QUuid id = window.model()->fixtures()[1].id;
    // Each case holds a bad entry with its sentence and a good one to follow it. The good values
    // differ from one address case to the next, so a value left over from the case before can't
    // pass for a new one.
    struct Case {
        PatchColumn column;
        const char* typed;
        const char* why;
        const char* good;
        std::function<bool(const PatchedFixture&)> stored;
    } cases[] = {
        {PatchColumn::address, "0", "Addresses run from 1 to 512, so 0 can’t be one; nothing was changed.", "+40",
         [](const PatchedFixture& f) { return f.address == 40; }},
        {PatchColumn::address, "600", "Addresses run from 1 to 512, so 600 can’t be one; nothing was changed.", "41",
         [](const PatchedFixture& f) { return f.address == 41; }},
        {PatchColumn::address, "abc", "“abc” is not an address from 1 to 512; nothing was changed.", "42",
         [](const PatchedFixture& f) { return f.address == 42; }},
        {PatchColumn::across, "xyz", "“xyz” is not a length such as 2.5; nothing was changed.", "1,5",
         [](const PatchedFixture& f) { return f.position.x == 1.5; }},
        {PatchColumn::rotation, "ninety", "“ninety” is not an angle such as 90; nothing was changed.", "450",
         [](const PatchedFixture& f) { return f.yaw == 90; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PatchedFixture before = *rig.store().fixture(id);
        // The row is asked for again in each round, since the fixture is followed by its id.
        table->setCurrentIndex(rig.cell(window, window.model()->rowOf(id), c.column));
        typeAtFocus(c.typed);
        QLineEdit* field = focusedField();
        ASSERT_TRUE(field);
        QTest::keyClick(field, Qt::Key_Return);
        settlePatchEdits();
        // Still open with what was typed, the reason under it, and nothing stored.
        EXPECT_EQ(focusedField(), field);
        EXPECT_EQ(field->text(), c.typed);
        EXPECT_EQ(shownCellProblem(table), c.why);
        // Compares the whole fixture, so a refused entry may not have changed any other value
        // either.
        EXPECT_EQ(*rig.store().fixture(id), before);
        // Typing on takes the reason away; a good entry is stored and closes the cell.
        field->selectAll();
        typeAtFocus(c.good);
        EXPECT_EQ(shownCellProblem(table), "");
        // The same field that refused the first entry takes the good one, with no need to open the
        // cell again.
        QTest::keyClick(field, Qt::Key_Return);
        settlePatchEdits();
        EXPECT_TRUE(c.stored(*rig.store().fixture(id)));
        // Only the addresses are compared. The field may be deleted by now and must not be read.
        EXPECT_NE(QApplication::focusWidget(), field);
    }

    // A universe typed past 64 stays in the stepper with the reason.
    const QModelIndex universe = rig.cell(window, window.model()->rowOf(id), PatchColumn::universe);
    table->setCurrentIndex(universe);
    table->edit(universe);
    auto* stepper = table->viewport()->findChild<QSpinBox*>();
    ASSERT_TRUE(stepper);
    stepper->selectAll();
    typeAtFocus("99");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settlePatchEdits();
    // The stepper keeps the 99 instead of pulling it down to 64, so the operator sees which entry
    // the reason is about.
    EXPECT_EQ(stepper->cleanText(), "99");
    EXPECT_EQ(shownCellProblem(table), "Universes run from 1 to 64, so 99 can’t be one; nothing was changed.");
    EXPECT_EQ(rig.store().fixture(id)->universe, 1);
    // Gives the refused number up, so the cell is closed before the next part moves on to another
    // column.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settlePatchEdits();

    // Leaving a typed field with text that does not read says why in the footer.
    const int row = window.model()->rowOf(id);
    table->setCurrentIndex(rig.cell(window, row, PatchColumn::depth));
    typeAtFocus("far");
    // The click goes to another row than the one being edited: row 0, or row 2 if the edited
    // fixture is at row 0. The cell closes with it, so the reason has no cell to stand beside and
    // goes to the footer.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, shown.cellRect(row == 0 ? 2 : 0, PatchColumn::name).center());
    settlePatchEdits();
    EXPECT_EQ(window.footerText(), "“far” is not a length such as 2.5; nothing was changed.");
}

// Typed entries the pane can't take are said as typed, never clamped, and Add waits for them.
TEST(PatchAddSheet, EntriesThatReadWrongSayWhyAndKeepAddOff) {
    PatchRig rig;  // four three-slot pars on 1–12
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(sheet.pick(builtInRGBPar().id));
    PlacingPane* pane = sheet.pane();
    // Replaces the field's text through the keyboard. A spin box and a line edit each have their
    // own selectAll, and the keys go to whichever widget took the focus.
    const auto typeInto = [](QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    // line is what roomLine has to say, second what refusal adds below it, and adds tells if the
    // button is on. The fields keep their values between cases: count 3 stays for all later ones,
    // so 3 × 3 = 9 slots give 13 to 21, or 100 to 108 with a start of 100. A good entry has to
    // follow the bad ones before the next field is tried.
    struct Case {
        QWidget* field;
        const char* typed;
        const char* line;
        bool adds;
        const char* second;
    } cases[] = {
        {pane->countField(), "200", "200 is more than 64 at a time: add 64 now and the rest after.", false, ""},
        {pane->countField(), "0", "How many: at least 1.", false, ""},
        {pane->countField(), "3", "Uses 13–21", true, ""},
        {pane->universeField(), "99", "Universes run from 1 to 64, so 99 can’t be one.", false, ""},
        {pane->universeField(), "1", "Uses 13–21", true, ""},
        {pane->addressField(), "600", "Addresses run from 1 to 512, so 600 can’t be the start address.", false, ""},
        {pane->addressField(), "0", "Addresses run from 1 to 512, so 0 can’t be the start address.", false, ""},
        {pane->addressField(), "abc", "Uses 13–21", true,
         "“abc” is not an address, so they take the first free slots."},
        {pane->addressField(), "12 ", "Uses 13–21", true,
         "“12 ” has blanks around the number, so it counts as no address: they take the first free slots."},
        {pane->addressField(), "100", "Uses 100–108", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(c.field, c.typed);
        EXPECT_EQ(pane->roomLine(), c.line);
        EXPECT_EQ(pane->refusal(), c.second);
        EXPECT_EQ(pane->addButton()->isEnabled(), c.adds);
        // The title counts what the field holds, refused or not: with 200 typed it reads "Add 200"
        // while the button is off.
        EXPECT_EQ(pane->addButton()->text(), "Add " + QString::number(pane->countField()->value()));
    }
    // What was typed stays as typed when the field is left.
    typeInto(pane->countField(), "200");
    // Leaving the field is when a spin box usually corrects its value, so this is where a silent
    // change from 200 to 64 would happen.
    pane->nameField()->setFocus();
    EXPECT_EQ(pane->countField()->value(), 200);
    EXPECT_FALSE(pane->addButton()->isEnabled());
    // Called directly, past the disabled button: add itself must refuse too, and the show keeps
    // its four pars.
    pane->add();
    EXPECT_EQ(rig.store().show().fixtures.size(), 4u);
    // The arrows stay within 1 to 64.
    pane->countField()->stepBy(1);
    // A step up from 200 lands on 64, the top of the range, and not on 201.
    EXPECT_EQ(pane->countField()->value(), 64);
    pane->countField()->stepBy(1);
    EXPECT_EQ(pane->countField()->value(), 64);
}

TEST(PatchTableCells, TheAddressCellShowsItsSlotsOrItsLeader) {
    PatchRig rig;  // RGB pars of three slots on 1, 4, 7, 10
    FixtureProfile lost = builtInRGBPar();
    // Patched under its own id and then taken out of the show's profiles below, which leaves a
    // fixture whose type can't be found.
    lost.id = "gone";
    rig.store().addFixtures(lost, lost.modes.front().name, 1, 1);
    ShowFile show = rig.store().show();
    show.profiles.erase("gone");
    rig.store().setShow(std::move(show));
    // Taken only after setShow, which replaces the show; an earlier reference into its fixtures
    // could have been left dangling.
    const auto& fixtures = rig.store().show().fixtures;
    // The first id becomes the leader and the second its follower, so row 3 shows number 3 and
    // address 7 in place of its own.
    rig.store().putOnOneAddress({fixtures[2].id, fixtures[3].id});
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    const auto parts = [&](int row) {
        return window.model()->data(rig.cell(window, row, PatchColumn::address), PatchTableModel::AddressPartsRole).toList();
    };
    // Own address cells carry the first and last slot: a start of 1 with three slots gives 1 and
    // 3.
    EXPECT_EQ(parts(0), (QVariantList{1, 3}));
    EXPECT_EQ(parts(1), (QVariantList{4, 6}));
    // The follower shows its leader's number and address.
    EXPECT_TRUE(window.model()->data(rig.cell(window, 3, PatchColumn::address), PatchTableModel::FollowerRole).toBool());
    EXPECT_EQ(parts(3), (QVariantList{3, 7}));
    // Without its type a fixture counts one slot: "–" and its own start.
    EXPECT_EQ(parts(4), (QVariantList{13, 13}));
}

TEST(PatchWindowTabs, TheSwitchShowsOneTabAtATime) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.show();
    QPushButton* patchTab = patchButton(window, "Patch");
    QPushButton* rdmTab = patchButton(window, "RDM devices");
    ASSERT_TRUE(patchTab && rdmTab);
    // The patch tab is the one a new window opens on.
    EXPECT_TRUE(patchTab->isChecked());
    QTest::mouseClick(rdmTab, Qt::LeftButton);
    EXPECT_EQ(window.tab(), PatchWindow::Tab::rdm);
    EXPECT_TRUE(rdmTab->isChecked());
    EXPECT_FALSE(patchTab->isChecked());
    QTest::mouseClick(patchTab, Qt::LeftButton);
    EXPECT_EQ(window.tab(), PatchWindow::Tab::patch);
    // Going back is checked too, so the two buttons exclude each other in both directions.
    EXPECT_FALSE(rdmTab->isChecked());
}

TEST(PatchAddSheet, TheLocalProfilesAreThoseOnThisComputer) {
    PatchRig rig;
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    QStringList headers;
    // Headings are told from profiles by having no item flags, so they can't be chosen. One drawn
    // without a plain text still gives its words through the accessible text.
    for (int i = 0; i < sheet.list()->count(); ++i)
        if (const QListWidgetItem* item = sheet.list()->item(i); item->flags() == Qt::NoItemFlags)
            headers << (item->text().isEmpty() ? item->data(Qt::AccessibleTextRole).toString() : item->text());
    // The online catalogues are always listed, empty while the sheet has no sources.
    EXPECT_EQ(headers, (QStringList{"On this computer", "Online catalogs"}));
}

// Escape and Ctrl+W close the patch window, as they close Settings; an open cell takes its Escape first.
TEST(PatchTableEditing, EscapeAndCtrlWCloseTheWindowButACellsEscapeIsItsOwn) {
    // The inner block destroys the first window before the second is made, so the Ctrl+W check
    // starts from a new one on the same rig.
    PatchRig rig;
    {
        ShownPatchWindow shown(rig);
        QTableView* table = shown.window.table();
        const QModelIndex name = shown.window.model()->index(0, int(PatchColumn::name));
        table->setCurrentIndex(name);
        table->edit(name);
        ASSERT_TRUE(focusedField());
        // Sent to the editor, where the first Escape belongs. The next one goes to the table, with
        // no cell open, and there it closes the window.
        QTest::keyClick(focusedField(), Qt::Key_Escape);
        settlePatchEdits();
        EXPECT_TRUE(shown.window.isVisible()) << "the cell closed, not the window";
        QTest::keyClick(shown.window.table(), Qt::Key_Escape);
        EXPECT_FALSE(shown.window.isVisible());
    }
    ShownPatchWindow shown(rig);
    QTest::keyClick(shown.window.table(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(shown.window.isVisible());
}
