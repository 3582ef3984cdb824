/*
 * Turns key combinations into show store actions, room outline edits and hint texts. The key store
 * supplies the bindings in force, and raw ids become LumoraShortcut values before the code acts on
 * them. stageAction() and walkAction() only say which action a key means and leave carrying it out
 * to the caller, while roomDrawingShortcut() edits the shape it is given. performer() is the road
 * that minds the operator lock; perform() makes no such test itself.
 */
#include "keys/StoreShortcuts.h"

#include <QEvent>
#include <QPointer>
#include <QStringList>

#include "keys/KeyShortcutStore.h"
#include "model/geometry/PlanShape.h"
#include "store/ShowStore.h"

namespace lumora::store_shortcuts {

namespace {

constexpr double mirrorTolerance = 0.001;

// Needs an equal combination in the action's own list, and an action without an entry has none.
bool hasCombo(const KeyShortcutStore& keys, const QString& action, const KeyCombo& combo) {
    const auto it = keys.effective().constFind(action);
    if (it == keys.effective().cend()) return false;
    for (const KeyCombo& c : *it)
        if (c == combo) return true;
    return false;
}

// The order of the bindings matters: the first is the one hints show. An action with no entry and
// one with an empty list both give nothing, which also keeps front() off an empty list.
std::optional<KeyCombo> firstKey(const KeyShortcutStore& keys, LumoraShortcut action) {
    const auto it = keys.effective().constFind(rawValue(action));
    if (it == keys.effective().cend() || it->empty()) return std::nullopt;
    return it->front();
}

}  // namespace

bool perform(ShowStore& store, LumoraShortcut action) { return store.performShortcut(rawValue(action)); }

// An action not listed here stays usable under the lock, so a new one that must be held back needs
// its own case; the compiler won't ask for it because of the default.
bool heldBackWhileLocked(LumoraShortcut action) {
    switch (action) {
    case LumoraShortcut::busking:
    case LumoraShortcut::pasteAttribute:
    case LumoraShortcut::find:
    case LumoraShortcut::libraryDrawer:
    case LumoraShortcut::editLayout:
    case LumoraShortcut::stageDeselect:
    case LumoraShortcut::stageNext:
    case LumoraShortcut::stagePrevious:
    case LumoraShortcut::stageAddNext:
    case LumoraShortcut::stageAddPrevious:
    case LumoraShortcut::turnTrussLeft:
    case LumoraShortcut::turnTrussRight:
        return true;
    default:
        return false;
    }
}

// The returned function may outlive the store: QPointer turns null when the store is destroyed, so
// it must be tested before each use. An unknown id, a missing store and a held-back action all
// count as not handled.
std::function<bool(const QString&)> performer(ShowStore& store) {
    return [guarded = QPointer<ShowStore>(&store)](const QString& id) {
        const std::optional<LumoraShortcut> action = lumoraShortcutFromRaw(id);
        if (!guarded || !action) return false;
        if (guarded->locked() && heldBackWhileLocked(*action)) return false;
        return guarded->performShortcut(id);
    };
}

// Goes through the bindings of the stage's own actions for an exact match first, and only then
// asks the key store's broader lookup. A binding that includes option therefore wins over the
// fallback that drops it.
std::optional<LumoraShortcut> stageAction(const QString& key, KeyModifiers held, const KeyShortcutStore& keys) {
    for (const ShortcutAction& a : keys.catalog().actions()) {
        if (a.scope != QLatin1String("stage")) continue;
        const auto it = keys.effective().constFind(a.id);
        if (it == keys.effective().cend()) continue;
        for (const KeyCombo& c : *it)
            if (c.key == key && c.modifiers == held) return lumoraShortcutFromRaw(a.id);
    }
    KeyCombo combo;
    // Shift may be held as well: option+shift with a key is looked up as shift with that key. With
    // control or command down, the modifiers stay as they are.
    const bool optionAlone = held.contains(KeyModifiers::option()) && !held.contains(KeyModifiers::control()) &&
                             !held.contains(KeyModifiers::command());
    if (optionAlone) {
        combo = KeyCombo(key, held - KeyModifiers::option());
    } else {
        combo.key = key;
        combo.modifiers = held;
    }
    const std::optional<QString> id = keys.action(combo, {QStringLiteral("stage")});
    if (!id) return std::nullopt;
    return lumoraShortcutFromRaw(*id);
}

// Option and command are left in, so holding one stops the match unless the binding has it too. If
// two walk actions share a key, the earlier in this list wins.
std::optional<LumoraShortcut> walkAction(const QString& key, KeyModifiers held, const KeyShortcutStore& keys) {
    const KeyCombo combo(key, held - KeyModifiers::shift() - KeyModifiers::control());
    for (LumoraShortcut a : {LumoraShortcut::walkForward, LumoraShortcut::walkLeft, LumoraShortcut::walkBack,
                             LumoraShortcut::walkRight, LumoraShortcut::walkDown, LumoraShortcut::walkUp})
        if (hasCombo(keys, rawValue(a), combo)) return a;
    return std::nullopt;
}

bool roomDrawingShortcut(const KeyCombo& combo, const KeyShortcutStore& keys, const std::optional<MirrorLine>& mirror,
                         const std::function<void()>& willChange, PlanShape& shape) {
    const std::optional<QString> id = keys.action(combo, {QStringLiteral("roomDrawing")});
    const std::optional<LumoraShortcut> action = id ? lumoraShortcutFromRaw(*id) : std::nullopt;
    // The callback is optional, and calling an empty std::function would throw.
    const auto changing = [&] {
        if (willChange) willChange();
    };
    // A key without an action leaves `action` empty, which equals no shortcut, so it falls through
    // to the return of false below.
    if (action == LumoraShortcut::removeLastCorner) {
        if (shape.closed || shape.points.empty()) return false;
        changing();
        shape.points.pop_back();
        return true;
    }
    if (action != LumoraShortcut::closeShape || shape.closed) return false;
    // Without a mirror line, closing only sets the flag and adds no point, so the outline needs
    // three corners already.
    if (!mirror) {
        if (shape.points.size() < 3) return false;
        changing();
        shape.closed = true;
        return true;
    }
    // Try the mirrored outline on a copy, so the closure runs only when the outline really changes.
    PlanShape trial = shape;
    if (!trial.closeMirrored(*mirror, mirrorTolerance)) return false;
    // Runs while `shape` still holds the old outline, so the callback can read the state before
    // the change.
    changing();
    shape = std::move(trial);
    return true;
}

// A null event, or one of another type, means the command didn't come from a key press, so the
// menu key is judged instead.
bool isPasteAgainKey(const QEvent* event, const KeyShortcutStore& keys) {
    static const KeyCombo plainPaste = lumora_shortcuts::pasteAndMatchStyleKey();
    std::optional<KeyCombo> combo;
    if (event && event->type() == QEvent::KeyPress)
        combo = KeyCombo::fromEvent(event);
    else
        combo = keys.menuKey(rawValue(LumoraShortcut::pasteAgain));
    return combo && combo->key == plainPaste.key && combo->modifiers == plainPaste.modifiers;
}

QString hintKeyLabel(LumoraShortcut action, const KeyShortcutStore& keys) {
    const std::optional<KeyCombo> combo = firstKey(keys, action);
    if (!combo) return {};
    // Only the bare space bar gets the word; with modifiers it takes the label path below like
    // other keys.
    if (combo->key == QLatin1String("space") && combo->modifiers.isEmpty()) return QStringLiteral("Space");
    QString label;
    if (const NamedKey* named = NamedKey::lookup(combo->key))
        label = named->label;
    else if (combo->isPlainLetter())
        label = combo->key.toUpper();
    else
        label = combo->key;
    return combo->modifiers.symbols() + label;
}

std::optional<QString> stageHintKeys(const KeyShortcutStore& keys) {
    QString move;
    // This order makes the usual letters read "WASD". An action without a key adds nothing to the
    // text.
    for (LumoraShortcut a : {LumoraShortcut::walkForward, LumoraShortcut::walkLeft, LumoraShortcut::walkBack,
                             LumoraShortcut::walkRight})
        move += hintKeyLabel(a, keys);
    const QString up = hintKeyLabel(LumoraShortcut::walkUp, keys);
    const QString down = hintKeyLabel(LumoraShortcut::walkDown, keys);
    // Has to come before the run part, which is added unconditionally and would otherwise leave a
    // hint with no walking keys.
    if (move.isEmpty() && up.isEmpty() && down.isEmpty()) return std::nullopt;
    QStringList parts;
    if (!move.isEmpty()) parts << move + QStringLiteral(" move");
    if (!up.isEmpty()) parts << up + QStringLiteral(" up");
    if (!down.isEmpty()) parts << down + QStringLiteral(" down");
    // Control (the Super key here) held makes walking run.
    parts << KeyModifiers::control().symbols().chopped(1) + QStringLiteral(" run");
    return parts.join(QStringLiteral(", "));
}

}  // namespace lumora::store_shortcuts
