/*
 * Pins down the console's list of actions and the rules for which keys they may have. The first
 * tests tie the enum, its raw ids and the catalogue together, and the later ones rely on that when
 * they go from an enum value to its catalogue entry. The key rules are asked by scope and not by
 * action, so the table of cases names an action just to get its scope. Expected texts are written
 * out in full, which means that rewording a message in the catalogue also means changing it here.
 */
#include <gtest/gtest.h>

#include "KeysTestSupport.h"

#include "keys/LumoraShortcut.h"
#include "keys/ShortcutCatalog.h"

using namespace lumora;
using namespace lumora::keys_test;

namespace {

const ShortcutCatalog& console() { return lumora_shortcuts::catalog(); }

// The looked-up action is dereferenced unchecked, so the id must be in the catalogue. IdsAreExact
// compares the two lists entry by entry.
QString scopeOf(LumoraShortcut s) { return console().action(rawValue(s))->scope; }

}  // namespace

TEST(LumoraShortcut, IdsAreExact) {
    // ASSERT and not EXPECT, because the loop below indexes both lists up to 25 and would read
    // past the end of a shorter one.
    ASSERT_EQ(lumora_shortcuts::allCases().size(), 26u);
    ASSERT_EQ(console().actions().size(), 26u);
    for (size_t i = 0; i < 26; ++i) {
        const LumoraShortcut s = lumora_shortcuts::allCases()[i];
        // The catalogue has to list the actions in the enum's order, not merely contain them.
        EXPECT_EQ(console().actions()[i].id, rawValue(s));
        EXPECT_EQ(lumoraShortcutFromRaw(rawValue(s)), s);
    }
    // These ids are the names under which keys are stored. With a changed id, a user's saved keys
    // would turn into the entry of an unknown action.
    EXPECT_EQ(rawValue(LumoraShortcut::tapTempo), "vazari.tapTempo");
    EXPECT_EQ(rawValue(LumoraShortcut::blackout), "vazari.blackout");
    // An id can differ from its enum name, so neither can be derived from the other.
    EXPECT_EQ(rawValue(LumoraShortcut::stageDeselect), "stage.clearSelection");
    EXPECT_EQ(rawValue(LumoraShortcut::removeLastCorner), "roomDrawing.removeLast");
    EXPECT_EQ(lumoraShortcutFromRaw("walk.up"), LumoraShortcut::walkUp);
    // Ids are matched with their exact case, and an unknown one gives nullopt.
    EXPECT_EQ(lumoraShortcutFromRaw("Walk.Up"), std::nullopt);
    EXPECT_EQ(lumoraShortcutFromRaw("walk.sideways"), std::nullopt);
}

TEST(LumoraShortcut, CatalogueIsSound) {
    // Compared with an empty list rather than tested for emptiness, so a failure prints the
    // problems themselves.
    EXPECT_EQ(console().problems(), QStringList{});
    EXPECT_EQ(console().app(), "Lumora");
    EXPECT_EQ(console().kind(), "lumora-keyboard");
    // The order of the groups is part of the check.
    EXPECT_EQ(console().groups(), (QStringList{"Lights", "Edit", "View", "Main Window", "On the Stage",
                                               "Moving the View", "Draw the Room"}));
    EXPECT_EQ(console().fixed().size(), 6);
    EXPECT_EQ(console().rules().size(), 9u);
    // This is why an F-key is passed over when the store picks an action's menu key.
    EXPECT_FALSE(console().functionKeysInMenus);
    EXPECT_EQ(console().action("walk.up")->defaults, (std::vector<KeyCombo>{KeyCombo("q"), KeyCombo("space")}));
    EXPECT_EQ(console().action("edit.pasteAgain")->defaults,
              std::vector<KeyCombo>{KeyCombo("v", kOpt | kShf | kCmd)});
    EXPECT_TRUE(console().scopesOverlap("window", "roomDrawing"));
    // Walking overlaps both the stage and Draw the Room, yet those two don't overlap each other.
    // Return can therefore serve both of them, while W can't be shared between walking and the
    // stage.
    EXPECT_TRUE(console().scopesOverlap("stage", "walk"));
    EXPECT_TRUE(console().scopesOverlap("roomDrawing", "walk"));
    EXPECT_FALSE(console().scopesOverlap("stage", "roomDrawing"));
}

TEST(LumoraShortcut, KeyRulesOfTheConsole) {
    using S = LumoraShortcut;
    // Endings shared by several refusals below.
    const QString menuSuffix = QStringLiteral(" in Lumora’s menus, which stays as the desktop has it.");
    const QString menuLetter = QStringLiteral(", as Alt with a menu’s underlined letter does in every program.");
    struct Case {
        const char* what;
        KeyCombo combo;
        LumoraShortcut action;
        // nullopt means the key is allowed.
        std::optional<QString> refusal;
        // Compared only when the key is allowed, so a refused case leaves it empty.
        QStringList warnings;
    };
    // The same key can fare differently by scope: Ctrl+Alt+Q is free for a window action but
    // refused for walking, where Ctrl is taken. Modifiers matter as much: Alt+E opens a menu and
    // is refused, while Alt+Shift+E is allowed on the stage.
    const Case cases[] = {
        // Lumora's menus on Linux have no Alt twins of Quit, Close and Minimize: those keys are free.
        {"Ctrl+Alt+Q to a window action", KeyCombo("q", kOpt | kCmd), S::tapTempo, std::nullopt, {}},
        {"Ctrl+Alt+W to a window action", KeyCombo("w", kOpt | kCmd), S::busking, std::nullopt, {}},
        {"Ctrl+Alt+M to a window action", KeyCombo("m", kOpt | kCmd), S::lock, std::nullopt, {}},
        {"Ctrl+Alt+Q to a walking action", KeyCombo("q", kOpt | kCmd), S::walkUp,
         "Ctrl is the Aim key over the stage, so a walking key can’t have it.", {}},
        {"Ctrl+? is Keyboard Shortcuts", KeyCombo("?", kCmd), S::stageNext, "Ctrl+? is Keyboard Shortcuts" + menuSuffix, {}},
        {"Ctrl+Shift+/ is Keyboard Shortcuts", KeyCombo("/", kShf | kCmd), S::lock,
         "Ctrl+Shift+/ is Keyboard Shortcuts" + menuSuffix, {}},
        {"Alt+E walking opens the Edit menu", KeyCombo("e", kOpt), S::walkDown,
         "Alt+E opens Lumora’s Edit menu" + menuLetter, {}},
        {"Alt+F on the stage opens the File menu", KeyCombo("f", kOpt), S::turnTrussLeft,
         "Alt+F opens Lumora’s File menu" + menuLetter, {}},
        {"Alt+L drawing the room opens the Lights menu", KeyCombo("l", kOpt), S::closeShape,
         "Alt+L opens Lumora’s Lights menu" + menuLetter, {}},
        {"Alt+H in the window types first", KeyCombo("h", kOpt), S::tapTempo,
         "This works wherever the keyboard is, a text field too, so Alt+H would fire while typing. Give it Ctrl or "
         "Super, or use an F-key.",
         {}},
        {"Alt+Shift+E on the stage is no menu's", KeyCombo("e", kOpt | kShf), S::stageNext, std::nullopt, {}},
        {"Alt+F5 is the desktop's", KeyCombo("f5", kOpt), S::blackout,
         "Alt+F5 is the desktop’s, for restoring the window.", {}},
        {"Shift+W walking", KeyCombo("w", kShf), S::walkForward,
         "A walking key walks with Shift held too (Shift is for adding to the selection), so it can’t have it.", {}},
        {"Super+W walking", KeyCombo("w", kCtl), S::walkForward, "Super held runs, so a walking key can’t have it.", {}},
        {"Ctrl+K walking", KeyCombo("k", kCmd), S::walkForward,
         "Ctrl is the Aim key over the stage, so a walking key can’t have it.", {}},
        {"Left walking", KeyCombo("left"), S::walkLeft,
         "Left belongs to the stage and its controls (the arrows step and nudge; Return and Esc press and cancel; "
         "Backspace takes back), so walking can’t have it.",
         {}},
        {"Alt+PgUp walking names the key in words", KeyCombo("pageUp", kOpt), S::walkUp, std::nullopt, {}},
        {"Alt+W walking", KeyCombo("w", kOpt), S::walkForward, std::nullopt, {}},
        {"Space walking", KeyCombo("space"), S::walkBack, std::nullopt, {}},
        {"Shift+X on the stage", KeyCombo("x", kShf), S::turnTrussLeft,
         "Over the stage, a walking key walks with Shift held too, so Shift+X is left to walking. A key without "
         "Shift answers Shift too.",
         {}},
        {"Shift+X drawing the room", KeyCombo("x", kShf), S::closeShape,
         "Over the stage, a walking key walks with Shift held too, so Shift+X is left to walking. A key without "
         "Shift answers Shift too.",
         {}},
        {"Shift+Right on the stage", KeyCombo("right", kShf), S::stageAddNext, std::nullopt, {}},
        {"Alt+Shift+X on the stage", KeyCombo("x", kOpt | kShf), S::stageNext, std::nullopt, {}},
        {"Return drawing the room", KeyCombo("return"), S::closeShape, std::nullopt,
         {"Return is also Next (or Done) in Draw the Room, when the drawing doesn’t take it."}},
        {"Esc drawing the room", KeyCombo("escape"), S::removeLastCorner, std::nullopt,
         {"Esc is also Cancel in Draw the Room, which closes it without saving."}},
        {"Return to the lock", KeyCombo("return"), S::lock,
         "This works wherever the keyboard is, a text field too, so Return would fire while typing. Give it Ctrl "
         "or Super, or use an F-key.",
         {}},
        {"Ctrl+Alt+Shift+V to a window action", KeyCombo("v", kOpt | kShf | kCmd), S::blackout, std::nullopt,
         {"In a text field Ctrl+Alt+Shift+V is Paste and Match Style. Paste Attribute Again leaves it that; "
          "anything else does itself there instead."}},
        {"Ctrl+Alt+Shift+V on the stage has no note", KeyCombo("v", kOpt | kShf | kCmd), S::stageNext, std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The walkUp case, for example, is checked against the walking scope, so its refusal
        // speaks of walking keys in general.
        const QString scope = scopeOf(c.action);
        EXPECT_EQ(console().check(c.combo, scope), c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(console().warnings(c.combo, scope), c.warnings);
        }
    }
    // The walking rule names PgUp in words.
    EXPECT_EQ(console().check(KeyCombo("escape"), "walk").value_or("").left(4), "Esc ");
}

// A held key goes on sending presses. A toggle would flip back and forth with them and a tap would
// be counted again and again, so such actions have to ignore the repeats.
TEST(LumoraShortcut, HeldKeysRepeatOnlyActionsThatNeitherToggleNorTap) {
    using S = LumoraShortcut;
    for (const S s : {S::tapTempo, S::blackout, S::lock, S::editLayout, S::libraryDrawer, S::busking})
        EXPECT_TRUE(lumora_shortcuts::ignoresAutoRepeat(rawValue(s))) << rawValue(s).toStdString();
    // Repeating these does no harm or is wanted, as when stepping along the stage.
    // S::clearSelection here is not the action with the id stage.clearSelection, which is
    // S::stageDeselect.
    for (const S s : {S::selectAll, S::clearSelection, S::pasteAgain, S::walkForward, S::stageNext})
        EXPECT_FALSE(lumora_shortcuts::ignoresAutoRepeat(rawValue(s))) << rawValue(s).toStdString();
}
