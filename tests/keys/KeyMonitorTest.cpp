/*
 * Checks which key presses the monitor takes and which go on to the focused control. start() gives
 * it a store and a performer; a press that matches a key it listens for goes to the performer as
 * an action id, and the performer's answer decides whether the press is used up. The tests read
 * two traces, the ids performed and the presses counted by a KeySink. Dialogs, a recording window,
 * held keys and a destroyed store each change the result.
 */
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "KeysTestSupport.h"
#include "keys/KeyMonitor.h"

using namespace lumora;
using namespace lumora::keys_test;
using S = LumoraShortcut;

namespace {

struct Monitored : ConsoleKeys {
    TestWindow main;
    KeyMonitor monitor;
    QStringList performed;
    bool answer = true;

    Monitored() {
        // These come on top of the defaults. Blackout gets two, so the tests can show that more
        // than one key of an action is heard; F7 serves the test of held keys.
        store->setKey(KeyCombo("f5"), id(S::blackout));
        store->setKey(KeyCombo("k", kCmd), id(S::blackout));
        store->setKey(KeyCombo("f7"), id(S::selectAll));
        // answer is read when a key arrives, so a test can still change it after start().
        monitor.start(store.get(), [this](const QString& action) {
            performed << action;
            return answer;
        });
    }
};

}  // namespace

TEST(KeyMonitor, FiresEverywhereKeysAndLeavesTheRest) {
    Monitored m;
    ASSERT_TRUE(m.monitor.isInstalled());
    ASSERT_TRUE(m.main.window.windowHandle());
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString action;  // empty: passes on
    };
    const Case cases[] = {
        {"an F-key of an everywhere action", Qt::Key_F5, Qt::NoModifier, id(S::blackout)},
        {"a second key", Qt::Key_K, Qt::ControlModifier, id(S::blackout)},
        {"the menu key is the menu's", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {"a stage key", Qt::Key_Right, Qt::NoModifier, {}},
        {"an unbound key", Qt::Key_J, Qt::ControlModifier, {}},
        {"no combination", Qt::Key_Shift, Qt::ShiftModifier, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.performed.clear();
        const int before = m.main.sink->presses;
        pressKey(m.main.window, c.key, c.mods);
        EXPECT_EQ(m.performed, c.action.isEmpty() ? QStringList{} : QStringList{c.action});
        // The sink's count runs on from case to case, hence the difference. A press that is
        // performed must not reach the control as well, and one that isn't must not get lost.
        EXPECT_EQ(m.main.sink->presses - before, c.action.isEmpty() ? 1 : 0);
    }
}

TEST(KeyMonitor, AKeyThePerformerRefusesGoesOn) {
    Monitored m;
    m.answer = false;
    pressKey(m.main.window, Qt::Key_F5);
    // The performer is asked before the key goes on, so the id is recorded although it declined.
    EXPECT_EQ(m.performed, QStringList{id(S::blackout)});
    EXPECT_EQ(m.main.sink->presses, 1);
}

TEST(KeyMonitor, WhileTypingOnlyCtrlSuperAndFunctionKeysFire) {
    Monitored m;
    auto* field = new QLineEdit(&m.main.window);
    field->show();
    field->setFocus();
    // Without the focus in the field, the presses below would say nothing about typing.
    ASSERT_EQ(m.main.window.focusWidget(), field);
    EXPECT_TRUE(isEditableText(field));
    pressKey(m.main.window, Qt::Key_F5);
    pressKey(m.main.window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(m.performed, (QStringList{id(S::blackout), id(S::blackout)}));
    m.performed.clear();
    pressKey(m.main.window, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m.performed, QStringList{});
}

TEST(KeyMonitor, EditableTextFields) {
    QLineEdit line;
    QTextEdit rich;
    QPlainTextEdit plain;
    QPushButton button;
    QSpinBox spin;
    QComboBox choice;
    // The same widgets are asked before and after a switch, so the answer must follow their
    // present state, not just their class: a combo box has to be editable, the others not
    // read-only.
    EXPECT_FALSE(isEditableText(&choice));
    choice.setEditable(true);
    EXPECT_TRUE(isEditableText(&choice));
    EXPECT_TRUE(isEditableText(&spin));
    spin.setReadOnly(true);
    EXPECT_FALSE(isEditableText(&spin));
    EXPECT_TRUE(isEditableText(&line));
    EXPECT_TRUE(isEditableText(&rich));
    EXPECT_TRUE(isEditableText(&plain));
    EXPECT_FALSE(isEditableText(&button));
    EXPECT_FALSE(isEditableText(nullptr));
    line.setReadOnly(true);
    rich.setReadOnly(true);
    plain.setReadOnly(true);
    EXPECT_FALSE(isEditableText(&line));
    EXPECT_FALSE(isEditableText(&rich));
    EXPECT_FALSE(isEditableText(&plain));
}

TEST(KeyMonitor, ModalWindowsAndSheetsKeepTheirKeys) {
    Monitored m;
    {
        QDialog modal;
        auto* sink = new KeySink(&modal);
        sink->setFocusPolicy(Qt::StrongFocus);
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        sink->setFocus();
        // While the dialog is up, F5 performs nothing in either window. The 1 in the dialog's sink
        // is its own press; the one sent to the main window must not turn up there.
        pressKey(m.main.window, Qt::Key_F5);
        pressKey(modal, Qt::Key_F5);
        EXPECT_EQ(m.performed, QStringList{});
        EXPECT_EQ(sink->presses, 1);
    }
    {
        QDialog sheet(&m.main.window);
        auto* sink = new KeySink(&sheet);
        sink->setFocusPolicy(Qt::StrongFocus);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        sink->setFocus();
        pressKey(m.main.window, Qt::Key_F5);
        pressKey(sheet, Qt::Key_F5);
        EXPECT_EQ(m.performed, QStringList{});
        EXPECT_EQ(sink->presses, 1);
    }
    // Both dialogs were destroyed at the end of their blocks, so the key works again.
    pressKey(m.main.window, Qt::Key_F5);
    EXPECT_EQ(m.performed, QStringList{id(S::blackout)});
}

TEST(KeyMonitor, TheRecordingWindowKeepsItsKeys) {
    Monitored m;
    TestWindow settings;
    m.store->setRecordingWindow(&settings.window);
    // F5 is bound, but the recording window receives it as an ordinary press. Other windows are
    // not affected.
    pressKey(settings.window, Qt::Key_F5);
    EXPECT_EQ(m.performed, QStringList{});
    EXPECT_EQ(settings.sink->presses, 1);
    pressKey(m.main.window, Qt::Key_F5);
    EXPECT_EQ(m.performed, QStringList{id(S::blackout)});
}

TEST(KeyMonitor, StartsOnceAndAgainAfterStop) {
    Monitored m;
    QStringList second;
    // Starting a running monitor has no effect: the first performer stays in place.
    m.monitor.start(m.store.get(), [&](const QString& a) {
        second << a;
        return true;
    });
    pressKey(m.main.window, Qt::Key_F5);
    EXPECT_EQ(m.performed.size(), 1);
    EXPECT_TRUE(second.isEmpty());

    m.monitor.stop();
    EXPECT_FALSE(m.monitor.isInstalled());
    pressKey(m.main.window, Qt::Key_F5);
    EXPECT_EQ(m.performed.size(), 1);
    // The first F5 was used up, so this 1 is the press made after stop().
    EXPECT_EQ(m.main.sink->presses, 1);
    m.monitor.stop();

    m.monitor.start(m.store.get(), [&](const QString& a) {
        second << a;
        return true;
    });
    pressKey(m.main.window, Qt::Key_F5);
    EXPECT_EQ(second, QStringList{id(S::blackout)});
}

TEST(KeyMonitor, KeysPassOnOnceTheStoreHasGone) {
    Monitored m;
    // Destroys the store while the monitor is still installed. The monitor was started with its
    // bare pointer, so it has to notice rather than look keys up through it.
    m.store.reset();
    pressKey(m.main.window, Qt::Key_F5);
    EXPECT_TRUE(m.performed.isEmpty());
    EXPECT_EQ(m.main.sink->presses, 1);
}

TEST(KeyMonitor, HeldKeysRepeatOnlyWhatNeitherTogglesNorTaps) {
    Monitored m;
    pressKey(m.main.window, Qt::Key_F5);
    // The last argument marks an auto-repeat. Holding F5 must perform Blackout once, as a repeated
    // toggle would flip back and forth.
    pressKey(m.main.window, Qt::Key_F5, Qt::NoModifier, {}, true);
    pressKey(m.main.window, Qt::Key_F5, Qt::NoModifier, {}, true);
    EXPECT_EQ(m.performed, QStringList{id(S::blackout)});
    // The repeats are used up, not typed into the control.
    EXPECT_EQ(m.main.sink->presses, 0);

    m.performed.clear();
    pressKey(m.main.window, Qt::Key_F7);
    pressKey(m.main.window, Qt::Key_F7, Qt::NoModifier, {}, true);
    EXPECT_EQ(m.performed, (QStringList{id(S::selectAll), id(S::selectAll)}));
}
