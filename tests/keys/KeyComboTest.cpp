/*
 * Pins down how key input becomes a KeyCombo, a key's text with a set of modifiers, and how that
 * value turns back into text and Qt key codes. Input arrives as file text, a Qt event, a Qt key
 * code or a typed character, and the tests expect one spelling from all of them, so that combos
 * from different sources compare equal. The table of named keys ties names to codes and characters
 * along the way. Many tests are tables walked by one loop, with a trace naming the case that
 * failed.
 */
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "KeysTestSupport.h"

#include "keys/KeyCombo.h"

using namespace lumora;
using namespace lumora::keys_test;

namespace {

// The type can be changed so that a test can also send a key release through the same conversion.
std::optional<KeyCombo> press(int key, Qt::KeyboardModifiers mods, const QString& text = {},
                              QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent event(type, key, mods, text);
    return KeyCombo::fromEvent(&event);
}

}  // namespace

TEST(KeyModifiers, SetOperationsKeepToTheFourBits) {
    // There is one bit per modifier, so the full set is 15 and the upper four bits of 0xFF are
    // dropped.
    EXPECT_EQ(KeyModifiers(0xFF).raw, 15);
    EXPECT_EQ((kCtl | kOpt | kShf | kCmd).raw, 15);
    EXPECT_EQ(((kCmd | kShf) - kShf), kCmd);
    // Shift is on both sides and cancels out; Command and Option are on one side each and stay.
    EXPECT_EQ(((kCmd | kShf) ^ (kShf | kOpt)), kCmd | kOpt);
    EXPECT_EQ(((kCmd | kShf) & (kShf | kOpt)), kShf);
    KeyModifiers m;
    EXPECT_TRUE(m.isEmpty());
    m.insert(kOpt);
    // Removing a modifier that isn't in the set changes nothing, so Option is left.
    m.remove(kCmd);
    EXPECT_EQ(m, kOpt);
    EXPECT_TRUE(kOpt.isSubset(kOpt | kCmd));
    // One missing modifier is enough to fail: Option is on the right, Control is not.
    EXPECT_FALSE((kOpt | kCtl).isSubset(kOpt | kCmd));
    EXPECT_TRUE(kOpt.isDisjoint(kCmd));
    EXPECT_TRUE((kOpt | kCmd).contains(kCmd));
}

TEST(KeyModifiers, QtCtrlIsCommandAndMetaIsControl) {
    EXPECT_EQ(KeyModifiers::fromQt(Qt::ControlModifier), kCmd);
    EXPECT_EQ(KeyModifiers::fromQt(Qt::MetaModifier), kCtl);
    EXPECT_EQ(KeyModifiers::fromQt(Qt::AltModifier), kOpt);
    // The keypad and group-switch flags have no bit among the four and fall away, so a keypad key
    // with Shift held gives the same set as Shift alone.
    EXPECT_EQ(KeyModifiers::fromQt(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier), kShf);
    // All 16 sets must survive the trip to Qt and back, so a change to one direction needs the
    // matching change in the other.
    for (std::uint8_t raw = 0; raw < 16; ++raw)
        EXPECT_EQ(KeyModifiers::fromQt(KeyModifiers(raw).toQt()).raw, raw);
}

// Fifteen keys come before the function keys, which puts f1 at index 15 and f20 at 34. The order
// is part of what is checked, so a key inserted in the middle breaks these lines.
TEST(NamedKey, TableHoldsTheThirtyFiveKeysInOrder) {
    const QStringList names = NamedKey::names();
    ASSERT_EQ(names.size(), 35);
    EXPECT_EQ(names.first(), "return");
    EXPECT_EQ(names[14], "end");
    EXPECT_EQ(names[15], "f1");
    EXPECT_EQ(names.last(), "f20");
    const NamedKey* f1 = NamedKey::lookup("F1");
    ASSERT_TRUE(f1);
    // Usages run in two blocks, f1 to f12 from 58 to 69 and f13 to f20 from 104 to 111, so one
    // offset from f1 would not do for all twenty.
    EXPECT_EQ(f1->hidUsage, 58);
    EXPECT_EQ(f1->scalar, 0xF704u);
    EXPECT_EQ(f1->appKitCode, 122);
    EXPECT_EQ(NamedKey::lookup("f12")->hidUsage, 69);
    EXPECT_EQ(NamedKey::lookup("f13")->hidUsage, 104);
    EXPECT_EQ(NamedKey::lookup("f20")->hidUsage, 111);
    // The characters of f1 and f20 lie 19 apart, as the key numbers do: 0xF704 + 19 = 0xF717.
    EXPECT_EQ(NamedKey::lookup("f20")->scalar, 0xF717u);
    EXPECT_EQ(NamedKey::lookup("f20")->appKitCode, 90);
    // The name "delete" means Backspace here; the Del key is "forwardDelete".
    EXPECT_EQ(NamedKey::byScalar(8)->name, "delete");
    // Character 25 is what Shift-Tab types, and it leads to the same key as a plain tab.
    EXPECT_EQ(NamedKey::byScalar(25)->name, "tab");
    // Lookup ignores case and hands back the table's own spelling; an unknown name gives null.
    EXPECT_EQ(NamedKey::lookup("FORWARDDELETE")->name, "forwardDelete");
    EXPECT_EQ(NamedKey::lookup("nope"), nullptr);
}

// Every named key: its file text, shown text and worded text, alone and with modifiers.
TEST(KeyCombo, TextsOfEveryNamedKey) {
    struct Case {
        const char* name;
        const char* label;
        const char* worded;
    };
    const Case cases[] = {
        {"return", "Return", "Return"},    {"enter", "Enter", "Enter"},
        {"escape", "Esc", "Esc"},          {"space", "Space", "Space"},
        {"tab", "Tab", "Tab"},             {"delete", "Backspace", "Backspace"},
        {"forwardDelete", "Del", "Del"},   {"left", "Left", "Left"},
        {"right", "Right", "Right"},       {"down", "Down", "Down"},
        {"up", "Up", "Up"},                {"pageUp", "PgUp", "Page Up"},
        {"pageDown", "PgDown", "Page Down"}, {"home", "Home", "Home"},
        {"end", "End", "End"},
    };
    // The cases keep bare pointers into the byte arrays below, so both lists are filled completely
    // before the first pointer is taken, and they must live as long as this one.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    std::vector<QByteArray> fNames;
    for (int n = 1; n <= 20; ++n) fNames.push_back(QByteArray("f") + QByteArray::number(n));
    std::vector<QByteArray> fLabels;
    for (int n = 1; n <= 20; ++n) fLabels.push_back(QByteArray("F") + QByteArray::number(n));
    for (int n = 0; n < 20; ++n) all.push_back({fNames[n].constData(), fLabels[n].constData(), fLabels[n].constData()});
    ASSERT_EQ(all.size(), 35u);

    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Starts from the upper-case name to show that the constructor restores the table's
        // spelling: "PAGEUP" becomes "pageUp".
        const KeyCombo plain(name.toUpper());
        EXPECT_EQ(plain.key, name);
        EXPECT_EQ(plain.fileString(), name);
        EXPECT_EQ(plain.description(), QString::fromUtf8(c.label));
        EXPECT_EQ(plain.wordedText(), QString::fromUtf8(c.worded));
        EXPECT_TRUE(plain.isUsable());
        EXPECT_FALSE(plain.isPlainLetter());

        // The two texts differ in order and in names: the file has "shift+cmd+", while the shown
        // text has "Ctrl+Shift+", as Command appears there as Ctrl.
        const KeyCombo held(name, kShf | kCmd);
        EXPECT_EQ(held.fileString(), "shift+cmd+" + name);
        EXPECT_EQ(held.description(), "Ctrl+Shift+" + QString::fromUtf8(c.label));
        EXPECT_EQ(held.wordedText(), "Ctrl+Shift+" + QString::fromUtf8(c.worded));
        EXPECT_EQ(KeyCombo::fromFileString(held.fileString()), held);

        const NamedKey* named = NamedKey::lookup(name);
        ASSERT_TRUE(named);
        // The empty text shows that a named key is found from its Qt code alone.
        EXPECT_EQ(KeyCombo::fromQtKey(named->qtKey, {}, Qt::ShiftModifier | Qt::ControlModifier), held);
    }
}

TEST(KeyCombo, NormalisesNamedKeysAndCapitals) {
    struct Case {
        QString in;
        QString key;
    };
    // Table names are matched in any case and a single letter is lowered. Longer text outside the
    // table stays as given: "AB" keeps its capitals, and "f21" is past the last function key.
    const Case cases[] = {
        {"F5", "f5"}, {"PAGEUP", "pageUp"}, {"Space", "space"}, {"A", "a"}, {"É", "é"},
        {"ab", "ab"}, {"AB", "AB"},          {"[", "["},        {"f21", "f21"}, {"+", "+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(KeyCombo(c.in, kCmd).key, c.key);
        EXPECT_EQ(KeyCombo(c.in, kCmd).modifiers, kCmd);
    }
}

TEST(KeyCombo, ParsesTheFileText) {
    struct Case {
        QString text;
        std::optional<KeyCombo> combo;
    };
    // Modifiers may come in any order or case, may repeat, and may have blanks around the whole. A
    // final plus is the key itself when another plus or nothing stands before it, as in "cmd++"
    // and "+"; in "cmd+" the key is missing, and there is no combo. A lone "cmd" is read as a key,
    // not as a modifier.
    const Case cases[] = {
        {"opt+cmd+delete", KeyCombo("delete", kOpt | kCmd)},
        {"cmd+opt+delete", KeyCombo("delete", kOpt | kCmd)},
        {"CMD+OPT+DELETE", KeyCombo("delete", kOpt | kCmd)},
        {" \topt+cmd+delete\t ", KeyCombo("delete", kOpt | kCmd)},
        {"cmd++", KeyCombo("+", kCmd)},
        {"+", KeyCombo("+")},
        {"cmd+K", KeyCombo("k", kCmd)},
        {"shift+cmd+PageDown", KeyCombo("pageDown", kShf | kCmd)},
        {"cmd+cmd+k", KeyCombo("k", kCmd)},
        {"ctrl+opt+shift+cmd+k", KeyCombo("k", kCtl | kOpt | kShf | kCmd)},
        {"cmd+ab", KeyCombo("ab", kCmd)},
        {"space", KeyCombo("space")},
        {"cmd", KeyCombo("cmd")},
        {"cmd+", std::nullopt},
        {"shift+cmd+", std::nullopt},
        {"k+", std::nullopt},
        {"", std::nullopt},
        {"  \t", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(KeyCombo::fromFileString(c.text), c.combo);
    }
    // Writing uses one fixed order, ctrl, opt, shift, cmd, however the combo was put together.
    EXPECT_EQ(KeyCombo("delete", kOpt | kCmd).fileString(), "opt+cmd+delete");
    EXPECT_EQ(KeyCombo("+", kCmd).fileString(), "cmd++");
    EXPECT_EQ(KeyCombo("k", kCtl | kOpt | kShf | kCmd).fileString(), "ctrl+opt+shift+cmd+k");
}

TEST(KeyCombo, ShownWordedAndListTexts) {
    // Shown text calls Control "Super" and Command "Ctrl", so "Ctrl" on screen and "ctrl" in the
    // file stand for different modifiers.
    EXPECT_EQ(KeyCombo("k", kCtl | kOpt | kShf | kCmd).description(), "Super+Ctrl+Alt+Shift+K");
    EXPECT_EQ(KeyCombo("[").description(), "[");
    EXPECT_EQ(KeyCombo("a", kShf | kCmd).description(), "Ctrl+Shift+A");
    EXPECT_EQ(KeyCombo("space", kOpt | kCmd).description(), "Ctrl+Alt+Space");
    EXPECT_EQ(KeyCombo("pageDown", kShf).description(), "Shift+PgDown");
    EXPECT_EQ(KeyCombo("pageDown", kShf).wordedText(), "Shift+Page Down");
    // Capitals on the label are for single characters; longer text outside the table is shown as
    // it is.
    EXPECT_EQ(KeyCombo("ab").keyLabel(), "ab");
    EXPECT_EQ(KeyCombo("é").keyLabel(), "É");

    EXPECT_EQ(KeyCombo::listText({}), "");
    EXPECT_EQ(KeyCombo::listText({KeyCombo("t", kCmd)}), "Ctrl+T");
    EXPECT_EQ(KeyCombo::listText({KeyCombo("right"), KeyCombo("down")}), "Right or Down");
    // Commas separate the items up to the last, which is joined with "or".
    EXPECT_EQ(KeyCombo::listText({KeyCombo("a"), KeyCombo("b"), KeyCombo("c")}), "A, B or C");
}

TEST(KeyCombo, FromKeyEvents) {
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::optional<KeyCombo> combo;
    };
    // Arrows and other named keys go by their code, whatever text comes with them. A symbol drops
    // Shift, since "?" already says it was held, while a letter keeps it, because "a" is stored in
    // lower case. Ctrl+A types U+0001, so its letter has to come from the key code. Without a
    // named key or a single character there is no combo.
    const Case cases[] = {
        {"right arrow whatever it types", Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, "x",
         KeyCombo("right", kShf | kCmd)},
        {"shifted symbol drops Shift", Qt::Key_Question, Qt::ShiftModifier | Qt::ControlModifier, "?",
         KeyCombo("?", kCmd)},
        {"shifted digit row", Qt::Key_NumberSign, Qt::ShiftModifier | Qt::ControlModifier, "#",
         KeyCombo("#", kCmd)},
        {"capital letter keeps Shift", Qt::Key_A, Qt::ShiftModifier, "A", KeyCombo("a", kShf)},
        {"Ctrl types a control character", Qt::Key_A, Qt::ControlModifier, "\x01", KeyCombo("a", kCmd)},
        {"Super is control", Qt::Key_L, Qt::MetaModifier, "l", KeyCombo("l", kCtl)},
        {"Shift-Tab arrives as back-tab", Qt::Key_Backtab, Qt::ShiftModifier, "", KeyCombo("tab", kShf)},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyCombo("enter")},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", KeyCombo("delete")},
        {"keypad digit", Qt::Key_5, Qt::KeypadModifier, "5", KeyCombo("5")},
        {"other layout's letter by its text", Qt::Key_unknown, Qt::NoModifier, "é", KeyCombo("é")},
        {"modifier alone", Qt::Key_Shift, Qt::ShiftModifier, "", std::nullopt},
        {"dead key", Qt::Key_Dead_Acute, Qt::NoModifier, "", std::nullopt},
        {"two characters typed", Qt::Key_unknown, Qt::NoModifier, "ab", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(press(c.key, c.mods, c.text), c.combo);
    }
    // Releases are converted like presses, so a caller that wants presses alone has to check the
    // event's type itself.
    EXPECT_EQ(press(Qt::Key_B, Qt::ControlModifier, "b", QEvent::KeyRelease), KeyCombo("b", kCmd));
    QEvent other(QEvent::MouseButtonPress);
    EXPECT_EQ(KeyCombo::fromEvent(&other), std::nullopt);
    EXPECT_EQ(KeyCombo::fromEvent(nullptr), std::nullopt);
}

TEST(KeyCombo, FromTypedCharacters) {
    struct Case {
        const char* what;
        QString key;
        QString typed;
        KeyModifiers mods;
        std::optional<KeyCombo> combo;
    };
    // A control character can mean two things, and Control decides: U+0009 is the ninth letter,
    // "i", with it and the tab key without it. U+0001 without Control matches no key, so nothing
    // comes back. With Shift, the typed "?" replaces the key "/"; with Command as well, "/" stays
    // and Shift is still dropped.
    const Case cases[] = {
        {"U+0001 with control", QString(QChar(1)), QString(QChar(1)), kCtl, KeyCombo("a", kCtl)},
        {"U+0001 alone", QString(QChar(1)), QString(QChar(1)), {}, std::nullopt},
        {"U+0003 with control", QString(QChar(3)), QString(QChar(3)), kCtl, KeyCombo("c", kCtl)},
        {"U+0003 alone is enter", QString(QChar(3)), QString(QChar(3)), {}, KeyCombo("enter")},
        {"U+0009 with control", QString(QChar(9)), QString(QChar(9)), kCtl, KeyCombo("i", kCtl)},
        {"U+0009 alone is tab", QString(QChar(9)), QString(QChar(9)), {}, KeyCombo("tab")},
        {"backspace", QString(QChar(8)), QString(QChar(8)), {}, KeyCombo("delete")},
        {"Shift-Tab's U+0019", QString(QChar(25)), QString(QChar(25)), kShf, KeyCombo("tab", kShf)},
        {"letter", "K", "K", kShf, KeyCombo("k", kShf)},
        {"shifted symbol from the typed text", "/", "?", kShf, KeyCombo("?")},
        {"symbol with Ctrl from the key", "/", "/", kCmd | kShf, KeyCombo("/", kCmd)},
        {"arrow's private-use character", QString(QChar(0xF702)), "", {}, KeyCombo("left")},
        {"nothing", "", "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeyCombo::fromCharacter(c.key, c.typed, c.mods), c.combo);
    }
}

TEST(KeyCombo, KeyEquivalentsForMenus) {
    for (int n = 1; n <= 20; ++n) {
        const QString f = QStringLiteral("f%1").arg(n);
        EXPECT_EQ(KeyCombo::keyEquivalent(f, false), std::nullopt) << n;
        // Counts on Qt numbering its function keys in a row, so f20 is Key_F1 + 19.
        EXPECT_EQ(KeyCombo::keyEquivalent(f, true), Qt::Key_F1 + n - 1) << n;
    }
    // The keypad's "enter" has no equivalent even with the flag set, unlike "return" below.
    EXPECT_EQ(KeyCombo::keyEquivalent("enter", true), std::nullopt);
    EXPECT_EQ(KeyCombo::keyEquivalent("f", false), Qt::Key_F);
    EXPECT_EQ(KeyCombo::keyEquivalent("f21", true), std::nullopt);
    EXPECT_EQ(KeyCombo::keyEquivalent("ab", true), std::nullopt);
    EXPECT_EQ(KeyCombo::keyEquivalent("return", false), Qt::Key_Return);
    EXPECT_EQ(KeyCombo::keyEquivalent("delete", false), Qt::Key_Backspace);
    EXPECT_EQ(KeyCombo::keyEquivalent("forwardDelete", false), Qt::Key_Delete);
    EXPECT_EQ(KeyCombo::keyEquivalent("[", false), Qt::Key_BracketLeft);
    EXPECT_EQ(KeyCombo::keyEquivalent("é", false), Qt::Key_Eacute);
    EXPECT_EQ(KeyCombo("b", kShf | kCmd).keyboardShortcut(false),
              QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_B));
    // The flag works here as in keyEquivalent: without it a function key yields no shortcut at
    // all.
    EXPECT_EQ(KeyCombo("f3").keyboardShortcut(false), std::nullopt);
}

TEST(KeyCombo, KeyTests) {
    struct Case {
        QString key;
        bool typable, usable, letter, digit;
        std::optional<int> function;
    };
    // Typable means one visible character, and usable adds the named keys, so the space key counts
    // as "space" but not as " ". An "e" followed by a combining accent is two code units yet
    // passes as one letter.
    const Case cases[] = {
        {"a", true, true, true, false, {}},
        {"7", true, true, false, true, {}},
        {"[", true, true, false, false, {}},
        {"e\u0301", true, true, true, false, {}},
        {" ", false, false, false, false, {}},
        {"\t", false, false, false, false, {}},
        {QString(QChar(0xF702)), false, false, false, false, {}},
        {QString(QChar(1)), false, false, false, false, {}},
        {"ab", false, false, false, false, {}},
        {"", false, false, false, false, {}},
        {"space", false, true, false, false, {}},
        {"f", true, true, true, false, {}},
        {"f1", false, true, false, false, 1},
        {"f20", false, true, false, false, 20},
        {"f0", false, false, false, false, {}},
        {"f21", false, false, false, false, {}},
        {"f+5", false, false, false, false, 5},
        {"f-1", false, false, false, false, {}},
        {"fx", false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(KeyCombo::isTypable(c.key), c.typable);
        KeyCombo combo;
        // Set directly, because the constructor would normalise the text before the checks could
        // see it.
        combo.key = c.key;
        EXPECT_EQ(combo.isUsable(), c.usable);
        EXPECT_EQ(combo.isPlainLetter(), c.letter);
        EXPECT_EQ(combo.isDigit(), c.digit);
        EXPECT_EQ(combo.functionKeyNumber(), c.function);
    }
    EXPECT_TRUE(KeyCombo("k", kCtl).hasCommandOrControl());
    EXPECT_TRUE(KeyCombo("k", kCmd | kShf).hasCommandOrControl());
    EXPECT_FALSE(KeyCombo("k", kOpt | kShf).hasCommandOrControl());
    // Option still leaves a letter as typed text, while Command or a function key does not.
    EXPECT_TRUE(KeyCombo("k", kOpt).typesText());
    EXPECT_FALSE(KeyCombo("f5", kOpt).typesText());
    EXPECT_FALSE(KeyCombo("k", kCmd).typesText());
}
