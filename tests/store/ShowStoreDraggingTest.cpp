#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

const QUuid dragPipeID = rigID(400);
const QUuid dragOtherID = rigID(401);

FixtureProfile dragHead() {
    FixtureProfile p = typeOf(16, "head");
    p.physical.panRange = 540;
    p.physical.tiltRange = 270;
    return p;
}

// A moving head and a pipe across the stage at `pipeHeight`, over a deck 4 m deep whose house
// floor lies `pitDepth` below it.
struct DragRig {
    explicit DragRig(double pipeHeight = 2) {
        ShowFile show = ShowFile::empty();
        show.stage.width = 10;
        show.stage.depth = 4;
        show.trusses = {memberOf(dragPipeID, "Pipe", {-3, pipeHeight, 0}, {3, pipeHeight, 0}),
                        memberOf(dragOtherID, "Other", {-3, pipeHeight, 1.4}, {3, pipeHeight, 1.4})};
        addType(show, dragHead());
        PatchedFixture f = fixtureOn(1, dragHead(), 1, 1);
        show.fixtures.push_back(f);
        h.store->setShow(std::move(show));
    }
    PatchedFixture with(Vec3 p, std::optional<FixtureMount> m, PatchedFixture::Mounting mounting) {
        PatchedFixture f = *h.store->fixture(rigID(1));
        f.position = p;
        f.mount = m;
        f.mounting = mounting;
        return f;
    }
    StoreHarness h;
};

}  // namespace

TEST(ShowStoreDragging, GroundFixturesFollowTheFloorAndSnapOnlyWhenLiftedHigh) {
    using S = PatchedFixture::Mounting;
    struct Case {
        const char* name;
        Vec3 offset;
        bool snap;
        FixtureMount::On on;
        double y;
    } cases[] = {
        // The bottom face lies half the 0.3 m section under the line; a head hangs 0.25 m under the face.
        {"lifted to 1.3 m under a member 2 m up", {0, 1.3, 0}, true, FixtureMount::On::truss, 2 - 0.15 - 0.25},
        {"lifted to 1.2 m stays on the ground", {0, 1.2, 0}, true, FixtureMount::On::ground, 1.2},
        {"lifted to 1.3 m without snapping", {0, 1.3, 0}, false, FixtureMount::On::ground, 1.3},
        {"pushed below the floor rests on it", {0.5, -3, 0}, true, FixtureMount::On::ground, 0},
    };
    for (const Case& c : cases) {
        DragRig rig;
        const PatchedFixture f = rig.with({0, 0, 0}, FixtureMount::onGround(), S::standing);
        const PatchedFixture moved = rig.h.store->dragged(f, c.offset, c.snap);
        EXPECT_EQ(moved.mount->on, c.on) << c.name;
        EXPECT_NEAR(moved.position.y, c.y, 1e-9) << c.name;
        if (c.on == FixtureMount::On::truss) {
            EXPECT_EQ(*moved.mount, FixtureMount::onTruss(dragPipeID, MountSide::bottom)) << c.name;
            EXPECT_EQ(moved.mounting, S::hanging) << c.name;
        }
    }
    // Lifted to 1.3 m with no member in reach: stays on the ground at that height.
    DragRig far;
    const PatchedFixture away = far.with({0, 0, -1.5}, FixtureMount::onGround(), S::standing);
    const PatchedFixture lifted = far.h.store->dragged(away, {0, 1.3, 0}, true);
    EXPECT_EQ(lifted.mount, FixtureMount::onGround());
    EXPECT_NEAR(lifted.position.y, 1.3, 1e-9);
}

TEST(ShowStoreDragging, TrussFixturesSlideStopAtTheEndOrLeave) {
    using S = PatchedFixture::Mounting;
    // Pipes 5 m up; the fixture hangs 0.1 m out from the bottom face (y 4.85), a little downstage.
    struct Case {
        const char* name;
        Vec3 offset;
        bool snap;
        std::optional<FixtureMount> mount;
        Vec3 position;
    } cases[] = {
        {"1 m along", {1, 0, 0}, true, FixtureMount::onTruss(dragPipeID, MountSide::bottom), {1, 4.75, 0.02}},
        {"past the end stops at the end", {3.5, 0, 0}, true, FixtureMount::onTruss(dragPipeID, MountSide::bottom), {3, 4.75, 0.02}},
        {"1.3 m sideways finds the neighbour", {0, 0, 1.3}, true, FixtureMount::onTruss(dragOtherID, MountSide::bottom), {0, 4.6, 1.4}},
        {"no snap, 1 m out keeps the mount", {0, -1, 0}, false, FixtureMount::onTruss(dragPipeID, MountSide::bottom), {0, 3.75, 0.02}},
        {"no snap, 2 m out frees it", {0, -2, 0}, false, FixtureMount::freeInSpace(), {0, 2.75, 0.02}},
    };
    for (const Case& c : cases) {
        DragRig rig(5);
        const PatchedFixture f = rig.with({0, 4.75, 0.02}, std::nullopt, S::hanging);
        ASSERT_EQ(rig.h.store->effectiveMount(f, rig.h.store->show().trusses), FixtureMount::onTruss(dragPipeID, MountSide::bottom));
        const PatchedFixture moved = rig.h.store->dragged(f, c.offset, c.snap);
        EXPECT_EQ(moved.mount, c.mount) << c.name;
        EXPECT_NEAR(moved.position.x, c.position.x, 1e-9) << c.name;
        EXPECT_NEAR(moved.position.y, c.position.y, 1e-9) << c.name;
        EXPECT_NEAR(moved.position.z, c.position.z, 1e-9) << c.name;
    }
}

TEST(ShowStoreDragging, HangingFixturesStopAtTheFloor) {
    DragRig rig;
    ShowFile show = rig.h.store->show();
    show.stage.deckHeight = 1;
    rig.h.store->setShow(std::move(show));
    const PatchedFixture f = rig.with({0, 0.5, 0}, FixtureMount::freeInSpace(), PatchedFixture::Mounting::hanging);
    // On the deck the floor is 0.
    EXPECT_NEAR(rig.h.store->dragged(f, {0, -3, 0}, false).position.y, 0, 1e-9);
    // Off the deck over a lower house floor it stops at that floor.
    const double houseFloor = rig.h.store->floorLevel(0, 6);
    ASSERT_LT(houseFloor, 0);
    EXPECT_NEAR(rig.h.store->dragged(f, {0, -3, 6}, false).position.y, houseFloor, 1e-9);
}

TEST(ShowStoreDragging, SnapTargetsScoreHeightAndHonourSideHints) {
    DragRig rig;
    ShowFile show = rig.h.store->show();
    // A member 2 m higher over the same line, earlier in the list.
    show.trusses.insert(show.trusses.begin(), memberOf(rigID(402), "High", {-3, 4, 0}, {3, 4, 0}));
    rig.h.store->setShow(std::move(show));
    // At the lower member's height: the high one scores 0.5 m more, the low one wins.
    std::optional<SnapTarget> t = rig.h.store->snapTarget({0, 2, 0.05}, std::nullopt);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->truss, dragPipeID);
    EXPECT_EQ(t->side, MountSide::bottom);
    // Between them at equal score the earlier in the show wins.
    t = rig.h.store->snapTarget({0, 3, 0}, MountSide::stageLeft);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->truss, rigID(402));
    EXPECT_EQ(t->side, MountSide::bottom);  // a side the member does not offer is replaced
    t = rig.h.store->snapTarget({1.5, 3, 0}, MountSide::downstage);
    EXPECT_EQ(t->side, MountSide::downstage);
    EXPECT_NEAR(t->along, 1.5, 1e-9);
    EXPECT_FALSE(rig.h.store->snapTarget({0, 2, 3}, std::nullopt));
}

TEST(ShowStoreDragging, OneDragStepIsOneShowChangeAndSkipsRemovedFixtures) {
    DragRig rig;
    ShowFile show = rig.h.store->show();
    for (int n = 2; n <= 4; ++n) show.fixtures.push_back(fixtureOn(n, dragHead(), 1, 16 * n));
    rig.h.store->setShow(std::move(show));
    std::vector<std::pair<PatchedFixture, Vec3>> pairs;
    for (const PatchedFixture& f : rig.h.store->show().fixtures) pairs.emplace_back(f, Vec3{0.5, 0, 0});
    pairs[1].second = Vec3{-0.5, 0, 0};  // a mirror twin goes the other way
    pairs.emplace_back(fixtureOn(99, dragHead(), 1, 1), Vec3{1, 0, 0});
    FieldLog log(*rig.h.store);
    rig.h.store->dragFixtures(pairs, false);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_NEAR(rig.h.store->fixture(rigID(1))->position.x, 0.5, 1e-12);
    EXPECT_NEAR(rig.h.store->fixture(rigID(2))->position.x, -0.5, 1e-12);
    EXPECT_FALSE(rig.h.store->fixture(rigID(99)));
}
