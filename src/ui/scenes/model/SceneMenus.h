#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QUuid>

#include "model/scenes/VazarIcene.h"

namespace lumora {

class ShowStore;

// One entry of a menu as the panel builds it; the window turns it into a real menu. Entries that
// do not apply are left out, never disabled.
struct MenuEntry {
    enum class Kind { action, submenu, divider };
    Kind kind = Kind::action;
    QString title;
    bool destructive = false;
    std::function<void()> act;
    std::vector<MenuEntry> children;

    static MenuEntry action(QString title, std::function<void()> act, bool destructive = false);
    static MenuEntry submenu(QString title, std::vector<MenuEntry> children);
    static MenuEntry divider();
};

// What the scene menus ask of the panel around them.
struct ScenePanelActions {
    std::function<void(const VazarIcene&, bool instantly)> recall;
    std::function<void(const QString& suggestion, const std::optional<QUuid>& parent)> saveAs;
    std::function<void(const VazarIcene&)> edit;
    std::function<void(const VazarIcene&)> askDelete;  // the confirmation
    std::function<void(const QUuid&)> deleteNow;       // at once, with undo
};

namespace SceneMenus {

// The context menu of one of the show's own scenes, as the store is now.
std::vector<MenuEntry> sceneMenu(ShowStore& store, const VazarIcene& scene, const ScenePanelActions& actions);
// The submenu "Preset": "By Type …", a divider, every preset indented four spaces a level.
std::vector<MenuEntry> presetSubmenu(ShowStore& store, const VazarIcene& scene);
// Item 5 and 6: the new sub-scene item, then Move Up/Down/Out or "Make Sub-scene Of".
std::vector<MenuEntry> groupingItems(ShowStore& store, const VazarIcene& scene, const ScenePanelActions& actions);
// The suggestion for a new sub-scene of the scene's group: "Worship 3".
QString subSceneSuggestion(const ShowStore& store, const VazarIcene& scene);

// The titles of a menu, nested entries after their submenu's title indented by "> ", dividers as "—".
std::vector<QString> titles(const std::vector<MenuEntry>& entries);
// The entry with the title at any depth; null when none.
const MenuEntry* find(const std::vector<MenuEntry>& entries, const QString& title);

}  // namespace SceneMenus
}  // namespace lumora
