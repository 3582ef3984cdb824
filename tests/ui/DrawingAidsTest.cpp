/*
 * Covers the geometry and settings behind the drawing aids without any widgets. Settings are
 * loaded from a store, with unusable values replaced by defaults, and snapCorner() then uses them
 * to move a dragged corner, given its neighbours and a tolerance in metres. The mirror, angle and
 * text helpers are checked on their own at their edges: zero lengths, zero steps, rounding noise
 * and numbers that are not finite.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "model/show/SettingsStore.h"
#include "ui/stage/view/DrawingAids.h"
#include "ui/stage/view/StageNumbers.h"

using namespace lumora;

TEST(DrawingAidsSettingsTest, StoredStepsOutOfRangeFallBack) {
    struct Case {
        QVariant angle;
        QVariant grid;
        bool imperial;
        double wantAngle;
        double wantGrid;
    };
    // Zero, negative, non-numeric and absent steps all end in the defaults: 15 degrees, and 0.5 m
    // or one foot (0.3048 m) depending on the unit. The pair 30 and 1.0 is usable and kept.
    const Case cases[] = {
        {0, 0, false, 15, 0.5},         {-5, 0, true, 15, 0.3048},   {30, 1.0, false, 30, 1.0},
        {"x", "y", false, 15, 0.5},     {QVariant(), QVariant(), true, 15, 0.3048},
    };
    for (const Case& c : cases) {
        InMemorySettingsStore s;
        // An invalid QVariant means the key is not written at all, which tests a missing setting
        // apart from an unreadable one.
        if (c.angle.isValid()) s.setValue("drawingAngleStep", c.angle);
        if (c.grid.isValid()) s.setValue(c.imperial ? "drawingGridImperial" : "drawingGridMetric", c.grid);
        const DrawingSettings d = DrawingSettings::load(s, c.imperial);
        SCOPED_TRACE(c.angle.toString().toStdString());
        EXPECT_EQ(d.angleStep, c.wantAngle);
        EXPECT_EQ(d.gridStep, c.wantGrid);
    }
}

TEST(DrawingAidsSettingsTest, UnitsSwitchToTheirOwnGridStep) {
    InMemorySettingsStore s;
    DrawingAidsSettings aids(s);
    setLengthUnit(s, LengthUnit::metric);
    aids.setGridStep(0.25);
    setLengthUnit(s, LengthUnit::imperial);
    // Nothing is stored for imperial yet, so its default applies; the 0.25 stays under the metric
    // key and is back once the unit is metric again.
    EXPECT_EQ(aids.gridStep(), 0.3048);
    aids.setGridStep(0.6096);
    setLengthUnit(s, LengthUnit::metric);
    EXPECT_EQ(aids.gridStep(), 0.25);
    EXPECT_EQ(s.value("drawingGridImperial").toDouble(), 0.6096);
}

TEST(DrawingAidsSettingsTest, MirrorAxisReadsCenterLineUnlessAcrossStage) {
    InMemorySettingsStore s;
    DrawingAidsSettings aids(s);
    s.setValue("drawingMirrorAxis", "sideways");
    EXPECT_EQ(aids.aids().line.axis, MirrorLine::Axis::centerLine);
    aids.setMirrorAxis(MirrorLine::Axis::acrossStage);
    EXPECT_EQ(s.value("drawingMirrorAxis").toString(), "acrossStage");
    EXPECT_EQ(aids.aids().line, (MirrorLine{MirrorLine::Axis::acrossStage, 0}));
}

TEST(SnapCorner, AngleGridAndMirrorRules) {
    const double a44 = 44 * M_PI / 180;
    // A point 3 m from the origin at 44 degrees, one degree off the 45 degree line.
    const PlanPoint raw{3 * std::cos(a44), 3 * std::sin(a44)};
    DrawingSettings angle;
    angle.snapsAngle = true;
    DrawingSettings angleGrid = angle;
    angleGrid.snapsGrid = true;
    angleGrid.gridStep = 0.5;
    DrawingSettings gridOnly;
    gridOnly.snapsGrid = true;
    gridOnly.gridStep = 0.5;
    DrawingSettings mirror = gridOnly;
    mirror.mirrors = true;
    const double r45 = M_PI / 4;
    // Snapping to an angle drops the point squarely onto the line, which shortens the distance
    // slightly: 3 times cos 1° is about 2.9995 m. With the grid on as well, the length along the
    // line is rounded to a step, giving 3 m.
    const double foot = 3 * std::cos(M_PI / 180);

    struct Case {
        const char* name;
        PlanPoint p;
        std::optional<PlanPoint> prev;
        DrawingSettings aids;
        bool shift;
        PlanPoint want;
    };
    // On the plain grid x and y round separately: with a step of 0.5, 1.2 is 2.4 steps and goes to
    // 1.0, while 0.8 is 1.6 steps and also goes to 1.0. Shift needs a neighbour to measure the
    // angle from, so without one it changes nothing. In the mirror case 1.3 is 2.6 steps and
    // becomes 1.5.
    const Case cases[] = {
        {"44° onto the 45° line", raw, PlanPoint{0, 0}, angle, false, {foot * std::cos(r45), foot * std::sin(r45)}},
        {"and 3 m along on a grid", raw, PlanPoint{0, 0}, angleGrid, false, {3 * std::cos(r45), 3 * std::sin(r45)}},
        {"shift forces 45° without angle snapping", raw, PlanPoint{0, 0}, DrawingSettings{}, true,
         {foot * std::cos(r45), foot * std::sin(r45)}},
        {"shift with no neighbour only rounds to the grid", {1.2, 0.8}, std::nullopt, gridOnly, true, {1, 1}},
        {"no aids keep the point", {1.23, 0.77}, PlanPoint{0, 0}, DrawingSettings{}, false, {1.23, 0.77}},
        {"onto the centre line, y on the grid", {0.02, 1.3}, std::nullopt, mirror, false, {0, 1.5}},
        {"a rounded −0 is written as 0", {-0.2, -0.1}, std::nullopt, gridOnly, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanPoint got = snapCorner(c.p, c.prev, std::nullopt, c.aids, 0.05, c.shift);
        EXPECT_NEAR(got.x, c.want.x, 1e-9);
        EXPECT_NEAR(got.y, c.want.y, 1e-9);
        // EXPECT_NEAR takes −0 and 0 as equal, so the sign bit is checked separately.
        EXPECT_FALSE(std::signbit(got.x) && got.x == 0);
    }
}

TEST(SnapCorner, TwoNeighboursMeetOnlyNearThePointer) {
    DrawingSettings angle;
    angle.snapsAngle = true;
    angle.angleStep = 90;
    // From (0,0) the 0° line and from (2,2) the 90° line meet at (2,0).
    const PlanPoint near = snapCorner({1.98, 0.03}, PlanPoint{0, 0}, PlanPoint{2, 2}, angle, 0.1, false);
    // The pointer is about 0.036 m from the meeting point, inside the 0.1 m tolerance, so both
    // lines are satisfied at once.
    EXPECT_NEAR(near.x, 2, 1e-12);
    EXPECT_NEAR(near.y, 0, 1e-12);
    // Far from the meeting point the nearer single candidate wins.
    const PlanPoint far = snapCorner({1.0, 0.3}, PlanPoint{0, 0}, PlanPoint{2, 2}, angle, 0.1, false);
    // The meeting point is now over 1 m away. The line from the first neighbour offers (1, 0), 0.3
    // m off, and the one from the second offers (2, 0.3), 1 m off, so the first is taken.
    EXPECT_NEAR(far.x, 1.0, 1e-12);
    EXPECT_NEAR(far.y, 0, 1e-12);
}

TEST(DrawingAidsGeometry, MirrorSideAndAngleSteps) {
    const MirrorLine centre;
    // Within the tolerance a point counts as on the line: side 0, with its distance of 0.02 kept.
    EXPECT_EQ(mirrorSide(centre, {0.02, 4}, 0.05), (MirrorSide{0, 0.02}));
    EXPECT_EQ(mirrorSide(centre, {-1, 4}, 0.05).side, -1);
    const MirrorLine across{MirrorLine::Axis::acrossStage, 1};
    // For a line across the stage y decides: 3 lies beyond the offset of 1, and the x of −5 plays
    // no part.
    EXPECT_EQ(mirrorSide(across, {-5, 3}, 0.05).side, 1);
    EXPECT_TRUE(isOnAngleStep({0, 0}, {1, -1}, 15));
    // A slope of 0.01 is about 0.6 degrees, too far off to count as 0.
    EXPECT_FALSE(isOnAngleStep({0, 0}, {1, 0.01}, 15));
    // Two equal points have no direction, and a step of 0 has no multiples to test against, so
    // both answer false.
    EXPECT_FALSE(isOnAngleStep({0, 0}, {0, 0}, 15));
    EXPECT_FALSE(isOnAngleStep({0, 0}, {1, 0}, 0));
    // Removes the tiny remainders of floating-point arithmetic while leaving a real value such as
    // 2.5 alone.
    EXPECT_EQ(cleanPlanValue({2.0000000001, 1e-13}), (PlanPoint{2, 0}));
    EXPECT_EQ(cleanPlanValue({2.5, -1e-13}), (PlanPoint{2.5, 0}));
}

TEST(DrawingAidsGeometry, HelpTextsAndNumbersThatAreNotFinite) {
    EXPECT_EQ(gridHelp(0.5, LengthUnit::metric),
              "Snap to Grid: corners and what's dragged land on a grid of 0.50 m through center stage");
    EXPECT_EQ(angleHelp(15), "Snap to Angle: walls and edges go at 15° steps while drawn or dragged. Shift is 45° either way.");
    EXPECT_EQ(angleHelp(std::nan("")),
              "Snap to Angle: walls and edges go at —° steps while drawn or dragged. Shift is 45° either way.");
    EXPECT_EQ(wholeNumberText(2.5), "3");
    // Rounding −0.4 gives negative zero, which must not appear as "-0".
    EXPECT_EQ(wholeNumberText(-0.4), "0");
    EXPECT_EQ(wholeNumberText(INFINITY), "—");
    // Finite, but far beyond what an integer type can hold, so it gets the dash as well.
    EXPECT_EQ(wholeNumberText(1e300), "—");
    EXPECT_TRUE(mirrorHelp(MirrorLine::Axis::centerLine, false).contains("across the center line — the same way"));
}
