#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QWidget>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/MirroredOutline.h"
#include "model/geometry/PlanMap.h"
#include "model/geometry/RoomDrawing.h"
#include "model/geometry/TracingImage.h"
#include "ui/room/PlanCanvasMarks.h"
#include "ui/stage/view/DrawingAids.h"

class QMenu;
class QNativeGestureEvent;

namespace lumora {

class KeyShortcutStore;
class ShowStore;

// The plan the wizard draws on: the current step's outline over the other one and the traced
// picture, with the grid, the mirror line and live measuring marks. A press adds, closes, moves,
// inserts or (with Alt) removes a corner; a right-click on a corner offers Remove Corner, and Delete
// takes out the corner under the pointer (window managers move windows on Alt+drag), snapped by the drawing aids; the room-drawing keys close
// the outline or take back its last corner. Each gesture or key records once before its first change.
// With Move & Size on and a picture traced, drags and pinches move and size the picture instead.
class PlanCanvas : public QWidget {
public:
    PlanCanvas(RoomDrawing* drawing, ShowStore* store, const KeyShortcutStore* keys, LengthUnit units,
               std::function<void()> changed, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {940, 580}; }

    // The frame drawn with: held still while a gesture lasts.
    PlanMap map() const;
    DrawingSettings aids() const;
    void setUnits(LengthUnit u);
    // The corner's menu at a point of the canvas; none off a corner.
    std::unique_ptr<QMenu> cornerMenu(QPointF at);

protected:
    bool event(QEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;

private:
    std::optional<TracingImage> trace() const;
    void setTrace(const TracingImage& t);
    bool movesTrace() const;
    void pinch(QNativeGestureEvent* e);
    void paintTrace(QPainter& p, const PlanMap& m, const TracingImage& t) const;
    void edited();
    // The corner of the current outline under a canvas point, and taking one out (with its mirror twin).
    std::optional<int> cornerAt(QPointF at) const;
    void removeCorner(int corner);

    RoomDrawing* drawing;
    ShowStore* store;
    const KeyShortcutStore* keys;
    LengthUnit units;
    std::function<void()> changed;

    std::optional<MirroredOutline::PlanPress> pressing;
    std::optional<PlanBounds> held;
    std::optional<QPointF> hover;
    std::optional<PlanPoint> traceFrom;
    std::optional<double> traceWidth;
    std::optional<QPointF> pinchAt;
    double magnification = 1;
    bool pictureDrag = false;
    QPointF pressedAt;
    bool recorded = false;  // the gesture under way has recorded its one undo step
    bool shift = false;     // as last seen, for the marks drawn while hovering
    struct TraceCache {
        qint64 key = 0;
        QSize size;
        QImage scaled;
    };
    mutable TraceCache traceCache;
    // Everything under the drawing: the grid, the ends, the reference's fill and the trace. Painted
    // again only when one of them or the view changes, so a drag repaints the drawing alone.
    struct BackdropKey {
        QSize size;
        qreal ratio = 0;
        PlanGridLines grid;
        bool snapsGrid = false;
        std::optional<QString> gridText;
        std::vector<QPointF> reference;
        qint64 trace = 0;
        PlanTraceFrame traceFrame;
        double traceOpacity = 0;
        int traceTurns = 0;
        bool movingTrace = false;
        bool operator==(const BackdropKey&) const = default;
    };
    struct Backdrop {
        std::optional<BackdropKey> key;
        QImage picture;
    };
    mutable Backdrop backdrop;
    void paintBackdrop(QImage& picture, const PlanMap& m, const BackdropKey& key, const std::optional<TracingImage>& t) const;
};

}  // namespace lumora
