#pragma once

#include <optional>

#include <QWidget>

#include "model/look/LightEffect.h"
#include "ui/inspector/rules/PositionGraphMath.h"

namespace lumora {

class InspectorContext;

// The chart of a position effect: each fixture's box and path, a dot where the engine has it now
// and a ring where the look aims it. Dragging resizes or moves every box at once, kept inside each
// fixture's travel.
class PositionGraphView : public QWidget {
public:
    PositionGraphView(InspectorContext& context, LightEffect effect, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {300, 150}; }
    GraphFrame frame() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    PositionGraph::Boxed boxed() const;
    InspectorContext& context;
    LightEffect effect;
    PositionGraph::Reach reach;
    std::map<QUuid, PanTilt> aimed;
    struct Drag {
        PositionGraph::Grab grab;
        std::map<QUuid, PanTiltBox> start;
        GraphFrame frame;
        QPointF from;
    };
    std::optional<Drag> drag;
};

// Pattern, graph, Aim to set, beats and reverse, and spread of one position effect. Every control
// refits the effect's entry to where its fixtures are now before the store takes it.
QWidget* makePositionEffectEditor(InspectorContext& context, const LightEffect& effect, QWidget* parent);

}  // namespace lumora
