/*
 * Checks adding, resizing, turning, dragging and removing trusses, and what becomes of the
 * fixtures riding on them. A rider is known either by a stored mount or, without one, by its
 * position near a truss. An edit that changes the geometry carries the riders along and writes the
 * mount down; removal leaves them hanging where they were. Tests load a small show, make the edit
 * through the store and read truss and rider back.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

void expectNearTruss(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

void setTrussStage(ShowStore& store, double width, double depth, double height) {
    ShowFile show = store.show();
    show.stage.width = width;
    show.stage.depth = depth;
    show.stage.height = height;
    store.setShow(std::move(show));
}

const QUuid trussPipeID = rigID(300);

// A pipe across the stage 5 m up, from x = −3 to 3, with one fixture hung on its downstage face.
ShowFile pipeWithRider(Vec3 riderAt, std::optional<FixtureMount> mount) {
    // With no mount given, the store has to find the truss from the position: (1, 4.75, 0) is 0.25
    // under the pipe and counts as its bottom. A mount that is given names the truss and the side
    // itself.
    ShowFile show = ShowFile::empty();
    show.trusses = {memberOf(trussPipeID, "Pipe", {-3, 5, 0}, {3, 5, 0})};
    PatchedFixture f = fixtureOn(1, typeOf(1), 1, 1);
    f.position = riderAt;
    f.mount = mount;
    show.fixtures.push_back(f);
    return show;
}

}  // namespace

TEST(ShowStoreTrusses, StandardPlacesAndNames) {
    struct Case {
        // On this stage of 10 by 6 by 5 the overhead places are at 4.8, which is 0.2 under the
        // height, and towers rise from 0. Stage left is positive x. Unistrut comes out no longer
        // than 3.048 m, or 10 feet: -1.524 to 1.524 overhead, and 0 to 3.048 as a post where the
        // truss tower reaches 4.8. The name depends on the kind as well as the place.
        TrussPlace place;
        Truss::Kind kind;
        Vec3 start, end;
        const char* name;
    } cases[] = {
        {TrussPlace::overhead, Truss::Kind::truss, {-4.5, 4.8, -0.6}, {4.5, 4.8, -0.6}, "Overhead truss"},
        {TrussPlace::frontOfHouse, Truss::Kind::pipe, {-4.95, 4.8, 4.5}, {4.95, 4.8, 4.5}, "Front-of-house pipe"},
        {TrussPlace::leftTower, Truss::Kind::truss, {4.6, 0, 1.8}, {4.6, 4.8, 1.8}, "Stage-left tower"},
        {TrussPlace::rightTower, Truss::Kind::unistrut, {-4.6, 0, 1.8}, {-4.6, 3.048, 1.8}, "Stage-right strut post"},
        {TrussPlace::overhead, Truss::Kind::unistrut, {-1.524, 4.8, -0.6}, {1.524, 4.8, -0.6}, "Overhead unistrut"},
        {TrussPlace::frontToBack, Truss::Kind::beam, {0, 4.8, -2.7}, {0, 4.8, 2.7}, "Center beam"},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        setTrussStage(*h.store, 10, 6, 5);
        const Truss t = h.store->addTruss(c.place, c.kind);
        expectNearTruss(t.start, c.start, c.name);
        expectNearTruss(t.end, c.end, c.name);
        EXPECT_EQ(t.name, c.name);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(h.store->show().trusses.back(), t);
    }
    EXPECT_EQ(ShowStore::trussPlaceLabel(TrussPlace::leftTower, Truss::Kind::pipe), "Boom, stage left");
}

TEST(ShowStoreTrusses, ANewNameTakesTheFirstFreeNumber) {
    StoreHarness h;
    EXPECT_EQ(h.store->addTruss(TrussPlace::overhead, Truss::Kind::truss).name, "Overhead truss");
    EXPECT_EQ(h.store->addTruss(TrussPlace::overhead, Truss::Kind::truss).name, "Overhead truss 2");
    StoreHarness gap;
    ShowFile show = gap.store->show();
    show.trusses = {memberOf(rigID(1), "Overhead truss"), memberOf(rigID(2), "Overhead truss 3")};
    gap.store->setShow(std::move(show));
    // "Overhead truss" and "Overhead truss 3" are taken, so the gap at 2 is filled rather than
    // going on to 4.
    EXPECT_EQ(gap.store->addTruss(TrussPlace::overhead, Truss::Kind::truss).name, "Overhead truss 2");
}

TEST(ShowStoreTrusses, SectionsLengthsAndNames) {
    struct Case {
        const char* name;
        Truss::Kind kind;
        std::function<void(ShowStore&)> edit;
        // The beam's 9 is a height, cut to 1.5, and its 0.2 the size, which is kept. The thin
        // truss has its 0.05 raised to 0.1, and like the pipe it stores no height. A length of
        // 0.05 is refused and leaves 6, while 0.06 is accepted and raised to 0.1. Line breaks go
        // without a space in their place.
        double size, length;
        std::optional<double> height;
        QString storedName;
    } cases[] = {
        {"pipe too wide", Truss::Kind::pipe, [](ShowStore& s) { s.setTrussSection(trussPipeID, 0.5, 1); }, 0.35, 6, {}, "Pipe"},
        {"truss too thin", Truss::Kind::truss, [](ShowStore& s) { s.setTrussSection(trussPipeID, 2, 0.05); }, 0.1, 6, {}, "Pipe"},
        {"beam height", Truss::Kind::beam, [](ShowStore& s) { s.setTrussSection(trussPipeID, 9, 0.2); }, 0.2, 6, 1.5, "Pipe"},
        {"length 0.05 ignored", Truss::Kind::truss, [](ShowStore& s) { s.setTrussLength(trussPipeID, 0.05); }, 0.3, 6, {}, "Pipe"},
        {"length 0.06 is 0.1", Truss::Kind::truss, [](ShowStore& s) { s.setTrussLength(trussPipeID, 0.06); }, 0.3, 0.1, {}, "Pipe"},
        {"line breaks dropped", Truss::Kind::truss, [](ShowStore& s) { s.renameTruss(trussPipeID, "Front\ntruss\r\n"); }, 0.3, 6, {}, "Fronttruss"},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        ShowFile show = pipeWithRider({0, 4.75, 0}, std::nullopt);
        show.trusses[0].kind = c.kind;
        // This is the size expected wherever the edit does not touch it.
        show.trusses[0].size = 0.3;
        h.store->setShow(std::move(show));
        c.edit(*h.store);
        const Truss& t = *h.store->truss(trussPipeID);
        EXPECT_NEAR(t.size, c.size, 1e-12) << c.name;
        EXPECT_NEAR(t.length(), c.length, 1e-9) << c.name;
        EXPECT_EQ(t.height, c.height) << c.name;
        EXPECT_EQ(t.name, c.storedName) << c.name;
        EXPECT_NEAR((t.start.x + t.end.x) / 2, 0, 1e-12) << c.name;  // the midpoint stays
    }
}

TEST(ShowStoreTrusses, StoringMovesRidersOnlyForNewGeometry) {
    FiledStore h;
    h.store->setShow(pipeWithRider({1, 4.5, 0}, std::nullopt));  // 0.5 m under: a rider without a stored mount
    FieldLog log(*h.store);
    // Storing an equal truss must do nothing at all: no signal and no save.
    h.store->storeTruss(*h.store->truss(trussPipeID));
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.tasks.pending(), 0u);

    Truss renamed = *h.store->truss(trussPipeID);
    renamed.name = "Renamed";
    h.store->storeTruss(renamed);
    // A new name is saved, but the geometry is the same, so the rider is not touched and still has
    // no stored mount.
    EXPECT_FALSE(h.store->fixture(rigID(1))->mount);
    EXPECT_EQ(h.tasks.pending(), 1u);

    Truss raised = renamed;
    raised.start.y = raised.end.y = 6;
    // The truss goes up by 1, and the rider with it, from 4.5 to 5.5. Its link was worked out from
    // its position until now; the move stores it.
    h.store->storeTruss(raised);
    const PatchedFixture& rider = *h.store->fixture(rigID(1));
    EXPECT_NEAR(rider.position.y, 5.5, 1e-9);
    EXPECT_NEAR(rider.position.x, 1, 1e-9);
    ASSERT_TRUE(rider.mount);
    EXPECT_EQ(rider.mount->truss, trussPipeID);
}

TEST(ShowStoreTrusses, TurningAnglesAndRiders) {
    struct Case {
        // The plan angle is that of a line without direction, so it repeats every 180°: 190 gives
        // 10 and -90 gives 90. A full turn, or one as small as 1e-10, counts as no turn and
        // returns false.
        double degrees;
        bool turned;
        double planAngle;
    } cases[] = {{370, true, 10}, {190, true, 10}, {360, false, 0}, {-90, true, 90}, {1e-10, false, 0}};
    for (const Case& c : cases) {
        StoreHarness h;
        h.store->setShow(pipeWithRider({1, 5, 0.3}, FixtureMount::onTruss(trussPipeID, MountSide::downstage)));
        EXPECT_EQ(h.store->turnTruss(trussPipeID, c.degrees, std::nullopt), c.turned) << c.degrees;
        EXPECT_NEAR(*h.store->truss(trussPipeID)->planAngle(), c.planAngle, 1e-4) << c.degrees;
    }
    // By 90°: the rider on the downstage face swings round the middle, its yaw grows by 90 and it
    // is on the face that now faces it.
    StoreHarness h;
    h.store->setShow(pipeWithRider({1, 5, 0.3}, FixtureMount::onTruss(trussPipeID, MountSide::downstage)));
    ASSERT_TRUE(h.store->turnTruss(trussPipeID, 90, std::nullopt));
    const PatchedFixture& rider = *h.store->fixture(rigID(1));
    // The middle is (0, 5, 0), and a quarter turn takes an offset of x = 1, z = 0.3 to x = 0.3, z
    // = -1. The rider is now on the positive x side, which is stage left.
    expectNearTruss(rider.position, {0.3, 5, -1}, "rider");
    EXPECT_NEAR(rider.yaw, 90, 1e-9);
    EXPECT_EQ(rider.mount, FixtureMount::onTruss(trussPipeID, MountSide::stageLeft));
}

TEST(ShowStoreTrusses, ATowerNeverTurnsAndAMirrorTwinTurnsTheOtherWay) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    show.trusses = {memberOf(rigID(1), "Tower", {4, 0, 0}, {4, 5, 0}), memberOf(rigID(2), "Left", {1, 5, 1}, {3, 5, 1}),
                    memberOf(rigID(3), "Right", {-3, 5, 1}, {-1, 5, 1}), memberOf(rigID(4), "Middle", {-2, 5, 3}, {2, 5, 3})};
    h.store->setShow(std::move(show));
    // A vertical truss has no direction in plan, so there is nothing to turn.
    EXPECT_FALSE(h.store->turnTruss(rigID(1), 30, std::nullopt));
    const MirrorLine centre{MirrorLine::Axis::centerLine, 0};
    ASSERT_TRUE(h.store->turnTruss(rigID(2), 20, centre));
    EXPECT_NEAR(*h.store->truss(rigID(2))->planAngle(), 20, 1e-4);
    // The twin across x = 0 turns by -20°, which as a plan angle reads 160.
    EXPECT_NEAR(*h.store->truss(rigID(3))->planAngle(), 160, 1e-4);
    // Its own mirror turns alone.
    ASSERT_TRUE(h.store->turnTruss(rigID(4), 20, centre));
    EXPECT_NEAR(*h.store->truss(rigID(4))->planAngle(), 20, 1e-4);
    EXPECT_NEAR(*h.store->truss(rigID(3))->planAngle(), 160, 1e-4);

    // A plan angle of 10° set to 170° turns by −20°.
    StoreHarness set;
    set.store->setShow(pipeWithRider({0, 0, 0}, std::nullopt));
    set.store->turnTruss(trussPipeID, 10, std::nullopt);
    set.store->setTrussAngle(trussPipeID, 170, std::nullopt);
    EXPECT_NEAR(*set.store->truss(trussPipeID)->planAngle(), 170, 1e-4);
    const Truss& t = *set.store->truss(trussPipeID);
    // The angle alone can't tell the two ways apart, as both end at 170. After -20° this end is at
    // about x = 2.95; after 160° it would be at -2.95.
    EXPECT_GT(t.end.x, 0);  // turned back through 0°, not forward by 160°
}

TEST(ShowStoreTrusses, DraggingCarriesRidersFromWhereTheDragBegan) {
    StoreHarness h;
    h.store->setShow(pipeWithRider({1, 4.75, 0}, std::nullopt));
    // A copy of the truss as the drag begins; the store's own one changes with each step.
    const Truss atStart = *h.store->truss(trussPipeID);
    // The second id belongs to no fixture, and the drag has to pass over it.
    const std::map<QUuid, Vec3> riders{{rigID(1), Vec3{1, 4.75, 0}}, {rigID(9), Vec3{}}};
    FieldLog log(*h.store);
    // Each offset counts from the start of the drag, not from the last step, so the end is at 0.3
    // and not at 0.1 + 0.2 + 0.3 = 0.6.
    for (double step : {0.1, 0.2, 0.3}) h.store->dragTruss(trussPipeID, atStart, Vec3{0, 0, step}, riders);
    EXPECT_EQ(log.count(ShowStore::Field::show), 3);
    expectNearTruss(h.store->truss(trussPipeID)->start, {-3, 5, 0.3}, "start");
    const PatchedFixture& rider = *h.store->fixture(rigID(1));
    expectNearTruss(rider.position, {1, 4.75, 0.3}, "rider");
    EXPECT_EQ(rider.mount->truss, trussPipeID);
}

TEST(ShowStoreTrusses, RemovingFreesItsFixturesAndThePick) {
    StoreHarness h;
    h.store->setShow(pipeWithRider({1, 4.75, 0}, std::nullopt));
    h.store->setPickedTruss(trussPipeID);
    EXPECT_EQ(h.store->mountSummary(*h.store->fixture(rigID(1))), "Pipe, bottom");
    h.store->removeTruss(trussPipeID);
    EXPECT_TRUE(h.store->show().trusses.empty());
    EXPECT_EQ(h.store->fixture(rigID(1))->position, (Vec3{1, 4.75, 0}));
    // The position is unchanged, but with the pipe gone nothing is near enough to hang from. The
    // pick has to be cleared too, or it would name a truss that no longer exists.
    EXPECT_EQ(h.store->mountSummary(*h.store->fixture(rigID(1))), "Nothing");
    EXPECT_FALSE(h.store->pickedTruss());
}

TEST(ShowStoreTrusses, RidersSummariesAndSnappedPoints) {
    StoreHarness h;
    ShowFile show = pipeWithRider({1, 4.75, 0}, std::nullopt);
    // The name is blank, so the summary falls back on the kind, "Pipe". The second fixture is 0.3
    // in front of this post, which makes it the downstage side.
    show.trusses.push_back(memberOf(rigID(301), "  ", {4, 0, 2}, {4, 5, 2}, Truss::Kind::pipe));
    PatchedFixture onPost = fixtureOn(2, typeOf(1), 1, 2);
    onPost.position = {4, 2, 2.3};
    PatchedFixture standing = fixtureOn(3, typeOf(1), 1, 3);
    standing.mounting = PatchedFixture::Mounting::standing;
    standing.position = {-1, 0.2, 3};
    show.fixtures.push_back(onPost);
    show.fixtures.push_back(standing);
    h.store->setShow(std::move(show));
    struct Case {
        int fixture;
        const char* summary;
    } cases[] = {{1, "Pipe, bottom"}, {2, "Pipe, downstage side"}, {3, "The ground"}};
    for (const Case& c : cases) EXPECT_EQ(h.store->mountSummary(*h.store->fixture(rigID(c.fixture))), c.summary) << c.fixture;
    ASSERT_EQ(h.store->fixturesOn(trussPipeID).size(), 1u);
    EXPECT_EQ(h.store->fixturesOn(trussPipeID)[0].id, rigID(1));
    // A point near the pipe comes to 0.25 m under its bottom face at the same place along it.
    const Vec3 snapped = h.store->snappedToTruss({1.2, 5.4, 0.3});
    const MountFrame frame = h.store->truss(trussPipeID)->mountFrame(MountSide::bottom);
    // Along is measured from the middle of the pipe, so x = 1.2 reads as 1.2.
    EXPECT_NEAR(frame.place(snapped).along, 1.2, 1e-9);
    EXPECT_NEAR(frame.place(snapped).out, 0.25, 1e-9);
    EXPECT_NEAR(frame.place(snapped).across, 0, 1e-9);
    // About 5.8 m from the pipe and further from the post, the point is out of reach and comes
    // back unchanged.
    EXPECT_EQ(h.store->snappedToTruss({0, 0, -3}), (Vec3{0, 0, -3}));
}
