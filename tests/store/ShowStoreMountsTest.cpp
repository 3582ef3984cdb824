/*
 * Pins down how the store reads a fixture's mount and what counts as near a member. effectiveMount
 * takes a fixture and the trusses: a stored mount is checked against the trusses, and without one
 * the position decides between a truss, the ground and free. The fixtures are passed in directly
 * and are not patched into the show, which holds just the trusses. The last test covers the frames
 * used to express a position and the looser isNear limits.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "model/rig/HouseStyle.h"
#include "model/rig/Truss.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

const QUuid mountFirstID = rigID(201);
const QUuid mountSecondID = rigID(202);

// Two level members 5 m up across the stage, the second 1 m downstage of the first.
ShowFile twoPipes() {
    ShowFile show = ShowFile::empty();
    show.trusses = {memberOf(mountFirstID, "First", {-3, 5, 0}, {3, 5, 0}), memberOf(mountSecondID, "Second", {-3, 5, 1}, {3, 5, 1})};
    return show;
}

// Sets no mount, so the store has to judge by position and by whether the fixture hangs or stands.
PatchedFixture placedAt(Vec3 p, PatchedFixture::Mounting mounting = PatchedFixture::Mounting::hanging) {
    PatchedFixture f = fixtureOn(1, typeOf(1), 1, 1);
    f.position = p;
    f.mounting = mounting;
    return f;
}

}  // namespace

TEST(ShowStoreEffectiveMount, NearestMemberGroundOrFree) {
    using M = FixtureMount;
    using S = PatchedFixture::Mounting;
    struct Case {
        const char* name;
        PatchedFixture fixture;
        M::On on;
        QUuid truss;
    } cases[] = {
        {"0.59 m under the first", placedAt({0, 4.41, 0}), M::On::truss, mountFirstID},
        {"0.61 m under it", placedAt({0, 4.39, 0}), M::On::free, {}},
        {"between two at the same distance: the earlier", placedAt({0, 5, 0.5}), M::On::truss, mountFirstID},
        {"nearer the second", placedAt({0, 5, 0.55}), M::On::truss, mountSecondID},
        {"beyond the end measures to the end point", placedAt({3.5, 5, 0}), M::On::truss, mountFirstID},
        {"0.61 m beyond the end", placedAt({3.61, 5, 0}), M::On::free, {}},
        {"standing 0.05 m below the deck", placedAt({0, -0.05, 0}, S::standing), M::On::ground, {}},
        {"standing 1.0 m up", placedAt({0, 1.0, 0}, S::standing), M::On::ground, {}},
        {"standing 1.01 m up", placedAt({0, 1.01, 0}, S::standing), M::On::free, {}},
        {"hanging at floor level", placedAt({0, 0, 0}), M::On::free, {}},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        h.store->setShow(twoPipes());
        const FixtureMount m = h.store->effectiveMount(c.fixture, h.store->show().trusses);
        EXPECT_EQ(m.on, c.on) << c.name;
        // The other rows leave the truss id null, and it has no meaning for them.
        if (c.on == M::On::truss) {
            EXPECT_EQ(m.truss, c.truss) << c.name;
        }
    }
}

// The member is placed at height 0.6 so the distance to 0 is exactly the limit. With a member at 5
// m, 5 - 4.4 rounds to just under 0.6 and would land on the other side.
TEST(ShowStoreEffectiveMount, ExactlyTheReachIsOutOfReach) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    show.trusses = {memberOf(mountFirstID, "Low", {-3, 0.6, 0}, {3, 0.6, 0})};
    h.store->setShow(std::move(show));
    EXPECT_EQ(h.store->effectiveMount(placedAt({0, 0, 0}), h.store->show().trusses).on, FixtureMount::On::free);
    EXPECT_EQ(h.store->effectiveMount(placedAt({0, 0.01, 0}), h.store->show().trusses).on, FixtureMount::On::truss);
}

// A house light 0.1 m from a member is still free, because nearness is not used for house lights;
// a stored mount is honoured. A stored mount whose truss is gone reads as free and does not fall
// back to the member close by.
TEST(ShowStoreEffectiveMount, StoredMountsAndHouseLights) {
    StoreHarness h;
    ShowFile show = twoPipes();
    show.trusses.push_back(memberOf(rigID(203), "Post", {4, 0, 0}, {4, 5, 0}));
    h.store->setShow(std::move(show));
    // Taken after setShow, so it includes the post.
    const auto& trusses = h.store->show().trusses;

    PatchedFixture house = placedAt({0, 4.9, 0});
    house.houseStyle = HouseStyle{};
    EXPECT_EQ(h.store->effectiveMount(house, trusses), FixtureMount::freeInSpace());
    house.mount = FixtureMount::onTruss(mountFirstID, MountSide::bottom);
    EXPECT_EQ(h.store->effectiveMount(house, trusses), *house.mount);

    PatchedFixture orphan = placedAt({0, 4.9, 0});
    orphan.mount = FixtureMount::onTruss(rigID(999), MountSide::bottom);
    EXPECT_EQ(h.store->effectiveMount(orphan, trusses), FixtureMount::freeInSpace());

    // A post offers no bottom: the stored side reads as one it offers.
    PatchedFixture onPost = placedAt({4, 2, 0.3});
    onPost.mount = FixtureMount::onTruss(rigID(203), MountSide::bottom);
    const FixtureMount read = h.store->effectiveMount(onPost, trusses);
    EXPECT_EQ(read.truss, rigID(203));
    EXPECT_NE(read.side, MountSide::bottom);
    // The side read back is the one the truss itself substitutes, so both ways of asking agree.
    EXPECT_EQ(read.side, h.store->truss(rigID(203))->validSide(MountSide::bottom));
}

// Start and end coincide, so there is no direction to project onto and a division by the length
// would fail. At 3.5 the fixture is 0.5 m from the point and attached; at 3.6 it has reached the
// limit and is free.
TEST(ShowStoreEffectiveMount, AMemberOfNoLengthMeasuresToItsStart) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    show.trusses = {memberOf(mountFirstID, "Point", {1, 3, 1}, {1, 3, 1})};
    h.store->setShow(std::move(show));
    const FixtureMount near = h.store->effectiveMount(placedAt({1, 3.5, 1}), h.store->show().trusses);
    EXPECT_EQ(near.on, FixtureMount::On::truss);
    // Its frame is well formed despite the member having no direction of its own.
    const MountFrame frame = h.store->truss(mountFirstID)->mountFrame(near.side);
    EXPECT_NEAR(frame.along.length(), 1, 1e-9);
    EXPECT_NEAR(frame.out.length(), 1, 1e-9);
    EXPECT_EQ(h.store->effectiveMount(placedAt({1, 3.6, 1}), h.store->show().trusses).on, FixtureMount::On::free);
}

// A fixture that is not mounted gets the floor frame: origin at zero, its own axis labels and no
// range, as nothing limits it. For the pipe, nearness allows 0.5 m past either end, inclusive, and
// less than 2 m out or across, so exactly 2 is too far.
TEST(ShowStoreMountFrame, FloorFramesAndNearness) {
    StoreHarness h;
    h.store->setShow(twoPipes());
    const MountFrame free = h.store->mountFrame(placedAt({0, 3, 3}));
    EXPECT_EQ(free.origin, (Vec3{0, 0, 0}));
    EXPECT_EQ(free.alongLabel, "Across");
    EXPECT_EQ(free.outLabel, "Height");
    EXPECT_EQ(free.acrossLabel, "Depth");
    EXPECT_FALSE(free.range);

    const MountFrame pipe = h.store->truss(mountFirstID)->mountFrame(MountSide::bottom);
    // The table below dereferences the range, so the test has to stop here if there is none.
    ASSERT_TRUE(pipe.range);
    struct Case {
        MountPlace place;
        bool near;
    } cases[] = {
        {{pipe.range->upper + 0.5, 0, 0}, true},
        {{pipe.range->upper + 0.51, 0, 0}, false},
        {{pipe.range->lower - 0.51, 0, 0}, false},
        {{0, 1.99, 0}, true},
        {{0, 2, 0}, false},
        {{0, 0, -2}, false},
    };
    // Each place is turned into a position by the same frame that isNear then measures in, so the
    // rows can be written as distances from the pipe.
    for (const Case& c : cases) EXPECT_EQ(ShowStore::isNear(pipe, pipe.point(c.place)), c.near) << c.place.along << " " << c.place.out;
}
