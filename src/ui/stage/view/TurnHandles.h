#pragma once

#include <optional>
#include <vector>

#include <QUuid>

#include "model/geometry/Vec3.h"
#include "ui/stage/view/KnobPass.h"
#include "ui/stage/view/StageCamera.h"

namespace lumora {

class ShowStore;
struct PatchedFixture;

// Where the move tool's turn, tilt and roll knobs stand for a camera: beside the selected fixtures
// (up to 11), else at the ends of the picked member. Every reach is chosen in points and turned into
// metres through the screen scale at the pivot; a knob whose reach cannot be measured is left out.
namespace TurnHandles {

struct Context {
    bool shown = false;  // the move tool on an interactive view, no drag or a knob drag under way
    std::optional<QUuid> tipping;  // the fixture whose tilt knob below it is being dragged
    double tipFollow = 0;          // the drag's vertical travel, which that knob follows
};

std::vector<TurnHandle> of(const ShowStore& store, const StageCamera& camera, const Context& context);

// The points one metre along `v` at P covers on screen; 0 when P + v does not project.
double screenLength(const StageCamera& camera, const Vec3& p, const Vec3& v);
// P + v × L / (screen scale): L points out along v; none when foreshortened below 45 %.
std::optional<Vec3> knobPoint(const StageCamera& camera, const Vec3& p, const Vec3& v, double points);
// A knob `points` on screen below P (the camera's up reversed).
std::optional<Vec3> knobBelow(const StageCamera& camera, const Vec3& p, double points);
// A knob beside P along v, at least 30 points out and past `half` metres; none when unmeasurable.
std::optional<Vec3> knobBeyond(const StageCamera& camera, const Vec3& p, const Vec3& v, double half, double reach,
                               double foreshortenedReach);
Vec3 cameraUp(const StageCamera& camera);

}  // namespace TurnHandles
}  // namespace lumora
