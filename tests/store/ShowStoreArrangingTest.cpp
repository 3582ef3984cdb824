/*
 * Checks the three ways the store arranges selected fixtures: spreading them evenly along the
 * truss that carries them, aligning them to an edge, and spacing them out between the two
 * outermost. Each test builds a small show with two level pipes, calls the store with a set of ids
 * and reads positions and mounts back. Fixtures are found by their place in the list, counted from
 * 1, while their numbers can be set apart from it to check how ties are settled. The count of
 * pending tasks tells whether the store took a call as a change.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

// Ids far above those of the fixtures, which count up from 1.
const QUuid arrangePipeID = rigID(700);
const QUuid arrangeOtherID = rigID(701);

struct Placed {
    Vec3 at;
    std::optional<FixtureMount> mount;
    PatchedFixture::Mounting mounting = PatchedFixture::Mounting::hanging;
    int number = 0;  // 0: its index + 1
};

// Both pipes hang at height 5 and run from x = -2 to 2, one at z = 0 and the other at z = 3.
// Fixture i gets the id rigID(i + 1), which is what firstIDs and the tests look up.
ShowFile arranged(const std::vector<Placed>& fixtures) {
    ShowFile show = ShowFile::empty();
    show.trusses = {memberOf(arrangePipeID, "Pipe", {-2, 5, 0}, {2, 5, 0}), memberOf(arrangeOtherID, "Other", {-2, 5, 3}, {2, 5, 3})};
    const FixtureProfile type = typeOf(1, "t");
    addType(show, type);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        PatchedFixture f = fixtureOn(int(i) + 1, type, 1, int(i) + 1);
        f.position = fixtures[i].at;
        f.mount = fixtures[i].mount;
        f.mounting = fixtures[i].mounting;
        // Changes the number and leaves the id, so a test can give a later fixture the lower
        // number.
        if (fixtures[i].number) f.number = fixtures[i].number;
        show.fixtures.push_back(f);
    }
    return show;
}

std::set<QUuid> firstIDs(int n) {
    std::set<QUuid> ids;
    for (int i = 1; i <= n; ++i) ids.insert(rigID(i));
    return ids;
}

}  // namespace

TEST(ShowStoreArranging, SpreadEvenlyPerMemberInAlongOrder) {
    const FixtureMount onPipe = FixtureMount::onTruss(arrangePipeID, MountSide::bottom);
    FiledStore h;
    h.store->setShow(arranged({{{0.5, 4.6, 0.1}, onPipe},
                               {{-1, 4.75, 0}, onPipe},
                               {{0.5, 4.75, 0}, onPipe, PatchedFixture::Mounting::hanging, 0},
                               {{1, 4.75, 0}, onPipe},
                               {{0, 4.75, 3}, std::nullopt},
                               {{0, 0, 0}, FixtureMount::onGround()}}));
    // By position along the pipe the order is 2, 1, 3, 4. The outer two go 0.4 m in from the ends,
    // to -1.6 and 1.6, and the gap is 3.2 / 3, which puts the inner two at -8/15 and 8/15.
    h.store->spreadEvenly(firstIDs(6));
    const double expected[] = {-8.0 / 15, -1.6, 8.0 / 15, 1.6};
    // Fixtures 1 and 3 share an along value: the lower number goes first.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(h.store->fixture(rigID(i + 1))->position.x, expected[i], 1e-9) << i;
    EXPECT_NEAR(h.store->fixture(rigID(1))->position.y, 4.6, 1e-9);  // offsets kept
    EXPECT_NEAR(h.store->fixture(rigID(1))->position.z, 0.1, 1e-9);
    EXPECT_NEAR(h.store->fixture(rigID(5))->position.x, 0, 1e-9);  // alone on the other member: its middle
    // It came with no mount, hanging 0.25 m below the other pipe. Spreading found that pipe from
    // the position and wrote the mount down.
    EXPECT_EQ(h.store->fixture(rigID(5))->mount, FixtureMount::onTruss(arrangeOtherID, MountSide::bottom));
    // A fixture on the ground has no member to be spread along and stays where it is.
    EXPECT_EQ(h.store->fixture(rigID(6))->position, (Vec3{0, 0, 0}));
    // Five fixtures were placed, but one task waits: the spread counts as a single change.
    EXPECT_EQ(h.tasks.pending(), 1u);
}

TEST(ShowStoreArranging, AlignMovesFreeAndGroundFixturesOnly) {
    using S = PatchedFixture::Mounting;
    const FixtureMount onPipe = FixtureMount::onTruss(arrangePipeID, MountSide::bottom);
    struct Case {
        const char* name;
        StageAxis axis;
        AlignEdge edge;
        std::vector<Placed> fixtures;
        std::vector<double> expected;  // projections afterwards
        bool options;
    } cases[] = {
        {"high lifts free fixtures to a mounted one", StageAxis::height, AlignEdge::high,
         {{{5, 2, 5}, FixtureMount::freeInSpace()}, {{0, 4.75, 0}, onPipe}, {{4, 0, 4}, FixtureMount::onGround(), S::standing}},
         {4.75, 4.75, 0}, true},
        {"middle of 2 and 6", StageAxis::height, AlignEdge::middle,
         {{{5, 2, 5}, FixtureMount::freeInSpace()}, {{6, 6, 5}, FixtureMount::freeInSpace()}}, {4, 4}, true},
        {"low across moves ground fixtures sideways", StageAxis::across, AlignEdge::low,
         {{{-3, 0.2, 2}, FixtureMount::onGround(), S::standing}, {{3, 0.2, 2}, FixtureMount::onGround(), S::standing}}, {-3, -3}, true},
        {"all on trusses", StageAxis::across, AlignEdge::low, {{{-1, 4.75, 0}, onPipe}, {{1, 4.75, 0}, onPipe}}, {-1, 1}, false},
        {"one fixture", StageAxis::across, AlignEdge::low, {{{-1, 3, 3}, FixtureMount::freeInSpace()}}, {-1}, false},
    };
    for (const Case& c : cases) {
        FiledStore h;
        h.store->setShow(arranged(c.fixtures));
        const std::set<QUuid> ids = firstIDs(int(c.fixtures.size()));
        // The options tell beforehand whether aligning would do anything: not for one fixture, nor
        // when each hangs on a truss.
        EXPECT_EQ(h.store->alignOptions(ids, c.axis), c.options) << c.name;
        // Called even where the options say no, to check that positions stay put and nothing gets
        // scheduled. In the first case the truss fixture sets the edge at 4.75 without moving
        // itself, and the standing one keeps its height of 0.
        h.store->align(ids, c.axis, c.edge);
        for (size_t i = 0; i < c.fixtures.size(); ++i) {
            const Vec3 p = h.store->fixture(rigID(int(i) + 1))->position;
            const double projection = c.axis == StageAxis::across ? p.x : c.axis == StageAxis::height ? p.y : p.z;
            EXPECT_NEAR(projection, c.expected[i], 1e-9) << c.name << " " << i;
        }
        EXPECT_EQ(h.tasks.pending(), c.options ? 1u : 0u) << c.name;
    }
}

TEST(ShowStoreArranging, DistributeSpacesTheMiddleOnes) {
    using S = PatchedFixture::Mounting;
    const FixtureMount onPipe = FixtureMount::onTruss(arrangePipeID, MountSide::bottom);
    // The first and last value hold still and the rest is shared out between them; with two values
    // there is nothing in between to move.
    EXPECT_EQ(ShowStore::evenlySpaced({0, 1, 5}), (std::vector<double>{0, 2.5, 5}));
    EXPECT_EQ(ShowStore::evenlySpaced({3, 1}), (std::vector<double>{3, 1}));

    FiledStore h;
    h.store->setShow(arranged({{{0, 3, 3}, FixtureMount::freeInSpace()}, {{5, 3, 3}, FixtureMount::freeInSpace()},
                               {{1, 3, 3}, FixtureMount::freeInSpace()}}));
    // The order comes from the positions, not the ids: x is 0, 5 and 1, so fixture 3 is the middle
    // one and fixture 2 the far end.
    h.store->distribute(firstIDs(3), StageAxis::across);
    EXPECT_NEAR(h.store->fixture(rigID(3))->position.x, 2.5, 1e-12);
    EXPECT_NEAR(h.store->fixture(rigID(2))->position.x, 5, 1e-12);

    // Ground fixtures stay at least on the floor; a truss fixture moved off its member is freed.
    FiledStore mixed;
    mixed.store->setShow(arranged({{{-1, 4.75, 0}, onPipe},
                                   {{0, 0.3, 0}, FixtureMount::onGround(), S::standing},
                                   {{1, 0.1, 0}, FixtureMount::onGround(), S::standing, 9}}));
    mixed.store->distribute(firstIDs(3), StageAxis::height);
    // Heights 0.1 (fixture 3), 0.3 (fixture 2), 4.75: the middle one goes to 2.425.
    EXPECT_NEAR(mixed.store->fixture(rigID(2))->position.y, 2.425, 1e-12);
    // At 4.75 it is the highest of the three, so it keeps its place and with it its mount.
    EXPECT_EQ(mixed.store->fixture(rigID(1))->mount, onPipe);

    FiledStore off;
    off.store->setShow(arranged({{{-2, 4.75, 0}, onPipe}, {{-1, 4.75, 0}, onPipe}, {{8, 4.75, 0}, FixtureMount::freeInSpace()}}));
    // The middle of -2 and 8 is 3, while the pipe ends at 2. Fixture 2 can't hang there, so its
    // mount turns into free in space.
    off.store->distribute(firstIDs(3), StageAxis::across);
    EXPECT_NEAR(off.store->fixture(rigID(2))->position.x, 3, 1e-12);  // 1 m past the member's end
    EXPECT_EQ(off.store->fixture(rigID(2))->mount, FixtureMount::freeInSpace());

    // Ties: the lower number gets the lower target.
    FiledStore tie;
    tie.store->setShow(arranged({{{0, 3, 3}, FixtureMount::freeInSpace(), S::hanging, 5},
                                 {{0, 3, 3}, FixtureMount::freeInSpace(), S::hanging, 2},
                                 {{4, 3, 3}, FixtureMount::freeInSpace(), S::hanging, 7}}));
    // The targets are 0, 2 and 4. Fixtures 1 and 2 both stand at 0 with the numbers 5 and 2, so
    // fixture 2 keeps 0 and fixture 1 moves to 2.
    tie.store->distribute(firstIDs(3), StageAxis::across);
    EXPECT_NEAR(tie.store->fixture(rigID(2))->position.x, 0, 1e-12);
    EXPECT_NEAR(tie.store->fixture(rigID(1))->position.x, 2, 1e-12);
}
