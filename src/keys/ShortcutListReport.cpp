#include "keys/ShortcutListReport.h"

#include <QJsonArray>

#include "keys/KeyShortcutStore.h"

namespace lumora::shortcut_list {

QJsonObject keyObject(const KeyCombo& combo) { return {{"key", combo.fileString()}, {"label", combo.description()}}; }

namespace {

// The controller app has always been given the lights' group under the console's old word; the
// API keeps it, whatever the settings window calls the group.
QString apiGroup(const QString& group) { return group == QLatin1String("Lights") ? QStringLiteral("Vazari") : group; }

}  // namespace

QJsonObject entry(const ShortcutAction& action, const KeyShortcutStore& keys) {
    QJsonArray now, defaults;
    for (const KeyCombo& combo : keys.keys(action.id)) now.append(keyObject(combo));
    for (const KeyCombo& combo : action.defaults) defaults.append(keyObject(combo));
    const bool changed = keys.file().keys.count(action.id) > 0 && keys.catalog().action(action.id) != nullptr;
    QJsonObject o{{"id", action.id},           {"label", action.label}, {"group", apiGroup(action.group)}, {"scope", action.scope},
                  {"keys", now},               {"defaults", defaults},  {"changed", changed}};
    if (const auto menu = keys.menuKey(action.id)) o.insert("menu", keyObject(*menu));
    return o;
}

QJsonObject report(const KeyShortcutStore& keys) {
    QJsonArray actions;
    for (const ShortcutAction& action : keys.catalog().actions()) actions.append(entry(action, keys));
    return {{"actions", actions}, {"fixed", QJsonArray::fromStringList(keys.catalog().fixed())}};
}

}  // namespace lumora::shortcut_list
