#pragma once

#include <optional>
#include <set>

#include <QPointF>

#include "model/geometry/Stage.h"
#include "model/geometry/Vec3.h"
#include "model/screens/ScreenLayout.h"
#include "store/RigRecords.h"
#include "ui/stage/view/DrawingAids.h"
#include "ui/stage/view/StageCamera.h"

namespace lumora {

// The geometry of the stage's drags: pointer positions into stage motions. Pure functions of a
// camera; nil or a zero move where the picture gives nothing usable.
namespace StageDrag {

// A pointer travelling more than this many points is a drag; this far or less, a click.
inline constexpr double kClickTravel = 3;
// Knob and fixture hit distances, in points.
inline constexpr double kKnobReach = 10;
inline constexpr double kFixtureReach = 16;
// Shift locks a move to one axis once it is longer than this, in metres.
inline constexpr double kShiftLockLength = 0.15;
// Metres a move is rounded to.
inline constexpr double kMetricStep = 0.1;
inline constexpr double kImperialStep = 0.0762;

Vec3 axisVector(StageAxis axis);
// Where the ray under a view point meets a plane; none when it grazes the plane within about 2.9°
// or the plane lies behind it.
std::optional<Vec3> planeHit(const StageCamera& camera, QPointF at, const Vec3& point, const Vec3& normal);
// The pointer's plan angle round a pivot, atan2(dx, dz) in degrees; none nearer than `minimumRadius` points.
std::optional<double> planAngle(const StageCamera& camera, QPointF at, const Vec3& pivot, double minimumRadius);
// The whole degree (−180 … 179) that brings the arm's tip nearest the pointer, 0.1 point per degree
// away from `current` added.
std::optional<double> swingAngle(const StageCamera& camera, QPointF at, const Vec3& pivot, const Vec3& axis,
                                 const Vec3& arm, double length, double current);
// The move of the anchor along the allowed axes from one view point to another.
Vec3 axisMove(const StageCamera& camera, const std::set<StageAxis>& axes, QPointF from, QPointF to, const Vec3& anchor);

// One change of a move drag: the camera's move, the Shift lock, rounding and the grid.
struct MoveInput {
    QPointF start;
    QPointF current;
    Vec3 reference;
    std::set<StageAxis> axes;
    bool shift = false;
    std::optional<StageAxis> shiftLock;
    double lengthStep = kMetricStep;
    DrawingSettings aids;
};
struct MoveResult {
    Vec3 move;
    std::optional<StageAxis> shiftLock;  // the lock in force after this change
    bool operator==(const MoveResult&) const = default;
};
MoveResult stageMove(const StageCamera& camera, const MoveInput& in);
// The same rule given the camera's raw move: rounding, lock and grid alone.
MoveResult roundedMove(const Vec3& raw, const MoveInput& in);

// Where a dragged screen's centre goes for a move from where it stood at the press: its bottom
// edge kept on or above the floor under it.
Vec3 screenDragCentre(const ScreenCanvas& canvas, const Vec3& origin, const Vec3& move, const Stage& stage);
// The same for an area on its own placement: its lowest corner kept on or above the floor.
Vec3 areaDragCentre(const ScreenArea& area, const ScreenAreaPlacement& placement, const Vec3& origin, const Vec3& move,
                    const Stage& stage);

// Rounding to a step, halves away from zero, never −0.
double roundTo(double value, double step);
// Into (−180, 180].
double wrapDegrees(double a);
// A turn's step: whole degrees, or 15° steps with Shift.
double turnStep(double degrees, bool shift);

}  // namespace StageDrag
}  // namespace lumora
