#pragma once

#include <optional>

#include <vector>

#include "model/rig/PatchedFixture.h"
#include "model/rig/Truss.h"
#include "ui/stage/view/StageCamera.h"
#include "ui/stage/view/StagePassOptions.h"
#include "ui/stage/view/StageScene.h"

namespace lumora {

class LabelLayout;

// Name tags of the members in the move tool, nudged off the tags placed before them (and, given a
// layout, off what it holds; the tags are then taken in it).
StageScene buildMemberLabels(const std::vector<Truss>& members, const StageCamera& camera,
                             const StagePassOptions& options, LabelLayout* layout = nullptr);

// The members' names on the plan outside the move tool: above or below the middle of the span, or
// nearer an end, wherever the layout has room; a name with no room is left out.
StageScene buildMemberNames(const std::vector<Truss>& members, const StageCamera& camera,
                            const StagePassOptions& options, LabelLayout& layout);

// A pill per group where it stands, with leader lines to its fixtures while all are selected or
// the pointer is on it. Given a layout, a pill that would cover a fixture or a label moves to the
// nearest free place above or below, and its box is written to `boxes` (for hit-testing).
StageScene buildGroupMarkers(const std::vector<PatchedFixture>& fixtures, const StageCamera& camera,
                             const StagePassOptions& options, LabelLayout* layout = nullptr,
                             std::vector<QRectF>* boxes = nullptr);
// Where a pill of width `w` may stand for a group at view point p, nearest first.
std::vector<QRectF> groupPillCandidates(QPointF p, double w);

// How long a stage length looks at a point: along the camera's up, or across in the plan.
std::optional<double> screenLength(const StageCamera& camera, double metres, const Vec3& at);
// Opacity of the walker's floor shadow for feet `height` metres above the floor.
double walkerShadowOpacity(double height);
// The walker figure, in the perspective mode only.
StageScene buildWalker(const StageCamera& camera);
// Where the walker's figure stands on screen (its shadow on the floor left out), for the labels to
// keep clear of; none when no figure is drawn.
std::optional<QRectF> walkerFigure(const StageScene& walker);

}  // namespace lumora
