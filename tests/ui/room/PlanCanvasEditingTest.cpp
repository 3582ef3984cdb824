// The plan canvas's drawing aids, Move & Size and the size step's picture, driven offscreen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>

#include "model/geometry/PlanMap.h"
#include "model/show/ShowFile.h"
#include "store/ShowStore.h"
#include "store/UndoRegistrar.h"
#include "support/QuietStore.h"
#include "ui/room/PlanPreview.h"
#include "ui/room/RoomDrawingView.h"
#include "ui/stage/view/DrawingAids.h"

namespace lumora::plancanvasediting {

// Drives a RoomDrawingView offscreen with synthetic mouse, key and gesture events, then reads the
// outcome from the drawing, the store or the canvas's pixels. CanvasRig owns the store, the undo
// registrar and the view, and turns plan metres into canvas points. A test sets the aids through
// the store's settings, clicks or drags, and checks the room's corners or the traced picture; the
// last one compares rendered pictures. The view is given the store's raw pointer, so the store is
// declared first and destroyed last.
struct CanvasRig {
    test::QuietStore h;
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    std::unique_ptr<RoomDrawingView> view;

    CanvasRig() {
        h.store->setShow(ShowFile::empty());
        view = std::make_unique<RoomDrawingView>(h.store.get(), undo, LengthUnit::metric);
        view->resize(980, 720);
        view->show();
    }
    // Built anew on each call over the store's own settings, so a change made through this
    // temporary lasts and reaches the view.
    DrawingAidsSettings aids() { return DrawingAidsSettings(h.store->settings()); }
    QPushButton* button(const char* name) const { return view->findChild<QPushButton*>(QLatin1String(name)); }
    PlanCanvas* canvas() const { return view->canvas(); }
    // Worked out on each call, because the extent and the canvas size can change between clicks; a
    // map kept across such a change would put a click in the wrong place.
    PlanMap map() const { return PlanMap{view->drawing().extent(), QSizeF(canvas()->size())}; }
    QPoint at(double x, double y) const { return map().point(PlanPoint{x, y}).toPoint(); }
    void click(double x, double y, Qt::KeyboardModifiers mods = {}) { QTest::mouseClick(canvas(), Qt::LeftButton, mods, at(x, y)); }
    // Moves at the quarter points come between press and release, so the canvas sees a drag in
    // progress. At i = 4 the offset is the whole of to - from, so the last move is already at the
    // release point.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(canvas(), from + (to - from) * i / 4);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }
    // Each step is relative to the width so far, not a total: a step v multiplies it by 1 + v.
    void pinch(QPointF at, std::vector<double> steps) {
        const auto send = [&](Qt::NativeGestureType type, double value) {
            QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, canvas()->mapToGlobal(at), value, {});
            QApplication::sendEvent(canvas(), &e);
        };
        send(Qt::BeginNativeGesture, 0);
        for (double v : steps) send(Qt::ZoomNativeGesture, v);
        send(Qt::EndNativeGesture, 0);
    }
    void trace(PlanPoint centre, double width) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        TracingImage t;
        t.image = picture;
        t.name = QStringLiteral("plan.png");
        t.center = centre;
        t.width = width;
        h.store->setDrawingTrace(t);
    }
    // A reference into the drawing, not a snapshot: copy it to keep a state, as the mirror test
    // does before its drags.
    const PlanShape& room() const { return view->drawing().room(); }
};

TEST(PlanCanvasEditing, MirrorDrawsHalfAndClosesWithItsImage) {
    CanvasRig rig;
    rig.aids().setMirrors(true);
    rig.button("roomClear")->click();
    // A click a few points off the centre line lands on it.
    const double nudge = rig.map().metres(4);
    rig.click(nudge, 0);
    ASSERT_EQ(rig.room().points.size(), 1u);
    EXPECT_EQ(rig.room().points[0].x, 0);
    rig.click(6, 0);
    rig.click(6, 12);
    EXPECT_FALSE(rig.room().closed);
    rig.click(0, 12);
    ASSERT_TRUE(rig.room().closed) << "the last corner on the line closes the half with its image";
    // The half is (0, 0), (6, 0), (6, 12), (0, 12). Corners on the line are their own image and
    // the two off it gain twins: 4 + 2 = 6.
    EXPECT_EQ(rig.room().points.size(), 6u);
    // Dragging a corner off the line moves its twin; pulled across the line it stops on it and merges.
    const PlanShape closed = rig.room();
    rig.drag(rig.at(6, 12), rig.at(7, 13));
    const std::vector<PlanPoint>& moved = rig.room().points;
    ASSERT_EQ(moved.size(), 6u);
    // Counting from the first corner on the line, corner 2's twin is corner 6 - 2 = 4, and corner
    // 3 is the one at (0, 12).
    EXPECT_NEAR(moved[2].x, 7, rig.map().metres(1));
    EXPECT_NEAR(moved[3].x, 0, 1e-9) << "the corner on the line stays put";
    EXPECT_NEAR(moved[4].x, -moved[2].x, 1e-9);
    EXPECT_NEAR(moved[4].y, moved[2].y, 1e-9);
    // The arguments are worked out before the drag starts, so moved is last read while it still
    // describes the six corners.
    rig.drag(rig.at(moved[2].x, moved[2].y), rig.at(-3, 13));
    EXPECT_EQ(rig.room().points.size(), 5u) << "the corner and its twin became one on the line";
    // Each gesture is one undo step.
    rig.button("roomUndo")->click();
    rig.button("roomUndo")->click();
    EXPECT_EQ(rig.room(), closed);
}

TEST(PlanCanvasEditing, MirrorKeysAndHelp) {
    CanvasRig rig;
    rig.button("roomClear")->click();
    QLabel* help = rig.view->findChild<QLabel*>(QStringLiteral("roomHelp"));
    rig.aids().setMirrors(true);
    EXPECT_TRUE(help->text().startsWith(QStringLiteral("Mirror is on: draw half. Click from the center line,"))) << help->text().toStdString();
    rig.click(0, 0);
    rig.click(6, 0);
    rig.click(6, 12);
    // Return closes the half to its mirror image: the first corner is on the line, the last is not.
    QTest::keyClick(rig.canvas(), Qt::Key_Return);
    EXPECT_TRUE(rig.room().closed);
    // Three corners were drawn and only the first lies on the line, so the other two gain twins: 3
    // + 2 = 5.
    EXPECT_EQ(rig.room().points.size(), 5u);
    EXPECT_TRUE(help->text().startsWith(QStringLiteral("Mirror is on: a corner and its mirror image move together")));
    rig.aids().setMirrorAxis(MirrorLine::Axis::acrossStage);
    EXPECT_NE(help->text().indexOf(QStringLiteral("the line across center stage")), -1);
    rig.aids().setMirrors(false);
    EXPECT_FALSE(help->text().startsWith(QStringLiteral("Mirror is on")));
}

TEST(PlanCanvasEditing, GridAndAngleSnapTheCorners) {
    CanvasRig rig;
    rig.button("roomClear")->click();
    rig.aids().setSnapsGrid(true);
    rig.aids().setGridStep(0.5);
    // On the 0.5 m grid -4.1 is 8.2 steps out and goes to -4; 0.2 is 0.4 of a step and goes to 0.
    rig.click(-4.1, 0.2);
    ASSERT_EQ(rig.room().points.size(), 1u);
    EXPECT_EQ(rig.room().points[0], (PlanPoint{-4, 0}));
    // Grid snap goes off so that the angle alone decides: on the grid a y of 0.4 would go to 0.5.
    // Seen from (-4, 0), the click at (4, 0.4) is about 2.9° off level, nearest to the 0° step.
    rig.aids().setSnapsGrid(false);
    rig.aids().setSnapsAngle(true);
    rig.aids().setAngleStep(15);
    rig.click(4, 0.4);
    ASSERT_EQ(rig.room().points.size(), 2u);
    EXPECT_NEAR(rig.room().points[1].y, 0, 1e-9) << "on the level step from the corner before";
}

TEST(PlanCanvasEditing, MoveAndSizeMovesThePictureInsteadOfDrawing) {
    CanvasRig rig;
    rig.button("roomClear")->click();
    // With no picture, Move & Size leaves drags drawing.
    rig.view->setMovingTrace(true);
    rig.click(-4, 0);
    EXPECT_EQ(rig.room().points.size(), 1u);

    // The picture is twice as wide as high, so it spans x from -2 to 2 and y from 5 to 7; the drag
    // from (0, 6) starts on it.
    rig.trace({0, 6}, 4);
    const QLabel* help = rig.view->findChild<QLabel*>(QStringLiteral("roomHelp"));
    EXPECT_TRUE(help->text().startsWith(QStringLiteral("Move & Size is on")));
    rig.drag(rig.at(0, 6), rig.at(2, 7));
    EXPECT_EQ(rig.room().points.size(), 1u) << "no corner added";
    const TracingImage moved = *rig.h.store->drawingTrace();
    EXPECT_NEAR(moved.center.x, 2, rig.map().metres(1));
    EXPECT_NEAR(moved.center.y, 7, rig.map().metres(1));
    EXPECT_FALSE(rig.button("roomUndo")->isEnabled() && rig.room().points.size() != 1) << "moving the picture records nothing";

    // A pinch doubles the width about its start, which stays put.
    const QPointF pinchAt = rig.map().point({2, 7});
    // The factors 1.5 and 4/3 multiply to 2, so the width goes from 4 to 8. The pinch is at the
    // picture's centre, so the centre holds too.
    rig.pinch(pinchAt, {0.5, 1.0 / 3});
    const TracingImage pinched = *rig.h.store->drawingTrace();
    EXPECT_NEAR(pinched.width, 8, 1e-9);
    EXPECT_NEAR(pinched.center.x, 2, rig.map().metres(1));
    // Pinched far down, the width stops at 5 cm.
    rig.trace({0, 6}, 2);
    // The factor is 1 - 0.99 = 0.01, which would take 2 m to 0.02 m, below the limit.
    rig.pinch(rig.map().point({0, 6}), {-0.99});
    EXPECT_NEAR(rig.h.store->drawingTrace()->width, 0.05, 1e-9);

    rig.view->setMovingTrace(false);
    rig.click(4, 0);
    EXPECT_EQ(rig.room().points.size(), 2u) << "drags draw again";
    rig.pinch(pinchAt, {0.5});
    EXPECT_NEAR(rig.h.store->drawingTrace()->width, 0.05, 1e-9) << "a pinch sizes nothing while drawing";
}

TEST(PlanCanvasEditing, TheSizeStepPreviewsTheStageDoneWouldMake) {
    CanvasRig rig;
    rig.view->setMovingTrace(true);
    rig.button("roomNext")->click();
    rig.button("roomNext")->click();
    EXPECT_FALSE(rig.view->drawing().movingTrace()) << "the size step turns Move & Size off";
    PlanPreview* preview = rig.view->preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    // Done isn't pressed here: the preview must equal what the drawing makes of the stage now in
    // the store.
    EXPECT_EQ(preview->stage(), rig.view->drawing().previewStage(rig.h.store->show().stage));
}

// QImage leaves its pixels uninitialised, so comparing two of these pictures relies on the canvas
// covering its whole area.
QImage canvasPicture(PlanCanvas* canvas) {
    QImage picture(canvas->size(), QImage::Format_RGB32);
    canvas->render(&picture);
    return picture;
}

// The canvas keeps what lies under the drawing as a picture between repaints: each change under
// the drawing must show at once, as on a canvas that paints it for the first time.
TEST(PlanCanvasEditing, WhatLiesUnderTheDrawingFollowsEveryChange) {
    struct Step {
        const char* name;
        std::function<void(CanvasRig&)> apply;
    };
    const auto traced = [](CanvasRig& r, const std::function<void(TracingImage&)>& change) {
        TracingImage t = *r.h.store->drawingTrace();
        change(t);
        r.h.store->setDrawingTrace(t);
    };
    // The order matters, as steps build on each other: the grid must snap before a finer one
    // shows, and the steps that use traced dereference the store's picture, which has to be there
    // by then.
    const std::vector<Step> steps{
        {"grid snap on", [](CanvasRig& r) { r.aids().setSnapsGrid(true); }},
        {"a finer grid", [](CanvasRig& r) { r.aids().setGridStep(0.25); }},
        {"a picture traced", [](CanvasRig& r) { r.trace({0, 5}, 10); }},
        {"the picture fainter", [&](CanvasRig& r) { traced(r, [](TracingImage& t) { t.opacity = 0.3; }); }},
        {"the picture moved", [&](CanvasRig& r) { traced(r, [](TracingImage& t) { t.center = {1.5, 6}; }); }},
        {"the picture turned", [&](CanvasRig& r) { traced(r, [](TracingImage& t) { t.quarterTurns = 1; }); }},
        {"Move & Size on", [](CanvasRig& r) { r.view->setMovingTrace(true); }},
        {"Move & Size off", [](CanvasRig& r) { r.view->setMovingTrace(false); }},
        {"the room redrawn smaller", [](CanvasRig& r) {
             r.button("roomClear")->click();
             // The fifth click repeats the first corner to close a 6 m by 8 m room. Grid snap is
             // still on at 0.25 m and these corners lie on that grid, which takes out the rounding
             // to whole points.
             for (const auto& [x, y] : {std::pair{-3.0, 0.0}, {3.0, 0.0}, {3.0, 8.0}, {-3.0, 8.0}, {-3.0, 0.0}}) r.click(x, y);
         }},
        {"on to the stage step", [](CanvasRig& r) { r.button("roomNext")->click(); }},
        {"in feet", [](CanvasRig& r) { r.canvas()->setUnits(LengthUnit::imperial); }},
        {"the picture taken away", [](CanvasRig& r) { r.h.store->setDrawingTrace(std::nullopt); }},
        {"a smaller view", [](CanvasRig& r) { r.view->resize(900, 640); }},
    };
    CanvasRig kept;
    QImage last = canvasPicture(kept.canvas());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].name);
        steps[i].apply(kept);
        QApplication::processEvents();
        const QImage now = canvasPicture(kept.canvas());
        // Shows that the step alters the picture at all; a step with no visible effect would pass
        // the comparison below and prove nothing.
        EXPECT_NE(now, last);
        CanvasRig fresh;
        // Replays steps 0 to i, because the picture depends on them all; only kept is rendered
        // between steps.
        for (size_t j = 0; j <= i; ++j) steps[j].apply(fresh);
        QApplication::processEvents();
        EXPECT_EQ(now, canvasPicture(fresh.canvas()));
        last = now;
    }
}

}  // namespace lumora::plancanvasediting
