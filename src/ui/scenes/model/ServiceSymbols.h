#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/scenes/SceneType.h"

namespace lumora {

// The symbol a controller scene is drawn with. The controller may name one; only names in our
// own fixed table are taken, so a name never becomes a path and an unknown one falls back to the
// type's symbol ("square.stack" without a type).
QString controllerSceneSymbol(const std::optional<QString>& sent, const std::optional<SceneType>& type);
QString sceneTypeSymbol(const std::optional<SceneType>& type);
// The names the controller may send, each one we draw.
const std::vector<QString>& controllerSymbolTable();

}  // namespace lumora
