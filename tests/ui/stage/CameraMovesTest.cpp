/*
 * Checks how the stored cameras of the front, top and perspective views are loaded, moved and kept
 * within limits. The moves are methods of StageCameras that take a StageCamera describing the view
 * as it stands and write the result back into the stored one. Since that StageCamera is a
 * snapshot, tests of moves that depend on the current view build a new one through movesCamera
 * before each step. Most cases push a value far past its limit and expect it to stop exactly
 * there.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "model/show/SettingsStore.h"
#include "ui/stage/view/CameraMoves.h"

using namespace lumora;

namespace {

Stage movesStage() {
    Stage s;
    s.width = 10;
    s.depth = 6;
    s.height = 6;
    return s;
}

// Front and top take their own stored adjustment, perspective takes none and works from view3D. An
// empty entry is passed on as nullopt, which gives the camera nothing stored to apply.
StageCamera movesCamera(StageCamera::Mode mode, const StageCameras& c) {
    const std::optional<ViewAdjust> adjust =
        mode == StageCamera::Mode::front ? c.front : mode == StageCamera::Mode::top ? c.top : std::nullopt;
    return StageCamera(mode, movesStage(), {1000, 600}, c.view3D, std::nullopt, adjust);
}

}  // namespace

TEST(StageCameraMoves, StoredCamerasAreClampedAndNonFiniteOnesRefused) {
    InMemorySettingsStore settings;
    settings.setValue("camera3D.walker",
                      QByteArray(R"({"target":{"x":1,"y":2,"z":3},"turn":10,"height":95,"distance":0.5,"zoom":9})"));
    settings.setValue("cameraFront", QByteArray(R"({"offset":{"x":0,"y":0,"z":0},"zoom":0.1})"));
    settings.setValue("cameraTop", QByteArray(R"({"offset":{"x":0,"y":0,"z":0},"zoom":20})"));
    const StageCameras c = StageCameras::load(settings);
    ASSERT_TRUE(c.view3D);
    // Values out of range are pulled to the nearest limit and the camera is kept: height 95
    // becomes 80, distance 0.5 becomes 1.5 and zoom 9 becomes 5.
    EXPECT_EQ(c.view3D->height, 80);
    EXPECT_EQ(c.view3D->distance, 1.5);
    EXPECT_EQ(c.view3D->zoom, 5);
    EXPECT_EQ(c.view3D->target, (Vec3{1, 2, 3}));
    EXPECT_EQ(c.front->zoom, 0.25);
    EXPECT_EQ(c.top->zoom, 8);
    // A number that is not finite refuses the camera; a missing key does too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(checkedView3D(View3D{{0, nan, 0}, 0, 0, 6, 1}));
    EXPECT_FALSE(checkedAdjust(ViewAdjust{{0, 0, 0}, std::numeric_limits<double>::infinity()}));
    settings.setValue("cameraTop", QByteArray(R"({"offset":{"x":0,"y":0,"z":0}})"));
    EXPECT_FALSE(StageCameras::load(settings).top);
    // Saving writes what is there and removes what is not.
    StageCameras saved;
    saved.front = ViewAdjust{{1, 0, 0}, 2};
    // Only front is set, so the walker camera stored at the start of the test has to disappear
    // from the settings.
    saved.save(settings);
    EXPECT_FALSE(settings.contains("camera3D.walker"));
    EXPECT_EQ(StageCameras::load(settings).front, saved.front);
}

TEST(StageCameraMoves, ScrollZoomsThePerspectiveLensOrStepsWithAlt) {
    StageCameras c;
    c.scrolled(movesCamera(StageCamera::Mode::front, c), 1, false, false, QPointF(500, 300));
    // Each step multiplies the zoom by a power of e, so exponents add up: 0.08 for a plain step,
    // then 0.01 for a step with the first flag set, gives 0.09.
    EXPECT_NEAR(c.front->zoom, std::exp(0.08), 1e-12);
    c.scrolled(movesCamera(StageCamera::Mode::front, c), 1, true, false, QPointF(500, 300));
    EXPECT_NEAR(c.front->zoom, std::exp(0.09), 1e-12);
    // The limit of 8 is reached after about 25 steps, since ln 8 is about 2.08; the rest must
    // leave the zoom there.
    for (int i = 0; i < 200; ++i) c.scrolled(movesCamera(StageCamera::Mode::front, c), 1, false, false, std::nullopt);
    EXPECT_EQ(c.front->zoom, 8);

    StageCameras p;
    const View3D standard = View3D::standard(movesStage());
    p.scrolled(movesCamera(StageCamera::Mode::perspective, p), 100, false, false, std::nullopt);
    EXPECT_EQ(p.view3D->zoom, 5);
    EXPECT_EQ(p.view3D->distance, standard.distance);
    // With the second flag set the same scroll moves the camera nearer, down to 1.5, and leaves
    // the zoom at the 5 reached above.
    p.scrolled(movesCamera(StageCamera::Mode::perspective, p), 100, false, true, std::nullopt);
    EXPECT_EQ(p.view3D->distance, 1.5);
    EXPECT_EQ(p.view3D->zoom, 5);
}

TEST(StageCameraMoves, TopZoomKeepsThePointUnderThePointer) {
    StageCameras c;
    // The point lies away from the middle of the 1000 by 600 view, at (500, 300), so a zoom about
    // the middle would shift what is under it and fail the test.
    const QPointF at(800, 150);
    const Vec3 before = movesCamera(StageCamera::Mode::top, c).viewRay(at).origin;
    c.zoom(movesCamera(StageCamera::Mode::top, c), 1.6, at);
    const Vec3 after = movesCamera(StageCamera::Mode::top, c).viewRay(at).origin;
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.z, before.z, 1e-9);
}

TEST(StageCameraMoves, LookPanAndOrbitKeepWithinTheirLimits) {
    StageCameras c;
    const StageCamera persp = movesCamera(StageCamera::Mode::perspective, c);
    const View3D start = c.walker(movesStage());
    // 40 pixels across turn the view by 10, a quarter of a degree a pixel; the huge upward drag
    // runs into the lower height limit.
    c.rightDragged(persp, {40, -10000}, false);
    EXPECT_EQ(c.view3D->height, -80);
    EXPECT_EQ(c.view3D->turn, start.turn - 10);
    // persp dates from before the first drag, so staying at -80 also shows that the drag goes on
    // from the stored view, not from the camera passed in.
    c.rightDragged(persp, {0, 40}, true);
    EXPECT_EQ(c.view3D->height, -80) << "inverted: down looks up further";

    // An orbit is reckoned from the view at its start and the whole movement since, not from the
    // last result. That is why the next call gives start.height - 25 even though this one has
    // already added 25.
    c.orbit(start, {100, 100}, false);
    EXPECT_NEAR(c.view3D->turn, start.turn - 30, 1e-12);
    EXPECT_NEAR(c.view3D->height, start.height + 25, 1e-12);
    c.orbit(start, {0, 100}, true);
    EXPECT_NEAR(c.view3D->height, start.height - 25, 1e-12);
    c.orbit(start, {0, 10000}, false);
    EXPECT_EQ(c.view3D->height, 80);

    // Panning the front view with nothing stored keeps zoom 1 and moves the framing.
    StageCameras f;
    // Dragging to the right makes offset.x negative: the framing moves against the pointer, so the
    // stage follows it.
    f.pan(movesCamera(StageCamera::Mode::front, f), {30, 0});
    ASSERT_TRUE(f.front);
    EXPECT_EQ(f.front->zoom, 1);
    EXPECT_LT(f.front->offset.x, 0);
}

TEST(StageCameraMoves, WalkingTurnsStepsAndNeverSinksBelowTheFloor) {
    StageCameras c;
    const StageCamera persp = movesCamera(StageCamera::Mode::perspective, c);
    const View3D start = c.walker(movesStage());
    c.walkStep(persp, 0.1, {StageCameras::Walk::left}, false, false);
    // A step of 0.1 turns by 9, so the rate is 90 for a time of 1.
    EXPECT_NEAR(c.view3D->turn, start.turn + 9, 1e-12);
    EXPECT_EQ(c.view3D->target, start.target);
    // With the last flag set, left steps sideways instead of turning: 0.3 in a step of 0.1. The
    // turn before left the target alone, so the distance can be measured from start.
    c.walkStep(persp, 0.1, {StageCameras::Walk::left}, false, true);
    EXPECT_NEAR((c.view3D->target - start.target).length(), 0.3, 1e-9);
    const double y = c.view3D->target.y;
    c.walkStep(persp, 0.1, {StageCameras::Walk::down}, true, false);
    EXPECT_GE(c.view3D->target.y, y - 1e-9);

    StageCameras t;
    // In the top view the walking keys zoom: going down for a time of 10 runs into the zoom limit
    // of 8.
    t.walkStep(movesCamera(StageCamera::Mode::top, t), 10, {StageCameras::Walk::down}, true, false);
    EXPECT_EQ(t.top->zoom, 8);
}

TEST(StageCameraMoves, APinchScalesItsStartZoomWithinEachModesRange) {
    using M = StageCamera::Mode;
    struct Case {
        M mode;
        double start;
        double magnification;
        double zoom;
    };
    // The result is start times magnification, then clamped: 4 * 4 = 16 stops at 8, 0.5 * 0.1 =
    // 0.05 at 0.25, and in perspective 0.1 at 0.4.
    const Case cases[] = {
        {M::front, 2, 0.5, 1},   {M::top, 2, 0.5, 1},          {M::front, 4, 4, 8},
        {M::top, 0.5, 0.1, 0.25}, {M::perspective, 1, 10, 5}, {M::perspective, 1, 0.1, 0.4},
        {M::perspective, 1.5, 2, 3},
    };
    const Stage stage = movesStage();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " from " << c.start << " by " << c.magnification);
        StageCameras cams;
        // The saved zoom of 1 differs from the start values of the front cases. From 2 by 0.5 the
        // result must be 1; scaling the saved zoom would give 0.5.
        cams.front = ViewAdjust{{1, 2, 3}, 1};
        cams.pinched(c.mode, stage, c.start, c.magnification);
        EXPECT_DOUBLE_EQ(cams.zoomInForce(c.mode, stage), c.zoom);
        if (c.mode == M::front) {
            EXPECT_EQ(cams.front->offset, (Vec3{1, 2, 3})) << "the pan stays";
        }
    }
    // Without a saved camera a pinch starts from the standard zoom of the mode.
    const StageCameras none;
    EXPECT_EQ(none.zoomInForce(M::top, stage), 1);
    EXPECT_EQ(none.zoomInForce(M::perspective, stage), View3D::standard(stage).zoom);
    // A number that is not one leaves the camera as it was.
    StageCameras kept;
    kept.pinched(M::front, stage, 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(kept.front);
}
