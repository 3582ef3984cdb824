/*
 * Checks the Keyboard settings pane from the outside: clicks and key presses go in, and the keys
 * left in a KeyShortcutStore, the texts of the rows and the note at the top are read back. The
 * KeyboardTab rig puts the view over its own store and answers the pane's yes-or-no questions from
 * a field, so no dialog opens. The view tests build a fresh rig and let events run between a click
 * and the next key, because the recorder has to be listening before the key arrives. The wording
 * functions are checked by themselves first, as plain calls without a window.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "keys/KeyShortcutStore.h"
#include "keys/LumoraShortcut.h"
#include "ui/settings/KeyShortcutsSettings.h"
#include "ui/settings/KeyboardTexts.h"

using namespace lumora;

namespace {

// Builds a key from a bit mask, so an expected value fits on one line: 1 is control, 2 option, 4
// shift and 8 command. combo("b", 12) is 4 + 8, shift and command with B; combo("b", 10) is 2 + 8,
// option and command with B. With 0 the key has no modifiers.
KeyCombo combo(const char* key, int mods) {
    KeyModifiers m;
    if (mods & 1) m.insert(KeyModifiers::control());
    if (mods & 2) m.insert(KeyModifiers::option());
    if (mods & 4) m.insert(KeyModifiers::shift());
    if (mods & 8) m.insert(KeyModifiers::command());
    return KeyCombo(QString::fromLatin1(key), m);
}

// The Keyboard tab in a window of its own, on the catalogue's keys kept in memory.
struct KeyboardTab {
    // The lambda below captures this, so a rig must stay where it was built and not be copied or
    // moved.
    KeyboardTab() {
        window.resize(672, 900);
        view = new KeyboardSettingsView(&keys, nullptr, &window);
        view->resize(672, 900);
        window.show();
        // Stands in for the question dialog. A question adds two entries to asked, title and
        // message, so a size of 2 means one question. The reply is read from answer at the moment
        // of asking, which lets a test change it between two steps.
        pane()->askReplace = [this](const QString& title, const QString& message) {
            asked << title << message;
            return answer;
        };
        // A copy of the same function: both questions write to the same list and take the same
        // answer.
        pane()->askResetAll = pane()->askReplace;
        settle();  // the pane comes on screen, and its recorder learns its window
    }
    KeyShortcutsSettings* pane() { return view->pane(); }
    void settle() { QCoreApplication::processEvents(); }
    // Finds a key's button in an action's row by the words on it, or gives nullptr when the action
    // has no such key. The words follow the key, so after a change the tests look the chip up
    // again with the new combo instead of keeping the old pointer.
    QToolButton* chip(const QString& action, const QString& text) {
        for (QToolButton* b : pane()->row(action)->findChildren<QToolButton*>(QStringLiteral("keyChipKey")))
            if (b->text() == text) return b;
        return nullptr;
    }

    // Declared before window, so it is destroyed after it: the view in the window works on this
    // store and must not outlive it.
    KeyShortcutStore keys{lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts")};
    QWidget window;
    KeyboardSettingsView* view = nullptr;
    QStringList asked;
    bool answer = true;
};

}  // namespace

// The texts are compared whole, so a changed space or full stop fails here. Edge cases covered are
// zero counts, empty lists, and one against several.
TEST(KeyboardTexts, SummaryQuestionAndHelpTexts) {
    EXPECT_EQ(keyboard_texts::changesSummary(0, 0), "All defaults");
    EXPECT_EQ(keyboard_texts::changesSummary(1, 0), "1 changed");
    EXPECT_EQ(keyboard_texts::changesSummary(3, 2), "3 changed, 2 for a newer version");
    // The two counts are independent: no changed key still reads as defaults, even with two kept
    // for a newer version.
    EXPECT_EQ(keyboard_texts::changesSummary(0, 2), "All defaults, 2 for a newer version");
    EXPECT_EQ(keyboard_texts::resetAllMessage(0), "");
    EXPECT_EQ(keyboard_texts::resetAllMessage(2), "The keys kept for a newer version’s actions (2) go too.");
    // Nothing to tell gives an empty string, not a sentence with a zero in it.
    EXPECT_EQ(keyboard_texts::importMessage(0, {}), "");
    EXPECT_EQ(keyboard_texts::importMessage(1, {}), "1 is for actions this version doesn’t have; kept for a newer one.");
    // Both parts at once: the moved keys come first, joined by semicolons, then the count with a
    // plural verb, where a count of 1 above takes "is".
    EXPECT_EQ(keyboard_texts::importMessage(2, {"Ctrl+D to Clear", "B to Blackout"}),
              "Moved to the file’s actions: Ctrl+D to Clear; B to Blackout. 2 are for actions this version doesn’t have; "
              "kept for a newer one.");
    const KeyCombo d = combo("d", 8);
    EXPECT_EQ(keyboard_texts::chipHelp(d, true), d.wordedText() + ", shown in the menu. Click to change it.");
    EXPECT_EQ(keyboard_texts::chipHelp(d, false), d.wordedText() + ". Click to change it.");
    EXPECT_EQ(keyboard_texts::removeHelp(d), "Take " + d.wordedText() + " off");
    // An action without default keys says "none"; several defaults are joined with "or".
    EXPECT_EQ(keyboard_texts::resetHelp({}), "Its keys back to the defaults: none");
    EXPECT_EQ(keyboard_texts::resetHelp({d, combo("t", 8)}),
              "Its keys back to the defaults: " + d.description() + " or " + combo("t", 8).description());
    // The flag chooses between moving a key from another action and simply using it. The conflict
    // step further down meets the first wording on the real button.
    EXPECT_EQ(keyboard_texts::confirmTitle(d, true), "Move It Here");
    EXPECT_EQ(keyboard_texts::confirmTitle(d, false), "Use " + d.description());
}

// Groups One and Two both work on the stage, so the sentence stands once, under Two, where that
// run ends. Three is a run of its own. Four names the scope "nowhere", which has no entry in the
// scope list, so it gets no footer and no key in the map.
TEST(KeyboardTexts, ScopeFootersStandUnderTheLastGroupOfEachRun) {
    ShortcutCatalog catalog(
        "App", "keys",
        {{"a", "A", "One", "stage", {}}, {"b", "B", "Two", "stage", {}}, {"c", "C", "Three", "everywhere", {}},
         {"d", "D", "Four", "nowhere", {}}},
        {{"stage", "Works on the stage.", false, {}}, {"everywhere", "Works everywhere.", true, {}}}, {}, {});
    const auto footers = keyboard_texts::scopeFooters(catalog);
    EXPECT_EQ(footers, (std::map<QString, QString>{{"Two", "Works on the stage."}, {"Three", "Works everywhere."}}));
}

// Three outcomes in one sitting, each starting from the keys the step before left: a free key is
// given at once, a key without modifiers is refused, and a key in use waits for a confirmation.
TEST(KeyboardSettingsView, RecordingAKeyThroughThePaneGivesItOrAsksOrRefuses) {
    KeyboardTab tab;
    ASSERT_NE(tab.pane(), nullptr);
    EXPECT_EQ(tab.pane()->summary(), "All defaults");
    EXPECT_FALSE(tab.pane()->resetAllButton()->isEnabled());

    // Changed: ⌥⌘B in place of ⇧⌘B for Blackout.
    const QString blackout = QStringLiteral("vazari.blackout");
    const KeyCombo old = combo("b", 12);
    QToolButton* chip = tab.chip(blackout, old.wordedText());
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    tab.settle();
    EXPECT_TRUE(tab.pane()->rowTexts(blackout).contains("Press a key…"));
    EXPECT_TRUE(tab.pane()->rowTexts(blackout).contains(keyboard_texts::recordingHint));
    // Keys arrive at the window first, as the window system delivers them.
    QWindow* focused = tab.window.windowHandle();
    // Qt's Control modifier counts as command here and Alt as option, so this press is recorded as
    // combo("b", 10).
    QTest::keyClick(focused, Qt::Key_B, Qt::AltModifier | Qt::ControlModifier);
    tab.settle();
    // Comparing the whole list shows that the new key replaced the old one and was not added
    // beside it.
    EXPECT_EQ(tab.keys.keys(blackout), std::vector<KeyCombo>{combo("b", 10)});
    EXPECT_EQ(tab.pane()->summary(), "1 changed");
    EXPECT_TRUE(tab.pane()->resetAllButton()->isEnabled());

    // Refused: a plain B.
    QTest::mouseClick(tab.chip(blackout, combo("b", 10).wordedText()), Qt::LeftButton);
    tab.settle();
    QTest::keyClick(focused, Qt::Key_B);
    tab.settle();
    EXPECT_EQ(tab.keys.keys(blackout), std::vector<KeyCombo>{combo("b", 10)});
    // The note is optional, so it is asserted before the lines below look inside it.
    ASSERT_TRUE(tab.view->pane()->editing()->note());
    EXPECT_TRUE(tab.pane()->editing()->note()->problem);
    EXPECT_TRUE(tab.pane()->rowTexts(blackout).contains(tab.pane()->editing()->note()->text));
    QTest::keyClick(focused, Qt::Key_Escape);
    tab.settle();
    EXPECT_FALSE(tab.pane()->editing()->target());

    // Conflict: ⌘T for Clear Selection in place of ⌘D asks first, then moves it.
    const QString clear = QStringLiteral("vazari.clearSelection");
    QTest::mouseClick(tab.chip(clear, combo("d", 8).wordedText()), Qt::LeftButton);
    tab.settle();
    QTest::keyClick(focused, Qt::Key_T, Qt::ControlModifier);
    tab.settle();
    // Taken by value, since the proposal is still needed in the loop at the end, after the
    // confirming click has settled it.
    const auto pending = tab.pane()->editing()->pending();
    ASSERT_TRUE(pending);
    // Until the button is clicked the store is untouched: the action still has command with D.
    EXPECT_EQ(tab.keys.keys(clear), std::vector<KeyCombo>{combo("d", 8)});
    auto* yes = tab.pane()->row(clear)->findChild<QPushButton*>(QStringLiteral("confirmKey"));
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->text(), "Move It Here");
    EXPECT_TRUE(tab.pane()->rowTexts(clear).contains(tab.pane()->editing()->question(*pending)));
    QTest::mouseClick(yes, Qt::LeftButton);
    tab.settle();
    EXPECT_EQ(tab.keys.keys(clear), std::vector<KeyCombo>{combo("t", 8)});
    // The key moved rather than being shared: the actions it was taken from are left with an empty
    // list.
    for (const QString& from : pending->proposal.takesFrom) EXPECT_TRUE(tab.keys.keys(from).empty()) << from.toStdString();
}

TEST(KeyboardSettingsView, ImportsAppliesAsksAndRefusesWhatIsNoKeysFile) {
    QTemporaryDir dir;
    KeyboardTab tab;
    // A file made by changing one key and exporting.
    KeyShortcutStore other(lumora_shortcuts::catalog(), nullptr, QStringLiteral("keyboardShortcuts"));
    // The last argument names the key to replace, so the exported file gives Blackout option and
    // command with B where shift and command with B was.
    other.setKey(combo("b", 10), QStringLiteral("vazari.blackout"), combo("b", 12));
    const QString keysFile = dir.filePath("keys.json");
    {
        // The inner block closes the file as f goes out of scope. Without it the bytes could still
        // sit in the buffer when the import reads the file.
        QFile f(keysFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*other.exportData());
    }
    // Nothing of our own yet: applied at once, no question.
    tab.pane()->importFile(keysFile);
    tab.settle();
    EXPECT_TRUE(tab.asked.isEmpty());
    EXPECT_EQ(tab.keys.keys("vazari.blackout"), std::vector<KeyCombo>{combo("b", 10)});
    EXPECT_TRUE(tab.pane()->topNote().startsWith("Imported. "));

    // With keys of our own it asks; no keeps everything.
    tab.keys.setKey(combo("k", 10), QStringLiteral("vazari.blackout"), std::nullopt);
    // Read back from the store, so the checks that follow compare with what was really there
    // before each import.
    const auto before = tab.keys.keys("vazari.blackout");
    tab.answer = false;
    tab.pane()->importFile(keysFile);
    ASSERT_EQ(tab.asked.size(), 2);
    EXPECT_EQ(tab.keys.keys("vazari.blackout"), before);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool importError;
    };
    // The order matters: "too large" comes last because the check after the loop compares the note
    // it leaves. The names also serve as file names, and that file is read once more there.
    const Case cases[] = {
        {"not json", "hello", true},
        {"too large", QByteArray(2 * 1024 * 1024, ' '), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the import, so that the bytes are on disk when it reads them.
        f.close();
        tab.pane()->importFile(path);
        tab.settle();
        ASSERT_TRUE(tab.pane()->editing()->note());
        EXPECT_TRUE(tab.pane()->editing()->note()->problem);
        EXPECT_EQ(tab.keys.keys("vazari.blackout"), before);
    }
    // Over the size limit: refused by its size before anything is read.
    try {
        KeyShortcutStore::readKeysFile(dir.filePath("too large"));
        ADD_FAILURE();
    } catch (const KeyImportError& e) {
        EXPECT_EQ(e.kind, KeyImportError::Kind::tooLarge);
        // The note still comes from the last import of the loop, which failed on this same file,
        // so both messages must agree.
        EXPECT_EQ(tab.pane()->topNote(), e.message());
    }
    tab.pane()->importFile(dir.filePath("missing.json"));
    tab.settle();
    EXPECT_FALSE(tab.pane()->topNote().isEmpty());

    // Reset All asks, then every key is back.
    tab.answer = true;
    QTest::mouseClick(tab.pane()->resetAllButton(), Qt::LeftButton);
    tab.settle();
    // Only the default is left: both the imported key and the one added by hand are gone.
    EXPECT_EQ(tab.keys.keys("vazari.blackout"), std::vector<KeyCombo>{combo("b", 12)});
    EXPECT_EQ(tab.pane()->topNote(), "Every key is back to its default.");
    EXPECT_EQ(tab.pane()->summary(), "All defaults");
}

// Recording belongs to one window, and it must stop when the pane goes out of sight, or the store
// would go on waiting for a key nobody can see being asked for.
TEST(KeyboardSettingsView, RecordingListensOnlyInItsWindowAndEndsWhenThePaneLeaves) {
    KeyboardTab tab;
    QWidget other;
    other.setAttribute(Qt::WA_ShowWithoutActivating);  // the pane's window keeps the keyboard
    other.show();
    tab.window.activateWindow();
    tab.settle();
    const QString blackout = QStringLiteral("vazari.blackout");
    QTest::mouseClick(tab.chip(blackout, combo("b", 12).wordedText()), Qt::LeftButton);
    tab.settle();
    EXPECT_EQ(tab.keys.recordingWindow(), &tab.window);
    // A key in another window is that window's.
    QTest::keyClick(other.windowHandle(), Qt::Key_B, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(tab.keys.keys(blackout), std::vector<KeyCombo>{combo("b", 12)});
    EXPECT_TRUE(tab.pane()->editing()->target());

    // Placed by hand before hiding, to show that ending the recording leaves the note alone.
    tab.pane()->editing()->setNote(KeyEditing::Note{std::nullopt, "kept", false});
    // No events are run after this, so the recording has to end within hide() itself.
    tab.window.hide();
    EXPECT_FALSE(tab.pane()->editing()->target());
    EXPECT_EQ(tab.keys.recordingWindow(), nullptr);
    ASSERT_TRUE(tab.pane()->editing()->note());
    EXPECT_EQ(tab.pane()->editing()->note()->text, "kept");
}
