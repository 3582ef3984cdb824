// The look clipboard's views, the Edit menu's paste items, and the house and haze panels, driven as
// the operator would on the offscreen platform.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "PasteUiRig.h"
#include "UiTestSupport.h"
#include "store/UndoRegistrar.h"
#include "ui/paste/HazePanel.h"
#include "ui/paste/HousePanel.h"
#include "ui/paste/LookEditCommands.h"
#include "ui/paste/LookMenus.h"
#include "ui/paste/LookNoticeBanner.h"
#include "ui/paste/PasteLookSheet.h"
#include "ui/paste/PasteTexts.h"

using namespace lumora;
using namespace lumora::uitest;

TEST(PasteTexts, HazeClocksPeriodsHoursAndStatus) {
    // Clock times round up to whole seconds: 3599.2 becomes 3600, so the hour appears, while
    // 3598.5 becomes 3599 and stays 59:59. Hours are shown only when there are any.
    for (const auto& [seconds, text] : std::vector<std::pair<double, const char*>>{
             {3598.5, "59:59"}, {3599.2, "1:00:00"}, {270, "4:30"}, {25, "0:25"}, {7198, "1:59:58"}})
        EXPECT_EQ(HazeTexts::hazeClock(seconds), text) << seconds;
    // The burst period cuts fractions off, 90.7 s giving 1 min 30 s. Zero minutes are written out,
    // zero seconds are not.
    for (const auto& [seconds, text] : std::vector<std::pair<double, const char*>>{
             {30, "0 min 30 s"}, {60, "1 min"}, {90.7, "1 min 30 s"}, {300, "5 min"}})
        EXPECT_EQ(HazeTexts::burstEveryText(seconds), text) << seconds;
    for (const auto& [hours, text] : std::vector<std::pair<double, const char*>>{
             {0.5, "0.5 hours"}, {1, "1 hour"}, {2.5, "2.5 hours"}, {12, "12 hours"}})
        EXPECT_EQ(HazeTexts::autoOffHoursText(hours), text) << hours;
    struct Case {
        AtmosphereStatus status;
        const char* text;
    };
    // In a burst cycle the third value is the seconds to the next change, and the second says
    // whether haze is running, which picks between stopping and the next burst. Without a third
    // value interval mode has no change to count down to and reads as nonstop. The fourth value
    // appears in none of the texts.
    for (const Case& c : std::vector<Case>{
             {{HazeMode::off, false, std::nullopt, std::nullopt, false}, "Off"},
             {{HazeMode::off, false, std::nullopt, std::nullopt, true}, "Turned itself off"},
             {{HazeMode::continuous, true, std::nullopt, 100.0, false}, "Hazing nonstop"},
             {{HazeMode::interval, false, std::nullopt, 100.0, false}, "Hazing nonstop"},
             {{HazeMode::interval, false, 270.0, 100.0, false}, "Next burst in 4:30"},
             {{HazeMode::interval, true, 25.0, 100.0, false}, "Hazing · stops in 0:25"}})
        EXPECT_EQ(HazeTexts::hazeStatusText(c.status), c.text);
    EXPECT_EQ(PasteTexts::pasteAgainTitle(PastePart::picks), "Paste Gobos & Wheels Again");
    EXPECT_EQ(PasteTexts::pasteAgainTitle(PastePart::color), "Paste Color Again");
    EXPECT_EQ(PasteTexts::pasteAgainTitle(std::nullopt), "Paste Attribute Again");
}

// Copy and paste are one pair of actions for both uses: the widget with the keyboard decides
// whether they handle text or looks. The test moves the focus between a field and a button that
// plays the stage.
TEST(PasteEditMenu, CopyAndPasteActOnLooksOnTheStageAndOnTextInAField) {
    PasteUiRig w;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(QStringLiteral("Opening song"), &window);
    auto* stage = new QPushButton(QStringLiteral("stage"), &window);
    column->addWidget(field);
    column->addWidget(stage);
    QMenu edit;
    LookEditCommands commands(&edit, &w.store(), &w.keys, &window);
    window.show();
    // A widget has the focus only in the active window, so the checks below mean nothing until the
    // window is active.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    field->selectAll();
    EXPECT_FALSE(LookEdit::stageHasKeyboard(&window));
    commands.copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Opening song");
    EXPECT_FALSE(w.store().copied());

    stage->setFocus();
    EXPECT_TRUE(LookEdit::stageHasKeyboard(&window));
    commands.pasteAction()->trigger();
    EXPECT_EQ(w.store().lookNotice()->text, "Nothing copied yet: select a fixture and press Ctrl+C.");
    w.store().setSelection({w.wash});
    commands.copyAction()->trigger();
    ASSERT_TRUE(w.store().copied());
    w.store().setSelection({w.par1});
    // Par 1 had no colour set, so the undo below returns it to white.
    commands.pasteAction()->trigger();
    EXPECT_EQ(w.store().show().live.states.at(w.par1).color, (RGB{0, 0.5, 1}));
    EXPECT_EQ(commands.undoAction()->text(), "Undo Paste");
    commands.undoAction()->trigger();
    EXPECT_EQ(w.store().show().live.states.at(w.par1).color, (RGB{1, 1, 1}));
    EXPECT_EQ(commands.undoAction()->text(), "Undo");

    // Locked, the stage's copy neither copies nor says anything.
    w.store().setLocked(true);
    const auto notice = w.store().lookNotice();
    // The dimmer is selected so that a copy would replace the wash as the source; the wash still
    // being there shows that nothing was copied.
    w.store().setSelection({w.dimmer});
    commands.copyAction()->trigger();
    EXPECT_EQ(w.store().copied()->sources.front().fixture.id, w.wash);
    EXPECT_EQ(w.store().lookNotice(), notice);
    EXPECT_FALSE(commands.pasteAttributeAction()->isEnabled());
}

// Sends key presses where the test before triggers the actions, so the key bindings and the way
// keys reach the focused widget are covered too.
TEST(PasteEditMenu, TheKeysCopyAndPasteLooksOnTheStageAndTextInAField) {
    PasteUiRig w;
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    auto* field = new QLineEdit(QStringLiteral("Welcome"), central);
    auto* stage = new QPushButton(QStringLiteral("stage"), central);
    column->addWidget(field);
    column->addWidget(stage);
    window.setCentralWidget(central);
    LookEditCommands commands(window.menuBar()->addMenu(QStringLiteral("&Edit")), &w.store(), &w.keys, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    w.store().setSelection({w.wash});
    stage->setFocus();
    QTest::keyClick(stage, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(w.store().copied());
    w.store().setSelection({w.par2});
    QTest::keyClick(stage, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.store().show().live.states.at(w.par2).color, (RGB{0, 0.5, 1}));

    // In the field the same keys edit the text; the looks stay as they are.
    QApplication::clipboard()->setText(QStringLiteral(" all"));
    field->setFocus();
    // The cursor goes to the end with nothing selected, so the pasted text is added and replaces
    // nothing.
    field->end(false);
    const LookState before = w.store().currentLook();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "Welcome all");
    EXPECT_EQ(w.store().currentLook(), before);
}

// The two flags say whether the stage has the keyboard and whether the key pressed is the
// plain-text paste key. True means the key was dealt with, false that it is left to the widget
// with the focus.
TEST(PasteEditMenu, PasteAgainKeyPastesThePickOnTheStageAndPlainTextInAField) {
    PasteUiRig w;
    w.store().copyLook(std::set<QUuid>{w.wash});
    w.store().setSelection({w.par1});
    // No pick yet: the key asks what to paste.
    EXPECT_TRUE(LookEdit::pasteFromKeyboard(w.store(), QStringLiteral("edit.pasteAgain"), true, true));
    ASSERT_TRUE(w.store().pasteRequest());
    w.store().setPickedPaste(PastePart::intensity);
    EXPECT_TRUE(LookEdit::pasteFromKeyboard(w.store(), QStringLiteral("edit.pasteAgain"), true, true));
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.par1).intensity, 0.555);
    // In a field the plain-text key still reaches the field; another key is left to it.
    EXPECT_TRUE(LookEdit::pasteFromKeyboard(w.store(), QStringLiteral("edit.pasteAgain"), false, true));
    EXPECT_FALSE(LookEdit::pasteFromKeyboard(w.store(), QStringLiteral("edit.pasteAgain"), false, false));
    w.store().setLocked(true);
    EXPECT_FALSE(LookEdit::pasteFromKeyboard(w.store(), QStringLiteral("edit.pasteAttribute"), true, false));
}

namespace pasteviews {

// A widget that takes the keyboard and counts the Delete keys it is sent.
struct DeleteCatcher : QWidget {
    DeleteCatcher() { setFocusPolicy(Qt::StrongFocus); }
    int deletes = 0;
    // The base handler isn't called: it would ignore the key and let it go on to the parent.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Delete) ++deletes;
    }
};

// A window with the Edit menu's commands over it, its widgets added by each test.
struct EditWindow {
    // Members are built in the order they are declared, so `window` and `edit` exist before the
    // commands use them. `commands` is given pointers to the rig's store and keys, so the rig has
    // to be declared first and outlive this object.
    explicit EditWindow(PasteUiRig& w) : column(new QVBoxLayout(&window)), commands(&edit, &w.store(), &w.keys, &window) {}
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        // A failed assertion returns from this method only; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QVBoxLayout* column;
    QMenu edit;
    LookEditCommands commands;
};

}  // namespace pasteviews

// Delete acts on whatever has the focus: a text field loses its selection, or nothing when there
// is none, while another kind of widget is sent the key itself.
TEST(PasteEditMenu, DeleteTakesAFieldsSelectionOnlyAndOtherWidgetsGetTheKey) {
    PasteUiRig w;
    pasteviews::EditWindow e(w);
    auto* line = new QLineEdit(&e.window);
    auto* rich = new QTextEdit(&e.window);
    auto* plain = new QPlainTextEdit(&e.window);
    auto* spin = new QSpinBox(&e.window);
    auto* other = new pasteviews::DeleteCatcher;
    // `other` was made without a parent; adding it to the layout gives it to the window, which
    // deletes it.
    for (QWidget* each : std::initializer_list<QWidget*>{line, rich, plain, spin, other}) e.column->addWidget(each);
    // A spin box stops at 99 by default, which would cut the 1234 below.
    spin->setRange(0, 9999);
    e.show();

    struct Case {
        const char* name;
        QWidget* field;
        std::function<void(int from, int to)> select;  // nothing selected when from == to
        std::function<QString()> text;
        int from, to;
        const char* after;
    };
    const auto setAll = [&](const QString& t) {
        line->setText(t);
        rich->setPlainText(t);
        plain->setPlainText(t);
    };
    // Works for both text edits, which are separate classes with the same cursor functions.
    // `textCursor` returns a copy, so the changed cursor has to be set back.
    const auto selectIn = [](auto* edit) {
        return [edit](int from, int to) {
            QTextCursor c = edit->textCursor();
            c.setPosition(from);
            c.setPosition(to, QTextCursor::KeepAnchor);
            edit->setTextCursor(c);
        };
    };
    // In "Opening song" 8 to 12 is "song", 0 to 8 is "Opening " with its space, and 7 to 12 is "
    // song" with the space before it. With equal ends nothing is selected and the text must stay
    // whole, where an ordinary Delete key would take the next character.
    const std::vector<Case> cases{
        {"line edit", line, [&](int from, int to) { line->setSelection(from, to - from); }, [&] { return line->text(); }, 8, 12,
         "Opening "},
        {"line edit without a selection", line, [&](int from, int) { line->setCursorPosition(from); }, [&] { return line->text(); },
         3, 3, "Opening song"},
        {"rich text", rich, selectIn(rich), [&] { return rich->toPlainText(); }, 0, 8, "song"},
        {"rich text without a selection", rich, selectIn(rich), [&] { return rich->toPlainText(); }, 2, 2, "Opening song"},
        {"plain text", plain, selectIn(plain), [&] { return plain->toPlainText(); }, 7, 12, "Opening"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Text, focus and selection come in this order: setting the text drops a selection, and
        // the action works on the focused field.
        setAll(QStringLiteral("Opening song"));
        c.field->setFocus();
        c.select(c.from, c.to);
        e.commands.deleteAction()->trigger();
        EXPECT_EQ(c.text(), c.after);
    }
    // A spin box edits through its line edit.
    spin->setValue(1234);
    spin->setFocus();
    // The focus is on the spin box itself, not on the line edit inside it, so the command has to
    // reach through to that.
    spin->selectAll();
    e.commands.deleteAction()->trigger();
    EXPECT_EQ(spin->findChild<QLineEdit*>()->text(), "");
    // Anything else is sent the Delete key, as the stage would be.
    other->setFocus();
    e.commands.deleteAction()->trigger();
    EXPECT_EQ(other->deletes, 1);
}

TEST(PasteEditMenu, PasteAndMatchStyleTakesTheClipboardsPlainText) {
    PasteUiRig w;
    pasteviews::EditWindow e(w);
    auto* styled = new QTextEdit(&e.window);
    auto* rich = new QTextEdit(&e.window);
    auto* line = new QLineEdit(&e.window);
    for (QWidget* each : std::initializer_list<QWidget*>{styled, rich, line}) e.column->addWidget(each);
    e.show();
    // The clipboard takes ownership of `data`. It carries both forms, so the ordinary paste and
    // the plain one can each take their own.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>Amazing Grace</b>"));
    data->setText(QStringLiteral("Amazing Grace"));
    QApplication::clipboard()->setMimeData(data);
    const auto boldAt = [](QTextEdit* edit, int position) {
        // `charFormat` describes the character before the cursor. Position 3 in the bare text and
        // position 9 behind the six characters of "Hymn: " therefore both look at the third letter
        // of "Amazing".
        QTextCursor c(edit->document());
        c.setPosition(position);
        return c.charFormat().fontWeight() == QFont::Bold;
    };
    const auto typedHymn = [&] {
        rich->setPlainText(QStringLiteral("Hymn: "));
        // `setPlainText` leaves the cursor at the start, where the paste would land in front of
        // the words.
        rich->moveCursor(QTextCursor::End);
        rich->setFocus();
    };
    // These keys give the plain-text paste key to Paste Attribute Again: the item makes way.
    EXPECT_FALSE(e.commands.plainPasteAction()->isVisible());

    // The ordinary paste brings the bold along; Paste and Match Style only the words.
    styled->setFocus();
    e.commands.pasteAction()->trigger();
    ASSERT_EQ(styled->toPlainText(), "Amazing Grace");
    EXPECT_TRUE(boldAt(styled, 3));
    typedHymn();
    EXPECT_TRUE(LookEdit::pastePlainText());
    EXPECT_EQ(rich->toPlainText(), "Hymn: Amazing Grace");
    EXPECT_FALSE(boldAt(rich, 9));
    // A plain field pastes as ever.
    line->setFocus();
    EXPECT_TRUE(LookEdit::pastePlainText());
    EXPECT_EQ(line->text(), "Amazing Grace");
    // The key, bound to that action, still pastes and matches style in a field.
    typedHymn();
    EXPECT_TRUE(LookEdit::pasteFromKeyboard(w.store(), QStringLiteral("edit.pasteAgain"), false, true));
    EXPECT_EQ(rich->toPlainText(), "Hymn: Amazing Grace");
    EXPECT_FALSE(boldAt(rich, 9));
}

TEST(PasteSheet, PartsPreviewsAndKeys) {
    PasteUiRig w;
    w.store().copyLook(std::set<QUuid>{w.wash});
    // Colour is offered because the pars can take it, though the dimmer and the hazer can't: a
    // part is refused only when it fits none of the targets.
    PasteLookSheet sheet(w.store(), PasteRequest{QUuid::createUuid(), {w.par1, w.par2, w.dimmer, w.hazer}});
    EXPECT_EQ(sheet.headerText(), "Paste onto 4 fixtures");
    EXPECT_EQ(sheet.sourceText(), "From Wash 1");
    EXPECT_EQ(sheet.picked(), PastePart::color);
    // 0.555 is shown rounded, as 56%; the paste itself keeps 0.555.
    EXPECT_EQ(PasteTexts::preview(w.store(), PastePart::intensity), "56%");
    EXPECT_EQ(PasteTexts::preview(w.store(), PastePart::strobe), "Off");
    EXPECT_EQ(PasteTexts::preview(w.store(), PastePart::effects), "None");
    // Beam: the wash has a zoom, none of the targets has.
    ASSERT_TRUE(sheet.row(PastePart::beam)->problem());
    EXPECT_EQ(*sheet.row(PastePart::beam)->problem(), "None of them has a zoom, focus, iris or frost to match.");
    EXPECT_EQ(sheet.offeredParts(), (std::vector<PastePart>{PastePart::color, PastePart::intensity, PastePart::effects,
                                                             PastePart::everything}));

    // The pick stops at the first part and doesn't wrap round.
    sheet.movePick(-1);
    EXPECT_EQ(sheet.picked(), PastePart::color);
    sheet.movePick(+1);
    sheet.movePick(+1);  // skips the parts with a problem
    EXPECT_EQ(sheet.picked(), PastePart::effects);
    EXPECT_EQ(sheet.footerText(), "Into the same effects, and out of others.");
    // No offered part starts with g, so the pick stays on effects. Effects and Everything both
    // start with e: each press goes to the next match after the pick, and past the last one back
    // to the first.
    EXPECT_FALSE(sheet.pickByLetters(QStringLiteral("g")));
    EXPECT_TRUE(sheet.pickByLetters(QStringLiteral("e")));
    EXPECT_EQ(sheet.picked(), PastePart::everything);
    EXPECT_TRUE(sheet.pickByLetters(QStringLiteral("e")));
    EXPECT_EQ(sheet.picked(), PastePart::effects);
    sheet.setPicked(PastePart::intensity);
    EXPECT_EQ(sheet.footerText(), "Ctrl+Alt+Shift+V pastes intensity again.");

    // Return pastes the pick, remembers it in the store and closes the sheet as accepted.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(w.store().pickedPaste(), PastePart::intensity);
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.par2).intensity, 0.555);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST(PasteSheet, CancelAndDimmedPicksPasteNothing) {
    PasteUiRig w;
    w.store().copyLook(std::set<QUuid>{w.wash});
    PasteLookSheet sheet(w.store(), PasteRequest{QUuid::createUuid(), {w.dimmer}});
    sheet.setPicked(PastePart::beam);  // dimmed
    EXPECT_FALSE(sheet.pasteButton()->isEnabled());
    const LookState before = w.store().currentLook();
    // A part the target can't take may still be the pick. This direct call gets past the disabled
    // button, so the method has to refuse by itself.
    sheet.pastePicked();
    EXPECT_EQ(w.store().currentLook(), before);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(w.store().pickedPaste());
}

// The two menus treat a part the target can't take differently: the stage menu drops it, while
// Paste Only lists it and disables it. With a wash copied, a dimmer is left with intensity and
// effects.
TEST(LookMenus, StageMenuLeavesOutRefusedPartsAndPasteOnlyDisablesThem) {
    PasteUiRig w;
    QMenu stage;
    LookMenus::addStageLookMenu(&stage, w.store(), {w.dimmer});
    ASSERT_EQ(stage.actions().size(), 1);
    EXPECT_EQ(stage.actions()[0]->text(), "Copy Look");

    w.store().copyLook(std::set<QUuid>{w.wash});
    QMenu withCopy;
    LookMenus::addStageLookMenu(&withCopy, w.store(), {w.dimmer});
    ASSERT_EQ(withCopy.actions().size(), 3);
    QStringList offered;
    for (QAction* a : withCopy.actions()[2]->menu()->actions()) offered << a->text();
    EXPECT_EQ(offered, (QStringList{"Intensity", "Effects"}));

    QMenu only;
    LookMenus::fillPasteOnly(&only, w.store(), {w.dimmer});
    EXPECT_EQ(only.actions().size(), 8);
    EXPECT_FALSE(only.actions()[0]->isEnabled());  // colour
    EXPECT_TRUE(only.actions()[1]->isEnabled());
    only.actions()[1]->trigger();
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.dimmer).intensity, 0.555);
    // Filling the same menu again with no targets disables the menu itself, beyond its items.
    LookMenus::fillPasteOnly(&only, w.store(), {});
    EXPECT_FALSE(only.isEnabled());
}

TEST(LookMenus, AKeptMenuFollowsTheClipboardAndActsOnTheIdsOfTheMoment) {
    PasteUiRig w;
    QMenu header;
    std::set<QUuid> ids{w.par1};
    // The ids come from a function that is asked when an item is triggered, so one menu can serve
    // a changing set. Changing `ids` after the menu was refreshed is what proves it below.
    LookMenus::addLookMenuItems(&header, w.store(), [&] { return ids; });
    ASSERT_EQ(header.actions().size(), 3);
    QAction* pasteLook = header.actions()[1];
    QMenu* only = header.actions()[2]->menu();
    EXPECT_FALSE(pasteLook->isEnabled());
    EXPECT_FALSE(only->isEnabled());

    w.store().copyLook(std::set<QUuid>{w.wash});
    // The menu is never opened in the test, so the signal that refreshes its items is sent by
    // hand.
    emit header.aboutToShow();
    EXPECT_TRUE(pasteLook->isEnabled());
    EXPECT_TRUE(only->isEnabled());
    ids = {w.par2};
    pasteLook->trigger();
    EXPECT_EQ(w.store().show().live.states.at(w.par2).color, (RGB{0, 0.5, 1}));
    EXPECT_NE(w.store().show().live.states.at(w.par1).color, (RGB{0, 0.5, 1}));

    // Locked: Paste Only is disabled, Copy Look still copies.
    w.store().setLocked(true);
    emit header.aboutToShow();
    EXPECT_FALSE(only->isEnabled());
    ids = {w.dimmer};
    // Copy Look in this menu works while locked, unlike the Edit menu's copy on the stage.
    header.actions()[0]->trigger();
    EXPECT_EQ(w.store().copied()->sources.front().fixture.id, w.dimmer);
}

TEST(LookNotice, ShowsForFourSecondsAndNotWhileLocked) {
    PasteUiRig w;
    // The banner tells time by `w.now`, so adding seconds to it is enough to let the notice age;
    // `tick` then checks the age.
    LookNoticeBanner banner(&w.store(), w.env.now);
    w.store().postLookNotice(QStringLiteral("ignored"));
    // The store's clock and the banner's differ in the test: post the notice at the banner's now.
    w.store().setLookNotice(LookNotice{QStringLiteral("Copied Wash 1"), w.now});
    EXPECT_FALSE(banner.isHidden());
    EXPECT_EQ(banner.text(), "Copied Wash 1");
    w.now.seconds += 3.5;
    banner.tick();
    EXPECT_FALSE(banner.isHidden());
    // 3.5 + 0.5 makes exactly 4 s, at which the notice is already gone.
    w.now.seconds += 0.5;
    banner.tick();
    EXPECT_TRUE(banner.isHidden());
    w.store().setLookNotice(LookNotice{QStringLiteral("Copied Wash 1"), w.now});
    EXPECT_FALSE(banner.isHidden());
    // The lock hides it at once, without waiting for a tick.
    w.store().setLocked(true);
    EXPECT_TRUE(banner.isHidden());
}

TEST(HousePanel, FadersZonesLooksAndUndoingADelete) {
    PasteUiRig w;
    HousePanel panel(w.store());
    NameRequest asked;
    // Takes the place of a name dialog: the request is kept, and the test answers it by calling
    // `done`.
    panel.askName = [&](NameRequest r) { asked = std::move(r); };
    EXPECT_EQ(panel.fadeText(), "Fade 3.0 s");
    ASSERT_EQ(panel.zoneRows().size(), 2u);
    // The row for all zones shows the highest level, 60 out of 20 and 60, not their average of 40.
    EXPECT_EQ(panel.allRow()->percentText(), "60%");
    EXPECT_EQ(panel.zoneRows()[0]->percentText(), "20%");

    // The sliders run in thousandths: 300 is 0.3, and 456 is 0.456, shown as 46%.
    panel.allRow()->slider()->setValue(300);
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.par1).intensity, 0.3);
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.par2).intensity, 0.3);
    EXPECT_EQ(panel.zoneRows()[0]->percentText(), "30%");
    panel.zoneRows()[1]->slider()->setValue(456);
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.par2).intensity, 0.456);
    EXPECT_EQ(panel.allRow()->percentText(), "46%");

    // Blind leaves the house alone: faders still change the live look.
    w.store().enterBlind();
    panel.zoneRows()[0]->slider()->setValue(1000);
    EXPECT_DOUBLE_EQ(w.store().show().live.states.at(w.par1).intensity, 1.0);
    w.store().discardBlind();

    // A fade of 45 is cut to the longest allowed, 30.
    panel.fadeStepper()->setValue(45);
    EXPECT_EQ(w.store().show().houseFade, 30);

    EXPECT_FALSE(panel.zoneFromSelectionButton()->isEnabled());
    w.store().setSelection({w.dimmer});
    EXPECT_TRUE(panel.zoneFromSelectionButton()->isEnabled());
    panel.zoneFromSelectionButton()->click();
    EXPECT_EQ(asked.title, "New house zone");
    EXPECT_EQ(asked.name, "Zone 3");
    asked.done(QStringLiteral("Balcony"));
    ASSERT_EQ(w.store().show().houseZones.size(), 3u);
    EXPECT_EQ(w.store().show().fixtures[3].houseStyle, HouseStyle::can);

    panel.saveLookButton()->click();
    EXPECT_EQ(asked.name, QStringLiteral("House look %1").arg(w.store().show().housePresets.size() + 1));

    // Taken as a copy, since deleting the zone removes the element a reference would point to; the
    // copy is compared after the undo.
    const HouseZone front = w.store().show().houseZones[0];
    auto menu = panel.zoneMenu(front);
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Select Its Fixtures", "Scenes Set This Zone", "Rename…", "Add Selected Fixtures", "Delete Zone"}));
    menu->actions().back()->trigger();
    EXPECT_EQ(w.store().show().houseZones.size(), 2u);
    panel.refresh();
    // The panel is never shown, so `isVisible` would be false; `isVisibleTo` asks whether the
    // button would show along with it.
    ASSERT_TRUE(panel.undoButton()->isVisibleTo(&panel));
    EXPECT_EQ(panel.undoButton()->text(), "Undo Delete Zone");
    panel.undoButton()->click();
    // The undo puts the zone back in its old place at the front, not at the end of the list.
    EXPECT_EQ(w.store().show().houseZones.front(), front);
}

// The panel's deletions join the show's history: its own Undo offers the last of them only while
// nothing has been done since, and any window's Undo takes them back too.
TEST(HousePanel, ItsUndoOffersItsOwnDeletionWhileItIsTheShowsLastStep) {
    PasteUiRig w;
    HousePanel panel(w.store());
    const HouseZone front = w.store().show().houseZones[0];
    panel.zoneMenu(front)->actions().back()->trigger();
    EXPECT_TRUE(panel.undoButton()->isVisibleTo(&panel));
    EXPECT_EQ(panel.undo(), w.store().history());

    // This step goes into the same history, on top of the deletion. The panel's button would now
    // undo the wrong step, so it hides; undoing the renumbering makes the deletion the last step
    // again.
    w.store().renumberFixtures({{w.par1, 40}}, w.store().history());
    EXPECT_FALSE(panel.undoButton()->isVisibleTo(&panel)) << "something else was done since";
    w.store().history()->undo();
    ASSERT_TRUE(panel.undoButton()->isVisibleTo(&panel));
    EXPECT_EQ(panel.undoButton()->text(), "Undo Delete Zone");
    w.store().history()->undo();
    EXPECT_EQ(w.store().show().houseZones.front(), front);
    EXPECT_FALSE(panel.undoButton()->isVisibleTo(&panel));
}

TEST(HousePanel, WithoutZonesItSaysHowToMakeOne) {
    PasteUiRig w;
    w.store().changeShow([](ShowFile& show) { show.houseZones.clear(); });
    HousePanel panel(w.store());
    ASSERT_TRUE(panel.emptyText());
    EXPECT_TRUE(panel.emptyText()->text().startsWith("No house lights yet."));
    // Without zones there is no row for all of them, and the pointer is null.
    EXPECT_FALSE(panel.allRow());
    EXPECT_FALSE(panel.saveLookButton()->isEnabled());
    HouseButton button(w.store());
    EXPECT_EQ(button.text(), "House");
    EXPECT_FALSE(button.bulbLit());
}

TEST(HouseButton, LabelAndBulbFollowTheHouse) {
    PasteUiRig w;
    HouseButton button(w.store());
    EXPECT_EQ(button.text(), "House 60%");
    EXPECT_TRUE(button.bulbLit());
    // The label shows even a trace of light, but the bulb needs more: at 1% it is still dark, at
    // 2% it is lit.
    for (const auto& [level, text, lit] : std::vector<std::tuple<double, const char*, bool>>{
             {0, "House 0%", false}, {0.01, "House 1%", false}, {0.02, "House 2%", true}}) {
        w.store().setAllHouseZones(level);
        EXPECT_EQ(button.text(), text);
        EXPECT_EQ(button.bulbLit(), lit);
    }
}

TEST(HazePanel, RunPeriodAutoOffStepsAndTheirTexts) {
    PasteUiRig w;
    HazePanel panel(w.store());
    // Only the two haze fixtures of the six get a card, in patch order.
    ASSERT_EQ(panel.cards().size(), 2u);
    EXPECT_TRUE(panel.cards()[0]->fanSlider());
    EXPECT_FALSE(panel.cards()[1]->fanSlider());  // no fan channel
    EXPECT_EQ(panel.statusLabel()->text(), "Off");
    EXPECT_EQ(panel.countdownLabel()->text(), "");

    panel.burstPeriod()->setValue(30);
    EXPECT_EQ(panel.burstPeriod()->text(), "0 min 30 s");
    panel.burstLength()->setValue(60);  // at or past the period: the period moves up
    // A burst of 60 s doesn't fit into a period of 30, which moves to 70, 10 s past the burst.
    EXPECT_EQ(w.store().show().atmosphere.everySeconds, 70);
    EXPECT_EQ(panel.burstPeriod()->value(), 70);
    panel.autoOff()->setValue(2.5);
    EXPECT_EQ(panel.autoOff()->text(), "Turns itself off after 2.5 hours");
    EXPECT_EQ(w.store().show().atmosphere.autoOffHours, 2.5);

    // The preset sets haze and fan and also starts nonstop hazing, which begins the countdown of
    // 2.5 hours.
    panel.presetButton(HazePreset::medium)->click();
    EXPECT_EQ(w.store().show().atmosphere.hazers.at(w.hazer), (HazerLevel{0.5, 0.5}));
    EXPECT_TRUE(panel.modeButton(HazeMode::continuous)->isChecked());
    EXPECT_EQ(panel.statusLabel()->text(), "Hazing nonstop");
    EXPECT_EQ(panel.countdownLabel()->text(), "2:30:00 left");

    panel.modeButton(HazeMode::interval)->click();
    // 65 s in, the 60 s burst is over and the 70 s period has 5 s to go; 2:30:00 less 65 s is
    // 2:28:55.
    w.quiet.clock.advance(65);
    panel.refreshStatus();
    EXPECT_EQ(panel.statusLabel()->text(), "Next burst in 0:05");
    EXPECT_EQ(panel.countdownLabel()->text(), "2:28:55 left");

    // Moving the haze leaves the fan at the preset's 0.5.
    panel.cards()[0]->hazeSlider()->setValue(300);
    EXPECT_EQ(w.store().show().atmosphere.hazers.at(w.hazer), (HazerLevel{0.3, 0.5}));

    w.store().setLocked(true);
    EXPECT_FALSE(panel.presetButton(HazePreset::heavy)->isEnabled());
    EXPECT_TRUE(panel.presetButton(HazePreset::off)->isEnabled());
    EXPECT_EQ(panel.noteLabel()->text(), "Locked: only Off works here. Scenes and MIDI still change the haze.");
    panel.presetButton(HazePreset::off)->click();
    EXPECT_EQ(panel.statusLabel()->text(), "Off");
}

TEST(HazeButton, LabelFollowsTheHaze) {
    PasteUiRig w;
    HazeButton button(w.store());
    EXPECT_EQ(button.text(), "Off");
    w.store().setHazerLevel(w.hazer, 0.55, std::nullopt);
    w.store().setHazerLevel(w.smoke, 0.3, std::nullopt);
    w.store().setHazeMode(HazeMode::continuous);
    button.refresh();
    // The label names the strongest hazer, 0.55 over 0.3. In interval mode a word replaces the
    // level.
    EXPECT_EQ(button.text(), "Haze 55%");
    EXPECT_TRUE(button.running());
    w.store().setHazeMode(HazeMode::interval);
    button.refresh();
    EXPECT_EQ(button.text(), "Interval");
}

// Its timer refreshes it every second: a second that changes nothing it shows sets no new icon,
// which would lay out and repaint the top bar each time.
TEST(HazeButton, AnUnchangedSecondKeepsItsFace) {
    PasteUiRig w;
    HazeButton button(w.store());
    w.store().setHazerLevel(w.hazer, 0.55, std::nullopt);
    w.store().setHazeMode(HazeMode::continuous);
    button.refresh();
    // The cache key changes when a new icon is set, so an equal key shows the old one was kept.
    // The switch to off then shows that the icon does change when there is something new to show.
    const qint64 icon = button.icon().cacheKey();
    button.refresh();
    EXPECT_EQ(button.icon().cacheKey(), icon);
    w.store().setHazeMode(HazeMode::off);
    button.refresh();
    EXPECT_NE(button.icon().cacheKey(), icon);
    EXPECT_FALSE(button.running());
}
