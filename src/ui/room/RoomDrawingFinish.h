#pragma once

#include <memory>

#include "model/geometry/RoomDrawing.h"

namespace lumora {

class ShowStore;
class UndoRegistrar;

// Done: installs the drawn stage, moves the rig with it, keeps the trace under the drawing, and
// registers one undo step "Draw the Room" that puts back the stage, the rig and the trace.
// False, changing nothing, while either outline is not ready.
bool finishRoomDrawing(ShowStore& store, const std::shared_ptr<UndoRegistrar>& undo, const RoomDrawing& drawing);

}  // namespace lumora
