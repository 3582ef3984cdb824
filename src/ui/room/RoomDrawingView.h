#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/PlanMap.h"
#include "model/geometry/RoomDrawing.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace lumora {

class KeyShortcutStore;
class LengthField;
class ShowStore;
class UndoRegistrar;

// The plan the wizard draws on: the current step's outline over the other one, with a grid.
// A press adds, closes, moves, inserts or (with Alt) removes a corner; the room-drawing keys close
// the outline or take back its last corner. Each gesture or key records once before its first change.
class PlanCanvas : public QWidget {
public:
    PlanCanvas(RoomDrawing* drawing, const KeyShortcutStore* keys, std::function<void()> changed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {940, 580}; }
    // Points within which a press takes a corner or an edge.
    static constexpr double grabPoints = 10;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    PlanMap map() const;
    PlanPoint snapped(const PlanPoint& p, const std::optional<PlanPoint>& before, const std::optional<PlanPoint>& after,
                      Qt::KeyboardModifiers modifiers) const;

    RoomDrawing* drawing;
    const KeyShortcutStore* keys;
    std::function<void()> changed;
    std::optional<int> dragging;
    QPointF pressedAt;
    bool recorded = false;  // the gesture under way has recorded its one undo step
};

// The "Draw the Room" window's view: Room, Stage and Size steps, writing the show only on Done.
// Done registers its undo step with `undo`, or with the show's history when none is given.
class RoomDrawingView : public QWidget {
public:
    RoomDrawingView(ShowStore* store, std::shared_ptr<UndoRegistrar> undo, LengthUnit unit,
                    RoomDrawing::Step firstStep = RoomDrawing::Step::room, QWidget* parent = nullptr);

    const RoomDrawing& drawing() const { return drawing_; }
    PlanCanvas* canvas() const { return canvas_; }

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
    QWidget* sizeStep = nullptr;
    QList<LengthField*> sizeFields;
    QLabel* help = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* nextButton = nullptr;
};

}  // namespace lumora
