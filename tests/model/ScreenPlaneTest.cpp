/*
 * Checks the geometry that ties screen pixels to places in the room. A ScreenPlane holds a centre,
 * two unit axes, a size in metres and the pixel rect it shows, and both canvas and area placements
 * turn into one. Its point maps pixels into the room and its pixel maps back, giving none outside
 * the plane or beyond a tolerance. ScreenLayout::samplePoint matches fixture positions to the
 * nearest such plane. Rect, fit and sample ID helpers are checked beside them.
 */
#include "model/screens/ScreenPlane.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/geometry/Stage.h"
#include "model/json/Json.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayout.h"
#include "support/Expect.h"

using namespace lumora;
using test::expectNear;

namespace {

ScreenArea areaAt(const char* id, ScreenRect rect, std::optional<ScreenAreaPlacement> placement = std::nullopt) {
    ScreenArea a;
    a.id = QString::fromUtf8(id);
    a.name = a.id;
    a.rect = rect;
    a.placement = placement;
    return a;
}

ScreenCanvas canvasAt(const char* id, ScreenSize size, std::optional<ScreenPlacement> placement) {
    ScreenCanvas c;
    c.id = QString::fromUtf8(id);
    c.name = c.id;
    c.size = size;
    c.placement = placement;
    return c;
}

// n becomes the last two digits of the UUID, padded with a zero, so 1 ends in 01. It has to stay
// between 0 and 99, because a third digit would make the text no valid UUID.
PatchedFixture fixtureAt(Vec3 position, int n = 1) {
    PatchedFixture f;
    f.id = QUuid(QStringLiteral("{00000000-0000-0000-0000-0000000000%1}").arg(n, 2, 10, QLatin1Char('0')));
    f.position = position;
    return f;
}

}  // namespace

// Yaw 90 turns the facing from +z to +x, a positive pitch tips it upwards, and roll 90 turns the
// plane clockwise as seen from the front without changing its facing.
TEST(ScreenPlane, RotationGivesUnitAxesThatFaceAsTheAnglesSay) {
    struct Case {
        double yaw, pitch, roll;
        Vec3 across, up, facing;
    } cases[] = {
        {0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {90, 0, 0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
        {180, 0, 0, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {0, 90, 0, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {0, -30, 0, {1, 0, 0}, {0, std::cos(M_PI / 6), 0.5}, {0, -0.5, std::cos(M_PI / 6)}},
        {0, 0, 90, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        const ScreenRotation r = ScreenPlane::rotation(c.yaw, c.pitch, c.roll);
        expectNear(r.across, c.across, 1e-12);
        expectNear(r.up, c.up, 1e-12);
        expectNear(r.facing, c.facing, 1e-12);
        expectNear(r.across.cross(r.up), r.facing, 1e-12);
    }
}

TEST(ScreenPlane, PixelsGoToTheRoomAndBackForTurnedAreas) {
    // Pitched, rolled and yawed areas: every pixel maps into the room and back within 1e-9.
    struct Case {
        double yaw, pitch, roll;
    } cases[] = {{0, 0, 0}, {30, 0, 0}, {0, -25, 0}, {0, 0, 40}, {-60, 15, -70}, {170, 80, 5}};
    const ScreenArea area = areaAt("a", {100, 50, 400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.roll);
        ScreenCanvas canvas = canvasAt("wall", {1920, 1080}, std::nullopt);
        canvas.areas = {areaAt("a", area.rect, ScreenAreaPlacement{{1, 2, -3}, 2, 1.5, c.yaw, c.pitch, c.roll})};
        // The canvas itself has no placement; the plane exists because the area brings its own.
        const ScreenPlane plane = *canvas.plane(canvas.areas[0]);
        const auto corners = plane.corners(plane.rect);
        // Takes corners and inner points of the rect, which spans 100 to 500 across and 50 to 350
        // down. With the tolerance of 1e-9 below, a point that drifts off the plane gives no pixel
        // at all.
        for (const auto& [x, y] : {std::pair{100.0, 50.0}, {500.0, 50.0}, {300.0, 200.0}, {123.4, 321.0}, {500.0, 350.0}}) {
            const Vec3 room = plane.point(x, y);
            const auto back = plane.pixel(room, 1e-9);
            ASSERT_TRUE(back);
            EXPECT_NEAR(back->x, x, 1e-9);
            EXPECT_NEAR(back->y, y, 1e-9);
            EXPECT_NEAR(back->distance, 0, 1e-9);
        }
        // The top-left pixel is the top-left corner; half a metre in front reads back as 0.5.
        expectNear(plane.point(100, 50), corners[0], 1e-12);
        EXPECT_NEAR(plane.pixel(plane.center + plane.facing() * 0.5, 0.5)->distance, 0.5, 1e-12);
    }
}

TEST(ScreenPlane, ACanvasPlaneAndItsAreasFollowThePlacement) {
    const ScreenPlacement placement{{1, 3, -4}, 6, 90};
    const ScreenPlane plane = placement.plane({1920, 1080});
    EXPECT_EQ(plane.rect, (ScreenRect{0, 0, 1920, 1080}));
    expectNear(plane.across, {0, 0, -1}, 1e-12);
    EXPECT_EQ(plane.up, (Vec3{0, 1, 0}));
    EXPECT_DOUBLE_EQ(plane.height, 6 * 1080.0 / 1920);
    // The placement's own point and pixel agree with the plane's.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1920.0, 1080.0}, {480.0, 700.0}}) {
        expectNear(placement.point(x, y, {1920, 1080}), plane.point(x, y), 1e-12);
        const Vec3 front = plane.point(x, y) + plane.facing() * 0.25;
        const auto a = placement.pixel(front, 0.5, {1920, 1080});
        const auto b = plane.pixel(front, 0.5);
        ASSERT_TRUE(a && b);
        EXPECT_NEAR(a->x, b->x, 1e-9);
        EXPECT_NEAR(a->y, b->y, 1e-9);
        EXPECT_NEAR(a->distance, b->distance, 1e-12);
    }
    const ScreenPlane area = placement.areaPlane({960, 0, 960, 540}, {1920, 1080});
    EXPECT_DOUBLE_EQ(area.width, 3);
    EXPECT_DOUBLE_EQ(area.height, plane.height / 2);
    // The area is the upper right quarter. Its centre lies 1.5 from the canvas centre along
    // across, which at yaw 90 points to -z, hence -5.5, and 3.375 / 4 = 0.84375 above it.
    expectNear(area.center, {1, 3 + plane.height / 4, -4 - 1.5}, 1e-12);
    // A canvas 0 pixels wide has no height and nothing samples it.
    const ScreenPlacement flat{{0, 3, -4}, 6, 0};
    EXPECT_EQ(flat.plane({0, 1080}).height, 0);
    // The point is the exact centre of the canvas, so distance cannot be the reason for the
    // refusal.
    EXPECT_FALSE(flat.pixel({0, 3, -4}, 1, {0, 1080}));
}

// The edges and the tolerance are inclusive, and the tolerance counts on both sides of the plane:
// 0.5 away is found, 0.51 is not. The plane reaches from -3 to 3 across, so 3.001 is already off
// it.
TEST(ScreenPlane, PixelTestsTheToleranceAndTheEdges) {
    const ScreenPlacement placement{{0, 3, -4}, 6, 0};
    const ScreenPlane plane = placement.plane({1920, 1080});
    struct Case {
        const char* name;
        Vec3 at;
        double within;
        bool found;
    } cases[] = {
        {"exactly the tolerance in front", {0, 3, -3.5}, 0.5, true},
        {"exactly the tolerance behind", {0, 3, -4.5}, 0.5, true},
        {"a hair beyond", {0, 3, -3.49}, 0.5, false},
        {"on the left edge", {-3, 3, -4}, 0.1, true},
        {"on the bottom edge", {0, 3 - plane.height / 2, -4}, 0.1, true},
        {"past the right edge", {3.001, 3, -4}, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plane.pixel(c.at, c.within).has_value(), c.found);
        EXPECT_EQ(placement.pixel(c.at, c.within, {1920, 1080}).has_value(), c.found);
    }
    // Clears just the pixel width; the plane keeps its 6 metres, but without pixels there is
    // nothing to map to.
    ScreenPlane noRect = plane;
    noRect.rect.width = 0;
    EXPECT_FALSE(noRect.pixel({0, 3, -4}, 1));
}

TEST(ScreenPlane, OverlapInPlaneCountsTouchingAndCrossingNeedsAnEdgeThrough) {
    // Four wide and 4 * 200 / 400 = 2 high, so a sideways shift of 4 or an upward one of 2 brings
    // edge to edge.
    const ScreenPlane b = ScreenPlacement{{0, 3, -4}, 4, 0}.plane({400, 200});
    const auto moved = [&](Vec3 by) {
        ScreenPlane p = b;
        p.center = p.center + by;
        return p;
    };
    EXPECT_TRUE(b.overlapsInPlane(moved({3.9, 0, 0})));
    EXPECT_TRUE(b.overlapsInPlane(moved({4, 0, 0})));   // touching
    EXPECT_FALSE(b.overlapsInPlane(moved({4.01, 0, 0})));
    EXPECT_FALSE(b.overlapsInPlane(moved({0, 2.01, 0})));
    // Upright through the middle of b, facing across: its edges pass through b.
    ScreenPlane across = b;
    const ScreenRotation turn = ScreenPlane::rotation(90, 0, 0);
    across.across = turn.across;
    across.up = turn.up;
    EXPECT_TRUE(b.isCrossed(across));
    EXPECT_FALSE(b.isCrossed(b));  // parallel edges never cross
    // At x = 3 the upright plane is past b's edge at x = 2, so it meets nothing.
    across.center = across.center + Vec3{3, 0, 0};
    EXPECT_FALSE(b.isCrossed(across));
}

// With no placed area, the canvas counts as one plane whose area is null. As soon as one area has
// its own placement, the list switches to areas: a placed one uses its own plane, and the others
// take theirs from the canvas placement if there is one.
TEST(ScreenCanvas, PlanesListAreasPlacedOnTheirOwnOrTheWholeCanvas) {
    ScreenCanvas c = canvasAt("wall", {1920, 1080}, ScreenPlacement{{0, 3, -4}, 6, 0});
    c.areas = {areaAt("a", {0, 0, 960, 1080}), areaAt("zero", {0, 0, 0, 100})};
    ASSERT_EQ(c.planes().size(), 1u);
    EXPECT_EQ(c.planes()[0].area, nullptr);
    EXPECT_FALSE(c.hasPlacedAreas());

    c.areas.push_back(areaAt("placed", {960, 0, 960, 1080}, ScreenAreaPlacement{}));
    const auto planes = c.planes();
    ASSERT_EQ(planes.size(), 2u);  // areas only; the zero-width one is never listed
    EXPECT_EQ(planes[0].area->id, "a");
    EXPECT_EQ(planes[1].area->id, "placed");
    EXPECT_TRUE(ScreenLayout::anyInRoom({c}));

    c.placement.reset();  // "a" now has no plane at all
    ASSERT_EQ(c.planes().size(), 1u);
    EXPECT_EQ(c.planes()[0].area->id, "placed");
    c.areas.pop_back();
    EXPECT_TRUE(c.planes().empty());
    EXPECT_FALSE(ScreenLayout::anyInRoom({c}));
}

// The area keeps its offset from the canvas centre, (2, 1, 0), turned by the change in yaw. A
// quarter turn makes it (0, 1, -2), so the centre goes to (0, 4, -6) and the yaw of 400 + 90 = 490
// is reduced to 130. Without a turn the yaw is left at 400. For 400 - 450 the result is -50, not
// 310.
TEST(ScreenAreaPlacement, MovesWithItsCanvas) {
    const ScreenAreaPlacement area{{2, 4, -4}, 1, 2, 400, 10, 20};
    struct Case {
        const char* name;
        ScreenPlacement from, to;
        ScreenAreaPlacement want;
    } cases[] = {
        {"moved without turning keeps its yaw even past a turn", {{0, 3, -4}, 6, 0}, {{1, 3.5, -5}, 6, 0}, {{3, 4.5, -5}, 1, 2, 400, 10, 20}},
        {"turned a quarter", {{0, 3, -4}, 6, 0}, {{0, 3, -4}, 6, 90}, {{0, 4, -6}, 1, 2, 130, 10, 20}},
        {"turned back past zero keeps the sign of the sum", {{0, 3, -4}, 6, 0}, {{0, 3, -4}, 6, -450}, {{0, 4, -2}, 1, 2, -50, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenAreaPlacement got = area.movedWithCanvas(c.from, c.to);
        expectNear(got.center, c.want.center, 1e-12);
        EXPECT_EQ(got.yaw, c.want.yaw);
        EXPECT_EQ(got.width, 1);
        EXPECT_EQ(got.height, 2);
        EXPECT_EQ(got.pitch, 10);
        EXPECT_EQ(got.roll, 20);
    }
}

TEST(ScreenCanvas, OwnPlacementStartsWhereTheAreaIsNow) {
    Stage stage;
    stage.depth = 6;
    ScreenCanvas c = canvasAt("wall", {1920, 1080}, ScreenPlacement{{1, 3, -4}, 6, 30});
    const ScreenArea onCanvas = areaAt("a", {960, 0, 960, 540});
    const ScreenAreaPlacement p = c.ownPlacement(onCanvas, stage);
    const ScreenPlane plane = c.placement->areaPlane(onCanvas.rect, c.size);
    EXPECT_EQ(p, (ScreenAreaPlacement{plane.center, 3, plane.height, 30, 0, 0}));

    const ScreenAreaPlacement own{{5, 5, 5}, 1, 1, 0, 0, 0};
    EXPECT_EQ(c.ownPlacement(areaAt("b", {}, own), stage), own);

    c.placement.reset();
    // With no placement to start from, the width is 2 and the height follows the rect, 2 * 100 /
    // 400 = 0.5. Centre heights of 0.85 and 1.6 both put the bottom edge at 0.6. A rect of zero
    // width gives no ratio, so the height becomes 2 as well.
    EXPECT_EQ(c.ownPlacement(areaAt("c", {0, 0, 400, 100}), stage), (ScreenAreaPlacement{{0, 0.85, -2.85}, 2, 0.5, 0, 0, 0}));
    EXPECT_EQ(c.ownPlacement(areaAt("d", {0, 0, 0, 100}), stage), (ScreenAreaPlacement{{0, 1.6, -2.85}, 2, 2, 0, 0, 0}));
}

// Edges that merely touch give none here, unlike in overlapsInPlane, which counts them.
TEST(ScreenRect, IntersectsOnlyWhereBothCover) {
    const ScreenRect a{0, 0, 100, 100};
    EXPECT_EQ(a.intersection({50, 60, 100, 100}), (ScreenRect{50, 60, 50, 40}));
    EXPECT_EQ(a.intersection({100, 0, 10, 10}), std::nullopt);  // touching
    EXPECT_EQ(a.intersection({200, 0, 10, 10}), std::nullopt);
    EXPECT_EQ(a.intersection({10, 10, 5, 5}), (ScreenRect{10, 10, 5, 5}));
}

// Fit takes the smaller of the two scales and fill the larger: for 100 x 100 in 200 x 100 these
// are 1 and 2, so fill gives 200 x 200 starting at 20 - 50 = -30. None keeps the picture's size
// and may hang over. A width or height of zero or less yields the target itself.
TEST(ScreenFit, FramesAPictureCentredInARect) {
    const ScreenRect target{10, 20, 200, 100};
    struct Case {
        ScreenFit fit;
        double w, h;
        ScreenRect want;
    } cases[] = {
        {ScreenFit::fit, 100, 100, {60, 20, 100, 100}},
        {ScreenFit::fill, 100, 100, {10, -30, 200, 200}},
        {ScreenFit::stretch, 100, 100, target},
        {ScreenFit::none, 100, 100, {60, 20, 100, 100}},
        {ScreenFit::none, 400, 300, {-90, -80, 400, 300}},
        {ScreenFit::fit, 0, 100, target},
        {ScreenFit::fill, 100, -1, target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fit));
        EXPECT_EQ(frame(c.fit, c.w, c.h, target), c.want);
    }
}

// The back screen is at z -4 and the front one at -3. Fixture 1 is 0.4 from the back and 0.6 from
// the front; fixture 2 is beyond the front screen's edge at x = 1. Fixture 3 is 0.5 from both.
// Fixture 4 is 0.15 from left and 0.05 from right, so it reads the middle of right. Fixture 5 is
// above all the screens and gets no point, which leaves four.
TEST(ScreenLayout, SamplePointsGoToTheNearestScreen) {
    ScreenCanvas back = canvasAt("back", {1920, 1080}, ScreenPlacement{{0, 3, -4}, 6, 0});
    ScreenCanvas front = canvasAt("front", {1000, 1000}, ScreenPlacement{{0, 3, -3}, 2, 0});
    ScreenCanvas areas = canvasAt("areas", {1000, 500}, std::nullopt);
    areas.areas = {areaAt("left", {0, 0, 500, 500}, ScreenAreaPlacement{{10, 3, 0}, 1, 1, 0, 0, 0}),
                   areaAt("right", {500, 0, 500, 500}, ScreenAreaPlacement{{10, 3, 0.2}, 1, 1, 0, 0, 0})};
    const std::vector<ScreenCanvas> canvases{back, front, areas};
    const auto points = ScreenLayout::samplePoint(
        {fixtureAt({0, 3, -3.6}, 1), fixtureAt({2, 3, -3.5}, 2), fixtureAt({0, 3, -3.5}, 3), fixtureAt({10, 3, 0.15}, 4),
         fixtureAt({0, 10, 0}, 5)},
        canvases, 0.5, 8);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], (ScreenSamplePoint{"00000000-0000-0000-0000-000000000001", "back", 960, 540, 8}));
    EXPECT_EQ(points[1].canvas, "back");  // beside the small front screen
    // Equally near both: the canvas met first wins.
    EXPECT_EQ(points[2].canvas, "back");
    // Nearest plane of a canvas with placed areas, in that plane's own pixels.
    EXPECT_EQ(points[3].canvas, "areas");
    EXPECT_NEAR(points[3].x, 750, 1e-9);
    EXPECT_NEAR(points[3].y, 250, 1e-9);
}

// Exactly one # must split a valid UUID from a cell number that fits an int, so 2147483648, one
// past the largest, is refused. A UUID alone is no cell ID.
TEST(ScreenLayout, ParsesCellSampleIDs) {
    const QString uuid = QStringLiteral("5B8A0E4C-1F2D-4C3B-9A8E-7D6C5B4A3F21");
    struct Case {
        QString id;
        std::optional<int> cell;
    } cases[] = {
        {uuid + "#3", 3}, {uuid + "#0", 0}, {uuid.toLower() + "#12", 12}, {uuid, std::nullopt},
        {uuid + "#3#4", std::nullopt}, {"not-a-uuid#3", std::nullopt}, {uuid + "#x", std::nullopt},
        {uuid + "#99999999999999999999", std::nullopt}, {uuid + "#2147483648", std::nullopt}, {uuid + "#", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const auto parsed = ScreenLayout::parseCellSampleID(c.id);
        ASSERT_EQ(parsed.has_value(), c.cell.has_value());
        if (!parsed) continue;
        // Compares UUID values, not text, so the lower-case ID matches too.
        EXPECT_EQ(parsed->fixture, QUuid::fromString(uuid));
        EXPECT_EQ(parsed->cell, *c.cell);
    }
}
