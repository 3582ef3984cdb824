/*
 * Checks the outline editing behind a drawn room and stage: mirroring half an outline, deciding
 * what a press does, finding and inserting corners, and judging whether a shape is usable. Corners
 * are plan points in drawing order, and a closed shape has one more edge from its last corner back
 * to the first. The last tests turn a drawn room and deck, with sizes typed over them, into a
 * stage.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/geometry/PlanShape.h"

using namespace lumora;

namespace {

using Points = std::vector<PlanPoint>;

}  // namespace

// The images are added in reverse order, so the outline walks back along the other side to where
// it began. An end corner within the tolerance of the line is its own image and gets no copy,
// whereas a middle corner on the line is copied so that the way back passes through it. Across the
// stage at offset 1, depth 3 becomes 2 * 1 - 3 = -1.
TEST(PlanShape, MirrorPointsCompleteAnOpenOutline) {
    const MirrorLine centre{MirrorLine::Axis::centerLine, 0};
    const MirrorLine across{MirrorLine::Axis::acrossStage, 1};
    struct Case {
        const char* name;
        MirrorLine line;
        Points points;
        bool closed;
        Points expected;
    };
    const std::vector<Case> cases{
        {"ends on the line add no image", centre, {{0, 0}, {2, 0}, {0, 3}}, false, {{0, 0}, {2, 0}, {0, 3}, {-2, 0}}},
        {"ends within the tolerance add none", centre, {{0.0005, 0}, {2, 0}, {-0.0009, 3}}, false,
         {{0.0005, 0}, {2, 0}, {-0.0009, 3}, {-2, 0}}},
        {"a middle corner on the line still adds one", centre, {{1, 0}, {0, 1}, {1, 2}}, false,
         {{1, 0}, {0, 1}, {1, 2}, {-1, 2}, {0, 1}, {-1, 0}}},
        {"across the stage at an offset", across, {{0, 1}, {2, 3}}, false, {{0, 1}, {2, 3}, {2, -1}}},
        {"a closed outline comes back as it is", centre, {{1, 0}, {2, 0}, {2, 1}}, true, {{1, 0}, {2, 0}, {2, 1}}},
        {"a single corner off the line", centre, {{1, 1}}, false, {{1, 1}, {-1, 1}}},
        {"nothing", centre, {}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line.mirrorPoints(c.points, c.closed, 0.001), c.expected) << c.name;
}

// Closing succeeds only if the mirrored outline has an area. Half a room of 2 by 3 m becomes 4 by
// 3 m, while points along one straight line enclose nothing however they are mirrored. On failure
// the shape must be left untouched, without half-added images.
TEST(PlanShape, CloseMirroredNeedsARealArea) {
    const MirrorLine centre{MirrorLine::Axis::centerLine, 0};
    struct Case {
        const char* name;
        PlanShape shape;
        bool closes;
    };
    const std::vector<Case> cases{
        {"half a room", {{{0, 0}, {2, 0}, {2, 3}, {0, 3}}, false}, true},
        {"a line along the mirror", {{{0, 0}, {0, 1}, {0, 2}}, false}, false},
        {"a line across it has no depth", {{{0, 0}, {2, 0}}, false}, false},
        {"two corners on the line", {{{0, 0}, {0, 3}}, false}, false},
        {"already closed", {{{0, 0}, {2, 0}, {2, 3}}, true}, false},
    };
    for (const Case& c : cases) {
        // Works on a copy because closing changes the shape, and the original is needed for the
        // comparison after a refusal.
        PlanShape shape = c.shape;
        EXPECT_EQ(shape.closeMirrored(centre, 0.001), c.closes) << c.name;
        if (!c.closes) EXPECT_EQ(shape, c.shape) << c.name;
        else EXPECT_TRUE(shape.closed) << c.name;
    }
}

namespace {

PlanShape openShape(Points p) { return PlanShape{std::move(p), false}; }
PlanShape closedShape(Points p) { return PlanShape{std::move(p), true}; }
PlanShape planSquare(double side) { return closedShape({{0, 0}, {side, 0}, {side, side}, {0, side}}); }

}  // namespace

// Removing is decided first and touches corners only. Otherwise a corner within reach beats an
// edge: it moves, except that corner 0 of an open outline with three or more corners closes it.
// Away from corners, an open outline gains a point, and a closed one gets a corner inserted at the
// foot on the nearest edge, or nothing if no edge is within reach. The point (3, 1) is 1 m from
// all three edges, beyond the 0.25 allowed.
TEST(PlanShape, PressDecidesByCornerAndOutline) {
    const Points tri{{0, 0}, {4, 0}, {4, 3}};
    struct Case {
        const char* name;
        PlanShape shape;
        PlanPoint at;
        bool removing;
        PlanShape::Press expected;
    };
    const std::vector<Case> cases{
        {"removing on a corner", openShape(tri), {4.1, 0}, true, PlanShape::Remove{1}},
        {"removing on a closed corner", closedShape(tri), {0, 0}, true, PlanShape::Remove{0}},
        {"removing away from corners", closedShape(tri), {2, 0}, true, PlanShape::Nothing{}},
        {"open, away from corners", openShape(tri), {2, 2}, false, PlanShape::Add{}},
        {"empty outline", openShape({}), {2, 2}, false, PlanShape::Add{}},
        {"closed, on an edge", closedShape(tri), {2, 0.1}, false, PlanShape::Insert{0, {2, 0}}},
        {"closed, on the closing edge", closedShape(tri), {2, 1.5}, false, PlanShape::Insert{2, {2, 1.5}}},
        {"closed, far from edges", closedShape(tri), {3, 1}, false, PlanShape::Nothing{}},
        {"closed, corner 0 moves", closedShape(tri), {0, 0.1}, false, PlanShape::Move{0}},
        {"open, a later corner moves", openShape(tri), {4, 3}, false, PlanShape::Move{2}},
        {"open, corner 0 of three closes", openShape(tri), {0.1, 0}, false, PlanShape::Close{}},
        {"open, corner 0 of two moves", openShape({{0, 0}, {4, 0}}), {0, 0}, false, PlanShape::Move{0}},
        {"open, corner 0 of one moves", openShape({{0, 0}}), {0, 0}, false, PlanShape::Move{0}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shape.press(c.at, 0.25, c.removing), c.expected) << c.name;
}

// The tolerance is inclusive and ties go to the lower index, so the result does not depend on
// anything but the corner order.
TEST(PlanShape, NearestCornerAndEdgeTies) {
    const PlanShape shape = openShape({{0, 0}, {2, 0}, {2, 2}});
    EXPECT_EQ(shape.nearestCorner({1, 0}, 1), 0) << "equal distances: the lower index";
    EXPECT_EQ(shape.nearestCorner({1, 0}, 0.999), std::nullopt);
    EXPECT_EQ(shape.nearestCorner({2, 0.5}, 0.5), 1) << "exactly at the tolerance counts";
    EXPECT_EQ(openShape({}).nearestCorner({0, 0}, 10), std::nullopt);

    // (1, 1) is 1 from the edge 0→1 and 1 from the edge 1→2.
    const PlanShape::EdgePoint first{0, {1, 0}};
    EXPECT_EQ(shape.nearestEdgePoint({1, 1}, 1), first) << "equal distances: the earlier edge";
    EXPECT_EQ(shape.nearestEdgePoint({1, 1}, 0.99), std::nullopt);
    EXPECT_EQ(shape.nearestEdgePoint({1, 2}, 0.5), std::nullopt) << "an open outline has no closing edge";
    const PlanShape::EdgePoint closing{2, {1, 1}};
    // Edge 2 exists only because the shape is closed. It runs from (2, 2) back to (0, 0), and the
    // foot of (0.8, 1.2) on it is (1, 1), about 0.28 away.
    EXPECT_EQ(closedShape(shape.points).nearestEdgePoint({0.8, 1.2}, 0.5), closing);
    EXPECT_EQ(openShape({{0, 0}}).nearestEdgePoint({0, 0}, 1), std::nullopt);
    const PlanShape::EdgePoint clamped{0, {2, 0}};
    EXPECT_EQ(openShape({{0, 0}, {2, 0}}).nearestEdgePoint({2.3, 0}, 0.5), clamped) << "the foot stays on the edge";
}

// An edge without length has no direction to project onto, and dividing by its squared length
// would be a division by zero. Skipped edges keep their number, so the edge found here is 1 and
// not 0. A shape made only of such edges has no nearest point, even right on its corner.
TEST(PlanShape, ZeroLengthEdgesAreSkipped) {
    // Corners 0 and 1 coincide: only the edge 1→2 can be found.
    const PlanShape shape = openShape({{0, 0}, {0, 0}, {2, 0}});
    const PlanShape::EdgePoint expected{1, {0.5, 0}};
    EXPECT_EQ(shape.nearestEdgePoint({0.5, 0.1}, 0.5), expected);
    const PlanShape dot = closedShape({{1, 1}, {1, 1}});
    EXPECT_EQ(dot.nearestEdgePoint({1, 1}, 1), std::nullopt);
}

TEST(PlanShape, InsertCornerPutsThePointAfterItsEdge) {
    PlanShape shape = planSquare(2);
    // Returns the index of the new corner, one more than the edge's. Later corners move up by one,
    // so an index taken before the call is stale after it.
    EXPECT_EQ(shape.insertCorner(0, {1, 0}), 1);
    EXPECT_EQ(shape.points, (Points{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}));
    // The square has five corners by now, which makes edge 4 the closing one.
    EXPECT_EQ(shape.insertCorner(4, {0, 1}), 5) << "the closing edge appends";
    EXPECT_EQ(shape.points.back(), (PlanPoint{0, 1}));
}

TEST(PlanShape, FromOutlineAndReadiness) {
    // The height of each outline point is dropped and x and z are kept. Two points cannot bound an
    // area, so the shape stays open; from three on it is closed.
    const PlanShape two = PlanShape::fromOutline({{1, 5, 2}, {3, 0, 4}});
    EXPECT_EQ(two, openShape({{1, 2}, {3, 4}}));
    const PlanShape three = PlanShape::fromOutline({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    EXPECT_TRUE(three.closed);
    struct Case {
        const char* name;
        PlanShape shape;
        bool ready;
    };
    // A shape is ready when it is closed, has at least three corners and has more than a
    // negligible area. The sliver's triangle measures 5e-7 square metres and fails, while the thin
    // one measures 1e-6 and passes.
    const std::vector<Case> cases{
        {"a closed square", planSquare(1), true},
        {"open", openShape(planSquare(1).points), false},
        {"two corners", closedShape({{0, 0}, {1, 1}}), false},
        {"flat", closedShape({{0, 0}, {1, 0}, {2, 0}}), false},
        {"a sliver of 1e-6", closedShape({{0, 0}, {1, 0}, {1, 1e-6}}), false},
        {"thin but real", closedShape({{0, 0}, {1, 0}, {1, 2e-6}}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shape.isReady(), c.ready) << c.name;
}

// The slack lets a stage corner lie on a wall or slightly past it, and exactly 0.1 m still counts.
// In the notched room, (5, 8) lies within the outer bounds but about 2.1 m outside the nearest
// wall, so a test against the bounds alone would wrongly accept it.
TEST(PlanShape, EnclosesWithinOnePercent) {
    const PlanShape room = planSquare(10);  // 1 % is 0.1 m
    struct Case {
        const char* name;
        PlanShape room;
        Points stage;
        bool enclosed;
    };
    const std::vector<Case> cases{
        {"well inside", room, {{1, 1}, {9, 1}, {5, 4}}, true},
        {"0.09 past the left wall", room, {{-0.09, 1}, {9, 1}, {5, 4}}, true},
        {"0.1 past the top wall counts", room, {{1, -0.1}, {9, 1}, {5, 4}}, true},
        {"0.11 past the right wall", room, {{1, 1}, {10.11, 1}, {5, 4}}, false},
        {"past the closing wall", room, {{1, 1}, {-0.5, 5}}, false},
        {"no stage corners", room, {}, true},
        {"a room of one corner", closedShape({{0, 0}}), {{0, 0}, {1, 1}}, false},
        {"inside a concave notch's mouth", closedShape({{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}),
         {{5, 8}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.room.encloses(openShape(c.stage)), c.enclosed) << c.name;
}

// Values are in the order room width, room length, stage width, stage depth. A typed room size
// also scales the drawn stage along that axis: 20 over a drawn 10 doubles the deck from 6 to 12,
// unless a stage size is typed too. A room drawn with no width offers nothing to divide by, so its
// deck keeps 6. Where neither drawn nor typed sizes exist, 18, 20, 12 and 8 apply.
TEST(PlanSizes, ResolvesTypedOverDrawn) {
    const PlanShape room = closedShape({{-5, -2}, {5, -2}, {5, 14}, {-5, 14}});  // 10 × 16
    const PlanShape deck = closedShape({{-3, -2}, {3, -2}, {3, 2}, {-3, 2}});    // 6 × 4
    using R = PlanSizes::Resolved;
    struct Case {
        const char* name;
        PlanSizes typed;
        PlanShape room;
        PlanShape deck;
        R expected;
    };
    const std::vector<Case> cases{
        {"nothing drawn or typed", {}, {}, {}, R{18, 20, 12, 8}},
        {"as drawn", {}, room, deck, R{10, 16, 6, 4}},
        {"the room twice as wide", {20, {}, {}, {}}, room, deck, R{20, 16, 12, 4}},
        {"the room longer", {{}, 32, {}, {}}, room, deck, R{10, 32, 6, 8}},
        {"a typed stage stays", {20, {}, 7, 3}, room, deck, R{20, 16, 7, 3}},
        {"a flat room keeps scale 1", {20, {}, {}, {}}, closedShape({{0, 0}, {0, 5}, {0, 9}}), deck, R{20, 9, 6, 4}},
        {"no stage drawn", {}, room, {}, R{10, 16, 12, 8}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.typed.resolved(c.room, c.deck), c.expected) << c.name;
}

TEST(PlanSizes, MakesADrawnStageFromTheBase) {
    const PlanShape room = closedShape({{-5, -2}, {5, -2}, {5, 14}, {-5, 14}});
    const PlanShape deck = closedShape({{-3, -2}, {3, -2}, {3, 2}, {-3, 2}});
    Stage base;
    base.width = 11;
    base.depth = 7;
    base.roomWidth = 19;
    base.height = 5.5;
    base.rake = 3;
    base.roomHeight = 9;
    // Drawn sizes replace those of the base, while height, rake and room height come from the base
    // unchanged. The drawings are stored as corner points.
    const Stage made = PlanSizes{}.stage(room, deck, base);
    EXPECT_EQ(made.room, Stage::Room::drawn);
    EXPECT_EQ(made.width, 6);
    EXPECT_EQ(made.depth, 4);
    EXPECT_EQ(made.roomWidth, 10);
    EXPECT_EQ(made.roomLength, 16);
    EXPECT_EQ(made.roomDrawing, room.points);
    EXPECT_EQ(made.deckDrawing, deck.points);
    EXPECT_EQ(made.otherSizes, (StageSizes{11, 7, 19})) << "a box room's sizes are kept for switching back";
    EXPECT_EQ(made.height, 5.5);
    EXPECT_EQ(made.rake, 3);
    EXPECT_EQ(made.roomHeight, 9);

    // Here the base is itself drawn, so its own 6, 4 and 10 must not overwrite the box sizes that
    // it carries.
    Stage drawnBase = made;
    drawnBase.otherSizes = StageSizes{1, 2, 3};
    EXPECT_EQ(PlanSizes{}.stage(room, deck, drawnBase).otherSizes, (StageSizes{1, 2, 3}))
        << "a drawn base passes its own on";

    // Each size is raised to at least 0.5 m, typed values included.
    const Stage tiny = PlanSizes{0.2, 0.2, 0.2, 0.2}.stage(room, deck, base);
    EXPECT_EQ(tiny.width, 0.5);
    EXPECT_EQ(tiny.depth, 0.5);
    EXPECT_EQ(tiny.roomWidth, 0.5);
    EXPECT_EQ(tiny.roomLength, 0.5);
}
