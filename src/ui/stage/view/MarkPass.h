#pragma once

#include <vector>

#include "model/rig/PatchedFixture.h"
#include "model/rig/Truss.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

// Name tags of the members in the move tool, nudged off the tags placed before them.
StageScene buildMemberLabels(const std::vector<Truss>& members, const StageCamera& camera,
                             const StagePassOptions& options);

// A pill per group where it stands, with leader lines to its fixtures while all are selected or
// the pointer is on it.
StageScene buildGroupMarkers(const std::vector<PatchedFixture>& fixtures, const StageCamera& camera,
                             const StagePassOptions& options);

// How long a stage length looks at a point: along the camera's up, or across in the plan.
std::optional<double> screenLength(const StageCamera& camera, double metres, const Vec3& at);
// Opacity of the walker's floor shadow for feet `height` metres above the floor.
double walkerShadowOpacity(double height);
// The walker figure, in the perspective mode only.
StageScene buildWalker(const StageCamera& camera);

}  // namespace lumora
