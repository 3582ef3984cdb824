#include <cmath>

#include <gtest/gtest.h>

#include "ui/stage/view/StageDrag.h"

using namespace lumora;

namespace {

Stage dragTestStage() {
    Stage s;
    s.width = 10;
    s.depth = 6;
    s.height = 6;
    s.deckHeight = 0;
    return s;
}

StageCamera dragCamera(StageCamera::Mode mode) {
    return StageCamera(mode, dragTestStage(), {1000, 600}, std::nullopt, std::nullopt, std::nullopt);
}

// The view points of two stage points, in the top view: one metre across is `scale` points.
QPointF topPoint(const StageCamera& c, const Vec3& p) { return *c.project(p); }

StageDrag::MoveInput moveInput(std::set<StageAxis> axes = {StageAxis::across, StageAxis::depth}) {
    StageDrag::MoveInput in;
    in.axes = std::move(axes);
    in.start = {0, 0};
    in.current = {100, 0};
    return in;
}

}  // namespace

TEST(StageDragRounding, MovesRoundToTheUnitsStep) {
    struct Case {
        double raw;
        double step;
        double expected;
    };
    const Case cases[] = {{0.149, StageDrag::kMetricStep, 0.1}, {0.151, StageDrag::kMetricStep, 0.2},
                          {-0.151, StageDrag::kMetricStep, -0.2}, {0.1, StageDrag::kImperialStep, 0.0762},
                          {0.02, StageDrag::kMetricStep, 0.0}};
    for (const Case& c : cases) {
        StageDrag::MoveInput in = moveInput();
        in.lengthStep = c.step;
        const Vec3 m = StageDrag::roundedMove({c.raw, c.raw, c.raw}, in).move;
        EXPECT_NEAR(m.x, c.expected, 1e-12) << c.raw;
        EXPECT_NEAR(m.z, c.expected, 1e-12) << c.raw;
        EXPECT_NEAR(m.y, c.expected, 1e-12) << c.raw;
        EXPECT_FALSE(std::signbit(StageDrag::roundTo(-0.02, 0.1))) << "never −0";
    }
}

TEST(StageDragRounding, GridSnapsTheAbsolutePositionOnlyAfterThreePoints) {
    StageDrag::MoveInput in = moveInput();
    in.aids.snapsGrid = true;
    in.aids.gridStep = 0.5;
    in.reference = {0.3, 0, 0};
    // 0.3 + 0.4 lands on the grid line 0.5: a move of 0.2, not 0.4.
    EXPECT_NEAR(StageDrag::roundedMove({0.4, 0, 0}, in).move.x, 0.2, 1e-12);
    // Within three points of the press the grid does not act yet.
    in.current = {3, 0};
    EXPECT_NEAR(StageDrag::roundedMove({0.4, 0, 0}, in).move.x, 0.4, 1e-12);
    // Height is rounded, never snapped.
    in.current = {100, 0};
    in.axes = {StageAxis::across, StageAxis::height};
    EXPECT_NEAR(StageDrag::roundedMove({0, 0.37, 0}, in).move.y, 0.4, 1e-12);
}

TEST(StageDragRounding, ShiftLocksToTheLeaningAxisOnceTheMoveIsLongerThan15cm) {
    StageDrag::MoveInput in = moveInput();
    in.shift = true;
    // Short: moves along the axis it leans to, but nothing is locked yet.
    StageDrag::MoveResult r = StageDrag::roundedMove({0.12, 0, 0.05}, in);
    EXPECT_EQ(r.move, (Vec3{0.1, 0, 0}));
    EXPECT_FALSE(r.shiftLock);
    // Past 0.15 m the axis locks ...
    r = StageDrag::roundedMove({0.3, 0, 0.1}, in);
    EXPECT_EQ(r.shiftLock, StageAxis::across);
    // ... and stays locked when the pointer swings to the other axis.
    in.shiftLock = r.shiftLock;
    r = StageDrag::roundedMove({0.2, 0, 0.9}, in);
    EXPECT_EQ(r.move, (Vec3{0.2, 0, 0}));
    EXPECT_EQ(r.shiftLock, StageAxis::across);
    // Without Shift both axes are free again.
    in.shift = false;
    r = StageDrag::roundedMove({0.2, 0, 0.9}, in);
    EXPECT_EQ(r.move, (Vec3{0.2, 0, 0.9}));
    EXPECT_FALSE(r.shiftLock);
}

TEST(StageDragGeometry, PlaneHitsRefuseGrazingRays) {
    const StageCamera c = dragCamera(StageCamera::Mode::top);
    const QPointF centre(500, 300);
    // The top view's rays point straight down: a plane tilted 2° from edge-on is refused, 3° is hit.
    for (const auto& [degrees, hits] : {std::pair{2.0, false}, std::pair{3.0, true}}) {
        const double a = degrees * M_PI / 180;
        const Vec3 normal{std::cos(a), std::sin(a), 0};
        EXPECT_EQ(StageDrag::planeHit(c, centre, {0, 0, 0}, normal).has_value(), hits) << degrees;
    }
    // A plane behind the ray's origin gives nothing.
    EXPECT_FALSE(StageDrag::planeHit(c, centre, {0, 200, 0}, {0, 1, 0}));
}

TEST(StageDragGeometry, PlanAngleIsAtanOfAcrossOverDepth) {
    const StageCamera c = dragCamera(StageCamera::Mode::top);
    const Vec3 pivot{0, 0, 0};
    EXPECT_NEAR(*StageDrag::planAngle(c, topPoint(c, {0, 0, 2}), pivot, 0), 0, 1e-9);
    EXPECT_NEAR(*StageDrag::planAngle(c, topPoint(c, {2, 0, 0}), pivot, 0), 90, 1e-9);
    EXPECT_NEAR(*StageDrag::planAngle(c, topPoint(c, {0, 0, -2}), pivot, 0), 180, 1e-9);
    // Nearer than the radius, or on the pivot itself: none.
    EXPECT_FALSE(StageDrag::planAngle(c, topPoint(c, {0, 0, 0.01}), pivot, 20));
    EXPECT_FALSE(StageDrag::planAngle(c, topPoint(c, pivot), pivot, 0));
}

TEST(StageDragGeometry, AxisMovesInEachView) {
    const StageCamera top = dragCamera(StageCamera::Mode::top);
    const double scale = top.topScale();
    // Top view, height alone: up the screen by one metre's width lifts it one metre.
    const Vec3 up = StageDrag::axisMove(top, {StageAxis::height}, {500, 300}, {500, 300 - scale}, {0, 0, 0});
    EXPECT_NEAR(up.y, 1, 1e-9);
    EXPECT_NEAR(up.x, 0, 1e-12);
    // Top view, every axis: the drag plane is level and the height never changes.
    const Vec3 all = StageDrag::axisMove(top, {StageAxis::across, StageAxis::height, StageAxis::depth}, {500, 300},
                                         {500 + scale, 300 + scale}, {0, 2, 0});
    EXPECT_NEAR(all.x, 1, 1e-9);
    EXPECT_NEAR(all.z, 1, 1e-9);
    EXPECT_NEAR(all.y, 0, 1e-12);
    // Front view, across and depth: the plane through the anchor is level, so it keeps its height.
    const StageCamera front = dragCamera(StageCamera::Mode::front);
    const Vec3 anchor{0, 0.5, 0};
    const QPointF a = *front.project(anchor);
    const Vec3 m = StageDrag::axisMove(front, {StageAxis::across, StageAxis::depth}, a, a + QPointF(40, 25), anchor);
    EXPECT_NEAR(m.y, 0, 1e-12);
    EXPECT_GT(m.x, 0);
    EXPECT_GT(m.z, 0);
    // No axis: no move.
    EXPECT_EQ(StageDrag::axisMove(front, {}, a, a + QPointF(40, 25), anchor), (Vec3{}));
}

TEST(StageDragGeometry, SwingPrefersTheNearerAngleAndGivesNothingBehindTheEye) {
    const StageCamera top = dragCamera(StageCamera::Mode::top);
    // An arm about the vertical seen from above: the tip under the pointer 1 m toward +x of a start along +z.
    const Vec3 pivot{0, 0, 0};
    const QPointF at = *top.project({1, 0, 0});
    const auto a = StageDrag::swingAngle(top, at, pivot, {0, 1, 0}, {0, 0, 1}, 1, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, 90);
    // About the x axis the tip of a +z arm goes straight up and down the view; seen from above, +u
    // and −u land on the same point, so the preference picks the one nearer the current angle.
    const QPointF above = *top.project(pivot);
    EXPECT_EQ(*StageDrag::swingAngle(top, above, pivot, {1, 0, 0}, {0, 0, 1}, 1, 80), 90);
    EXPECT_EQ(*StageDrag::swingAngle(top, above, pivot, {1, 0, 0}, {0, 0, 1}, 1, -80), -90);
    // Every tip behind the walker's eye: nothing.
    View3D v;
    v.target = {0, 5, -1.5};
    v.distance = 1.5;
    const StageCamera walker(StageCamera::Mode::perspective, dragTestStage(), {1000, 600}, v, std::nullopt, std::nullopt);
    EXPECT_FALSE(StageDrag::swingAngle(walker, {500, 300}, walker.eye() + Vec3{0, 0, 5}, {0, 1, 0}, {0, 0, 1}, 0.2, 0));
}

TEST(StageDragGeometry, TurnStepsAndWrapping) {
    struct Case {
        double pointer;
        bool shift;
        double step;
    };
    for (const Case& c : {Case{37.4, false, 37}, Case{37.4, true, 30}, Case{37.6, false, 38}, Case{-7.4, true, -0.0}})
        EXPECT_EQ(StageDrag::turnStep(c.pointer, c.shift), c.step) << c.pointer << " " << c.shift;
    EXPECT_EQ(StageDrag::wrapDegrees(190), -170);
    EXPECT_EQ(StageDrag::wrapDegrees(-180), 180);
    EXPECT_EQ(StageDrag::wrapDegrees(540), 180);
}
