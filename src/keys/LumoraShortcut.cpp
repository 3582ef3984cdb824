/*
 * Builds the catalogue of Lumora's keyboard shortcuts: the actions with their default keys, the
 * scopes, the rules that refuse a key or warn about it, and fixed lines of help text. The tables
 * are built on first use and shared afterwards, and catalog() puts them together. One id table
 * ties the enum to the text ids. Scopes are plain strings, which must be spelled alike in the
 * actions, the scopes and the rules. The rules look up the reserved keys when they are asked about
 * a key, not when they are built.
 */
#include "keys/LumoraShortcut.h"

#include <QHash>

#include "keys/ShortcutCatalog.h"

namespace lumora {
namespace {

// The texts shown to the user call kCmd Ctrl, kOpt Alt and kControl Super, so kOpt | kShiftKey |
// kCmd with v reads as Ctrl+Alt+Shift+V.
constexpr KeyModifiers kCmd = KeyModifiers::command();
constexpr KeyModifiers kOpt = KeyModifiers::option();
constexpr KeyModifiers kShiftKey = KeyModifiers::shift();
constexpr KeyModifiers kControl = KeyModifiers::control();

struct ShortcutRow {
    LumoraShortcut shortcut;
    const char* id;
};

// The rows must stand in the order of the enum's values, because rawValue() uses the value as an
// index; a row out of place would silently give an action another one's id. The user's own keys
// are filed under these ids, so a renamed id no longer finds them. The part before the dot is not
// the scope: vazari.tapTempo is in the window scope.
constexpr ShortcutRow kShortcutIDs[] = {
    {LumoraShortcut::tapTempo, "vazari.tapTempo"},
    {LumoraShortcut::blackout, "vazari.blackout"},
    {LumoraShortcut::selectAll, "vazari.selectAll"},
    {LumoraShortcut::clearSelection, "vazari.clearSelection"},
    {LumoraShortcut::busking, "vazari.busking"},
    {LumoraShortcut::pasteAttribute, "edit.pasteAttribute"},
    {LumoraShortcut::pasteAgain, "edit.pasteAgain"},
    {LumoraShortcut::find, "edit.find"},
    {LumoraShortcut::libraryDrawer, "view.libraryDrawer"},
    {LumoraShortcut::lock, "window.lock"},
    {LumoraShortcut::editLayout, "window.editLayout"},
    {LumoraShortcut::stageDeselect, "stage.clearSelection"},
    {LumoraShortcut::stageNext, "stage.next"},
    {LumoraShortcut::stagePrevious, "stage.previous"},
    {LumoraShortcut::stageAddNext, "stage.addNext"},
    {LumoraShortcut::stageAddPrevious, "stage.addPrevious"},
    {LumoraShortcut::turnTrussLeft, "stage.turnTrussLeft"},
    {LumoraShortcut::turnTrussRight, "stage.turnTrussRight"},
    {LumoraShortcut::walkForward, "walk.forward"},
    {LumoraShortcut::walkBack, "walk.back"},
    {LumoraShortcut::walkLeft, "walk.left"},
    {LumoraShortcut::walkRight, "walk.right"},
    {LumoraShortcut::walkDown, "walk.down"},
    {LumoraShortcut::walkUp, "walk.up"},
    {LumoraShortcut::closeShape, "roomDrawing.close"},
    {LumoraShortcut::removeLastCorner, "roomDrawing.removeLast"},
};

// Labels are decoded as UTF-8 because some hold characters outside ASCII, such as the ellipsis in
// "Busking…".
ShortcutAction makeAction(LumoraShortcut s, const char* label, const char* group, const char* scope,
                          std::vector<KeyCombo> defaults) {
    return {rawValue(s), QString::fromUtf8(label), QString::fromUtf8(group), QString::fromUtf8(scope),
            std::move(defaults)};
}

// No combination appears twice among these defaults, so no action starts out competing with
// another for a key. Keep that when adding one, above all between stage, walk and roomDrawing.
// Order matters within an action too: a menu or button shows the first key, so a second one works
// without being seen.
std::vector<ShortcutAction> buildActions() {
    using S = LumoraShortcut;
    return {
        makeAction(S::tapTempo, "Tap Tempo", "Lights", "window", {KeyCombo("t", kCmd)}),
        makeAction(S::blackout, "Blackout", "Lights", "window", {KeyCombo("b", kShiftKey | kCmd)}),
        makeAction(S::selectAll, "Select All Fixtures", "Lights", "window", {KeyCombo("a", kShiftKey | kCmd)}),
        makeAction(S::clearSelection, "Clear Selection", "Lights", "window", {KeyCombo("d", kCmd)}),
        makeAction(S::busking, "Busking…", "Lights", "window", {KeyCombo("k", kShiftKey | kCmd)}),
        makeAction(S::pasteAttribute, "Paste Attribute…", "Edit", "window", {KeyCombo("v", kOpt | kCmd)}),
        makeAction(S::pasteAgain, "Paste Attribute Again", "Edit", "window",
                   {KeyCombo("v", kOpt | kShiftKey | kCmd)}),
        makeAction(S::find, "Find Media…", "Edit", "window", {KeyCombo("f", kCmd)}),
        makeAction(S::libraryDrawer, "Library Drawer", "View", "window", {KeyCombo("l", kCmd)}),
        makeAction(S::lock, "Lock or Unlock", "Main Window", "window", {KeyCombo("l", kShiftKey | kCmd)}),
        makeAction(S::editLayout, "Edit Layout or Done", "Main Window", "window", {KeyCombo("e", kCmd)}),
        makeAction(S::stageDeselect, "Clear Selection", "On the Stage", "stage", {KeyCombo("escape")}),
        makeAction(S::stageNext, "Next Fixture", "On the Stage", "stage", {KeyCombo("right"), KeyCombo("down")}),
        makeAction(S::stagePrevious, "Previous Fixture", "On the Stage", "stage", {KeyCombo("left"), KeyCombo("up")}),
        makeAction(S::stageAddNext, "Add the Next Fixture", "On the Stage", "stage",
                   {KeyCombo("right", kShiftKey), KeyCombo("down", kShiftKey)}),
        makeAction(S::stageAddPrevious, "Add the Previous Fixture", "On the Stage", "stage",
                   {KeyCombo("left", kShiftKey), KeyCombo("up", kShiftKey)}),
        makeAction(S::turnTrussLeft, "Turn the Truss or Beam Left", "On the Stage", "stage", {KeyCombo("[")}),
        makeAction(S::turnTrussRight, "Turn the Truss or Beam Right", "On the Stage", "stage", {KeyCombo("]")}),
        makeAction(S::walkForward, "Forward", "Moving the View", "walk", {KeyCombo("w")}),
        makeAction(S::walkBack, "Back", "Moving the View", "walk", {KeyCombo("s")}),
        makeAction(S::walkLeft, "Left", "Moving the View", "walk", {KeyCombo("a")}),
        makeAction(S::walkRight, "Right", "Moving the View", "walk", {KeyCombo("d")}),
        makeAction(S::walkDown, "Down", "Moving the View", "walk", {KeyCombo("e")}),
        makeAction(S::walkUp, "Up", "Moving the View", "walk", {KeyCombo("q"), KeyCombo("space")}),
        makeAction(S::closeShape, "Close the Shape", "Draw the Room", "roomDrawing", {KeyCombo("return")}),
        makeAction(S::removeLastCorner, "Take Back the Last Corner", "Draw the Room", "roomDrawing",
                   {KeyCombo("delete")}),
    };
}

// The ids are the strings that makeAction() receives and the rules list. The last member of a
// scope names other scopes by the same ids.
std::vector<ShortcutScope> buildScopes() {
    return {
        {"window",
         QStringLiteral("Menu commands anywhere, and the main window’s buttons while it’s in front, in a text "
                        "field too. The menu or the button shows the first key; F-keys and second keys work "
                        "without being shown."),
         true,
         {}},
        {"stage", QStringLiteral("While the stage has the keyboard (click it). Not while Lumora is locked."), false,
         {"walk"}},
        {"walk",
         QStringLiteral("With the pointer over the stage, in any view, nothing being typed in and no sheet up. "
                        "Held down to keep moving, as in a game: Super (or forward pressed twice) runs. In 3D, "
                        "Left and Right turn, and step sideways with the right button held."),
         false,
         {"stage", "roomDrawing"}},
        {"roomDrawing",
         QStringLiteral("In Draw the Room, while the drawing has the keyboard, before the shape is closed."), false,
         {}},
    };
}

// The message is a function so that it can name the key it refuses. It may count on a combination
// for which applies returned true. Passing nullopt leaves the rule without a list of scopes.
KeyRule refuseIn(std::optional<QSet<QString>> scopes, std::function<bool(const KeyCombo&)> applies,
                 std::function<QString(const KeyCombo&)> message) {
    return {KeyRule::Kind::refuse, std::move(scopes), std::move(applies), std::move(message)};
}

// The text is captured by value, since the rule outlives this call.
KeyRule warnIn(QSet<QString> scopes, std::function<bool(const KeyCombo&)> applies, QString message) {
    return {KeyRule::Kind::warn, std::move(scopes), std::move(applies),
            [message](const KeyCombo&) { return message; }};
}

std::function<QString(const KeyCombo&)> fixedText(QString text) {
    return [text](const KeyCombo&) { return text; };
}

// Together the walk rules leave a walking key no modifier but Alt, and none of the stage's
// reserved keys. Alt+W gets past them all, Shift+W and Ctrl+W do not, and Alt+F falls to the first
// rule because it opens the File menu.
std::vector<KeyRule> buildRules() {
    using namespace lumora_shortcuts;
    const QSet<QString> walk{"walk"};
    return {
        refuseIn(
            std::nullopt, [](const KeyCombo& c) { return menuKeysKept().contains(c); },
            [](const KeyCombo& c) {
                // The ending of the name picks the wording: "File menu" gives "opens Lumora’s File
                // menu", while "Keyboard Shortcuts" gives "is Keyboard Shortcuts in Lumora’s
                // menus". The values in menuKeysKept() therefore have to keep " menu" at the end
                // for the menu letters.
                const QString name = menuKeysKept().value(c);
                if (name.endsWith(QStringLiteral(" menu")))
                    return c.description() + " opens Lumora’s " + name +
                           QStringLiteral(", as Alt with a menu’s underlined letter does in every program.");
                return c.description() + " is " + name + QStringLiteral(" in Lumora’s menus, which stays as the desktop has it.");
            }),
        refuseIn(
            walk, [](const KeyCombo& c) { return c.modifiers.contains(kShiftKey); },
            fixedText(QStringLiteral("A walking key walks with Shift held too (Shift is for adding to the "
                                     "selection), so it can’t have it."))),
        refuseIn(
            walk, [](const KeyCombo& c) { return c.modifiers.contains(kControl); },
            fixedText(QStringLiteral("Super held runs, so a walking key can’t have it."))),
        refuseIn(
            walk, [](const KeyCombo& c) { return c.modifiers.contains(kCmd); },
            fixedText(QStringLiteral("Ctrl is the Aim key over the stage, so a walking key can’t have it."))),
        refuseIn(
            walk, [](const KeyCombo& c) { return stageKeysWalkingCannotHave().contains(c.key); },
            [](const KeyCombo& c) {
                // The combination is rebuilt without its modifiers because the rule goes by the
                // key alone: Alt+Left is refused with a text about the left arrow.
                return KeyCombo(c.key).wordedText() +
                       QStringLiteral(" belongs to the stage and its controls (the arrows step and nudge; Return "
                                      "and Esc press and cancel; Backspace takes back), so walking can’t have it.");
            }),
        refuseIn(
            QSet<QString>{"stage", "roomDrawing"},
            [](const KeyCombo& c) { return c.modifiers == kShiftKey && !stageKeys().contains(c.key); },
            [](const KeyCombo& c) {
                // The test compares the whole set of modifiers, so it catches Shift alone: Shift+G
                // is refused, Ctrl+Shift+G is not. Shift with an arrow passes because the arrows
                // are in stageKeys(), which the default keys for adding fixtures need.
                return "Over the stage, a walking key walks with Shift held too, so " + c.description() +
                       " is left to walking. A key without Shift answers Shift too.";
            }),
        warnIn({"window"}, [](const KeyCombo& c) { return c == pasteAndMatchStyleKey(); },
               QStringLiteral("In a text field Ctrl+Alt+Shift+V is Paste and Match Style. Paste Attribute Again "
                              "leaves it that; anything else does itself there instead.")),
        warnIn({"roomDrawing"}, [](const KeyCombo& c) { return c == KeyCombo("return"); },
               QStringLiteral("Return is also Next (or Done) in Draw the Room, when the drawing doesn’t take it.")),
        warnIn({"roomDrawing"}, [](const KeyCombo& c) { return c == KeyCombo("escape"); },
               QStringLiteral("Esc is also Cancel in Draw the Room, which closes it without saving.")),
    };
}

}  // namespace

// There is no bounds check: the value must be an enumerator that has its row in the table.
QString rawValue(LumoraShortcut shortcut) {
    return QString::fromLatin1(kShortcutIDs[static_cast<int>(shortcut)].id);
}

// Searches by the id's exact text, case included, so it doesn't depend on the order of the rows.
// An id without a row gives nothing.
std::optional<LumoraShortcut> lumoraShortcutFromRaw(const QString& id) {
    for (const ShortcutRow& row : kShortcutIDs)
        if (id == QLatin1String(row.id)) return row.shortcut;
    return std::nullopt;
}

namespace lumora_shortcuts {

// Taken from the id table, in its order, so a new row shows up here without a second list to keep
// up.
const std::vector<LumoraShortcut>& allCases() {
    static const std::vector<LumoraShortcut> cases = [] {
        std::vector<LumoraShortcut> all;
        for (const ShortcutRow& row : kShortcutIDs) all.push_back(row.shortcut);
        return all;
    }();
    return cases;
}

// The list is never changed once built, so the reference can be kept while the program runs.
const std::vector<ShortcutAction>& actions() {
    static const std::vector<ShortcutAction> list = buildActions();
    return list;
}

const std::vector<ShortcutScope>& scopes() {
    static const std::vector<ShortcutScope> list = buildScopes();
    return list;
}

// Building the rules calls none of their tests, so the key tables these use needn't exist yet.
const std::vector<KeyRule>& rules() {
    static const std::vector<KeyRule> list = buildRules();
    return list;
}

// This is text alone and nothing derives it from the tables. A change to menuKeysKept(), to
// stageKeysWalkingCannotHave() or to the Shift rule for the stage has to be repeated here by hand,
// or the help will contradict what is refused.
const QStringList& fixedLines() {
    static const QStringList lines{
        QStringLiteral("Copy Ctrl+C, Paste Ctrl+V, Cut Ctrl+X and Select All Ctrl+A: the desktop’s own. With the "
                       "stage in front, Ctrl+C and Ctrl+V copy and paste fixtures’ looks; in a text field, text."),
        QStringLiteral("Undo Ctrl+Z and Redo Ctrl+Shift+Z: in a text field being typed in they undo the typing; "
                       "on the stage Ctrl+Z takes back a paste, and in Draw the Room the last change."),
        QStringLiteral("The desktop’s own: Quit (Ctrl+Q), Close (Ctrl+W), Settings (Ctrl+,), and its keys for "
                       "switching apps, windows, input sources and workspaces and for locking the screen. In Lumora’s "
                       "menus: Keyboard Shortcuts (Ctrl+?), and Alt with a menu’s underlined letter opens that menu "
                       "(Alt+F, Alt+E, Alt+V, Alt+L, Alt+H)."),
        QStringLiteral("Hold Ctrl to aim (or tap it: Settings ▸ Stage): a key held down, not a shortcut. Over the "
                       "stage Super runs; the wheel zooms (in 3D it changes the lens), a right-button drag turns "
                       "the walker in 3D and moves Front and Top, and Alt-drag turns the 3D view too."),
        QStringLiteral("The arrows on the pan and tilt pad and the color wheel nudge them (Shift by more). Walking "
                       "never has the arrows, Return, Esc, Tab or Backspace; and Shift with a key walking could "
                       "have is walking’s, never the stage’s."),
        QStringLiteral("The sheets keep their own keys: Return, Esc, and in Paste Attribute the arrows and a "
                       "part’s letter. In Draw the Room, Shift keeps walls straight, and a right-click or Delete "
                       "over a corner takes it out."),
    };
    return lines;
}

// The first call builds the four tables on its way. Their builders must not call catalog() in
// turn, since entering a static's initialisation again from within it is undefined behaviour.
const ShortcutCatalog& catalog() {
    static const ShortcutCatalog c("Lumora", "lumora-keyboard", actions(), scopes(), rules(), fixedLines());
    return c;
}

// These are key names without modifiers, compared with KeyCombo's key. Two rules rest on them:
// they are exempt from the refusal of Shift on the stage, and all but Space are refused to
// walking.
const QSet<QString>& stageKeys() {
    static const QSet<QString> keys{"left",  "right", "up",     "down", "return",
                                    "enter", "space", "escape", "tab",  "delete"};
    return keys;
}

const QSet<QString>& stageKeysWalkingCannotHave() {
    static const QSet<QString> keys = [] {
        QSet<QString> k = stageKeys();
        // Space has to go because it is a default key for walking up, which the rule would
        // otherwise refuse. The set is a copy, so stageKeys() keeps it.
        k.remove("space");
        return k;
    }();
    return keys;
}

// Lookups match the whole combination, so Alt+F is kept while Alt+Shift+F is not. Keyboard
// Shortcuts is listed twice because on many layouts the question mark is typed as Shift with the
// slash, and the press can be described either way.
const QHash<KeyCombo, QString>& menuKeysKept() {
    static const QHash<KeyCombo, QString> keys{
        {KeyCombo("?", kCmd), "Keyboard Shortcuts"},
        {KeyCombo("/", kShiftKey | kCmd), "Keyboard Shortcuts"},
        // The menu bar's letters: Alt with one opens its menu from anywhere in the main window.
        {KeyCombo("f", kOpt), "File menu"},
        {KeyCombo("e", kOpt), "Edit menu"},
        {KeyCombo("v", kOpt), "View menu"},
        {KeyCombo("l", kOpt), "Lights menu"},
        {KeyCombo("h", kOpt), "Help menu"},
    };
    return keys;
}

// The same combination is the default of Paste Attribute Again. The rule that warns about it sees
// the key but not the action, so its text has to cover both that action and others.
KeyCombo pasteAndMatchStyleKey() { return KeyCombo("v", kOpt | kShiftKey | kCmd); }

// For these actions a held key should count as one press; a toggle that followed auto-repeat would
// keep switching back and forth. Any other id, an unknown one included, gives false, so stepping
// through fixtures and Paste Attribute Again are not held back here.
bool ignoresAutoRepeat(const QString& actionID) {
    static const QSet<QString> toggles{
        rawValue(LumoraShortcut::tapTempo),      rawValue(LumoraShortcut::blackout),
        rawValue(LumoraShortcut::busking),       rawValue(LumoraShortcut::libraryDrawer),
        rawValue(LumoraShortcut::lock),          rawValue(LumoraShortcut::editLayout),
        rawValue(LumoraShortcut::pasteAttribute), rawValue(LumoraShortcut::find),
    };
    return toggles.contains(actionID);
}

}  // namespace lumora_shortcuts
}  // namespace lumora
