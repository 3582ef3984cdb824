#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "keys/KeyCombo.h"
#include "keys/LumoraShortcut.h"

class QEvent;

namespace lumora {

class KeyShortcutStore;
class ShowStore;
struct MirrorLine;
struct PlanShape;

// The keyboard's road into the show store: what the stage view, the room drawing and the paste
// commands ask of the keys, and the key monitor's performer.
namespace store_shortcuts {

// Carries the action out on the store, locked or not; whether it was handled.
bool perform(ShowStore& store, LumoraShortcut action);
// Keys the windows hold back while the operator lock is on: the main window's busking, paste
// attribute, find, library drawer and edit layout, and the stage's keys. Walking and the lock stay.
bool heldBackWhileLocked(LumoraShortcut action);
// For KeyMonitor::start, the main window's road: ids reach the store unless the lock holds them
// back (then the key goes on); nothing is handled once the store is gone.
std::function<bool(const QString&)> performer(ShowStore& store);

// The stage action bound to the key and held modifiers, else one bound without option when option
// alone is held.
std::optional<LumoraShortcut> stageAction(const QString& key, KeyModifiers held, const KeyShortcutStore& keys);
// The walk action bound to the key; shift and control held never stop a match.
std::optional<LumoraShortcut> walkAction(const QString& key, KeyModifiers held, const KeyShortcutStore& keys);
// Closes the outline or takes its last corner back. `willChange` runs once, just before the
// outline changes and only then. Whether the key was used.
bool roomDrawingShortcut(const KeyCombo& combo, const KeyShortcutStore& keys, const std::optional<MirrorLine>& mirror,
                         const std::function<void()>& willChange, PlanShape& shape);
// Whether the key is the plain-text paste key: the event's key when it is a key press, else
// paste-again's menu key.
bool isPasteAgainKey(const QEvent* event, const KeyShortcutStore& keys);
// The text shown for the action's first key; empty when it has none.
QString hintKeyLabel(LumoraShortcut action, const KeyShortcutStore& keys);
// "WASD move, Q up, E down, Super run": the hint of the walking keys; none without any.
std::optional<QString> stageHintKeys(const KeyShortcutStore& keys);

}  // namespace store_shortcuts
}  // namespace lumora
