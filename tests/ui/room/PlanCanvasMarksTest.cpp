// The plan canvas's marks and the size step's picture, worked out without a painter.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "model/geometry/PlanMap.h"
#include "model/geometry/Stage.h"
#include "ui/room/PlanCanvasMarks.h"
#include "ui/room/PlanPreview.h"

namespace lumora::planmarks {

// 10 points per metre, plan (0, 0) at the view's middle (500, 300).
PlanMap tenPerMetre() { return PlanMap{PlanBounds{-50, 50, -30, 30}, QSizeF(1000 + 88, 600 + 88), 44}; }

PlanShape openShape(std::vector<PlanPoint> points) { return PlanShape{std::move(points), false}; }

// Plan y grows downwards, so (5, -5) is up and to the right. At 10 points per metre 2 m is 20
// points and 2.5 m is 25, so the shortest length that gets a mark lies above the one and no higher
// than the other. The direction (5, -1) is about 11.3° from level, between the 15° steps, and gets
// no mark.
TEST(PlanCanvasMarks, AngleMarks) {
    const PlanMap m = tenPerMetre();
    ASSERT_DOUBLE_EQ(m.scale(), 10);
    struct Case {
        const char* name;
        PlanPoint a, b;
        std::optional<double> step;
        std::optional<int> degrees;  // none: no mark
        bool arc;
    };
    const Case cases[] = {
        {"level on the step shows 0° without an arc", {0, 0}, {5, 0}, 15, 0, false},
        {"45° up and right", {0, 0}, {5, -5}, 15, 45, true},
        {"45° up and left measures from the left", {0, 0}, {-5, -5}, 15, 45, true},
        {"straight down", {0, 0}, {0, 5}, 15, 90, true},
        {"off the step", {0, 0}, {5, -1}, 15, std::nullopt, false},
        {"no step without Shift or angle snap", {0, 0}, {5, 0}, std::nullopt, std::nullopt, false},
        {"20 points on the screen is too short", {0, 0}, {2, 0}, 15, std::nullopt, false},
        {"25 points is long enough", {0, 0}, {2.5, 0}, 15, 0, false},
        {"a zero-length segment", {1, 1}, {1, 1}, 15, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlanAngleMark> mark = planAngleMark(m, c.a, c.b, c.step);
        // Both must hold a value or both lack one before going on: past the skip below, c.degrees
        // is read without a check.
        ASSERT_EQ(mark.has_value(), c.degrees.has_value());
        if (!mark) continue;
        EXPECT_EQ(mark->degrees, *c.degrees);
        // At 0° the segment lies along its reference, so the mark exists but its arc has no
        // points.
        EXPECT_EQ(mark->arc.empty(), !c.arc);
        if (c.arc) {
            EXPECT_EQ(mark->arc.size(), 17u);
        }
    }
    // The arc's radius is half the segment up to 22 points; the reference runs 8 points past it.
    const PlanAngleMark longMark = *planAngleMark(m, {0, 0}, {-10, -10}, 45.0);
    // The segment to (-10, -10) is about 141 points long and half of that is over the limit, so
    // the radius is 22, the reference 22 + 8 = 30, and the label sits 35 from the origin. The 44
    // is the map's margin, which m.point adds to both coordinates.
    EXPECT_EQ(longMark.origin, QPointF(500 + 44, 300 + 44));
    EXPECT_DOUBLE_EQ(longMark.reference.length(), 30);
    EXPECT_LT(longMark.reference.p2().x(), longMark.reference.p1().x()) << "to the left for a segment going left";
    EXPECT_NEAR(QLineF(longMark.origin, longMark.arc.back()).length(), 22, 1e-9);
    EXPECT_NEAR(QLineF(longMark.origin, longMark.labelCentre).length(), 35, 1e-9);
}

TEST(PlanCanvasMarks, AngleStepComesFromShiftOrTheAids) {
    DrawingSettings aids;
    aids.angleStep = 15;
    // The stored step of 15 counts for nothing while snapsAngle is off; Shift gives 45 all the
    // same.
    EXPECT_EQ(planAngleStep(aids, false), std::nullopt);
    EXPECT_EQ(planAngleStep(aids, true), 45.0);
    aids.snapsAngle = true;
    EXPECT_EQ(planAngleStep(aids, false), 15.0);
    // A step of 0 means no snapping, even with snapsAngle on.
    aids.angleStep = 0;
    EXPECT_EQ(planAngleStep(aids, false), std::nullopt);
}

TEST(PlanCanvasMarks, Texts) {
    DrawingSettings aids;
    EXPECT_EQ(planGridText(aids, LengthUnit::metric), std::nullopt) << "no grid text while grid snap is off";
    aids.snapsGrid = true;
    aids.gridStep = 0.5;
    EXPECT_EQ(planGridText(aids, LengthUnit::metric), QStringLiteral("Grid 0.50 m"));
    aids.gridStep = 0.3048;
    EXPECT_EQ(planGridText(aids, LengthUnit::imperial), QStringLiteral("Grid 1' 0\""));

    EXPECT_EQ(planSizeText(openShape({}), LengthUnit::metric), std::nullopt);
    EXPECT_EQ(planSizeText(openShape({{1, 1}}), LengthUnit::metric), std::nullopt);
    // The size is the span of the corners: 9 - (-9) = 18 across and 16 - (-4) = 20 deep.
    EXPECT_EQ(planSizeText(openShape({{-9, -4}, {9, 16}}), LengthUnit::metric), QStringLiteral("As drawn: 18.0 m × 20.0 m"));
    // 18 m is about 59.055 ft, and the 0.055 ft left over is 0.66 in, which rounds to 1. A flat
    // outline still gets its text, with zero for the depth.
    EXPECT_EQ(planSizeText(openShape({{0, 0}, {18, 0}}), LengthUnit::imperial), QStringLiteral("As drawn: 59' 1\" × 0' 0\""));
    EXPECT_EQ(planLengthText(2.345, LengthUnit::metric), QStringLiteral("2.3 m"));
}

TEST(PlanCanvasMarks, RubberBand) {
    const PlanMap m = tenPerMetre();
    DrawingSettings aids;
    const PlanShape two = openShape({{0, 0}, {10, 0}});
    // The band runs from the last corner, (10, 0), to the pointer, so here it is 6 m long and
    // upright.
    const QPointF over = m.point({10, 6});
    struct Case {
        const char* name;
        PlanShape shape;
        std::optional<QPointF> hover;
        bool dragging;
        bool shown;
    };
    const Case cases[] = {
        {"an open outline under the pointer", two, over, false, true},
        {"no pointer", two, std::nullopt, false, false},
        {"a corner being dragged", two, over, true, false},
        {"a closed outline", PlanShape{{{0, 0}, {10, 0}, {10, 10}}, true}, over, false, false},
        {"an empty outline", openShape({}), over, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(planRubberBand(m, c.shape, c.hover, c.dragging, aids, false, LengthUnit::metric).has_value(), c.shown);
    }
    const PlanRubberBand band = *planRubberBand(m, two, over, false, aids, false, LengthUnit::metric);
    EXPECT_EQ(band.segments.size(), 1u);
    EXPECT_EQ(band.length, QStringLiteral("6.0 m"));
    EXPECT_EQ(band.lengthAt, m.point({10, 6}) + QPointF(10, -10));
    EXPECT_EQ(band.angle, std::nullopt) << "angle snap off and no Shift";
    // Shift puts the next corner on a 45° step from the last one and marks the angle.
    const PlanRubberBand straight = *planRubberBand(m, two, m.point({10.4, 6}), false, aids, true, LengthUnit::metric);
    // Seen from (10, 0), the pointer at (10.4, 6) is about 86.2° from level; the nearest 45° step
    // is 90, so x returns to 10. Shift alone does this, as snapsAngle is still off.
    EXPECT_NEAR(straight.to.x, 10, 1e-9);
    ASSERT_TRUE(straight.angle.has_value());
    EXPECT_EQ(straight.angle->degrees, 90);
    // With the mirror on, the band has its mirror image across the centre line.
    aids.mirrors = true;
    const PlanRubberBand mirrored = *planRubberBand(m, two, over, false, aids, false, LengthUnit::metric);
    // The image comes second and negates x: (10, 0) to (10, 6) becomes (-10, 0) to (-10, 6).
    ASSERT_EQ(mirrored.segments.size(), 2u);
    EXPECT_EQ(mirrored.segments[1].p1(), m.point({-10, 0}));
    EXPECT_EQ(mirrored.segments[1].p2(), m.point({-10, 6}));
}

TEST(PlanCanvasMarks, HandlesAndTheCloseHint) {
    const PlanMap m = tenPerMetre();
    const PlanShape triangle = openShape({{0, 0}, {10, 0}, {10, 10}});
    // About 7 points from the first corner on the screen; the pointer called away below, at (5, 5)
    // on the plan, is about 71 points from it.
    const QPointF nearFirst = m.point({0, 0}) + QPointF(5, 5);
    struct Case {
        const char* name;
        PlanShape shape;
        std::optional<QPointF> hover;
        double firstRadius;
        bool firstRing;
    };
    // Radius 7 is the close hint and 4.5 the plain size. The hint needs an open outline, enough
    // corners to enclose something and the pointer near the first; the ring needs only an open
    // outline.
    const Case cases[] = {
        {"open triangle, pointer near the first corner", triangle, nearFirst, 7, true},
        {"open triangle, pointer away", triangle, m.point({5, 5}), 4.5, true},
        {"two corners never hint", openShape({{0, 0}, {10, 0}}), nearFirst, 4.5, true},
        {"a closed outline has no ring and no hint", PlanShape{triangle.points, true}, nearFirst, 4.5, false},
        {"one corner has its ring", openShape({{0, 0}}), nearFirst, 4.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PlanHandle> h = planHandles(m, c.shape, c.hover, std::nullopt, std::nullopt);
        ASSERT_EQ(h.size(), c.shape.points.size());
        EXPECT_EQ(h[0].radius, c.firstRadius);
        EXPECT_EQ(h[0].ring, c.firstRing);
        for (size_t i = 1; i < h.size(); ++i) EXPECT_FALSE(h[i].ring);
    }
    const std::vector<PlanHandle> dragged = planHandles(m, triangle, std::nullopt, 1, 2);
    EXPECT_FALSE(dragged[0].white);
    EXPECT_TRUE(dragged[1].white);
    EXPECT_TRUE(dragged[2].white) << "the dragged corner's twin";
    EXPECT_TRUE(planHandles(m, openShape({}), nearFirst, std::nullopt, std::nullopt).empty());
}

TEST(PlanCanvasMarks, DragGuidesLeaveOutTheTwin) {
    const PlanMap m = tenPerMetre();
    // A square drawn around the centre line; corner 1 and corner 0 are twins.
    const PlanShape square{{{-5, 0}, {5, 0}, {5, 10}, {-5, 10}}, true};
    // Corner 1 has corners 0 and 2 as neighbours. The side to (-5, 0) is level and the side to (5,
    // 10) upright; 0° and 90° are both on the 15° step, so both get a guide.
    EXPECT_EQ(planDragGuides(m, square, 1, std::nullopt, 15.0).size(), 2u);
    // The twin moves with the corner, so the side between them stays level and gets no guide. The
    // guide left starts at the neighbour that stays put.
    const std::vector<PlanAngleMark> guides = planDragGuides(m, square, 1, 0, 15.0);
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0].origin, m.point({5, 10}));
    EXPECT_TRUE(planDragGuides(m, square, 1, std::nullopt, std::nullopt).empty());
    // An index past the last corner gives no guides instead of reading outside the four points.
    EXPECT_TRUE(planDragGuides(m, square, 7, std::nullopt, 15.0).empty());
}

TEST(PlanCanvasMarks, MirrorLineAcrossTheView) {
    const PlanMap m = tenPerMetre();
    DrawingSettings aids;
    EXPECT_EQ(planMirrorMark(m, aids), std::nullopt);
    aids.mirrors = true;
    const PlanMirrorMark centre = *planMirrorMark(m, aids);
    const double x = m.point({0, 0}).x();
    // The view is 688 points high, so the line runs from 26 to 662 at x = 544, short of both
    // edges.
    EXPECT_EQ(centre.line, QLineF(x, 26, x, m.size.height() - 26));
    EXPECT_EQ(centre.label, QStringLiteral("CENTER LINE"));
    EXPECT_EQ(centre.labelAt, QPointF(x + 6, 34));
    aids.line = MirrorLine{MirrorLine::Axis::acrossStage, 2};
    const PlanMirrorMark across = *planMirrorMark(m, aids);
    const double y = m.point({0, 2}).y();
    // 2 m is 20 points below the middle at 344, so y = 364. Unlike the centre line, this one runs
    // from edge to edge, and its label goes 9 points above it.
    EXPECT_EQ(across.line, QLineF(0, y, m.size.width(), y));
    EXPECT_EQ(across.label, QStringLiteral("CENTER STAGE"));
    EXPECT_EQ(across.labelAt, QPointF(12, y - 9));
}

TEST(PlanCanvasMarks, TraceFrameTurnsItsFootprint) {
    const PlanMap m = tenPerMetre();
    const PlanTraceFrame flat = planTraceFrame(m, {1, 2}, 20, QSize(400, 200), 0);
    EXPECT_EQ(flat.centre, m.point({1, 2}));
    // 20 m is 200 points; the height keeps the pixels' proportions, 200 × 200 / 400 = 100.
    EXPECT_EQ(flat.picture, QSizeF(200, 100));
    EXPECT_EQ(flat.footprint, QSizeF(200, 100));
    // Three quarter turns lay the picture on its side, so the footprint's width and height change
    // places.
    EXPECT_EQ(planTraceFrame(m, {1, 2}, 20, QSize(400, 200), 3).footprint, QSizeF(100, 200));
    // With no pixels the height is 200 × 0 / 1 = 0, while the width still comes from the plan.
    EXPECT_EQ(planTraceFrame(m, {0, 0}, 20, QSize(0, 0), 0).picture, QSizeF(200, 0)) << "an empty picture divides by 1";
}

TEST(PlanPreview, WritesTheRealSizes) {
    Stage stage;
    // Only the room's width is set; the 12 by 8 in the stage text comes from Stage's defaults.
    stage.roomWidth = 18;
    const PlanPreviewLayout metric = *planPreviewLayout(stage, LengthUnit::metric, QSizeF(600, 480));
    EXPECT_EQ(metric.room.size(), 4u);
    EXPECT_EQ(metric.deck.size(), 4u);
    EXPECT_EQ(metric.roomWidth, QStringLiteral("18.0 m"));
    EXPECT_EQ(metric.stageSize, QStringLiteral("Stage 12.0 m × 8.0 m"));
    EXPECT_EQ(planPreviewLayout(stage, LengthUnit::imperial, QSizeF(600, 480))->roomWidth, QStringLiteral("59' 1\""));
    // The width sits 10 points above the room's top edge, the length 8 points right of its right wall.
    double top = metric.room[0].y(), right = metric.room[0].x();
    for (const QPointF& p : metric.room) {
        top = std::min(top, p.y());
        right = std::max(right, p.x());
    }
    EXPECT_NEAR(metric.roomWidthAt.y(), top - 10, 1e-9);
    EXPECT_NEAR(metric.roomLengthAt.x(), right + 8, 1e-9);
    // A thrust's runway counts in the stage's depth.
    stage.shape = Stage::Shape::thrust;
    // The default depth of 8 and these 3 make the 11 in the text.
    stage.thrustDepth = 3;
    EXPECT_EQ(planPreviewLayout(stage, LengthUnit::metric, QSizeF(600, 480))->stageSize, QStringLiteral("Stage 12.0 m × 11.0 m"));
}

}  // namespace lumora::planmarks
