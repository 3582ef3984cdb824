/*
 * Checks the local frames used to mount things on the faces of trusses, beams, pipes and posts. A
 * frame has an origin on the face and three axes: along the member, out of the face and across it.
 * Points convert to places in that frame and back, and carry() uses this to keep a mounted point
 * in position when its member is edited. Y is up, positive z is downstage and positive x is stage
 * left.
 */
#include "model/rig/MountFrame.h"

#include <gtest/gtest.h>

#include "model/rig/Truss.h"

#include "support/Expect.h"

using namespace lumora;

namespace {


// The trace shows the wanted labels, and vectors are compared within 1e-9 because halved sizes
// such as 0.1397 / 2 do not come out exact in binary.
void expectFrame(const MountFrame& got, const MountFrame& want) {
    SCOPED_TRACE((want.alongLabel + "/" + want.outLabel + "/" + want.acrossLabel).toStdString());
    test::expectNear(got.origin, want.origin, 1e-9);
    test::expectNear(got.along, want.along, 1e-9);
    test::expectNear(got.out, want.out, 1e-9);
    test::expectNear(got.across, want.across, 1e-9);
    // Both ranges are dereferenced below, so a mismatch must stop here. ASSERT returns from this
    // helper only; the calling test goes on with its next row.
    ASSERT_EQ(got.range.has_value(), want.range.has_value());
    if (got.range) {
        EXPECT_NEAR(got.range->lower, want.range->lower, 1e-9);
        EXPECT_NEAR(got.range->upper, want.range->upper, 1e-9);
    }
    EXPECT_EQ(got.alongLabel, want.alongLabel);
    EXPECT_EQ(got.outLabel, want.outLabel);
    EXPECT_EQ(got.acrossLabel, want.acrossLabel);
}

// Without a height the section is as high as it is wide, which the bottom face of the overhead
// truss relies on: 5 - 0.3048 / 2 = 4.8476.
Truss member(Vec3 start, Vec3 end, double size, std::optional<double> height = std::nullopt,
             Truss::Kind kind = Truss::Kind::truss) {
    Truss t;
    t.start = start;
    t.end = end;
    t.size = size;
    t.height = height;
    t.kind = kind;
    return t;
}

// These three run along x, y and z in turn, which covers the orientations that decide which sides
// exist. Their half sizes, 0.1524, 0.06985 and 0.02413, are the face offsets expected below.
const Truss overhead = member({0, 5, 0}, {4, 5, 0}, 0.3048);
const Truss post = member({0, 0, 0}, {0, 3, 0}, 0.1397, 0.1397, Truss::Kind::beam);
const Truss plainPipe = member({0, 5, -2}, {0, 5, 2}, 0.04826, std::nullopt, Truss::Kind::pipe);

}  // namespace

// Horizontal members are measured from their middle, so a length of 4 gives -2 to 2; posts are
// measured up from the foot, 0 to 3. The end face of a post has no range. Across points up,
// downstage or stage left on both of two opposite faces while out flips, so the frames are not all
// of one handedness.
TEST(MountFrame, FacesOfMembersInEachOrientation) {
    using R = MountFrame::Range;
    // Width and height differ so that mixing them up shows: the top face lies 0.2921 / 2 = 0.14605
    // above the axis, the downstage face 0.1397 / 2 = 0.06985 in front of it.
    const Truss beam = member({0, 5, 0}, {4, 5, 0}, 0.1397, 0.2921, Truss::Kind::beam);
    struct Case {
        const char* what;
        Truss truss;
        MountSide side;
        MountFrame frame;
    } cases[] = {
        {"truss downstage", overhead, MountSide::downstage,
         {{2, 5, 0.1524}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, R{-2, 2}, "Along", "Out", "Up"}},
        {"truss stage left is its downstage", overhead, MountSide::stageLeft,
         {{2, 5, 0.1524}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, R{-2, 2}, "Along", "Out", "Up"}},
        {"truss upstage", overhead, MountSide::upstage,
         {{2, 5, -0.1524}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, R{-2, 2}, "Along", "Out", "Up"}},
        {"truss bottom", overhead, MountSide::bottom,
         {{2, 4.8476, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, R{-2, 2}, "Along", "Below", "Downstage"}},
        {"beam top", beam, MountSide::top,
         {{2, 5.14605, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, R{-2, 2}, "Along", "Above", "Downstage"}},
        {"beam downstage uses the width", beam, MountSide::downstage,
         {{2, 5, 0.06985}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, R{-2, 2}, "Along", "Out", "Up"}},
        {"post upstage", post, MountSide::upstage,
         {{0, 0, -0.06985}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, R{0, 3}, "Height", "Out", "Stage left"}},
        {"post bottom is its downstage", post, MountSide::bottom,
         {{0, 0, 0.06985}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, R{0, 3}, "Height", "Out", "Stage left"}},
        {"post stage right", post, MountSide::stageRight,
         {{-0.06985, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, R{0, 3}, "Height", "Out", "Downstage"}},
        {"post top", post, MountSide::top,
         {{0, 3, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, std::nullopt, "Stage left", "Above", "Downstage"}},
        {"pipe downstage is its stage left", plainPipe, MountSide::downstage,
         {{0.02413, 5, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, R{-2, 2}, "Along", "Out", "Up"}},
        {"pipe bottom", plainPipe, MountSide::bottom,
         {{0, 4.97587, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, R{-2, 2}, "Along", "Below", "Stage left"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectFrame(c.truss.mountFrame(c.side), c.frame);
    }
}

// The frames must be identical whichever end was drawn first, or stored places would flip. The
// reversed post and pipe also have the default kind, so equality here shows that the kind does not
// affect a frame.
TEST(MountFrame, DrawingDirectionDoesNotChangeTheFrames) {
    const Truss reversedOverhead = member({4, 5, 0}, {0, 5, 0}, 0.3048);
    const Truss reversedPost = member({0, 3, 0}, {0, 0, 0}, 0.1397, 0.1397);
    const Truss reversedPlainPipe = member({0, 5, 2}, {0, 5, -2}, 0.04826);
    // This includes sides a member does not offer, so their replacement is checked for both
    // directions as well.
    for (MountSide side : allMountSides) {
        SCOPED_TRACE(label(side).toStdString());
        EXPECT_EQ(reversedOverhead.mountFrame(side), overhead.mountFrame(side));
        EXPECT_EQ(reversedPost.mountFrame(side), post.mountFrame(side));
        EXPECT_EQ(reversedPlainPipe.mountFrame(side), plainPipe.mountFrame(side));
    }
}

// A member has no side faces at its ends along its own axis, so such a side is swapped for one it
// has. On the overhead truss stage left becomes downstage and stage right becomes upstage; on the
// pipe it is the reverse; the bottom of a post becomes downstage.
TEST(MountFrame, AllowedSidesByOrientation) {
    using enum MountSide;
    struct Case {
        Truss truss;
        std::vector<MountSide> allowed;
        std::vector<MountSide> valid;  // validSide of every side in table order
    } cases[] = {
        {post, {downstage, upstage, stageLeft, stageRight, top}, {downstage, downstage, upstage, stageLeft, stageRight, top}},
        {overhead, {bottom, downstage, upstage, top}, {bottom, downstage, upstage, downstage, upstage, top}},
        {plainPipe, {bottom, stageLeft, stageRight, top}, {bottom, stageLeft, stageRight, stageLeft, stageRight, top}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.truss.allowedSides(), c.allowed);
        std::vector<MountSide> valid;
        for (MountSide s : allMountSides) valid.push_back(c.truss.validSide(s));
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(MountFrame, PlacesRoundTripThroughTheFrame) {
    const MountFrame f = post.mountFrame(MountSide::stageLeft);
    // Three different values, one of them negative, so swapped axes or a lost sign would not
    // cancel out on the way back.
    const MountPlace at{1.2, 0.3, -0.4};
    const MountPlace back = f.place(f.point(at));
    EXPECT_NEAR(back.along, at.along, 1e-12);
    EXPECT_NEAR(back.out, at.out, 1e-12);
    EXPECT_NEAR(back.across, at.across, 1e-12);
    // This member follows none of the main axes, so its section axes have to be worked out. They
    // must be square to the member and to each other, with v leaning upwards.
    const Truss diagonal = member({1, 4, 1}, {3, 4.5, -2}, 0.4);
    const auto [u, v] = diagonal.axes();
    EXPECT_NEAR(u.dot(diagonal.direction()), 0, 1e-12);
    EXPECT_NEAR(v.dot(diagonal.direction()), 0, 1e-12);
    EXPECT_NEAR(u.dot(v), 0, 1e-12);
    EXPECT_GT(v.y, 0);
}

// The point {2, 2, 0} is 3 below the truss axis and picks the bottom. The point {2, 5, 0} is on
// the axis, 0.1524 from all four faces, so the order of the sides decides.
TEST(MountFrame, SideFacingAPoint) {
    struct Case {
        Truss truss;
        Vec3 point;
        MountSide side;
    } cases[] = {
        {overhead, {2, 2, 0}, MountSide::bottom},
        {overhead, {2, 5, 3}, MountSide::downstage},
        {overhead, {2, 5, -3}, MountSide::upstage},
        {overhead, {2, 9, 0}, MountSide::top},
        {overhead, {2, 5, 0}, MountSide::bottom},  // a tie keeps the earlier side
        {post, {-3, 1, 0}, MountSide::stageRight},
        {post, {0, 9, 0}, MountSide::top},
        {plainPipe, {2, 5, 0}, MountSide::stageLeft},
    };
    for (const auto& c : cases) EXPECT_EQ(c.truss.side(c.point), c.side) << label(c.side).toStdString();
}

// The offset from the face and the distance from the middle are kept: 4.8 is 0.0476 below the face
// at 4.8476, so raising the truss by 1 gives 5.8. Lengthening along the same line is the
// exception, since the point then stays where it is in space even though the middle moves from 2
// to 3. Sliding at equal length does take it along, from 1 to 2.
TEST(MountFrame, CarryKeepsThePlaceOnTheEditedMember) {
    // Leaves the height unset, so a changed size thickens the section both ways.
    auto edited = [](Vec3 start, Vec3 end, double size = 0.3048) { return member(start, end, size); };
    struct Case {
        const char* what;
        Truss to;
        Vec3 point;
        MountSide side;
        Vec3 result;
    } cases[] = {
        {"raised 1 m", edited({0, 6, 0}, {4, 6, 0}), {1, 4.8, 0}, MountSide::bottom, {1, 5.8, 0}},
        {"lengthened about its middle", edited({-1, 5, 0}, {5, 5, 0}), {1, 4.8, 0}, MountSide::bottom, {1, 4.8, 0}},
        {"lengthened from one end", edited({0, 5, 0}, {6, 5, 0}), {1, 4.8, 0}, MountSide::bottom, {1, 4.8, 0}},
        {"slid along x", edited({1, 5, 0}, {5, 5, 0}), {1, 4.8, 0}, MountSide::bottom, {2, 4.8, 0}},
        {"lengthened off its line keeps the distance from the middle", edited({0, 6, 0}, {6, 6, 0}), {1, 4.8, 0},
         MountSide::bottom, {2, 5.8, 0}},
        {"thicker face pushes a point on it out", edited({0, 5, 0}, {4, 5, 0}, 0.5), {1, 5, 0.1524},
         MountSide::downstage, {1, 5, 0.25}},
        {"thicker face leaves a point behind it", edited({0, 5, 0}, {4, 5, 0}, 0.5), {1, 5, 0.1},
         MountSide::downstage, {1, 5, 0.1}},
    };
    // In the thicker rows the downstage face moves from 0.1524 to 0.25. A point on it moves out
    // with it, but one at 0.1 was already inside the section and is not shifted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::expectNear(overhead.carry(c.point, c.side, c.to), c.result, 1e-9);
    }
    // Turned a quarter in plan about its middle: the bottom point follows round.
    const Truss turned = member({2, 5, -2}, {2, 5, 2}, 0.3048);
    // The point was 1 before the middle along x, so it ends up 1 before the middle along z, still
    // 0.2 below the axis.
    test::expectNear(overhead.carry({1, 4.8, 0}, MountSide::bottom, turned), {2, 4.8, -1}, 1e-9);
}
