/*
 * Checks how fixtures and truss members are matched with their mirror images about a line on the
 * stage, and how a dragged fixture's twin moves with it. Pairing comes first: a position is
 * reflected and the nearest fixture within the tolerance becomes its twin. The motions build on
 * those pairs and on the side of the anchor, the fixture under the pointer, and motionMove turns
 * each motion into an actual move.
 */
#include <gtest/gtest.h>

#include "ui/stage/view/MirrorTwins.h"

using namespace lumora;

namespace {

// Pads the number with zeros to twelve digits, the last group of a UUID, so each small number
// gives a fixed and distinct id.
QUuid twinID(int n) { return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar('0'))); }

const MirrorLine kCentre{MirrorLine::Axis::centerLine, 0};

}  // namespace

TEST(MirrorTwins, PairWithinFiveCentimetresOfTheMirrorImage) {
    struct Case {
        Vec3 right;
        bool pairs;
    };
    // The left fixture at x = -2 has its image at x = 2. Being 3 or 4 cm off still pairs and 6 cm
    // does not, across the line as well as in height.
    const Case cases[] = {{{2.03, 5, 1}, true}, {{2.06, 5, 1}, false}, {{2.0, 5.04, 1}, true}, {{2.0, 5.06, 1}, false}};
    for (const Case& c : cases) {
        const MirrorTwins::Placed rig{{twinID(1), {-2, 5, 1}}, {twinID(2), c.right}};
        const auto twins = MirrorTwins::pairTwins(rig, kCentre, MirrorTwins::kTolerance);
        EXPECT_EQ(twins.count(twinID(1)) == 1, c.pairs) << c.right.x << "," << c.right.y;
        if (c.pairs) {
            // The map holds a pair in both directions, so either fixture finds the other.
            EXPECT_EQ(twins.at(twinID(2)), twinID(1));
        }
    }
    // On the line: no twin, even with a fixture at its image.
    const MirrorTwins::Placed onLine{{twinID(1), {0.04, 5, 0}}, {twinID(2), {-0.04, 5, 0}}};
    // The two are exact images of each other, but 4 cm from the line is within the tolerance and
    // counts as on it.
    EXPECT_TRUE(MirrorTwins::pairTwins(onLine, kCentre, MirrorTwins::kTolerance).empty());
}

TEST(MirrorTwins, TheNearerCandidateWinsAndTheEarlierOnATie) {
    // Both candidates are within the tolerance, 4 cm and 1 cm off. The nearer one wins although it
    // is listed later, and the other is left without a twin.
    const MirrorTwins::Placed nearer{{twinID(1), {-2, 5, 0}}, {twinID(2), {2.04, 5, 0}}, {twinID(3), {2.01, 5, 0}}};
    auto twins = MirrorTwins::pairTwins(nearer, kCentre, MirrorTwins::kTolerance);
    EXPECT_EQ(twins.at(twinID(1)), twinID(3));
    EXPECT_FALSE(twins.count(twinID(2)));
    // Both are 2 cm from the image at x = 2, one on each side, so the order in the list decides.
    const MirrorTwins::Placed tie{{twinID(1), {-2, 5, 0}}, {twinID(2), {2.02, 5, 0}}, {twinID(3), {1.98, 5, 0}}};
    twins = MirrorTwins::pairTwins(tie, kCentre, MirrorTwins::kTolerance);
    EXPECT_EQ(twins.at(twinID(1)), twinID(2));
    EXPECT_FALSE(twins.count(twinID(3)));
}

TEST(MirrorTwins, MotionsFollowTheAnchorsSide) {
    const MirrorTwins::Placed rig{{twinID(1), {-2, 5, 0}}, {twinID(2), {2, 5, 0}}, {twinID(3), {0.04, 5, 1}},
                                  {twinID(4), {-3, 5, 0}}, {twinID(5), {3, 5, 0}}};
    using M = MirrorMotion;
    // The left one dragged: it moves the same, its right twin mirrored.
    auto m = MirrorTwins::mirrorMotions(rig, {twinID(1)}, twinID(1), kCentre, MirrorTwins::kTolerance);
    // The twin joins in although it was not dragged; fixtures with no part in the move are missing
    // from the map.
    EXPECT_EQ(m, (std::map<QUuid, M>{{twinID(1), M::same}, {twinID(2), M::mirrored}}));
    // Both dragged: each by its own side.
    m = MirrorTwins::mirrorMotions(rig, {twinID(1), twinID(2)}, twinID(2), kCentre, MirrorTwins::kTolerance);
    EXPECT_EQ(m, (std::map<QUuid, M>{{twinID(1), M::mirrored}, {twinID(2), M::same}}));
    // The anchor on the line: everything, twins too, slides along it.
    m = MirrorTwins::mirrorMotions(rig, {twinID(3), twinID(4)}, twinID(3), kCentre, MirrorTwins::kTolerance);
    // Fixture 5 was not dragged but comes along as the twin of 4, and slides too because the
    // anchor has no side to mirror.
    EXPECT_EQ(m, (std::map<QUuid, M>{{twinID(3), M::along}, {twinID(4), M::along}, {twinID(5), M::along}}));
    // Moves as each motion makes them, about either line.
    const Vec3 move{1, 0.5, -2};
    // Mirroring about the centre line negates x, and sliding along it drops x. For the line across
    // the stage the same happens to z.
    EXPECT_EQ(MirrorTwins::motionMove(kCentre, M::mirrored, move), (Vec3{-1, 0.5, -2}));
    EXPECT_EQ(MirrorTwins::motionMove(kCentre, M::along, move), (Vec3{0, 0.5, -2}));
    const MirrorLine across{MirrorLine::Axis::acrossStage, 0};
    EXPECT_EQ(MirrorTwins::motionMove(across, M::mirrored, move), (Vec3{1, 0.5, 2}));
    EXPECT_EQ(MirrorTwins::motionMove(across, M::along, move), (Vec3{1, 0.5, 0}));
}

TEST(MirrorTwins, MembersFindTheirTwinOrSlideAlongTheLine) {
    const auto member = [](int n, Vec3 a, Vec3 b) {
        Truss t;
        t.id = twinID(n);
        t.start = a;
        t.end = b;
        return t;
    };
    const Truss left = member(1, {-4, 5, 0}, {-2, 5, 0});
    const Truss right = member(2, {2, 5, 0}, {4, 5, 0});
    const Truss off = member(3, {2.06, 5, 0}, {4.06, 5, 0});
    const Truss across = member(4, {-3, 6, -1}, {3, 6, -1});
    const Truss onLine = member(5, {0, 6, -2}, {0, 6, 2});
    // Reflected, left runs from x = 4 to 2 while right runs from 2 to 4, so the ends match in
    // swapped order.
    EXPECT_EQ(MirrorTwins::trussTwin(left, {left, right}, kCentre, 0.05), (MirrorTwins::TrussTwin{twinID(2), false}));
    EXPECT_EQ(MirrorTwins::trussTwin(left, {left, off}, kCentre, 0.05), (MirrorTwins::TrussTwin{}));
    // This member spans -3 to 3 and is its own image, so it has no twin and the flag says it
    // slides along the line.
    EXPECT_EQ(MirrorTwins::trussTwin(across, {across}, kCentre, 0.05), (MirrorTwins::TrussTwin{std::nullopt, true}));
    EXPECT_EQ(MirrorTwins::trussTwin(onLine, {onLine}, kCentre, 0.05), (MirrorTwins::TrussTwin{std::nullopt, true}));
}
