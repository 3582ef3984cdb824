// The "Trusses & Beams" menu and sheet, and the Room & Stage popover of the stage toolbar.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "fixtures/BuiltInProfiles.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "ui/kit/CompactLabel.h"
#include "ui/settings/StageShapeEditor.h"
#include "ui/stage/MainViewState.h"
#include "ui/stage/StageToolbar.h"
#include "ui/stage/TrussEditor.h"
#include "ui/stage/TrussEdits.h"
#include "ui/stage/TrussMenu.h"
#include "WindowTestSupport.h"

namespace lumora::trussessheet {

// Separators come out as "—" instead of being skipped, so an index into this list is also an index
// into actions().
QStringList menuTitles(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST(TrussMenu, AddSubmenusThenMembersThenTheSheet) {
    uitest::Window w;
    ShowStore& s = w.store();
    // Counts calls of the callback that the menu's sheet item runs.
    int edits = 0;
    TrussMenu menu(s, s.history(), [&] { ++edits; });
    EXPECT_EQ(menuTitles(&menu), (QStringList{"Add a Truss", "Add a Wooden Beam", "Add a Pipe", "Add Unistrut"}))
        << "no dividers, members or sheet item without members";
    // Every submenu lists the six places in one order; only the towers' word changes by kind.
    for (QAction* sub : menu.actions()) {
        SCOPED_TRACE(sub->text().toStdString());
        const QStringList places = menuTitles(sub->menu());
        ASSERT_EQ(places.size(), 6);
        EXPECT_TRUE(places[0].startsWith(QStringLiteral("Overhead")));
    }
    EXPECT_NE(menuTitles(menu.actions()[0]->menu()), menuTitles(menu.actions()[1]->menu()));

    // Adding: no fixture selected, the new member's card, its name field asked for.
    const QUuid dimmer = s.addFixtures(builtInDimmer(), "1ch", 1, 1).fixtures.front().id;
    // A fixture and the screen flag are set beforehand so the checks below prove that adding
    // clears both and leaves the new member as the pick.
    s.setSelection({dimmer});
    s.setScreenSelected(true);
    menu.actions()[0]->menu()->actions()[0]->trigger();
    ASSERT_EQ(s.show().trusses.size(), 1u);
    const Truss added = s.show().trusses.front();
    EXPECT_TRUE(s.selection().empty());
    EXPECT_FALSE(s.screenSelected());
    EXPECT_EQ(s.pickedTruss(), added.id);
    EXPECT_EQ(s.namingTruss(), added.id);
    // The tolerance is tight enough to tell this 0.3 from the 0.3048 that a change of kind gives
    // in the sheet.
    EXPECT_NEAR(added.size, 0.3, 1e-9) << "a box truss starts at 0.3 m across";
    EXPECT_EQ(s.history()->undoName(), QStringLiteral("Add ") + label(Truss::Kind::truss));

    // A member whose name holds "&" shows it as typed.
    s.renameTruss(added.id, QStringLiteral("Rock & Roll"));
    menu.rebuild();
    const QStringList titles = menuTitles(&menu);
    // One member makes eight entries: the four submenus at 0 to 3, a divider at 4, the member at 5
    // and the sheet item at 7.
    ASSERT_EQ(titles.size(), 8);
    EXPECT_EQ(titles[4], QStringLiteral("—"));
    EXPECT_EQ(titles[5], QStringLiteral("Rock && Roll"));
    EXPECT_EQ(titles[7], QStringLiteral("Edit Trusses && Beams…"));

    // Picking the picked member again announces it twice: none, then it.
    int pickedChanges = 0;
    QObject::connect(&s, &ShowStore::fieldChanged, &menu, [&](ShowStore::Field f) {
        if (f == ShowStore::Field::pickedTruss) ++pickedChanges;
    });
    // Clears the request that adding left behind, so a value found after the click could come from
    // nothing but the picking.
    s.setNamingTruss(std::nullopt);
    s.setScreenSelected(true);
    menu.actions()[5]->trigger();
    EXPECT_EQ(pickedChanges, 2);
    EXPECT_EQ(s.pickedTruss(), added.id);
    EXPECT_FALSE(s.screenSelected());
    EXPECT_EQ(s.namingTruss(), std::nullopt) << "picking leaves the name alone";
    menu.actions()[7]->trigger();
    EXPECT_EQ(edits, 1);

    // Undo takes the added member away.
    s.history()->undo();
    EXPECT_TRUE(s.show().trusses.empty());
}

TEST(TrussEditor, NoteByUnit) {
    EXPECT_EQ(trussEditorNote(LengthUnit::metric),
              QStringLiteral("Meters from center stage on the floor: x to the audience’s right, y up, z toward the audience. "
                             "Drag them on the stage in Edit Layout, too."));
    // The three spellings name one length: 12 feet 6 inches is 12.5 feet, or 150 inches.
    EXPECT_EQ(trussEditorNote(LengthUnit::imperial),
              QStringLiteral("Feet from center stage on the floor: x to the audience’s right, y up, z toward the audience. "
                             "Type 12' 6\", 12.5 or 150\". Drag them on the stage in Edit Layout, too."));
}

TEST(TrussEditor, RowsKindsRidersAndRemovingWithUndo) {
    uitest::Window w;
    ShowStore& s = w.store();
    // Both additions and the sheet share this registrar, so the removal is its latest step when
    // undo is called below.
    const auto undo = std::make_shared<UndoRegistrar>();
    const Truss first = addTrussFromMenu(s, undo, TrussPlace::overhead, Truss::Kind::truss);
    const Truss second = addTrussFromMenu(s, undo, TrussPlace::upstage, Truss::Kind::pipe);
    std::set<QUuid> riders;
    for (const PatchedFixture& f : s.addFixtures(builtInDimmer(), "1ch", 3, 1).fixtures) riders.insert(f.id);
    s.mount(riders, FixtureMount::onTruss(first.id, MountSide::bottom));
    // Copied after mounting, because this is the state the undo has to bring back, mounts and
    // positions included.
    const std::vector<PatchedFixture> mountedBefore = s.show().fixtures;

    TrussEditor sheet(s, undo);
    sheet.show();
    ASSERT_EQ(sheet.rows().size(), 2u);
    // Looks the row up on each call, since removing a member changes the rows and a label kept
    // from before could be gone.
    const auto riderText = [&](size_t row) { return sheet.rows()[row]->findChild<QLabel*>(QStringLiteral("trussRiders"))->text(); };
    EXPECT_EQ(riderText(0), QStringLiteral("3 on it"));
    EXPECT_EQ(riderText(1), QStringLiteral("0 on it"));

    // The kind menu: the same kind again changes nothing; box truss later gets its usual 12 inches.
    auto* kind = sheet.rows()[1]->findChild<QComboBox*>(QStringLiteral("trussKind"));
    const ShowFile before = s.show();
    // Emitting the signal plays the user's choice. Qt sends activated even when the chosen entry
    // is the current one, so the sheet itself has to notice that nothing changed.
    kind->activated(kind->currentIndex());
    EXPECT_EQ(s.show(), before);
    // The entries carry the kind as an int, so this one is found by its data and not by its
    // wording or place.
    kind->activated(kind->findData(int(Truss::Kind::truss)));
    EXPECT_EQ(s.truss(second.id)->kind, Truss::Kind::truss);
    EXPECT_NEAR(s.truss(second.id)->size, 0.3048, 1e-9);

    // Removing the member with riders: they stay where they stand with the free mount.
    sheet.rows()[0]->findChild<QToolButton*>(QStringLiteral("removeTruss"))->click();
    // The sheet's rows follow the store through the event loop, so they are counted after events
    // have run.
    QApplication::processEvents();
    ASSERT_EQ(s.show().trusses.size(), 1u);
    for (const QUuid& id : riders) {
        EXPECT_EQ(s.fixture(id)->mount, FixtureMount::freeInSpace());
        // Matched by id and not by index; the riders were added before the copy was taken, so each
        // one is in it.
        const auto was = std::find_if(mountedBefore.begin(), mountedBefore.end(), [&](const PatchedFixture& f) { return f.id == id; });
        EXPECT_EQ(s.fixture(id)->position, was->position);
    }
    ASSERT_EQ(sheet.rows().size(), 1u);
    EXPECT_EQ(riderText(0), QStringLiteral("0 on it"));

    // Undo puts the member back first in the list with its riders on it; redo takes it again.
    undo->undo();
    QApplication::processEvents();
    ASSERT_EQ(s.show().trusses.size(), 2u);
    EXPECT_EQ(s.show().trusses.front().id, first.id);
    EXPECT_EQ(s.fixturesOn(first.id).size(), 3u);
    EXPECT_EQ(s.show().fixtures, mountedBefore);
    EXPECT_EQ(sheet.rows().size(), 2u);
    // What follows looks at the store alone, so no events need to run first.
    undo->redo();
    EXPECT_EQ(s.show().trusses.size(), 1u);
    EXPECT_TRUE(s.fixturesOn(first.id).empty());
}

TEST(TrussEditor, ALongListOpensWithTheRowsInSightAndFillsTheRestBetweenFrames) {
    uitest::Window w;
    ShowStore& s = w.store();
    // The remainders cycle through places and kinds, so the list mixes them: the last member, i =
    // 39, gets value 3 of both.
    for (int i = 0; i < 40; ++i) s.addTruss(TrussPlace(i % 6), Truss::Kind(i % 4));
    TrussEditor sheet(s, nullptr);
    ASSERT_EQ(sheet.rows().size(), 40u);
    EXPECT_TRUE(sheet.filled(0));
    EXPECT_TRUE(sheet.filled(1));
    EXPECT_FALSE(sheet.filled(39));
    // An empty row stands as tall as a filled one, so the scroll bar is right from the start.
    const int rowHeight = sheet.rows()[0]->sizeHint().height();
    EXPECT_GT(rowHeight, 40);
    EXPECT_EQ(sheet.rows()[39]->minimumHeight(), rowHeight);
    EXPECT_EQ(sheet.rows()[39]->findChild<QLineEdit*>(QStringLiteral("trussName")), nullptr);

    // A member renamed before its row is filled shows the name it has when the row comes.
    const QUuid last = s.show().trusses.back().id;
    s.renameTruss(last, QStringLiteral("Choir loft pipe"));
    sheet.show();
    // Stops after 100 passes, so a row that stays empty fails the check below instead of hanging
    // the test.
    for (int frame = 0; frame < 100 && !sheet.filled(39); ++frame) QApplication::processEvents();
    for (size_t i = 0; i < sheet.rows().size(); ++i) EXPECT_TRUE(sheet.filled(i)) << i;
    auto* name = sheet.rows()[39]->findChild<QLineEdit*>(QStringLiteral("trussName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Choir loft pipe"));
    QApplication::processEvents();
    EXPECT_EQ(sheet.rows()[39]->sizeHint().height(), rowHeight);
    EXPECT_EQ(sheet.rows()[39]->height(), sheet.rows()[0]->height());
    // Qt does not emit textEdited for setText, as that signal is for typing, so the test emits it
    // to play the user's edit.
    name->setText(QStringLiteral("Loft pipe"));
    name->textEdited(name->text());
    EXPECT_EQ(s.truss(last)->name, QStringLiteral("Loft pipe"));
}

TEST(TrussEditor, RemovingAMemberFromALongListKeepsEveryRowWithItsMember) {
    uitest::Window w;
    ShowStore& s = w.store();
    // Numbered names expose a row paired with the wrong member: once "Pipe 0" is gone, row 0 must
    // read "Pipe 1" and row 28 "Pipe 29".
    for (int i = 0; i < 30; ++i) s.renameTruss(s.addTruss(TrussPlace(i % 6), Truss::Kind::pipe).id, QStringLiteral("Pipe %1").arg(i));
    TrussEditor sheet(s, std::make_shared<UndoRegistrar>());
    sheet.fillAll();
    sheet.rows()[0]->findChild<QToolButton*>(QStringLiteral("removeTruss"))->click();
    QApplication::processEvents();
    ASSERT_EQ(sheet.rows().size(), 29u);
    // Rows may have been left empty again after the removal, and an empty row has no name field to
    // read.
    sheet.fillAll();
    for (size_t i = 0; i < sheet.rows().size(); ++i) {
        SCOPED_TRACE(i);
        auto* name = sheet.rows()[i]->findChild<QLineEdit*>(QStringLiteral("trussName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Pipe %1").arg(i + 1));
    }
}

TEST(StageToolbarRoom, TheRoomAndStageButtonShowsTheStageForm) {
    uitest::Window w;
    MainViewState state;
    state.setEditingLayout(true);
    StageToolbar bar(w.env, &state);
    bar.resize(1200, 44);
    bar.show();
    EXPECT_FALSE(bar.editingRoom());
    bar.roomButton()->click();
    ASSERT_TRUE(bar.roomPopover());
    EXPECT_TRUE(bar.editingRoom());
    EXPECT_TRUE(bar.roomPopover()->findChild<StageShapeEditor*>());
    bar.roomPopover()->close();
    QApplication::processEvents();
    // A plain processEvents call can leave deferred deletes waiting, so they are sent by type to
    // have the popover gone before the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(bar.roomPopover());
    EXPECT_FALSE(bar.editingRoom());
    ASSERT_TRUE(bar.trussesButton());
    // Just the four add submenus, because the store holds no member.
    EXPECT_EQ(bar.trussMenu()->actions().size(), 4);
}

}  // namespace lumora::trussessheet
