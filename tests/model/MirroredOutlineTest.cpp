/*
 * Exercises editing a plan outline that is kept symmetrical about a mirror line. A grip is taken
 * first and names the corner, its twin and the side it started on; moves then carry both corners,
 * and finishing the press merges twins that met or closes a half-drawn shape. Inserting and
 * removing look up the twin themselves. Corner indices change with each insert, removal or merge,
 * so a grip is good only until then.
 */
#include <gtest/gtest.h>

#include "model/geometry/MirroredOutline.h"

using namespace lumora;
using namespace lumora::MirroredOutline;

namespace {

// The line is x = 0, so the image of a point is the same point with x negated.
const MirrorLine kOutlineCentre{MirrorLine::Axis::centerLine, 0};

PlanShape outline(std::vector<PlanPoint> points, bool closed) { return PlanShape{std::move(points), closed}; }

PlanPress closePress() {
    PlanPress p;
    p.what = PlanPress::What::close;
    return p;
}

}  // namespace

TEST(MirroredOutline, ACornerAndItsTwinMoveTogetherAndNeverCrossTheLine) {
    PlanShape s = outline({{-2, 0}, {2, 0}, {2, 3}, {-2, 3}, {0, 4}}, true);
    // The grip is reused for both moves below. Its side, 1 for x > 0, remembers where the corner
    // began, which is how x = -1 can be held at 0 instead of being accepted on the other side.
    const MirrorGrip g = grip(kOutlineCentre, 2, s.points);
    EXPECT_EQ(g, (MirrorGrip{2, 3, 1}));
    moveCorner(s, 2, {2.5, 3.2}, g.twin, g.side, kOutlineCentre);
    EXPECT_EQ(s.points[2], (PlanPoint{2.5, 3.2}));
    EXPECT_EQ(s.points[3], (PlanPoint{-2.5, 3.2}));
    // Dragged past the line it stops on it, its twin meets it there, and the press's end merges them.
    moveCorner(s, 2, {-1, 3.2}, g.twin, g.side, kOutlineCentre);
    EXPECT_EQ(s.points[2], (PlanPoint{0, 3.2}));
    EXPECT_EQ(s.points[3], (PlanPoint{0, 3.2}));
    PlanPress press{PlanPress::What::move, 2, 2, g};
    // The callback may be left empty, as here. Corners 2 and 3 now coincide, so one goes and {0,
    // 4} moves down to index 3.
    finishPress(s, press, true, kOutlineCentre, {});
    EXPECT_EQ(s.points.size(), 4u);
    // A corner on the line has no twin and only slides along it.
    const MirrorGrip top = grip(kOutlineCentre, 3, s.points);
    EXPECT_EQ(top, (MirrorGrip{3, std::nullopt, 0}));
    moveCorner(s, 3, {0.7, 5}, top.twin, top.side, kOutlineCentre);
    EXPECT_EQ(s.points[3], (PlanPoint{0, 5}));
    // A closed shape of three keeps both when they meet.
    PlanShape three = outline({{-1, 0}, {1, 0}, {0, 2}}, true);
    EXPECT_EQ(mergeTwinOnLine(three, MirrorGrip{0, 1, -1}, kOutlineCentre, kTolerance), 0);
    EXPECT_EQ(three.points.size(), 3u);
}

TEST(MirroredOutline, InsertingPutsATwinIntoTheMirroredEdge) {
    // The edge across the line takes a pair, in drawing order.
    PlanShape crossing = outline({{-2, 0}, {2, 0}, {2, 3}, {-2, 3}}, true);
    const auto pair = insertMirrored(crossing, 0, {1, 0}, kOutlineCentre, kTolerance, kTolerance);
    ASSERT_TRUE(pair);
    EXPECT_EQ(crossing.points, (std::vector<PlanPoint>{{-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {2, 3}, {-2, 3}}));
    // The result holds the new corner, its twin and the side. The edge runs from -2 to 2, so the
    // image at -1 comes first, at index 1, and the requested corner lands at 2.
    EXPECT_EQ(*pair, (Inserted{2, 1, 1}));
    // An edge with a twin edge: the image goes into it.
    PlanShape sides = outline({{-2, 0}, {2, 0}, {2, 3}, {-2, 3}}, true);
    const auto right = insertMirrored(sides, 1, {2.5, 1.5}, kOutlineCentre, kTolerance, kTolerance);
    EXPECT_EQ(sides.points, (std::vector<PlanPoint>{{-2, 0}, {2, 0}, {2.5, 1.5}, {2, 3}, {-2, 3}, {-2.5, 1.5}}));
    // The twin edge is the closing one, from the last corner back to the first, so the image is
    // appended at index 5 and the requested corner keeps index 2.
    EXPECT_EQ(*right, (Inserted{2, 5, 1}));
    // Ends without twins: the corner goes in alone.
    PlanShape lopsided = outline({{-2, 0}, {3, 0}, {3, 3}, {-1, 3}}, true);
    const auto alone = insertMirrored(lopsided, 1, {3.5, 1.5}, kOutlineCentre, kTolerance, kTolerance);
    // The images {-3, 0} and {-3, 3} are not corners of this shape. The side is still reported as
    // 1.
    EXPECT_EQ(*alone, (Inserted{2, std::nullopt, 1}));
    EXPECT_EQ(lopsided.points.size(), 5u);
}

TEST(MirroredOutline, RemovingTakesTheTwinAndClosingMirrorsTheHalf) {
    PlanShape four = outline({{-2, 0}, {2, 0}, {2, 3}, {-2, 3}}, true);
    EXPECT_FALSE(removeMirrored(four, 2, kOutlineCentre, kTolerance)) << "only two would remain";
    PlanShape six = outline({{-2, 0}, {2, 0}, {3, 1.5}, {2, 3}, {-2, 3}, {-3, 1.5}}, true);
    // Corner 2 at {3, 1.5} takes its twin at index 5 with it, leaving four corners in their old
    // order.
    EXPECT_TRUE(removeMirrored(six, 2, kOutlineCentre, kTolerance));
    EXPECT_EQ(six.points, (std::vector<PlanPoint>{{-2, 0}, {2, 0}, {2, 3}, {-2, 3}}));
    EXPECT_TRUE(six.closed);

    PlanShape half = outline({{0, 0}, {2, 1}, {0, 3}}, false);
    int recorded = 0;
    finishPress(half, closePress(), true, kOutlineCentre, [&] { ++recorded; });
    EXPECT_EQ(recorded, 1);
    EXPECT_TRUE(half.closed);
    // Only {2, 1} gains an image. The two ends lie on the line and are their own images, so they
    // are not doubled.
    EXPECT_EQ(half.points, (std::vector<PlanPoint>{{0, 0}, {2, 1}, {0, 3}, {-2, 1}}));
    PlanShape flat = outline({{0, 0}, {0, 1}, {0, 3}}, false);
    finishPress(flat, closePress(), true, kOutlineCentre, {});
    EXPECT_FALSE(flat.closed) << "no width: it does not close";
}

TEST(MirroredOutline, NeighboursWrapOnlyOnAClosedShape) {
    const PlanShape closed = outline({{0, 0}, {1, 0}, {1, 1}}, true);
    EXPECT_EQ(neighbours(closed, 0), (std::pair{std::optional<PlanPoint>{{1, 1}}, std::optional<PlanPoint>{{1, 0}}}));
    const PlanShape open = outline({{0, 0}, {1, 0}, {1, 1}}, false);
    EXPECT_EQ(neighbours(open, 0), (std::pair{std::optional<PlanPoint>{}, std::optional<PlanPoint>{{1, 0}}}));
    // Index 3 is one past the last corner, a valid place to ask about: the last corner comes
    // before it and nothing follows.
    EXPECT_EQ(neighbours(open, 3), (std::pair{std::optional<PlanPoint>{{1, 1}}, std::optional<PlanPoint>{}}));
}
