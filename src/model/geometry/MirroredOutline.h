#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "model/geometry/PlanShape.h"

namespace lumora {

// Drawing half of a symmetrical room or deck: a corner and its mirror image (its twin) move
// together, a corner on the line stays on it, a new corner gets a twin in the mirrored edge, removing
// a corner removes its twin. Twins are found by position, never stored.
namespace MirroredOutline {

// Presses are measured against the line with this tolerance, in metres.
inline constexpr double kTolerance = 0.001;

// A press on a corner while mirroring.
struct MirrorGrip {
    int corner = 0;
    std::optional<int> twin;
    int side = 0;  // −1, 0 on the line, +1
    bool operator==(const MirrorGrip&) const = default;
};

// One press on the plan: what it does and, while it lasts, the corner it drags and its grip.
struct PlanPress {
    enum class What { move, insert, remove, add, close, nothing };
    What what = What::nothing;
    int corner = 0;  // the corner moved, inserted or removed
    std::optional<int> dragging;
    std::optional<MirrorGrip> grip;
};

struct Inserted {
    int corner = 0;
    std::optional<int> twin;
    int side = 0;
    bool operator==(const Inserted&) const = default;
};

int sideOf(const MirrorLine& line, const PlanPoint& p, double tolerance);
// The corner lying at a corner's mirror image (the nearest, the lowest index on a tie); none on the line.
std::optional<int> twin(const MirrorLine& line, int corner, const std::vector<PlanPoint>& corners, double tolerance);
MirrorGrip grip(const MirrorLine& line, int corner, const std::vector<PlanPoint>& corners);
// A dragged corner, and its twin in mirror image; one on the line, or pulled across it, stays on it.
void moveCorner(PlanShape& shape, int corner, PlanPoint to, std::optional<int> twinIndex, int side, const MirrorLine& line);
// A corner dragged onto the line takes its twin into itself; the pressed corner's index afterwards.
int mergeTwinOnLine(PlanShape& shape, const MirrorGrip& grip, const MirrorLine& line, double tolerance);
std::optional<Inserted> insertMirrored(PlanShape& shape, int after, PlanPoint point, const MirrorLine& line,
                                       double onLineTolerance, double twinTolerance);
bool removeMirrored(PlanShape& shape, int corner, const MirrorLine& line, double tolerance);
std::pair<std::optional<PlanPoint>, std::optional<PlanPoint>> neighbours(const PlanShape& shape, int corner);
// The mirror rules at the end of a press; `record` stores an undo step first where a press needs one.
void finishPress(PlanShape& shape, const PlanPress& press, bool mirrors, const MirrorLine& line,
                 const std::function<void()>& record);

}  // namespace MirroredOutline
}  // namespace lumora
