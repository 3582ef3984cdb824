#pragma once

#include <functional>
#include <set>

#include <QUuid>

class QMenu;

namespace lumora {

class ShowStore;

// The look clipboard's menus for a set of fixtures.
namespace LookMenus {

// "Paste Only": one item per single part, disabled where the store refuses it; the whole menu is
// disabled with nothing copied, while locked or without ids. The Edit menu's and the inspector's.
void fillPasteOnly(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids);
// "Copy Look", "Paste Look" and "Paste Only", as the inspector's menus show them. A menu that is
// kept and shown again follows the clipboard and the lock each time it opens; with a function for
// the ids, the items act on the ids of the moment they are chosen (the selection's, say).
void addLookMenuItems(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids);
void addLookMenuItems(QMenu* menu, ShowStore& store, std::function<std::set<QUuid>()> ids);
// The stage's right-click entries: "Copy Look", and with something copied "Paste Look" and a
// "Paste Only" submenu that leaves out what the store refuses (empty when it refuses every part).
// Built as the menu opens, so it shows the clipboard of that moment.
void addStageLookMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids);

}  // namespace LookMenus
}  // namespace lumora
