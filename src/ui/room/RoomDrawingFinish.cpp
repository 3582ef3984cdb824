#include "ui/room/RoomDrawingFinish.h"

#include <optional>

#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

const QString roomDrawingUndoName = QStringLiteral("Draw the Room");

// Installs one stage and trace, moving the rig by the shift; registers the way back, which
// registers this again as the redo.
void installDrawnRoom(ShowStore* store, const std::weak_ptr<UndoRegistrar>& undo, const Stage& stage, const Vec3& shift,
                      const std::optional<TracingImage>& trace) {
    const Stage before = store->show().stage;
    const std::optional<TracingImage> traceBefore = store->drawingTrace();
    store->setRoom(stage, shift);
    store->scheduleSave();
    if (trace != traceBefore) store->setDrawingTrace(trace);
    if (auto registrar = undo.lock())
        registrar->registerUndo(roomDrawingUndoName, [store, undo, before, shift, traceBefore] {
            installDrawnRoom(store, undo, before, Vec3{} - shift, traceBefore);
        });
}

}  // namespace

bool finishRoomDrawing(ShowStore& store, const std::shared_ptr<UndoRegistrar>& undo, const RoomDrawing& drawing) {
    const std::optional<RoomDrawing::Finish> done = drawing.finish(store.show().stage, store.drawingTrace());
    if (!done) return false;
    installDrawnRoom(&store, undo, done->stage, done->shift, done->trace);
    return true;
}

}  // namespace lumora
