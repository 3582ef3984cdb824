#include <vector>

#include <gtest/gtest.h>

#include "model/geometry/PlanShape.h"

using namespace lumora;

namespace {

using Points = std::vector<PlanPoint>;

}  // namespace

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
        PlanShape shape = c.shape;
        EXPECT_EQ(shape.closeMirrored(centre, 0.001), c.closes) << c.name;
        if (!c.closes) EXPECT_EQ(shape, c.shape) << c.name;
        else EXPECT_TRUE(shape.closed) << c.name;
    }
}
