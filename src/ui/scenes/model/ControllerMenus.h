#pragma once

#include <vector>

#include "model/scenes/SharedSceneList.h"
#include "store/OrvaneLook.h"
#include "ui/scenes/model/SceneMenus.h"

namespace lumora {

class ShowStore;

namespace ControllerMenus {

// The menu of a scene row of the controller's list: the own look's scene menu with sub-scenes for
// the parts that lack one, or bringing up what answers it and giving it a look of its own.
std::vector<MenuEntry> controllerSceneMenu(ShowStore& store, const SharedScene& scene, const OrvaneLook& look,
                                           const ScenePanelActions& actions);

}  // namespace ControllerMenus
}  // namespace lumora
