#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "model/geometry/Stage.h"
#include "model/geometry/Vec3.h"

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
    // What one press on the drawing does.
    struct Move {
        int corner = 0;
        bool operator==(const Move&) const = default;
    };
    struct Insert {
        int after = 0;
        PlanPoint at;
        bool operator==(const Insert&) const = default;
    };
    struct Remove {
        int corner = 0;
        bool operator==(const Remove&) const = default;
    };
    struct Add {
        bool operator==(const Add&) const = default;
    };
    struct Close {
        bool operator==(const Close&) const = default;
    };
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    using Press = std::variant<Move, Insert, Remove, Add, Close, Nothing>;

    struct EdgePoint {
        int after = 0;
        PlanPoint point;
        bool operator==(const EdgePoint&) const = default;
    };

    std::vector<PlanPoint> points;
    bool closed = false;

    bool operator==(const PlanShape&) const = default;

    // Keeps x and z of each corner; more than two corners make a closed outline.
    static PlanShape fromOutline(const std::vector<Vec3>& outline);

    // Closed, three corners or more, and bounds wider and deeper than 1e-6.
    bool isReady() const;
    Press press(const PlanPoint& at, double tolerance, bool removing) const;
    // Ties go to the lower index; a corner exactly at the tolerance counts.
    std::optional<int> nearestCorner(const PlanPoint& to, double within) const;
    // Ties go to the earlier edge; edges of squared length 1e-12 or less are skipped.
    std::optional<EdgePoint> nearestEdgePoint(const PlanPoint& to, double within) const;
    // The point becomes corner after + 1; returns that index.
    int insertCorner(int after, const PlanPoint& at);
    // Called on the room with the stage: every stage corner lies inside or within 1 % of the room's
    // larger side from a wall.
    bool encloses(const PlanShape& inner) const;

    // Closes an open outline with its mirror image when that has more than 2 corners and bounds
    // wider and deeper than 1e-6 m; whether it closed.
    bool closeMirrored(const MirrorLine& line, double tolerance);
};

// The lengths typed on the size step, in metres; an absent one follows the drawing.
struct PlanSizes {
    std::optional<double> roomWidth;
    std::optional<double> roomLength;
    std::optional<double> stageWidth;
    std::optional<double> stageDepth;

    bool operator==(const PlanSizes&) const = default;

    struct Resolved {
        double roomWidth = 0;
        double roomLength = 0;
        double stageWidth = 0;
        double stageDepth = 0;
        bool operator==(const Resolved&) const = default;
    };

    // Typed values win; untyped room sides keep the drawing's size and the stage follows the room's
    // scale. No drawing at all gives an 18 × 20 room and a 12 × 8 stage.
    Resolved resolved(const PlanShape& room, const PlanShape& deck) const;
    // The show's stage with the drawn room installed at the resolved sizes (each at least 0.5 m).
    Stage stage(const PlanShape& room, const PlanShape& deck, const Stage& base) const;
};

}  // namespace lumora
