#pragma once

#include <vector>

#include "ui/scenes/model/SceneMenus.h"

class QMenu;

namespace lumora {

// Adds the entries to a real menu: actions, submenus and separators; destructive ones in red.
void fillSceneMenu(QMenu* menu, const std::vector<MenuEntry>& entries);

}  // namespace lumora
