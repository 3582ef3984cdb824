#pragma once

#include <memory>

#include <QUuid>

namespace lumora {

class ShowStore;
class UndoRegistrar;

// Deletes the scene with its sub-scenes and their MIDI triggers, and registers the undo step that
// puts all of it back: each scene at its place, its triggers, and the scene on stage or open in
// Blind when it was one of them. Nothing for an id that names no scene.
void deleteSceneWithUndo(ShowStore& store, const QUuid& sceneID, const std::shared_ptr<UndoRegistrar>& undo);

}  // namespace lumora
