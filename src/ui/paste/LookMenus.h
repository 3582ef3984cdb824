#pragma once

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
// "Copy Look", "Paste Look" and "Paste Only", as the inspector's menus show them.
void addLookMenuItems(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids);
// The stage's right-click entries: "Copy Look", and with something copied "Paste Look" and a
// "Paste Only" submenu that leaves out what the store refuses.
void addStageLookMenu(QMenu* menu, ShowStore& store, const std::set<QUuid>& ids);

}  // namespace LookMenus
}  // namespace lumora
