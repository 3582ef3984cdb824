/*
 * Answers what may be bound to what: which keys an application's actions and scopes have, which
 * combinations they can't take and which ones deserve a note. The constructor stores the lists and
 * indexes them by id; action() and scope() read those indexes, and the other lookups build on
 * them. check() gives the first reason to refuse a key, while warnings() gathers the notes for
 * one. problems() runs check() and scopesOverlap() over the catalogue's own defaults. The reserved
 * keys and function-key notes are static tables shared by all catalogues.
 */
#include "keys/ShortcutCatalog.h"

#include <QSet>

namespace lumora {
namespace {

// Named for the key on the keyboard, while the calls use the keys file's terms. Mixing the two up,
// say by using control() for Ctrl, would reserve Super+Q instead of Ctrl+Q.
constexpr KeyModifiers kCtrl = KeyModifiers::command();
constexpr KeyModifiers kSuper = KeyModifiers::control();
constexpr KeyModifiers kAlt = KeyModifiers::option();
constexpr KeyModifiers kShift = KeyModifiers::shift();

// The usual reserved combinations of a Linux desktop (GNOME, KDE Plasma, Xfce) and the standard keys
// Qt gives a Linux program's Edit commands (text fields keep them), in the file's terms: "cmd" is
// Ctrl, "ctrl" is Super, "opt" is Alt.
QHash<KeyCombo, QString> buildReservedKeys() {
    // Each value is either a command's name or a purpose that begins with "for ". check() chooses
    // its sentence by that prefix and by the exact words Undo and Redo, so a reworded value can
    // change the whole message.
    QHash<KeyCombo, QString> keys{
        {KeyCombo("q", kCtrl), "Quit"},
        {KeyCombo("w", kCtrl), "Close"},
        {KeyCombo(",", kCtrl), "Settings"},
        {KeyCombo("c", kCtrl), "Copy"},
        {KeyCombo("v", kCtrl), "Paste"},
        {KeyCombo("x", kCtrl), "Cut"},
        {KeyCombo("a", kCtrl), "Select All"},
        {KeyCombo("z", kCtrl), "Undo"},
        {KeyCombo("z", kShift | kCtrl), "Redo"},
        {KeyCombo("forwardDelete", kShift), "Cut"},
        // The Undo, Copy, Paste and Cut keys some keyboards have, which Qt reads as F14, F16, F18, F20.
        {KeyCombo("f14"), "Undo"},
        {KeyCombo("f16"), "Copy"},
        {KeyCombo("f18"), "Paste"},
        {KeyCombo("f20"), "Cut"},
        {KeyCombo("tab", kAlt), "for switching apps"},
        {KeyCombo("tab", kAlt | kShift), "for switching apps"},
        {KeyCombo("tab", kSuper), "for switching apps"},
        {KeyCombo("tab", kSuper | kShift), "for switching apps"},
        {KeyCombo("`", kAlt), "for switching windows"},
        {KeyCombo("`", kSuper), "for switching windows"},
        {KeyCombo("escape", kAlt), "for switching windows"},
        {KeyCombo("f6", kAlt), "for switching windows"},
        {KeyCombo("space", kSuper), "for switching input sources"},
        {KeyCombo("space", kSuper | kShift), "for switching input sources"},
        {KeyCombo("space", kCtrl), "for switching input methods"},
        {KeyCombo("space", kAlt), "for the window menu"},
        {KeyCombo("f1", kAlt), "for the app menu"},
        {KeyCombo("f2", kAlt), "for running a command"},
        {KeyCombo("f3", kAlt), "for the window menu"},
        {KeyCombo("f4", kAlt), "for closing the window"},
        {KeyCombo("f5", kAlt), "for restoring the window"},
        {KeyCombo("f7", kAlt), "for moving the window"},
        {KeyCombo("f8", kAlt), "for resizing the window"},
        {KeyCombo("f9", kAlt), "for hiding the window"},
        {KeyCombo("f10", kAlt), "for maximising the window"},
        {KeyCombo("f11", kAlt), "for making the window full screen"},
        {KeyCombo("f12", kAlt), "for keeping the window on top"},
        {KeyCombo("l", kSuper), "for locking the screen"},
        {KeyCombo("l", kAlt | kCtrl), "for locking the screen"},
        {KeyCombo("forwardDelete", kAlt | kCtrl), "for logging out"},
        {KeyCombo("delete", kAlt | kCtrl), "for stopping the desktop"},
        {KeyCombo("escape", kAlt | kCtrl), "for closing a window that hangs"},
        {KeyCombo("t", kAlt | kCtrl), "for a terminal"},
        {KeyCombo("d", kAlt | kCtrl), "for showing the desktop"},
        {KeyCombo("r", kAlt | kShift | kCtrl), "for recording the screen"},
        {KeyCombo("a", kSuper), "for the app grid"},
        {KeyCombo("d", kSuper), "for showing the desktop"},
        {KeyCombo("e", kSuper), "for the file manager"},
        {KeyCombo("h", kSuper), "for hiding the window"},
        {KeyCombo("m", kSuper), "for the notifications"},
        {KeyCombo("n", kSuper), "for the notifications"},
        {KeyCombo("v", kSuper), "for the notifications"},
        {KeyCombo("p", kSuper), "for switching displays"},
        {KeyCombo("s", kSuper), "for the system menu"},
        {KeyCombo("s", kSuper | kAlt), "for the screen reader"},
        {KeyCombo("left", kSuper), "for tiling windows"},
        {KeyCombo("right", kSuper), "for tiling windows"},
        {KeyCombo("up", kSuper), "for maximising the window"},
        {KeyCombo("down", kSuper), "for restoring the window"},
    };
    // insert() replaces the text of a combination that is already there, so a loop that repeats
    // one from the list above would silently win over it.
    for (const char* key : {"pageUp", "pageDown", "home", "end"}) {
        keys.insert(KeyCombo(key, kSuper), "for moving between workspaces");
        keys.insert(KeyCombo(key, kSuper | kShift), "for moving the window to another workspace");
    }
    for (const char* arrow : {"left", "right", "up", "down"}) {
        keys.insert(KeyCombo(arrow, kAlt | kCtrl), "for moving between workspaces");
        keys.insert(KeyCombo(arrow, kAlt | kShift | kCtrl), "for moving the window to another workspace");
        keys.insert(KeyCombo(arrow, kSuper | kShift), "for moving the window to another screen");
    }
    for (int n = 1; n <= 9; ++n) keys.insert(KeyCombo(QString::number(n), kSuper), "for the dock’s apps");
    // The key names are built to match the spelling used above, "f1" to "f12". Ctrl+Alt takes all
    // twelve, while Ctrl alone takes just the first four below, so Ctrl+F5 isn't reserved here.
    for (int n = 1; n <= 12; ++n)
        keys.insert(KeyCombo(QStringLiteral("f%1").arg(n), kAlt | kCtrl), "for switching to a text console");
    for (int n = 1; n <= 4; ++n) keys.insert(KeyCombo(QStringLiteral("f%1").arg(n), kCtrl), "for moving between workspaces");
    return keys;
}

}  // namespace

ShortcutCatalog::ShortcutCatalog(QString app, QString kind, std::vector<ShortcutAction> actions,
                                 std::vector<ShortcutScope> scopes, std::vector<KeyRule> rules, QStringList fixed)
    : app_(std::move(app)),
      kind_(std::move(kind)),
      actions_(std::move(actions)),
      scopes_(std::move(scopes)),
      rules_(std::move(rules)),
      fixed_(std::move(fixed)) {
    // Reads the members, as the parameters have been moved from by now. The contains() test keeps
    // the first of a repeated id, where insert() alone would keep the last: ids a, b, a give a→0
    // and b→1. Positions are stored, not pointers, so a copied catalogue's index still fits its
    // own vectors.
    for (qsizetype i = 0; i < qsizetype(actions_.size()); ++i)
        if (!actionIndex.contains(actions_[i].id)) actionIndex.insert(actions_[i].id, i);
    for (qsizetype i = 0; i < qsizetype(scopes_.size()); ++i)
        if (!scopeIndex.contains(scopes_[i].id)) scopeIndex.insert(scopes_[i].id, i);
}

// Built on the first call and kept until the program ends, so references and iterators into it
// stay good.
const QHash<KeyCombo, QString>& ShortcutCatalog::reservedKeyRules() {
    static const QHash<KeyCombo, QString> keys = buildReservedKeys();
    return keys;
}

// Looked up by the key's name alone, whatever modifiers go with it: Ctrl+F11 gets the same note as
// F11.
const QHash<QString, QString>& ShortcutCatalog::functionKeyWarnings() {
    static const QHash<QString, QString> notes{
        {"f11", QStringLiteral("The desktop may use F11 for a shortcut of its own, and then it never reaches the app.")},
        {"f12", QStringLiteral("The desktop may use F12 for a shortcut of its own (the system’s settings ▸ Keyboard ▸ "
                               "Shortcuts), and then it never reaches the app.")},
    };
    return notes;
}

// The pointer leads into this catalogue's own vector, so it must not outlive the catalogue. An
// unknown id gives null, and callers have to test for it.
const ShortcutAction* ShortcutCatalog::action(const QString& id) const {
    const auto it = actionIndex.constFind(id);
    return it == actionIndex.cend() ? nullptr : &actions_[*it];
}

const ShortcutScope* ShortcutCatalog::scope(const QString& id) const {
    const auto it = scopeIndex.constFind(id);
    return it == scopeIndex.cend() ? nullptr : &scopes_[*it];
}

// Symmetric: it is enough that one of the two scopes names the other in `alongside`. Equal ids
// overlap even when no such scope exists, but two different ids need both scopes to be known, even
// if one of them is an everywhere scope.
bool ShortcutCatalog::scopesOverlap(const QString& a, const QString& b) const {
    if (a == b) return true;
    const ShortcutScope* sa = scope(a);
    const ShortcutScope* sb = scope(b);
    if (!sa || !sb) return false;
    if (sa->everywhere || sb->everywhere) return true;
    return sa->alongside.contains(b) || sb->alongside.contains(a);
}

// The tests run from the general to the particular and the first refusal is returned, so their
// order decides which reason the user reads. An unknown scope skips the everywhere test but still
// meets the rules that name no scopes.
std::optional<QString> ShortcutCatalog::check(const KeyCombo& combo, const QString& scopeID) const {
    if (!combo.isUsable()) return QStringLiteral("That key can’t be used for a shortcut.");
    const QString shown = combo.description();
    if (const auto reserved = reservedKeyRules().constFind(combo); reserved != reservedKeyRules().cend()) {
        const QString& t = *reserved;
        // Undo and Redo come first because they need a sentence of their own. Ctrl+Z says it "is
        // Undo, which stays as it is", Alt+F4 "is the desktop’s, for closing the window", and
        // Ctrl+Q falls through to the last form.
        if (t == u"Undo" || t == u"Redo")
            return shown + " is " + t + ", which stays as it is: in a text field it undoes the typing.";
        if (t.startsWith(QStringLiteral("for "))) return shown + " is the desktop’s, " + t + ".";
        return shown + " is " + t + ", which stays as the desktop has it.";
    }
    // Plain Tab and Shift+Tab end here, as focus movement needs them. Alt+Tab and Super+Tab were
    // already refused as the desktop's, and Ctrl+Tab goes on to the later tests.
    if (combo.key == u"tab" && !combo.modifiers.contains(KeyModifiers::command()))
        return shown + " moves the keyboard from one control to the next.";
    if (const ShortcutScope* s = scope(scopeID);
        s && s->everywhere && !combo.hasCommandOrControl() && !combo.isFunctionKey())
        return "This works wherever the keyboard is, a text field too, so " + shown +
               " would fire while typing. Give it Ctrl or Super, or use an F-key.";
    // The first matching rule in list order supplies the message. Warn rules are passed over,
    // since they never stop a key from being given.
    for (const KeyRule& rule : rules_)
        if (rule.kind == KeyRule::Kind::refuse && rule.appliesIn(scopeID) && rule.applies(combo))
            return rule.message(combo);
    return std::nullopt;
}

// Collects every note instead of stopping at the first, the function key's before the rules'. It
// doesn't ask whether the key is allowed, so an empty list is no permission: that is check()'s
// answer.
QStringList ShortcutCatalog::warnings(const KeyCombo& combo, const QString& scopeID) const {
    QStringList notes;
    if (const auto note = functionKeyWarnings().constFind(combo.key); note != functionKeyWarnings().cend())
        notes << *note;
    for (const KeyRule& rule : rules_)
        if (rule.kind == KeyRule::Kind::warn && rule.appliesIn(scopeID) && rule.applies(combo))
            notes << rule.message(combo);
    return notes;
}

// Returns copies in catalogue order, and an empty list for a group no action has.
std::vector<ShortcutAction> ShortcutCatalog::actionsInGroup(const QString& group) const {
    std::vector<ShortcutAction> found;
    for (const ShortcutAction& a : actions_)
        if (a.group == group) found.push_back(a);
    return found;
}

// Groups come in the order of their first action: actions in groups A, B, A give A, B. Reordering
// the actions can therefore reorder the groups.
QStringList ShortcutCatalog::groups() const {
    QStringList groups;
    for (const ShortcutAction& a : actions_)
        if (!groups.contains(a.group)) groups << a.group;
    return groups;
}

QStringList ShortcutCatalog::problems() const {
    QStringList lines;
    QSet<QString> seen;
    for (const ShortcutAction& a : actions_) {
        // Tested before the insert, or every action would count as its own duplicate. An id used
        // three times gives two lines.
        if (seen.contains(a.id)) lines << a.id + " is there twice";
        seen.insert(a.id);
        if (!scope(a.scope)) lines << a.id + "'s scope " + a.scope + " isn't one";
        // Defaults must pass the same test as keys the user picks. Notes from warnings() are no
        // problem here.
        for (const KeyCombo& k : a.defaults)
            if (const auto m = check(k, a.scope)) lines << a.id + " " + k.fileString() + ": " + *m;
    }
    // Starting j after i compares each pair once and never an action with itself. Two actions may
    // share a key as long as their scopes can't be active together.
    for (size_t i = 0; i < actions_.size(); ++i)
        for (size_t j = i + 1; j < actions_.size(); ++j) {
            const ShortcutAction& a = actions_[i];
            const ShortcutAction& b = actions_[j];
            if (!scopesOverlap(a.scope, b.scope)) continue;
            // Only equal combinations count as a clash. The take-Shift flags play no part, so a
            // plain letter and the same letter with Shift can be defaults of two overlapping
            // actions.
            for (const KeyCombo& k : a.defaults)
                if (std::find(b.defaults.begin(), b.defaults.end(), k) != b.defaults.end())
                    lines << k.fileString() + " is " + a.id + "'s and " + b.id + "'s";
        }
    return lines;
}

}  // namespace lumora
