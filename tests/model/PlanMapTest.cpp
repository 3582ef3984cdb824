/*
 * Checks the mapping between plan metres and view points, and the grid drawn with it. The scale
 * fits the plan's box inside the view's margins, points and plan positions convert through that
 * scale, and the grid first picks a readable step and then lays lines from plan zero.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/geometry/PlanMap.h"
#include "model/geometry/Stage.h"

using namespace lumora;

// The smaller of the two axis scales wins so that the whole box fits. For a box of 18 by 20 m, 852
// / 18 is about 47.3 and 492 / 20 is 24.6, so depth decides. A span below 0.5 m counts as 0.5 and
// a drawable side below 1 point counts as 1, which keeps the scale finite and positive.
TEST(PlanMap, ScaleFramesTheBoxWithItsMargin) {
    struct Case {
        const char* name;
        PlanBounds extent;
        QSizeF size;
        double scale;
    };
    const std::vector<Case> cases{
        {"the depth decides", {-9, 9, -4, 16}, {940, 580}, (580.0 - 88) / 20},
        {"the width decides", {0, 40, 0, 1}, {940, 580}, (940.0 - 88) / 40},
        {"zero width framed as 0.5 m", {2, 2, 0, 0.5}, {132, 132}, 44 / 0.5},
        {"zero depth framed as 0.5 m", {0, 10, 3, 3}, {1088, 132}, 44 / 0.5},
        {"a view no wider than its margins is 1 point", {0, 10, 0, 1}, {89, 580}, 1 / 10.0},
        {"a view narrower than its margins too", {0, 10, 0, 1}, {20, 580}, 1 / 10.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ((PlanMap{c.extent, c.size, 44}.scale()), c.scale) << c.name;
}

TEST(PlanMap, PointAndPlanAreInverse) {
    const PlanMap map{{-9, 9, -4, 16}, {940, 580}, 44};
    const double s = map.scale();
    EXPECT_EQ(map.point({0, 6}), QPointF(470, 290)) << "the box's centre is the view's";
    // Ten metres at 24.6 points is 246, so this edge lands at y 44, exactly on the margin.
    EXPECT_EQ(map.point({0, -4}), QPointF(470, 290 - 10 * s)) << "the stage end is at the top";
    EXPECT_EQ(map.point({9, 6}).x(), 470 + 9 * s);
    for (const PlanPoint p : {PlanPoint{1.5, -2}, PlanPoint{-8, 15}, PlanPoint{0, 0}}) {
        const PlanPoint back = map.plan(map.point(p));
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    EXPECT_DOUBLE_EQ(map.metres(9), 9 / s);
    EXPECT_TRUE(map.points({}).empty());
    EXPECT_EQ(map.points({{0, 6}, {0, 6}}).size(), 2u);
}

// The start is 1 m, one foot, or the snap step when snapping. Spacing that is too tight doubles
// it: at scale 2, steps of 1, 2 and 4 m give 2, 4 and 8 points, and 8 m gives 16. Snapping accepts
// the 8 points that are refused without it. At scale 0 no step is ever wide enough, so doubling
// ends after 64 rounds.
TEST(PlanMap, GridStepDoublesUntilReadable) {
    struct Case {
        const char* name;
        double scale;
        bool snaps;
        double snapStep;
        bool imperial;
        double step;
    };
    const std::vector<Case> cases{
        {"metric, 1 m at 24 points", 24, false, 0.5, false, 1},
        {"metric, 1 m at 10 points stays", 10, false, 0.5, false, 1},
        {"metric, doubled once", 9, false, 0.5, false, 2},
        {"metric, doubled thrice", 2, false, 0.5, false, 8},
        {"imperial, one foot", 40, false, 0.5, true, 0.3048},
        {"imperial, doubled", 30, false, 0.5, true, 0.6096},
        {"snapping at 0.5 m and 12 points a metre", 12, true, 0.5, false, 1},
        {"snapping at 0.5 m and 16 points a metre", 16, true, 0.5, false, 0.5},
        {"a snap step of nothing falls back to 1 m", 24, true, 0, false, 1},
        {"a view of no scale stops", 0, false, 0.5, false, 1.8446744073709552e19},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(planGridStep(c.scale, c.snaps, c.snapStep, c.imperial), c.step) << c.name;
}

TEST(PlanMap, GridLinesCoverTheViewFromPlanZero) {
    // 10 points a metre, plan 0 at view (25, 5).
    const PlanMap map{{-2, 4, -0.5, 0.5}, {60 + 88, 10 + 88}, 44};
    ASSERT_DOUBLE_EQ(map.scale(), 10);
    // A step of 2 m is 20 points. The lines run from -16 to 164 across a view 148 wide, one line
    // past either side, so the view is covered up to its edges.
    const PlanGridLines lines = planGridLines(map, 2);
    EXPECT_EQ(map.point({0, 0}), QPointF(64, 49));
    EXPECT_EQ(lines.xs.front(), 64 - 4 * 20);
    EXPECT_EQ(lines.xs.back(), 64 + 5 * 20);
    EXPECT_EQ(lines.xs.size(), 10u);
    EXPECT_EQ(lines.ys.front(), 49 - 3 * 20);
    EXPECT_EQ(lines.ys.back(), 49 + 3 * 20);
    EXPECT_TRUE(planGridLines(map, 0).xs.empty());
}
