/*
 * Checks how a shortcut catalogue judges key combinations: which it refuses and in what words,
 * which only draw a warning, which scopes can be live together, and what it finds wrong with its
 * own default keys. Each test but the last builds its catalogue with smallCatalog, so the answers
 * rest on four known scopes and not on the app's real shortcut list. A refusal is an optional
 * text: no value means the key may be used, and the tables compare whole sentences, so a change of
 * wording fails too. The last test walks the shared table of reserved keys and ties it to the text
 * form of a combo.
 */
#include <gtest/gtest.h>

#include "KeysTestSupport.h"

#include "keys/LumoraShortcut.h"
#include "keys/ShortcutCatalog.h"

using namespace lumora;
using namespace lumora::keys_test;

namespace {

// The shared end of the refusal for scopes that work everywhere. It starts with a space because
// the key's label goes straight before it, as in "so Shift+K" followed by " would fire while
// typing".
const QString kTyping = QStringLiteral(
    " would fire while typing. Give it Ctrl or Super, or use an F-key.");

// A small catalogue of its own: one everywhere scope, two that sit alongside, one apart.
ShortcutCatalog smallCatalog(std::vector<ShortcutAction> actions = {}, std::vector<KeyRule> rules = {}) {
    // Each row gives the id, the label, whether the scope works everywhere, and the ids it sits
    // alongside. Only board names pad, not the other way round, so the overlap test also shows
    // that naming the neighbour on one side is enough.
    std::vector<ShortcutScope> scopes{
        {"menu", "anywhere", true, {}},
        {"board", "on the board", false, {"pad"}},
        {"pad", "on the pad", false, {}},
        {"apart", "on its own", false, {}},
    };
    return ShortcutCatalog("Test", "test-keys", std::move(actions), std::move(scopes), std::move(rules), {});
}

// Builds a rule that looks at the key's name alone and ignores the modifiers, so a rule for f11
// also meets Ctrl+Shift+F11. Both lambdas capture by value because they outlive this call's
// parameters. No scope set means the rule holds everywhere, while an empty set means it holds
// nowhere.
KeyRule rule(KeyRule::Kind kind, std::optional<QSet<QString>> scopes, QString key, QString message) {
    return {kind, std::move(scopes), [key](const KeyCombo& c) { return c.key == key; },
            [message](const KeyCombo&) { return message; }};
}

}  // namespace

TEST(ShortcutCatalog, KeyCheck) {
    // No rules are given, so every refusal below comes from the checks built into the catalogue.
    const ShortcutCatalog catalog = smallCatalog();
    struct Case {
        const char* what;
        KeyCombo combo;
        QString scope;
        std::optional<QString> refusal;
    };
    // The labels are the Linux ones: kCmd reads as Ctrl, kCtl as Super and kOpt as Alt, in a fixed
    // order whatever the order of the flags. Reserved keys are refused even for the unknown scope
    // "nowhere". The typing rule needs a known scope that works everywhere, so plain K fails in
    // menu but passes on board and in "nowhere". Shift and Alt don't satisfy that rule, as both
    // can still type a character; Ctrl, Super or a function key does.
    const Case cases[] = {
        {"two characters", KeyCombo("ab", kCmd), "menu", "That key can’t be used for a shortcut."},
        {"two characters, not everywhere", KeyCombo("ab"), "board", "That key can’t be used for a shortcut."},
        {"Ctrl+Q everywhere", KeyCombo("q", kCmd), "menu", "Ctrl+Q is Quit, which stays as the desktop has it."},
        {"Ctrl+Q on the board", KeyCombo("q", kCmd), "board", "Ctrl+Q is Quit, which stays as the desktop has it."},
        {"Ctrl+Q in no known scope", KeyCombo("q", kCmd), "nowhere",
         "Ctrl+Q is Quit, which stays as the desktop has it."},
        {"Redo", KeyCombo("z", kShf | kCmd), "board",
         "Ctrl+Shift+Z is Redo, which stays as it is: in a text field it undoes the typing."},
        {"Undo", KeyCombo("z", kCmd), "menu",
         "Ctrl+Z is Undo, which stays as it is: in a text field it undoes the typing."},
        {"Super+Space", KeyCombo("space", kCtl), "board",
         "Super+Space is the desktop’s, for switching input sources."},
        {"Alt+Tab", KeyCombo("tab", kOpt), "board", "Alt+Tab is the desktop’s, for switching apps."},
        {"Super+Tab", KeyCombo("tab", kCtl), "board", "Super+Tab is the desktop’s, for switching apps."},
        {"Ctrl+Alt+F2", KeyCombo("f2", kOpt | kCmd), "menu",
         "Ctrl+Alt+F2 is the desktop’s, for switching to a text console."},
        {"Shift+Tab", KeyCombo("tab", kShf), "board", "Shift+Tab moves the keyboard from one control to the next."},
        {"plain Tab", KeyCombo("tab"), "pad", "Tab moves the keyboard from one control to the next."},
        {"Alt+Shift+Tab is the desktop's", KeyCombo("tab", kOpt | kShf), "pad",
         "Alt+Shift+Tab is the desktop’s, for switching apps."},
        {"Ctrl+Tab passes", KeyCombo("tab", kCmd), "board", std::nullopt},
        {"Ctrl+Alt+Tab passes", KeyCombo("tab", kOpt | kCmd), "menu", std::nullopt},
        {"plain letter everywhere", KeyCombo("k"), "menu", "This works wherever the keyboard is, a text field too, so K" + kTyping},
        {"Shift+letter everywhere", KeyCombo("k", kShf), "menu",
         "This works wherever the keyboard is, a text field too, so Shift+K" + kTyping},
        {"Alt+digit everywhere", KeyCombo("1", kOpt), "menu",
         "This works wherever the keyboard is, a text field too, so Alt+1" + kTyping},
        {"F5 everywhere", KeyCombo("f5"), "menu", std::nullopt},
        {"Shift+F5 everywhere", KeyCombo("f5", kShf), "menu", std::nullopt},
        {"Super+K everywhere", KeyCombo("k", kCtl), "menu", std::nullopt},
        {"plain letter on the board", KeyCombo("k"), "board", std::nullopt},
        {"Shift+letter on the pad", KeyCombo("k", kShf), "pad", std::nullopt},
        {"Alt+digit on the board", KeyCombo("1", kOpt), "board", std::nullopt},
        {"plain letter in no known scope", KeyCombo("k"), "nowhere", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share one expectation and the loop
        // goes on after a mismatch.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(catalog.check(c.combo, c.scope), c.refusal);
    }
}

// The keys a Linux desktop keeps, and those Qt gives the Edit commands on Linux (a text field keeps
// them), are refused in every scope in the desktop's words; keys only the other platform keeps are free.
TEST(ShortcutCatalog, LinuxDesktopAndTextFieldKeys) {
    const ShortcutCatalog catalog = smallCatalog();
    // The ending shared by the editing keys that the desktop keeps; Undo has a longer reason and
    // is written out in its row.
    const QString stays = QStringLiteral(", which stays as the desktop has it.");
    struct Case {
        const char* what;
        KeyCombo combo;
        QString scope;
        std::optional<QString> refusal;
    };
    // Modifiers must match exactly: Ctrl+F2 and Alt+F5 are taken, yet Ctrl+F5 is free. F14 and F16
    // are refused in menu although a bare function key passes the typing rule, because being
    // reserved is a separate reason. The texts use the shown names, so forwardDelete appears as
    // Del and pageDown as PgDown.
    const Case cases[] = {
        {"Shift+Del cuts in a text field", KeyCombo("forwardDelete", kShf), "board", "Shift+Del is Cut" + stays},
        {"the Undo key", KeyCombo("f14"), "menu", "F14 is Undo, which stays as it is: in a text field it undoes the typing."},
        {"the Copy key", KeyCombo("f16"), "menu", "F16 is Copy" + stays},
        {"the Paste key", KeyCombo("f18"), "pad", "F18 is Paste" + stays},
        {"the Cut key", KeyCombo("f20"), "menu", "F20 is Cut" + stays},
        {"Alt+F4", KeyCombo("f4", kOpt), "menu", "Alt+F4 is the desktop’s, for closing the window."},
        {"Alt+F5", KeyCombo("f5", kOpt), "menu", "Alt+F5 is the desktop’s, for restoring the window."},
        {"Alt+F1", KeyCombo("f1", kOpt), "menu", "Alt+F1 is the desktop’s, for the app menu."},
        {"Alt+Esc", KeyCombo("escape", kOpt), "board", "Alt+Esc is the desktop’s, for switching windows."},
        {"Super+`", KeyCombo("`", kCtl), "menu", "Super+` is the desktop’s, for switching windows."},
        {"Super+V", KeyCombo("v", kCtl), "menu", "Super+V is the desktop’s, for the notifications."},
        {"Super+3", KeyCombo("3", kCtl), "menu", "Super+3 is the desktop’s, for the dock’s apps."},
        {"Super+End", KeyCombo("end", kCtl), "board", "Super+End is the desktop’s, for moving between workspaces."},
        {"Super+Shift+PgDown", KeyCombo("pageDown", kCtl | kShf), "board",
         "Super+Shift+PgDown is the desktop’s, for moving the window to another workspace."},
        {"Ctrl+Alt+Shift+Up", KeyCombo("up", kCmd | kOpt | kShf), "board",
         "Ctrl+Alt+Shift+Up is the desktop’s, for moving the window to another workspace."},
        {"Super+Shift+Left", KeyCombo("left", kCtl | kShf), "board",
         "Super+Shift+Left is the desktop’s, for moving the window to another screen."},
        {"Ctrl+F2", KeyCombo("f2", kCmd), "menu", "Ctrl+F2 is the desktop’s, for moving between workspaces."},
        {"Ctrl+Alt+D", KeyCombo("d", kCmd | kOpt), "menu", "Ctrl+Alt+D is the desktop’s, for showing the desktop."},
        {"Super+Alt+S", KeyCombo("s", kCtl | kOpt), "menu", "Super+Alt+S is the desktop’s, for the screen reader."},
        {"Ctrl+F5 is free", KeyCombo("f5", kCmd), "menu", std::nullopt},
        {"Ctrl+Y is no Redo here", KeyCombo("y", kCmd), "menu", std::nullopt},
        {"Ctrl+Alt+Q is no Quit here", KeyCombo("q", kCmd | kOpt), "menu", std::nullopt},
        {"Ctrl+Alt+M is no Minimize here", KeyCombo("m", kCmd | kOpt), "menu", std::nullopt},
        {"Ctrl+H is no Hide here", KeyCombo("h", kCmd), "menu", std::nullopt},
        {"Ctrl+M is no Minimize here", KeyCombo("m", kCmd), "menu", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(catalog.check(c.combo, c.scope), c.refusal);
    }
}

TEST(ShortcutCatalog, RulesApplyByScopeAndKind) {
    // Three rules name x, two refusing and one warning, to show that scope, kind and order each
    // count. None of the keys used here without Ctrl is tried in menu, where the typing rule would
    // answer as well.
    const ShortcutCatalog catalog = smallCatalog(
        {}, {
                rule(KeyRule::Kind::refuse, QSet<QString>{"board"}, "x", "no x on the board"),
                rule(KeyRule::Kind::refuse, std::nullopt, "y", "no y anywhere"),
                rule(KeyRule::Kind::refuse, QSet<QString>{}, "z", "never said"),
                rule(KeyRule::Kind::warn, QSet<QString>{"board"}, "x", "x is noted"),
                rule(KeyRule::Kind::warn, std::nullopt, "f11", "F11 is noted"),
                rule(KeyRule::Kind::refuse, std::nullopt, "x", "second refusal"),
            });
    // The first refusal that applies gives the text. On board that is the first rule; on pad that
    // rule is out of scope, so the last one answers.
    EXPECT_EQ(catalog.check(KeyCombo("x"), "board"), "no x on the board");
    EXPECT_EQ(catalog.check(KeyCombo("x"), "pad"), "second refusal");
    EXPECT_EQ(catalog.check(KeyCombo("x"), "nowhere"), "second refusal");
    EXPECT_EQ(catalog.check(KeyCombo("y"), "nowhere"), "no y anywhere");
    // The rule for z has an empty scope set, so it applies in no scope and its message never
    // appears.
    EXPECT_EQ(catalog.check(KeyCombo("z"), "board"), std::nullopt);
    // A warning doesn't block: F11 has one, yet check returns no refusal.
    EXPECT_EQ(catalog.check(KeyCombo("f11", kCmd), "board"), std::nullopt);

    // Warnings are gathered apart from refusals, so x on board is both refused and noted, while y,
    // which has only a refusing rule, gives no warning.
    EXPECT_EQ(catalog.warnings(KeyCombo("x"), "board"), QStringList{"x is noted"});
    EXPECT_EQ(catalog.warnings(KeyCombo("x"), "pad"), QStringList{});
    EXPECT_EQ(catalog.warnings(KeyCombo("y"), "board"), QStringList{});
    // Two sources add up here: the built-in note for the function key comes first, then the rule's
    // own. Both are found although Ctrl and Shift are held.
    const QStringList f11 = catalog.warnings(KeyCombo("f11", kCmd | kShf), "pad");
    // Stops the test on a wrong count, before the list is indexed.
    ASSERT_EQ(f11.size(), 2);
    EXPECT_EQ(f11[0], ShortcutCatalog::functionKeyWarnings().value("f11"));
    EXPECT_EQ(f11[1], "F11 is noted");
    EXPECT_EQ(catalog.warnings(KeyCombo("f12"), "apart"), QStringList{ShortcutCatalog::functionKeyWarnings().value("f12")});
}

TEST(ShortcutCatalog, ScopesOverlap) {
    const ShortcutCatalog catalog = smallCatalog();
    struct Case {
        QString a, b;
        bool overlap;
    };
    // An everywhere scope overlaps any known scope, in either order. A scope overlaps itself even
    // when its id is unknown, but ghost against menu is false: working everywhere doesn't stretch
    // to ids that the catalogue lacks.
    const Case cases[] = {
        {"menu", "apart", true},    {"apart", "menu", true},  {"board", "pad", true},  {"pad", "board", true},
        {"board", "apart", false},  {"pad", "apart", false},  {"apart", "apart", true}, {"ghost", "ghost", true},
        {"ghost", "menu", false},   {"menu", "ghost", false}, {"ghost", "other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " " + c.b).toStdString());
        EXPECT_EQ(catalog.scopesOverlap(c.a, c.b), c.overlap);
    }
}

TEST(ShortcutCatalog, SelfCheck) {
    // An action with a known scope, a single id and an allowed key leaves the list of problems
    // empty.
    EXPECT_EQ(smallCatalog({{"a", "A", "G", "menu", {KeyCombo("k", kCmd)}}}).problems(), QStringList{});

    // Each default key is checked by itself, so only the first of the two is reported. The entry
    // gives the action's id, the key in its file form (cmd+q) and then the sentence that check
    // returns.
    const ShortcutCatalog quits = smallCatalog({{"quit", "Quit", "G", "menu", {KeyCombo("q", kCmd), KeyCombo("f5")}}});
    EXPECT_EQ(quits.problems(),
              QStringList{"quit cmd+q: Ctrl+Q is Quit, which stays as the desktop has it."});

    const ShortcutCatalog repeated = smallCatalog({
        {"a", "First", "G", "board", {}},
        {"b", "B", "G", "ghost", {}},
        {"a", "Second", "G", "board", {}},
        {"a", "Third", "G", "board", {}},
    });
    // Looking up a repeated id gives the first action that has it; the later ones can't be reached
    // by id.
    ASSERT_TRUE(repeated.action("a"));
    EXPECT_EQ(repeated.action("a")->label, "First");
    // Each repeat after the first adds an entry, so three actions called a give two. A scope that
    // doesn't exist is reported with the action that names it.
    EXPECT_EQ(repeated.problems(),
              (QStringList{"b's scope ghost isn't one", "a is there twice", "a is there twice"}));

    const ShortcutCatalog shared = smallCatalog({
        {"one", "One", "G", "board", {KeyCombo("k"), KeyCombo("j")}},
        {"two", "Two", "H", "pad", {KeyCombo("j"), KeyCombo("k")}},
        {"three", "Three", "H", "apart", {KeyCombo("k")}},
        {"four", "Four", "H", "menu", {KeyCombo("k", kCmd)}},
        {"five", "Five", "H", "apart", {KeyCombo("k", kCmd)}},
    });
    // Only keys in overlapping scopes clash. Board and pad overlap, so k and j are both reported,
    // in the order the first action lists them. Three also has plain k, but apart meets neither
    // scope. Cmd+k clashes because menu overlaps apart.
    EXPECT_EQ(shared.problems(), (QStringList{"k is one's and two's", "j is one's and two's",
                                              "cmd+k is four's and five's"}));
    // A group is listed once, where it first appears, and its actions keep catalogue order: two,
    // three, four, five for H.
    EXPECT_EQ(shared.groups(), (QStringList{"G", "H"}));
    ASSERT_EQ(shared.actionsInGroup("H").size(), 4u);
    EXPECT_EQ(shared.actionsInGroup("H")[1].id, "three");
    // Unknown names are no error: a group gives an empty list and a scope gives a null pointer,
    // which callers must test before use.
    EXPECT_TRUE(shared.actionsInGroup("none").empty());
    EXPECT_EQ(shared.scope("ghost"), nullptr);
    EXPECT_EQ(shared.scope("pad")->label, "on the pad");
}

TEST(ShortcutCatalog, ReservedKeysMatchWhatEventsDeliver) {
    // Every reserved key is stored as a key event makes it, or the check could never meet it.
    for (auto it = ShortcutCatalog::reservedKeyRules().begin(); it != ShortcutCatalog::reservedKeyRules().end(); ++it) {
        SCOPED_TRACE(it.key().fileString().toStdString());
        // Writing the combo out and reading it back must give the same one. A key name or modifier
        // that the reader normalises differently would fail here.
        EXPECT_EQ(KeyCombo::fromFileString(it.key().fileString()), it.key());
        EXPECT_TRUE(it.key().isUsable());
        EXPECT_FALSE(it.value().isEmpty());
    }
}
