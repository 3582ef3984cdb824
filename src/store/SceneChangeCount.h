#pragma once

#include "model/scenes/VazarIcene.h"

namespace lumora {

// What the Scenes panel counts as a scene's own changes: every attribute group it owns per
// fixture, its effects when it owns them, and the backdrops it owns. A scene with no map of its
// own counts only its effects.
int changeCount(const VazarIcene& scene);

}  // namespace lumora
