#pragma once

#include <vector>

#include <QPointF>
#include <QSizeF>

#include "model/geometry/StageGeometry.h"

namespace lumora {

struct PlanPoint;

// Frames a plan box in a view: centred, one scale for both axes, a margin kept free on every side.
// Larger plan y is lower on the screen, which puts the stage end at the top.
struct PlanMap {
    PlanBounds extent;
    QSizeF size;
    double margin = 44;

    // Points per metre; a box under 0.5 m a side is framed as 0.5 m, a view smaller than its
    // margins as 1 point.
    double scale() const;
    QPointF point(const PlanPoint& p) const;
    PlanPoint plan(const QPointF& v) const;
    double metres(double points) const { return points / scale(); }
    std::vector<QPointF> points(const std::vector<PlanPoint>& plan) const;
};

// The grid's step in metres: the snap step when snapping (and above 1e-6), else 1 m or one foot,
// doubled while it would be closer than 10 points on the screen (8 while snapping).
double planGridStep(double scale, bool snapsGrid, double snapStep, bool imperial);

// View positions of the grid's lines, at whole multiples of the step from plan 0, across the view.
struct PlanGridLines {
    std::vector<double> xs;
    std::vector<double> ys;
    bool operator==(const PlanGridLines&) const = default;
};
PlanGridLines planGridLines(const PlanMap& map, double step);

}  // namespace lumora
