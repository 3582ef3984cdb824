/*
 * Checks how a ShowStore reads, sets and undoes the way a fixture hangs, and how far out from its
 * truss it sits. OrientRig loads a show with four types, an upright post and a level pipe, and
 * hands out fixtures that are not in that show. The tests change such a copy's roll, yaw, mount or
 * yoked flag and pass it to the store. Only the last test puts a fixture into the show, since
 * setOrientation works on stored fixtures by id.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

FixtureProfile orientHead() {
    FixtureProfile p = typeOf(16, "head");
    p.physical.panRange = 540;
    return p;
}

FixtureProfile orientBar() {
    FixtureProfile p = typeOf(4, "bar");
    p.kind = FixtureKind::bar;
    return p;
}

FixtureProfile orientDisc(CellShape::Kind kind) {
    FixtureProfile p = typeOf(4, kind == CellShape::Kind::cone ? "cone" : "disc");
    p.physical.shape = CellShape{};
    p.physical.shape->kind = kind;
    p.physical.shape->diameter = 0.4;
    return p;
}

// The post runs straight up from the origin to y 4, and the pipe runs level at y 5 from x −3 to 3.
// The up-the-post cases rest on that difference.
const QUuid orientPostID = rigID(500);
const QUuid orientPipeID = rigID(501);

struct OrientRig {
    OrientRig() {
        ShowFile show = ShowFile::empty();
        for (const FixtureProfile& p : {orientHead(), orientBar(), orientDisc(CellShape::Kind::circle), orientDisc(CellShape::Kind::cone)}) addType(show, p);
        show.trusses = {memberOf(orientPostID, "Post", {0, 0, 0}, {0, 4, 0}), memberOf(orientPipeID, "Pipe", {-3, 5, 0}, {3, 5, 0})};
        h.store->setShow(std::move(show));
    }
    // The fixture is not added to the show and gets no mount here, so a test sets the mount itself
    // before it asks about a truss.
    PatchedFixture of(const FixtureProfile& type) {
        PatchedFixture f = fixtureOn(1, type, 1, 1);
        f.position = {5, 1.5, 5};  // clear of both members
        return f;
    }
    StoreHarness h;
};

}  // namespace

TEST(ShowStoreOrientation, ReadingAndUndoingSidewaysTurns) {
    OrientRig rig;
    ShowStore& s = *rig.h.store;
    PatchedFixture f = rig.of(orientHead());
    // Sideways allows a small error around 90 either way: 90.5 and −89.5 are half a degree off and
    // still count, while 91 is a full degree off and reads as hanging.
    struct Case {
        double roll;
        Orientation reads;
    } rolls[] = {{90.5, Orientation::sideways}, {-89.5, Orientation::sideways}, {91, Orientation::hanging}, {0, Orientation::hanging}};
    for (const Case& c : rolls) {
        f.roll = c.roll;
        EXPECT_EQ(s.orientation(f), c.reads) << c.roll;
    }
    PatchedFixture par = rig.of(orientBar());
    par.roll = 90;
    EXPECT_EQ(s.orientation(par), Orientation::hanging);

    // Undoing: yaw 180 roll 90 gives yaw 90; roll −90 gives 270.
    f.yaw = 180;
    f.roll = 90;
    // The roll comes off the yaw and then goes to 0: 180 − 90 = 90, and 180 − (−90) = 270.
    EXPECT_EQ(s.unturnedSideways(f).yaw, 90);
    EXPECT_EQ(s.unturnedSideways(f).roll, 0);
    f.roll = -90;
    EXPECT_EQ(s.unturnedSideways(f).yaw, 270);

    // Turning: out (1, 0, 0) gives roll 90 and yaw 180; out (0, 0, 1) yaw 90; −90 stays −90.
    f.roll = 0;
    f.yaw = 0;
    // The new yaw is the angle of the out vector, measured from +z towards +x, plus the roll: 90 +
    // 90 = 180 for +x and 0 + 90 = 90 for +z. That is what lets unturnedSideways get the facing
    // back.
    PatchedFixture turned = s.turnedSideways(f, {1, 0, 0});
    EXPECT_EQ(turned.roll, 90);
    EXPECT_EQ(turned.yaw, 180);
    EXPECT_EQ(s.turnedSideways(f, {0, 0, 1}).yaw, 90);
    f.roll = -90;
    EXPECT_EQ(s.turnedSideways(f, {1, 0, 0}).roll, -90);
    // A facing that comes out a hair off a whole degree lands on it.
    f.roll = 0;
    // The facing is about −5.7e-8 degrees, so a plain sum would fall just short of 90. EXPECT_EQ
    // compares exactly and fails if the rounding goes.
    const double hair = 1e-9;
    EXPECT_EQ(s.turnedSideways(f, {std::sin(-hair), 0, std::cos(-hair)}).yaw, 90);
}

TEST(ShowStoreOrientation, OutOffsets) {
    OrientRig rig;
    ShowStore& s = *rig.h.store;
    PatchedFixture lying = rig.of(orientDisc(CellShape::Kind::circle));
    lying.liesFlat = true;
    PatchedFixture missing = rig.of(orientHead());
    missing.profileID = "gone";
    // The offset depends on type, side and pose: the same bar needs 0.1 on a side face but 0.25
    // underneath, and the same disc 0.3 hung but 0.1 lying flat. An unknown profile still gets an
    // offset.
    struct Case {
        const char* name;
        PatchedFixture fixture;
        MountSide side;
        double offset;
    } cases[] = {
        {"head under", rig.of(orientHead()), MountSide::bottom, 0.25},
        {"head on a side", rig.of(orientHead()), MountSide::downstage, 0.25},
        {"bar on a side", rig.of(orientBar()), MountSide::downstage, 0.1},
        {"bar under", rig.of(orientBar()), MountSide::bottom, 0.25},
        {"disc under", rig.of(orientDisc(CellShape::Kind::circle)), MountSide::bottom, 0.3},
        {"disc lying flat", lying, MountSide::bottom, 0.1},
        {"cone on top", rig.of(orientDisc(CellShape::Kind::cone)), MountSide::top, 0},
        {"cone under", rig.of(orientDisc(CellShape::Kind::cone)), MountSide::bottom, 0.1},
        {"no profile", missing, MountSide::downstage, 0.25},
    };
    for (const Case& c : cases) EXPECT_NEAR(s.outOffset(c.fixture, c.side, false), c.offset, 1e-12) << c.name;
}

TEST(ShowStoreOrientation, PlacingFlatUnitsAndHeadsOnFaces) {
    OrientRig rig;
    ShowStore& s = *rig.h.store;
    const Truss& pipe = *s.truss(orientPipeID);
    const MountFrame downstage = pipe.mountFrame(MountSide::downstage);

    // A flat unit put on a side face the first time faces out and tilts up.
    PatchedFixture discFixture = rig.of(orientDisc(CellShape::Kind::circle));
    discFixture.liesFlat = true;
    discFixture.restTilt = 25;
    discFixture.restPan = 10;
    const PatchedFixture onFace = s.orient(discFixture, MountSide::downstage, downstage);
    EXPECT_NEAR(onFace.yaw, 0, 1e-9);  // downstage faces +z
    EXPECT_EQ(onFace.restTilt, 90);
    EXPECT_EQ(onFace.restPan, 0);
    EXPECT_FALSE(onFace.liesFlat);

    // Moved from a side face to the top or bottom: a rest tilt of exactly 90 comes back.
    PatchedFixture wasOnFace = onFace;
    // The arguments of orient name only the new side. The old one has to come from the fixture's
    // own mount, so it is set first.
    wasOnFace.mount = FixtureMount::onTruss(orientPipeID, MountSide::downstage);
    EXPECT_EQ(s.orient(wasOnFace, MountSide::top, pipe.mountFrame(MountSide::top)).restTilt, 20);
    EXPECT_EQ(s.orient(wasOnFace, MountSide::bottom, pipe.mountFrame(MountSide::bottom)).restTilt, 25);
    wasOnFace.restTilt = 89;
    EXPECT_EQ(s.orient(wasOnFace, MountSide::top, pipe.mountFrame(MountSide::top)).restTilt, 89);
    EXPECT_EQ(s.orient(wasOnFace, MountSide::top, pipe.mountFrame(MountSide::top)).mounting, PatchedFixture::Mounting::standing);

    // A head on a side face turns sideways.
    const PatchedFixture headOnFace = s.orient(rig.of(orientHead()), MountSide::downstage, downstage);
    EXPECT_EQ(s.orientation(headOnFace), Orientation::sideways);
}

TEST(ShowStoreOrientation, ABarOnAPostIsUpThePost) {
    OrientRig rig;
    ShowStore& s = *rig.h.store;
    PatchedFixture b = rig.of(orientBar());
    b.position = {0, 2, 0.4};
    b.mount = FixtureMount::onTruss(orientPostID, MountSide::downstage);
    // The roll is not set here, so the reading comes from the fixture and the direction of its
    // truss.
    EXPECT_TRUE(s.isUpThePost(b));
    EXPECT_EQ(s.orientation(b), Orientation::upThePost);
    b.yoked = true;
    EXPECT_EQ(s.orientation(b), Orientation::yokedOut);
    b.mount = FixtureMount::onTruss(orientPipeID, MountSide::downstage);
    EXPECT_FALSE(s.isUpThePost(b));
    // On the post, a bar is turned to run up it unless it is yoked out.
    b.yoked.reset();
    const Truss& post = *s.truss(orientPostID);
    const PatchedFixture up = s.orient(b, MountSide::downstage, post.mountFrame(MountSide::downstage));
    EXPECT_EQ(up.roll, 90);
}

TEST(ShowStoreOrientation, ChoosingOrientations) {
    OrientRig rig;
    ShowStore& s = *rig.h.store;
    PatchedFixture b = rig.of(orientBar());
    b.position = {0, 2, 0.4};
    b.mount = FixtureMount::onTruss(orientPostID, MountSide::downstage);
    ShowFile show = s.show();
    // setOrientation at the end finds the bar by id, so the show needs it. The local b stays a
    // separate copy.
    show.fixtures = {b};
    s.setShow(std::move(show));
    const MountFrame frame = s.mountFrame(b);

    const PatchedFixture yoked = s.oriented(b, Orientation::yokedOut);
    EXPECT_EQ(yoked.yoked, true);
    EXPECT_EQ(yoked.roll, 0);
    EXPECT_EQ(s.orientation(yoked), Orientation::yokedOut);
    // A new orientation also moves the fixture: out becomes 0.25 when yoked and 0.1 up the post,
    // while its place along the post must stay.
    EXPECT_NEAR(frame.place(yoked.position).out, 0.25, 1e-9);
    const PatchedFixture up = s.oriented(yoked, Orientation::upThePost);
    // yoked is an optional bool, so this checks that it holds no value. A stored false would fail
    // here.
    EXPECT_FALSE(up.yoked);
    EXPECT_EQ(up.roll, 90);
    EXPECT_NEAR(frame.place(up.position).out, 0.1, 1e-9);
    EXPECT_NEAR(frame.place(up.position).along, frame.place(b.position).along, 1e-9);

    // Up the post means nothing for a head or a bar on a level pipe; sideways nothing on the ground.
    PatchedFixture head = rig.of(orientHead());
    EXPECT_EQ(s.oriented(head, Orientation::upThePost), head);
    PatchedFixture onPipe = rig.of(orientBar());
    onPipe.mount = FixtureMount::onTruss(orientPipeID, MountSide::bottom);
    EXPECT_EQ(s.oriented(onPipe, Orientation::upThePost), onPipe);
    PatchedFixture grounded = head;
    grounded.mount = FixtureMount::onGround();
    EXPECT_EQ(s.oriented(grounded, Orientation::sideways), grounded);

    using O = Orientation;
    // Two bars on the post get the post choices. One loose bar among them, or an empty list,
    // leaves only hanging and standing.
    EXPECT_EQ(s.orientationChoices({b, b}), (std::vector<O>{O::upThePost, O::yokedOut}));
    EXPECT_EQ(s.orientationChoices({b, rig.of(orientBar())}), (std::vector<O>{O::hanging, O::standing}));
    EXPECT_EQ(s.orientationChoices({}), (std::vector<O>{O::hanging, O::standing}));
    PatchedFixture headOnFace = head;
    headOnFace.mount = FixtureMount::onTruss(orientPipeID, MountSide::downstage);
    EXPECT_EQ(s.orientationChoices({headOnFace}), (std::vector<O>{O::hanging, O::standing, O::sideways}));

    s.setOrientation({b.id}, Orientation::yokedOut);
    EXPECT_EQ(s.orientation(*s.fixture(b.id)), Orientation::yokedOut);
}
