/*
 * Puts a fixed drawn room and deck into the show and takes pictures of the views that depend on
 * them. The stage goes into the store first, since the camera modes, the wizard, the form and the
 * truss sheet are all built on that same store. The stage from before is copied at the start and
 * handed back at the end, and putting it back is left to the caller.
 */
#include "app/DrawnRoomShots.h"

#include <memory>

#include <QSizePolicy>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/RoomDrawing.h"
#include "store/ShowStore.h"
#include "ui/kit/Snapshot.h"
#include "ui/room/RoomDrawingView.h"
#include "ui/settings/StageShapeEditor.h"
#include "ui/stage/TrussEditor.h"

namespace lumora {

namespace {

// In metres: 16 × 0.0254 = 0.4064.
constexpr double kDrawnTrussSection = 0.4064;  // the 16-inch standard section

Stage drawnStage(Stage stage) {
    stage.room = Stage::Room::drawn;
    // Both outlines mirror about x = 5, and the deck stays inside the room: at y = 0 the room runs
    // from 3 to 7 and the deck from 3.4 to 6.6.
    stage.roomDrawing = {{3, 0}, {7, 0}, {10, 9}, {8.5, 10}, {1.5, 10}, {0, 9}};
    stage.deckDrawing = {{3.4, 0}, {6.6, 0}, {6.6, 1.6}, {5.6, 2.4}, {4.4, 2.4}, {3.4, 1.6}};
    stage.roomWidth = 30;
    stage.roomHeight = 9;
    stage.roomLength = 26;
    stage.rake = 9;
    stage.pitDepth = 3;
    return stage;
}

}  // namespace

Stage shootDrawnRoom(ShowStore& store, const QString& folder, const std::function<void(const QString& prefix)>& stageModes) {
    // A copy rather than a reference, because the next line replaces the stage in the store.
    const Stage kept = store.show().stage;
    store.updateStage(drawnStage(kept));
    store.scheduleSave();
    stageModes(QStringLiteral("drawn-stage-"));

    const LengthUnit units = currentLengthUnit(store.settings());
    for (const auto& [step, word] : {std::pair{RoomDrawing::Step::room, "room"}, std::pair{RoomDrawing::Step::stage, "stage"},
                                     std::pair{RoomDrawing::Step::size, "size"}}) {
        writeSnapshot(std::make_unique<RoomDrawingView>(&store, nullptr, units, step, std::nullopt),
                      QStringLiteral("draw-room-%1.png").arg(QLatin1String(word)), folder, 980, 720);
    }
    // Across the frame as in its popover, at its own height.
    auto* form = new StageShapeEditor(&store, {}, nullptr);
    // `Maximum` makes the size hint the upper limit, so the form does not stretch to fill the 640
    // high frame.
    form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    writeSnapshot(onPanelBackground(form, true, 16), QStringLiteral("room-and-stage.png"), folder, 380, 640);

    if (!store.show().trusses.empty()) store.setTrussSection(store.show().trusses.front().id, std::nullopt, kDrawnTrussSection);
    writeSnapshot(std::make_unique<TrussEditor>(store, nullptr), QStringLiteral("trusses.png"), folder, 760, 460);
    return kept;
}

}  // namespace lumora
