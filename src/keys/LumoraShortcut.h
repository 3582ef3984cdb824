#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "keys/KeyCombo.h"

namespace lumora {

class ShortcutCatalog;
struct KeyRule;
struct ShortcutAction;
struct ShortcutScope;

// The console's actions that take keys. Their ids are the keys file's format: never rename one.
enum class LumoraShortcut {
    tapTempo,
    blackout,
    selectAll,
    clearSelection,
    busking,
    pasteAttribute,
    pasteAgain,
    find,
    libraryDrawer,
    lock,
    editLayout,
    stageDeselect,
    stageNext,
    stagePrevious,
    stageAddNext,
    stageAddPrevious,
    turnTrussLeft,
    turnTrussRight,
    walkForward,
    walkBack,
    walkLeft,
    walkRight,
    walkDown,
    walkUp,
    closeShape,
    removeLastCorner,
};

QString rawValue(LumoraShortcut shortcut);
// Exact, case-sensitive.
std::optional<LumoraShortcut> lumoraShortcutFromRaw(const QString& id);

namespace lumora_shortcuts {

const std::vector<LumoraShortcut>& allCases();
const std::vector<ShortcutAction>& actions();
const std::vector<ShortcutScope>& scopes();
const std::vector<KeyRule>& rules();
const QStringList& fixedLines();
const ShortcutCatalog& catalog();

const QSet<QString>& stageKeys();
const QSet<QString>& stageKeysWalkingCannotHave();
// The keys of Lumora's own menus that are no action's: a command's name, or "… menu" for the Alt
// key that opens that menu.
const QHash<KeyCombo, QString>& menuKeysKept();
KeyCombo pasteAndMatchStyleKey();

// Actions that toggle or tap: a held key fires them once, never at the key-repeat rate.
bool ignoresAutoRepeat(const QString& actionID);

}  // namespace lumora_shortcuts
}  // namespace lumora
