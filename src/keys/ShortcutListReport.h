#pragma once

#include <QJsonObject>

namespace lumora {

class KeyShortcutStore;
struct KeyCombo;
struct ShortcutAction;

// GET /keyboard-shortcuts: every action of the catalogue with its keys now, its defaults, whether
// the user changed it and its menu key, and the catalogue's notes on keys that can't be changed.
namespace shortcut_list {

QJsonObject report(const KeyShortcutStore& keys);
QJsonObject entry(const ShortcutAction& action, const KeyShortcutStore& keys);
// {"key": the keys file's form, "label": the symbols and the key's label}.
QJsonObject keyObject(const KeyCombo& combo);

}  // namespace shortcut_list
}  // namespace lumora
