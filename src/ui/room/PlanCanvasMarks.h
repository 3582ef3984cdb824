#pragma once

#include <optional>
#include <vector>

#include <QLineF>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "model/geometry/LengthUnit.h"
#include "model/geometry/PlanMap.h"
#include "model/geometry/PlanShape.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora {

// What the plan canvas draws over the outline, worked out apart from the painter so each mark can
// be checked on its own.

// Points within which a press or a snap takes a corner, an edge or the mirror line.
inline constexpr double planGrabPoints = 9;

// A length as the plan writes it: feet and inches, or metres with `places` decimals.
QString planLengthText(double metres, LengthUnit units, int places = 1);

// "Grid 0.50 m" while grid snap is on; the snap step, not the step the lines are drawn at.
std::optional<QString> planGridText(const DrawingSettings& aids, LengthUnit units);

// "As drawn: W × D" from the outline's box, once it has two corners.
std::optional<QString> planSizeText(const PlanShape& shape, LengthUnit units);

// The angle step a mark is drawn on: 45° with Shift, else the aids' step while angle snap is on.
std::optional<double> planAngleStep(const DrawingSettings& aids, bool shift);

// The swept angle from the horizontal at `a` to the segment a → b.
struct PlanAngleMark {
    QPointF origin;
    QLineF reference;          // dashed, along the base direction
    std::vector<QPointF> arc;  // 17 points, none for 0°
    int degrees = 0;
    QPointF labelCentre;
    bool operator==(const PlanAngleMark&) const = default;
};
// None when there is no step, the segment is off the step or shorter than 24 points on the screen.
std::optional<PlanAngleMark> planAngleMark(const PlanMap& map, const PlanPoint& a, const PlanPoint& b,
                                           std::optional<double> step);

// The edge the next click would add, from the last corner to the snapped pointer.
struct PlanRubberBand {
    PlanPoint to;
    std::vector<QLineF> segments;  // the edge, and its mirror image while mirroring
    QString length;
    QPointF lengthAt;  // the text's leading edge
    std::optional<PlanAngleMark> angle;
    bool operator==(const PlanRubberBand&) const = default;
};
// Only for an open outline with corners, the pointer over the canvas and no corner dragged.
std::optional<PlanRubberBand> planRubberBand(const PlanMap& map, const PlanShape& shape, std::optional<QPointF> hover,
                                             bool dragging, const DrawingSettings& aids, bool shift, LengthUnit units);

// The angle marks from a dragged corner's neighbours, leaving out a neighbour that is its twin.
std::vector<PlanAngleMark> planDragGuides(const PlanMap& map, const PlanShape& shape, int dragged,
                                          std::optional<int> twin, std::optional<double> step);

struct PlanHandle {
    QPointF at;
    double radius = 4.5;
    bool white = false;  // the dragged corner or its twin
    bool ring = false;   // the first corner of an open outline
    bool operator==(const PlanHandle&) const = default;
};
std::vector<PlanHandle> planHandles(const PlanMap& map, const PlanShape& shape, std::optional<QPointF> hover,
                                    std::optional<int> dragged, std::optional<int> twin);

// The mirror line across the view with its label.
struct PlanMirrorMark {
    QLineF line;
    QString label;
    QPointF labelAt;  // the label's leading edge
    bool operator==(const PlanMirrorMark&) const = default;
};
std::optional<PlanMirrorMark> planMirrorMark(const PlanMap& map, const DrawingSettings& aids);

// The traced picture's frame on the screen: its centre and its turned footprint.
struct PlanTraceFrame {
    QPointF centre;
    QSizeF picture;    // before turning
    QSizeF footprint;  // after the quarter turns
    bool operator==(const PlanTraceFrame&) const = default;
};
PlanTraceFrame planTraceFrame(const PlanMap& map, const PlanPoint& centre, double width, QSize pixels, int quarterTurns);

}  // namespace lumora
