#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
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

using namespace lumora;
using namespace lumora::patch;

namespace {

// A rig of four RGB pars on universe 1, patched through the store as the sheet would.
struct PatchRig {
    PatchRig() {
        store().addFixtures(builtInRGBPar(), builtInRGBPar().modes.front().name, 4, 1);
        store().setSelection({});
    }
    ShowStore& store() { return *w.quiet.store; }
    QModelIndex cell(PatchWindow& window, int row, PatchColumn column) {
        return window.model()->index(row, int(column));
    }
    uitest::Window w;
    InMemorySettingsStore sorts;
};

}  // namespace

TEST(PatchWindowCells, EachKindOfCellEditsTheStoreAsOneUndoStep) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    const QUuid first = window.model()->fixtures()[0].id;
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
        const int row = window.model()->rowOf(first);
        ASSERT_TRUE(window.model()->setData(rig.cell(window, row, c.column), c.value, Qt::EditRole));
        EXPECT_TRUE(c.changed(*rig.store().fixture(first)));
        window.undo()->undo();
        EXPECT_EQ(*rig.store().fixture(first), before);
        EXPECT_FALSE(window.undo()->canUndo());
        window.undo()->redo();
        EXPECT_TRUE(c.changed(*rig.store().fixture(first)));
        window.undo()->undo();
    }
    // Texts that do not read store nothing and leave no undo step.
    for (const char* text : {"0", "513", "12a", " 12", ""})
        EXPECT_FALSE(window.model()->setData(rig.cell(window, 0, PatchColumn::address), QString(text), Qt::EditRole));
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
    QObject::connect(&rig.store(), &ShowStore::fieldChanged, [&](ShowStore::Field f) { showChanges += f == ShowStore::Field::show; });
    editor->selectAll();
    QTest::keyClicks(editor, "House left");
    EXPECT_EQ(showChanges, 0);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits a finished editor from its queue
    EXPECT_EQ(showChanges, 1);
    EXPECT_EQ(window.model()->fixtures()[0].name, "House left");
}

TEST(PatchWindowFooter, DuplicateDisableRemoveAndUndo) {
    PatchRig rig;
    const QUuid a = rig.store().show().fixtures[0].id, b = rig.store().show().fixtures[1].id;
    PatchWindow window(rig.store(), nullptr, {a, b}, &rig.sorts);
    EXPECT_EQ(window.footerText(), footerHint());

    window.duplicate({a, b}, false);
    EXPECT_EQ(rig.store().show().fixtures.size(), 6u);
    EXPECT_EQ(window.selection().size(), 2u);
    EXPECT_FALSE(window.selection().contains(a));
    EXPECT_EQ(window.undo()->undoName(), "Duplicate");

    const std::set<QUuid> copies = window.selection();
    QPushButton* disable = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == "Disable 2 Fixtures") disable = b;
    ASSERT_TRUE(disable);
    disable->click();
    for (const QUuid& id : copies) EXPECT_TRUE(rig.store().fixture(id)->isHeld());
    window.undo()->undo();
    for (const QUuid& id : copies) EXPECT_FALSE(rig.store().fixture(id)->isHeld());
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
    PatchWindow again(rig.store(), nullptr, {}, &rig.sorts);
    EXPECT_EQ(again.sort(), PatchSort::name);
}

TEST(PatchAddSheet, AddsTwelveFixturesThroughTheSheetAndPlacingPane) {
    PatchRig rig;
    PatchWindow window(rig.store(), nullptr, {}, &rig.sorts);
    window.openAddSheet(std::nullopt);
    auto* sheet = static_cast<AddFixtureSheet*>(window.sheet());
    ASSERT_TRUE(sheet);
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
    pane->addressField()->setText(QString::number(513 - footprint + 1));
    EXPECT_FALSE(pane->addButton()->isEnabled());
    EXPECT_TRUE(pane->refusal().contains("run past slot 512"));
    pane->addressField()->setText("2");  // on the first par's channels
    EXPECT_TRUE(pane->addButton()->isEnabled());
    EXPECT_TRUE(pane->refusal().startsWith("Other fixtures already use universe 1 from slot 2"));
}

TEST(PatchAddSheet, DeletingALibraryProfileAsksFirst) {
    PatchRig rig;
    FixtureProfile mine = builtInRGBPar();
    mine.id = "custom/mine";
    mine.source = FixtureProfile::Source::custom;
    rig.store().library().save(mine);
    AddFixtureSheet sheet(rig.store(), std::nullopt);
    sheet.deleteFromLibrary(mine, [] { return false; });
    EXPECT_EQ(rig.store().library().imported().size(), 1u);
    sheet.deleteFromLibrary(mine, [] { return true; });
    EXPECT_TRUE(rig.store().library().imported().empty());
}
