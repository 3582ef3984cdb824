#pragma once

#include <functional>

#include <QString>

namespace lumora {

class ShowStore;

// The library drawer pictures: the main window with the drawer open, tall, searching, showing
// loops and without media search, over demo media indexed in a folder of the run's own. Leaves
// the video wall, two imported pieces and a drawer 380 high in the show; removes its folder.
void shootMediaDrawer(ShowStore& store, const std::function<void(const QString& name)>& shoot);

}  // namespace lumora
