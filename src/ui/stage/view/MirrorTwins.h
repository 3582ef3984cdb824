#pragma once

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QUuid>

#include "model/geometry/PlanShape.h"
#include "model/geometry/Vec3.h"
#include "model/rig/Truss.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora {

// The counterparts across the mirror line that follow a stage drag.
namespace MirrorTwins {

// The drags pair fixtures and members within this many metres of each other's mirror image.
inline constexpr double kTolerance = 0.05;

using Placed = std::vector<std::pair<QUuid, Vec3>>;

// The side of a stage point: −1, 0 within the tolerance of the line, +1; and its signed distance.
MirrorSide sideOf(const MirrorLine& line, const Vec3& p, double tolerance);
Vec3 mirrored(const MirrorLine& line, const Vec3& p);
// Each fixture's twin, both ways; fixtures on the line have none.
std::map<QUuid, QUuid> pairTwins(const Placed& fixtures, const MirrorLine& line, double tolerance);
// How each dragged fixture, and each undragged twin of one, follows the anchor's move.
std::map<QUuid, MirrorMotion> mirrorMotions(const Placed& fixtures, const std::set<QUuid>& dragged, const QUuid& anchor,
                                            const MirrorLine& line, double tolerance);
// A move as a fixture with that motion makes it.
Vec3 motionMove(const MirrorLine& line, MirrorMotion motion, const Vec3& move);

// A member's mirror for a drag: its twin, or that it is its own image and only slides along the line.
struct TrussTwin {
    std::optional<QUuid> twin;
    bool along = false;
    bool operator==(const TrussTwin&) const = default;
};
TrussTwin trussTwin(const Truss& truss, const std::vector<Truss>& trusses, const MirrorLine& line, double tolerance);

}  // namespace MirrorTwins
}  // namespace lumora
