#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/PlanMap.h"
#include "model/geometry/RoomDrawing.h"
#include "ui/room/PlanCanvas.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace lumora {

class KeyShortcutStore;
class LengthField;
class ShowStore;
class DrawingAidsControls;
class PlanPreview;
class UndoRegistrar;

// The "Draw the Room" window's view: Room, Stage and Size steps, writing the show only on Done.
// Done registers its undo step with `undo`, or with the show's history when none is given.
class RoomDrawingView : public QWidget {
public:
    RoomDrawingView(ShowStore* store, std::shared_ptr<UndoRegistrar> undo, LengthUnit unit,
                    RoomDrawing::Step firstStep = RoomDrawing::Step::room, std::optional<PlanShape> startingDeck = std::nullopt,
                    QWidget* parent = nullptr);

    const RoomDrawing& drawing() const { return drawing_; }
    PlanCanvas* canvas() const { return canvas_; }
    DrawingAidsControls* aidsControls() const { return aids_; }
    PlanPreview* preview() const { return preview_; }
    // Move & Size: drags and pinches move and size the traced picture instead of drawing.
    void setMovingTrace(bool on);

private:
    QWidget* makeSizeStep();
    void refresh();
    void done();

    ShowStore* store;
    std::shared_ptr<UndoRegistrar> undo;
    // The store's keys, or the catalogue's defaults when the store has none of its own.
    std::shared_ptr<const KeyShortcutStore> keys;
    LengthUnit unit;
    RoomDrawing drawing_;
    QList<QLabel*> stepNumbers;
    QList<QLabel*> stepTitles;
    QPushButton* undoButton = nullptr;
    QPushButton* clearButton = nullptr;
    QStackedWidget* area = nullptr;
    PlanCanvas* canvas_ = nullptr;
    DrawingAidsControls* aids_ = nullptr;
    QWidget* aidsDivider = nullptr;
    PlanPreview* preview_ = nullptr;
    QWidget* sizeStep = nullptr;
    QList<LengthField*> sizeFields;
    QLabel* help = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* nextButton = nullptr;
};

}  // namespace lumora
