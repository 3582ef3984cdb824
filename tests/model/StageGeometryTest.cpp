/*
 * Checks the functions that turn a Stage's sizes, or its two plan drawings, into outlines, walls,
 * floor heights and spans in metres. In these coordinates x runs across the stage, y up from the
 * deck and z towards the house, with the main deck centred on the origin. Small helpers build a
 * Stage, the tests adjust its fields, and tables of cases are tagged with SCOPED_TRACE so that a
 * failure names its case. Outlines are compared point by point, so their starting corner and
 * direction are fixed here too.
 */
#include "model/geometry/StageGeometry.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "model/geometry/Stage.h"

#include "support/Expect.h"

using namespace lumora;

namespace {

constexpr double kEpsilon = 1e-9;


// On a size mismatch ASSERT_EQ leaves this helper before an index can run past the shorter list,
// but the calling test goes on.
void expectOutline(const std::vector<Vec3>& got, const std::vector<Vec3>& want, double tolerance = kEpsilon) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        test::expectNear(got[k], want[k], tolerance);
    }
}

// The other fields keep Stage's defaults, such as a box room 18 m wide with 12 m of house.
Stage box(double width, double depth) {
    Stage s;
    s.width = width;
    s.depth = depth;
    return s;
}

// A raked house: deck 1 m up, 2 m pit, rake from z = 6; top at 3.8 m.
Stage raked(double rake) {
    Stage s = box(12, 8);
    s.deckHeight = 1;
    s.pitDepth = 2;
    s.height = 6;
    s.roomHeight = 7;
    s.houseDepth = 40;
    s.rake = rake;
    return s;
}

double tanDegrees(double d) { return std::tan(d * std::numbers::pi / 180); }

// A room drawn 100 × 200 units, the deck drawing off centre to stage left.
Stage drawn() {
    // The scale is 0.2 m per unit both ways (20/100 and 40/200), so the deck drawing covers 8 × 8
    // m of the room although the stage is 12 m wide.
    Stage s = box(12, 8);
    s.shape = Stage::Shape::thrust;
    s.room = Stage::Room::drawn;
    s.roomWidth = 20;
    s.roomLength = 40;
    s.roomDrawing = {{0, 0}, {100, 0}, {100, 200}, {0, 200}};
    s.deckDrawing = {{40, 10}, {80, 10}, {80, 50}, {40, 50}};
    return s;
}

}  // namespace

TEST(StageGeometry, RectangleDeckAndBoxRoom) {
    Stage s = box(10, 6);
    s.houseDepth = 12;
    // Narrower than the 10 m deck, so the room is widened to match it and the half width is 5, not
    // 4.
    s.roomWidth = 8;
    expectOutline(deckOutline(s), {{-5, 0, -3}, {5, 0, -3}, {5, 0, 3}, {-5, 0, 3}});
    EXPECT_EQ(downstageEdge(s), 3);
    expectOutline(roomCorners(s), {{-5, 0, -3}, {5, 0, -3}, {5, 0, 15}, {-5, 0, 15}});
    EXPECT_EQ(backOfHouse(s), 15);
    EXPECT_EQ(halfRoomWidth(s), 5);

    s.roomWidth = 18;
    EXPECT_EQ(halfRoomWidth(s), 9);
    test::expectNear(roomCorners(s)[2], {9, 0, 15}, kEpsilon);
}

TEST(StageGeometry, BackOfHouseStaysAMetreBeyondTheDeck) {
    Stage s = box(10, 6);
    s.shape = Stage::Shape::thrust;
    s.thrustDepth = 2;
    // Too little house: the thrust ends at 3 + 2 = 5, and the back is held a metre beyond it.
    s.houseDepth = 0.5;
    EXPECT_EQ(downstageEdge(s), 5);
    EXPECT_EQ(backOfHouse(s), 6);
    EXPECT_EQ(roomCorners(s)[2].z, 6);
}

TEST(StageGeometry, ThrustDeck) {
    struct Case {
        double thrustWidth, thrustDepth;
        double halfRunway, front;
    } cases[] = {
        {4, 2, 2, 5},
        {14, 2, 5, 5},   // wider than the stage: cut to the stage's width
        {4, -1, 2, 3},   // negative depth counts as none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thrustWidth * 100 + c.thrustDepth);
        Stage s = box(10, 6);
        s.shape = Stage::Shape::thrust;
        s.thrustWidth = c.thrustWidth;
        s.thrustDepth = c.thrustDepth;
        const double t = c.halfRunway, f = c.front;
        // The outline keeps its eight points even where some coincide, as they do when the runway
        // is cut to t = 5 or has no depth.
        expectOutline(deckOutline(s), {{-5, 0, -3}, {5, 0, -3}, {5, 0, 3}, {t, 0, 3}, {t, 0, f}, {-t, 0, f},
                                       {-t, 0, 3}, {-5, 0, 3}});
        EXPECT_EQ(downstageEdge(s), f);
    }
}

TEST(StageGeometry, RoundedFrontArc) {
    // A bulge b over a half width of 5 lies on a circle of radius (b² + 25) / 2b. For 8 that is
    // 5.5625, which puts the centre at z = 3 + 8 − 5.5625 = 5.4375 and the arc's ends at 7.875, in
    // front of the corners. A curve of 0 or less is drawn with a bulge of 0.01, while
    // downstageEdge still gives 3.
    struct Case {
        double frontCurve;
        double bulge;      // beyond depth/2 at x = 0
        double endsAt;     // z of the arc's two ends
        double downstage;
    } cases[] = {
        {1.5, 1.5, 3, 4.5},
        {0, 0.01, 3, 3},        // a nearly straight arc
        {-2, 0.01, 3, 3},
        {5, 5, 3, 8},           // exactly half the width: the ends meet the corners
        {8, 8, 3 + 2 * (8 - (64 + 25) / 16.0), 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frontCurve);
        Stage s = box(10, 6);
        s.shape = Stage::Shape::rounded;
        s.frontCurve = c.frontCurve;
        const std::vector<Vec3> arc = roundedFront(s);
        ASSERT_EQ(arc.size(), 25u);
        test::expectNear(arc.front(), {5, 0, c.endsAt}, kEpsilon);
        test::expectNear(arc.back(), {-5, 0, c.endsAt}, kEpsilon);
        test::expectNear(arc[12], {0, 0, 3 + c.bulge}, kEpsilon);
        // The 25 points are spaced evenly in x, not by angle.
        EXPECT_NEAR(arc[1].x, 5 - 10.0 / 24, kEpsilon);
        // At a bulge of 5 the radius equals the half width, so the root for z is taken of zero at
        // the ends; a rounding error below zero would give NaN.
        for (const Vec3& p : arc) EXPECT_FALSE(std::isnan(p.z));
        EXPECT_EQ(downstageEdge(s), c.downstage);

        const std::vector<Vec3> deck = deckOutline(s);
        // Two upstage corners come before the 25 arc points, so the arc's middle, arc[12], is
        // deck[14].
        ASSERT_EQ(deck.size(), 27u);
        test::expectNear(deck[0], {-5, 0, -3}, kEpsilon);
        test::expectNear(deck[1], {5, 0, -3}, kEpsilon);
        test::expectNear(deck[14], arc[12], kEpsilon);
    }
}

TEST(StageGeometry, DrawnRoomIsPlacedOnTheDeck) {
    const Stage s = drawn();
    ASSERT_TRUE(s.usesDrawnRoom());
    const auto maps = drawingMaps(s);
    ASSERT_TRUE(maps);
    // 0.2 m per unit both ways; the scaled deck spans x −2 … 6 and z 2 … 10 before placing.
    EXPECT_NEAR(maps->sx, 0.2, kEpsilon);
    EXPECT_NEAR(maps->sy, 0.2, kEpsilon);
    // Placing shifts the scaled room by −2 in x and −6 in z, which moves its sides from ±10 to −12
    // and 8.
    test::expectNear(maps->room({0, 0}), {-12, 0, -6}, kEpsilon);
    test::expectNear(maps->room({100, 200}), {8, 0, 34}, kEpsilon);
    // The deck has its own map, stretched from 8 to 12 m wide. The same drawing x of 40 lands at
    // −4 through the room map and at −6 through this one.
    test::expectNear(maps->deck({40, 10}), {-6, 0, -4}, kEpsilon);
    test::expectNear(maps->deck({80, 50}), {6, 0, 4}, kEpsilon);

    const auto outlines = drawnOutlines(s);
    ASSERT_TRUE(outlines);
    expectOutline(outlines->room, {{-12, 0, -6}, {8, 0, -6}, {8, 0, 34}, {-12, 0, 34}});
    expectOutline(outlines->deck, {{-6, 0, -4}, {6, 0, -4}, {6, 0, 4}, {-6, 0, 4}});
    expectOutline(deckOutline(s), outlines->deck);
    expectOutline(roomCorners(s), outlines->room);

    EXPECT_EQ(downstageEdge(s), 4);  // the thrust shape does not apply to a drawn deck
    // The room is off centre, and the larger of the distances 12 and 8 counts.
    EXPECT_NEAR(halfRoomWidth(s), 12, kEpsilon);
    EXPECT_NEAR(backOfHouse(s), 34, kEpsilon);
}

TEST(StageGeometry, DrawnBackOfHouseStaysHalfAMetreBeyondTheDeck) {
    Stage s = drawn();
    s.roomLength = 5;  // the room drawing ends level with the deck's front
    s.deckDrawing = {{40, 0}, {80, 0}, {80, 200}, {40, 200}};
    // The deck's front is at z = 4 and the room does not reach beyond it, so the result is 4 +
    // 0.5.
    EXPECT_NEAR(backOfHouse(s), 4.5, kEpsilon);
}

TEST(StageGeometry, UnusableDrawingFallsBackToTheNumbers) {
    // The cases fail for different reasons: too few deck points, a room without depth, and a box
    // room despite two usable drawings. The results then match a plain box stage, with the 8 m
    // room widened to 10.
    struct Case {
        const char* name;
        std::vector<PlanPoint> room, deck;
        Stage::Room kind;
    } cases[] = {
        {"two deck points", {{0, 0}, {100, 0}, {100, 200}}, {{40, 10}, {80, 50}}, Stage::Room::drawn},
        {"flat room", {{0, 0}, {100, 0}, {50, 0}}, {{40, 10}, {80, 10}, {80, 50}}, Stage::Room::drawn},
        {"box chosen", {{0, 0}, {100, 0}, {100, 200}}, {{40, 10}, {80, 10}, {80, 50}}, Stage::Room::box},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s = box(10, 6);
        s.roomWidth = 8;
        s.houseDepth = 12;
        s.room = c.kind;
        s.roomDrawing = c.room;
        s.deckDrawing = c.deck;
        EXPECT_FALSE(drawingMaps(s));
        EXPECT_FALSE(drawnOutlines(s));
        expectOutline(deckOutline(s), deckOutline(box(10, 6)));
        expectOutline(roomCorners(s), {{-5, 0, -3}, {5, 0, -3}, {5, 0, 15}, {-5, 0, 15}});
        EXPECT_EQ(halfRoomWidth(s), 5);
        EXPECT_EQ(backOfHouse(s), 15);
    }
}

TEST(StageGeometry, PlanBounds) {
    EXPECT_FALSE(PlanBounds::of(std::vector<PlanPoint>{}));
    EXPECT_FALSE(PlanBounds::of(std::vector<Vec3>{}));
    // The order is smallest and largest x, then smallest and largest depth. For a Vec3 the depth
    // is z, and y plays no part.
    EXPECT_EQ(PlanBounds::of(std::vector<PlanPoint>{{2, 3}}), (PlanBounds{2, 2, 3, 3}));
    EXPECT_EQ(PlanBounds::of(std::vector<PlanPoint>{{2, 3}, {-1, 7}, {4, 5}}), (PlanBounds{-1, 4, 3, 7}));
    EXPECT_EQ(PlanBounds::of(std::vector<Vec3>{{2, 9, 3}, {-1, 9, 7}}), (PlanBounds{-1, 2, 3, 7}));

    // A single point has no extent and so cannot make a drawn room.
    Stage s = drawn();
    s.deckDrawing = {{40, 10}, {40, 10}, {40, 10}};
    EXPECT_FALSE(drawingMaps(s));
}

TEST(StageGeometry, WallNormalsPointIntoTheRoomForEitherWinding) {
    struct Case {
        const char* name;
        std::vector<PlanPoint> room;
    } cases[] = {
        {"one way", {{0, 0}, {100, 0}, {100, 200}, {0, 200}}},
        {"other way", {{0, 0}, {0, 200}, {100, 200}, {100, 0}}},
        {"l-shape", {{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 200}, {0, 200}}},
        {"l-shape reversed", {{0, 200}, {50, 200}, {50, 100}, {100, 100}, {100, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage s = drawn();
        s.roomDrawing = c.room;
        const std::vector<Vec3> corners = roomCorners(s);
        const std::vector<Wall> walls = roomWalls(s);
        ASSERT_EQ(walls.size(), c.room.size());
        for (size_t k = 0; k < walls.size(); ++k) {
            SCOPED_TRACE(k);
            const Wall& w = walls[k];
            test::expectNear(w.start, corners[k], kEpsilon);
            // The last wall closes the outline, hence the wrap to corner 0. Walls follow the drawn
            // order in either winding; the normal is what adapts.
            test::expectNear(w.end, corners[(k + 1) % corners.size()], kEpsilon);
            EXPECT_NEAR(w.normal.length(), 1, kEpsilon);
            EXPECT_EQ(w.normal.y, 0);
            EXPECT_NEAR(w.normal.dot(w.end - w.start), 0, kEpsilon);
            // A short step from the wall's middle along the normal must land inside. In the
            // L-shape the centre of the bounds falls on the notch's corner, so aiming at that
            // centre would not settle the side.
            const Vec3 inward = (w.start + w.end) * 0.5 + w.normal * 0.1;
            EXPECT_TRUE(polygonContains(corners, inward.x, inward.z));
        }
    }
}

TEST(StageGeometry, BoxRoomWalls) {
    Stage s = box(10, 6);
    s.roomWidth = 8;
    s.houseDepth = 12;
    const std::vector<Wall> walls = roomWalls(s);
    ASSERT_EQ(walls.size(), 4u);
    // In corner order: the upstage wall, the one at x = 5, the back of the house and the one at x
    // = −5.
    const Vec3 normals[] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        test::expectNear(walls[k].normal, normals[k], kEpsilon);
    }
    test::expectNear(walls[3].start, {-5, 0, 15}, kEpsilon);
    test::expectNear(walls[3].end, {-5, 0, -3}, kEpsilon);
}

TEST(StageGeometry, ZeroLengthWallPointsDown) {
    Stage s = drawn();
    s.roomDrawing = {{0, 0}, {100, 0}, {100, 0}, {100, 200}, {0, 200}};
    const std::vector<Wall> walls = roomWalls(s);
    ASSERT_EQ(walls.size(), 5u);
    // The doubled corner gives wall 1 no direction to be perpendicular to. It stays in the list
    // with a downward normal, so walls and corners still match by index.
    EXPECT_EQ(walls[1].normal, (Vec3{0, -1, 0}));
    test::expectNear(walls[2].normal, {-1, 0, 0}, kEpsilon);
}

TEST(StageGeometry, OutlineWinding) {
    EXPECT_EQ(outlineWinding({}), 0);
    const std::vector<Vec3> square{{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}};
    // The value is twice the enclosed area, 2 × (2 × 3), and its sign tells the direction.
    EXPECT_EQ(outlineWinding(square), 12);
    EXPECT_EQ(outlineWinding({square.rbegin(), square.rend()}), -12);
}

TEST(StageGeometry, RakeEndAndBreaks) {
    // The rake starts at depth/2 + pitDepth = 4 + 2 = 6 and climbs 4.8 m, from −1 to 3.8. At 10
    // degrees that takes about 27.2 m, at 45 degrees 4.8 m. Slopes up to 0.01 and NaN count as
    // level and have no end.
    struct Case {
        const char* name;
        double rake;
        std::optional<double> end;
    } cases[] = {
        {"none", 0, std::nullopt},
        {"at the threshold", 0.01, std::nullopt},
        {"negative", -5, std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
        {"ten degrees", 10, 6 + 4.8 / tanDegrees(10)},
        {"steeper than 45 counts as 45", 60, 10.8},
        {"45", 45, 10.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Stage s = raked(c.rake);
        const auto end = rakeEnd(s);
        ASSERT_EQ(end.has_value(), c.end.has_value());
        if (!end) {
            EXPECT_TRUE(rakeBreaks(s).empty());
            for (double z : {-10.0, 0.0, 6.0, 20.0, 100.0}) EXPECT_EQ(floorHeight(s, z), -1);
            continue;
        }
        EXPECT_NEAR(*end, *c.end, 1e-9);
        const std::vector<double> breaks = rakeBreaks(s);
        ASSERT_EQ(breaks.size(), 2u);
        EXPECT_EQ(breaks[0], 6);
        EXPECT_EQ(breaks[1], *end);
    }
}

TEST(StageGeometry, FloorHeightAlongARake) {
    const Stage s = raked(10);
    const double t = tanDegrees(10);
    // Heights follow the distance from the start of the rake: z = 10 is 4 m along and about −0.29,
    // z = 30 is 24 m along and about 3.23.
    struct Case {
        double z, y;
    } cases[] = {
        {-20, -1}, {0, -1}, {4, -1}, {6, -1}, {10, -1 + 4 * t}, {30, -1 + 24 * t}, {*rakeEnd(s), 3.8}, {60, 3.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_NEAR(floorHeight(s, c.z), c.y, 1e-9);
    }
}

TEST(StageGeometry, RakeUnderALowCeilingEndsWhereItStarts) {
    Stage s = raked(10);
    s.height = 1;
    s.roomHeight = 2;  // top 1.2 m below the floor
    ASSERT_TRUE(rakeEnd(s));
    EXPECT_EQ(*rakeEnd(s), 6);
    // The start and end breaks collapse into one, and the floor stays level instead of sloping
    // down.
    EXPECT_EQ(rakeBreaks(s), std::vector<double>{6});
    EXPECT_EQ(floorHeight(s, 20), -1);
}

TEST(StageGeometry, NegativeDeckHeightKeepsTheFloorAtTheDeck) {
    Stage s = box(10, 6);
    s.deckHeight = -2;
    // Plain negation would put the floor 2 m above the deck.
    EXPECT_EQ(floorHeight(s, 10), 0);
}

TEST(StageGeometry, FloorPanels) {
    const Stage s = raked(10);
    const double end = *rakeEnd(s);
    // The sides lie at ±9 and the back at 4 + 40 = 44. Later panels begin at the x = 9 corner of
    // the break they share with the panel before, unlike the first. A limit of 20 cuts the rake 14
    // m along, and panels beyond the limit drop out.
    struct Case {
        const char* name;
        std::optional<double> upTo;
        std::vector<std::vector<Vec3>> panels;
    } cases[] = {
        {"whole floor",
         std::nullopt,
         {{{-9, -1, -4}, {9, -1, -4}, {9, -1, 6}, {-9, -1, 6}},
          {{9, -1, 6}, {9, 3.8, end}, {-9, 3.8, end}, {-9, -1, 6}},
          {{9, 3.8, end}, {9, 3.8, 44}, {-9, 3.8, 44}, {-9, 3.8, end}}}},
        {"cut in the rake",
         20,
         {{{-9, -1, -4}, {9, -1, -4}, {9, -1, 6}, {-9, -1, 6}},
          {{9, -1, 6}, {9, -1 + 14 * tanDegrees(10), 20}, {-9, -1 + 14 * tanDegrees(10), 20}, {-9, -1, 6}}}},
        {"cut before the rake", 2, {{{-9, -1, -4}, {9, -1, -4}, {9, -1, 2}, {-9, -1, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto panels = floorPanels(s, c.upTo);
        ASSERT_EQ(panels.size(), c.panels.size());
        for (size_t k = 0; k < panels.size(); ++k) {
            SCOPED_TRACE(k);
            expectOutline(panels[k], c.panels[k]);
        }
    }

    Stage level = box(10, 6);
    level.deckHeight = 0.5;
    level.roomWidth = 8;
    level.houseDepth = 12;
    const auto flat = floorPanels(level);
    ASSERT_EQ(flat.size(), 1u);
    expectOutline(flat[0], {{-5, -0.5, -3}, {5, -0.5, -3}, {5, -0.5, 15}, {-5, -0.5, 15}});
    // The limit lies upstage of the room's edge at −3, so nothing remains.
    EXPECT_TRUE(floorPanels(level, -4).empty());
}

TEST(StageGeometry, FloorLineBreaksWhereTheSlopeChanges) {
    const Stage s = raked(10);
    const double end = *rakeEnd(s);
    // The y of the given points is replaced by the floor height, and a point is added at each
    // break strictly between them. From x = 0 to 4 over 40 m, the line crosses z = 6 at 4 × 6/40 =
    // 0.6. An end that lies on a break is not doubled.
    struct Case {
        const char* name;
        Vec3 from, to;
        std::vector<Vec3> line;
    } cases[] = {
        {"through the rake", {0, 5, 0}, {4, 5, 40}, {{0, -1, 0}, {0.6, -1, 6}, {end / 10, 3.8, end}, {4, 3.8, 40}}},
        {"backwards", {4, 0, 40}, {0, 0, 0}, {{4, 3.8, 40}, {end / 10, 3.8, end}, {0.6, -1, 6}, {0, -1, 0}}},
        {"across at one depth", {-3, 0, 10}, {3, 0, 10}, {{-3, -1 + 4 * tanDegrees(10), 10}, {3, -1 + 4 * tanDegrees(10), 10}}},
        {"ending on a break", {0, 0, 0}, {0, 0, 6}, {{0, -1, 0}, {0, -1, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutline(floorLine(s, c.from, c.to), c.line, 1e-9);
    }
}

TEST(StageGeometry, ClipOutline) {
    const std::vector<Vec3> square{{-1, 0, 0}, {1, 0, 0}, {1, 4, 4}, {-1, 4, 4}};
    // New points are interpolated along the cut edge: the side from (1, 0, 0) to (1, 4, 4) meets z
    // = 1 at y = 1. A missing limit leaves that side uncut.
    struct Case {
        const char* name;
        std::optional<double> from, to;
        std::vector<Vec3> out;
    } cases[] = {
        {"both sides", 1, 3, {{1, 1, 1}, {1, 3, 3}, {-1, 3, 3}, {-1, 1, 1}}},
        {"front only", 1, std::nullopt, {{1, 1, 1}, {1, 4, 4}, {-1, 4, 4}, {-1, 1, 1}}},
        {"back only", std::nullopt, 3, {{-1, 0, 0}, {1, 0, 0}, {1, 3, 3}, {-1, 3, 3}}},
        {"open", std::nullopt, std::nullopt, square},
        {"beyond", 5, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutline(clipOutline(square, c.from, c.to), c.out);
    }
}

TEST(StageGeometry, PolygonContains) {
    const std::vector<Vec3> thrust = deckOutline([] {
        Stage s = box(10, 6);
        s.shape = Stage::Shape::thrust;
        s.thrustWidth = 4;
        s.thrustDepth = 2;
        return s;
    }());
    // The runway covers x from −2 to 2 for z from 3 to 5, so (3, 4) is outside although it lies
    // within the outline's bounds.
    struct Case {
        double x, z;
        bool inside;
    } cases[] = {
        {0, 0, true}, {0, 4, true}, {3, 4, false}, {-4.9, 2.9, true}, {6, 0, false}, {0, 5.5, false}, {0, -3.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x * 100 + c.z);
        EXPECT_EQ(polygonContains(thrust, c.x, c.z), c.inside);
    }
    EXPECT_FALSE(polygonContains({}, 0, 0));
    EXPECT_FALSE(polygonContains(thrust, std::nan(""), 0));
}

TEST(StageGeometry, OutlineSpans) {
    const std::vector<Vec3> diamond{{0, 0, 0}, {2, 0, 1}, {0, 0, 2}, {-2, 0, 1}};
    const std::vector<Vec3> peak{{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const std::vector<Vec3> valley{{0, 0, 0}, {1, 0, 1}, {-1, 0, 1}};
    // A U open toward +z: two arms at depth 3.
    const std::vector<Vec3> u{{-3, 0, 0}, {3, 0, 0}, {3, 0, 4}, {1, 0, 4}, {1, 0, 2}, {-1, 0, 2}, {-1, 0, 4}, {-3, 0, 4}};
    const std::vector<Vec3> line{{0, 0, 0}, {1, 0, 0}};
    // In effect an edge counts at its smaller z but not at its larger one, and level edges do not
    // count. The diamond's side corners are thus met once each and give one span, the peak's tip
    // gives none, and the valley's tip is met twice, a span of no width. Sorted crossings pair up,
    // as in the arms of the U.
    struct Case {
        const char* name;
        const std::vector<Vec3>* outline;
        double z;
        std::vector<Span> spans;
    } cases[] = {
        {"through vertices where the outline passes", &diamond, 1, {{-2, 2}}},
        {"through a vertex where it turns back above", &peak, 1, {}},
        {"through a vertex where it turns back below", &valley, 0, {{0, 0}}},
        {"two arms", &u, 3, {{-3, -1}, {1, 3}}},
        {"below the arms", &u, 1, {{-3, 3}}},
        {"outside", &u, 5, {}},
        {"flat outline", &line, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Span> spans = outlineSpans(*c.outline, c.z);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (size_t k = 0; k < spans.size(); ++k) {
            EXPECT_NEAR(spans[k].first, c.spans[k].first, kEpsilon);
            EXPECT_NEAR(spans[k].second, c.spans[k].second, kEpsilon);
        }
    }
    EXPECT_TRUE(outlineSpans({}, 0).empty());
}
