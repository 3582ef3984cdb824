#pragma once

#include <optional>

#include <QString>

#include "model/scenes/SceneType.h"

namespace lumora {

struct SharedScene;
struct VazarIcene;

// Ties a scene to a controller scene: it takes the controller's name, id, lineage and (when it
// has one) type, and keeps its old name as a link so it still answers to it.
void adopt(VazarIcene& scene, const SharedScene& shared);

// The type a scene's name names: its normal form against each type's raw name, then its label.
std::optional<SceneType> sceneTypeFromSceneName(const QString& name);

// The text with control characters and line breaks made blanks, for one line of a log.
QString loggable(const QString& text);

}  // namespace lumora
