#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "model/geometry/Stage.h"

namespace lumora {

// The line a drawing mirrors about: the stage's centre line (x) or a line across the stage (plan y).
struct MirrorLine {
    enum class Axis { centerLine, acrossStage };
    Axis axis = Axis::centerLine;
    double offset = 0;

    bool operator==(const MirrorLine&) const = default;

    static std::optional<Axis> axisFromRaw(const QString& raw);
    PlanPoint mirrored(const PlanPoint& p) const;
    // How far the point lies off the line.
    double distance(const PlanPoint& p) const;
    // An open outline completed with its mirror image, in reverse order; the first and last corner
    // add no image when they lie on the line within the tolerance. A closed outline comes back as it is.
    std::vector<PlanPoint> mirrorPoints(const std::vector<PlanPoint>& points, bool closed, double tolerance) const;
};

// An outline drawn in plan, in metres.
struct PlanShape {
    std::vector<PlanPoint> points;
    bool closed = false;

    bool operator==(const PlanShape&) const = default;

    // Closes an open outline with its mirror image when that has more than 2 corners and bounds
    // wider and deeper than 1e-6 m; whether it closed.
    bool closeMirrored(const MirrorLine& line, double tolerance);
};

}  // namespace lumora
