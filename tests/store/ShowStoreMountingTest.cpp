/*
 * Checks how the store moves fixtures onto a pipe or the ground and when a later edit makes them
 * lose that mount. Each test builds a show around one pipe, calls mount, setMountPlace or an
 * update on the store, and reads positions back, often as along, out and across in the frame of
 * the pipe's bottom side. That side's face lies at height 4.85, so a fixture at 4.75 is 0.1 m out.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

// Kept well away from the fixture ids, which count up from rigID(1).
const QUuid mountPipeID = rigID(600);

FixtureProfile mountHead() {
    FixtureProfile p = typeOf(16, "head");
    p.physical.panRange = 540;
    return p;
}

// A 3 m pipe 5 m up (range −1.5 ... 1.5) and three heads numbered 1 ... 3.
ShowFile mountRig(const std::vector<Vec3>& places, std::optional<FixtureMount> mount) {
    ShowFile show = ShowFile::empty();
    addType(show, mountHead());
    show.trusses = {memberOf(mountPipeID, "Pipe", {-1.5, 5, 0}, {1.5, 5, 0})};
    for (size_t i = 0; i < places.size(); ++i) {
        // Addresses step by 16, the size of the head's mode: fixtures start at 1, 17 and 33 and do
        // not overlap.
        PatchedFixture f = fixtureOn(int(i) + 1, mountHead(), 1, 1 + 16 * int(i));
        f.position = places[i];
        // No value means no mount is stored and the store works one out from the position;
        // freeInSpace() is a stored choice.
        f.mount = mount;
        show.fixtures.push_back(f);
    }
    return show;
}

// Gives the fixtures' places along the pipe in patch order. Rounding to a millionth of a metre
// lets callers compare whole vectors with ==. The show must contain the pipe, as the lookup is
// dereferenced unchecked.
std::vector<double> alongs(const ShowStore& store) {
    const MountFrame frame = store.truss(mountPipeID)->mountFrame(MountSide::bottom);
    std::vector<double> out;
    for (const PatchedFixture& f : store.show().fixtures) out.push_back(std::round(frame.place(f.position).along * 1e6) / 1e6);
    return out;
}

}  // namespace

// In the crowded case all three are spread anew, not just the close pair. The range is 3 m from
// -1.5, so the slots are -1.2, 0 and 1.2. Sorted by place along the pipe the fixtures are 2 (-1),
// 3 (-0.95) and 1 (1), which in patch order reads 1.2, -1.2, 0.
TEST(ShowStoreMounting, MountOnKeepsSpacedFixturesAndRespacesCrowdedOnes) {
    const FixtureMount onPipe = FixtureMount::onTruss(mountPipeID, MountSide::bottom);
    struct Case {
        const char* name;
        std::vector<Vec3> places;
        std::vector<double> expected;
    } cases[] = {
        {"1 m apart", {{-1, 4.75, 0}, {0, 4.75, 0}, {1, 4.75, 0}}, {-1, 0, 1}},
        // 10 %, 50 % and 90 % of the range, in along order.
        {"two 0.05 m apart", {{1, 4.75, 0}, {-1, 4.75, 0}, {-0.95, 4.75, 0}}, {1.2, -1.2, 0}},
        {"beyond the range is limited to it", {{-9, 4.75, 0}, {9, 4.75, 0}}, {-1.5, 1.5}},
    };
    for (const Case& c : cases) {
        FiledStore h;
        h.store->setShow(mountRig(c.places, FixtureMount::freeInSpace()));
        std::set<QUuid> ids;
        for (size_t i = 0; i < c.places.size(); ++i) ids.insert(rigID(int(i) + 1));
        h.store->mount(ids, onPipe);
        EXPECT_EQ(alongs(*h.store), c.expected) << c.name;
        for (const PatchedFixture& f : h.store->show().fixtures) EXPECT_EQ(f.mount, onPipe) << c.name;
        // The whole set goes through as one edit, so a single task waits, not one for each
        // fixture.
        EXPECT_EQ(h.tasks.pending(), 1u) << c.name;
    }
    // An id that is not in the show changes nothing and schedules nothing.
    FiledStore none;
    none.store->mount({rigID(9)}, onPipe);
    EXPECT_EQ(none.tasks.pending(), 0u);
}

// Fixture 1 is at 4.85 - 4.45 = 0.4 m out, in front of the face, so its offsets survive. Fixture 2
// is at 4.85 - 5.0 = -0.15, behind the face, so it is placed afresh at 0.25 m out and 0 across.
TEST(ShowStoreMounting, SlidingKeepsOffsetsAndPlacingAfreshSetsThemOut) {
    const FixtureMount onPipe = FixtureMount::onTruss(mountPipeID, MountSide::bottom);
    FiledStore h;
    // Fixture 1 rides the pipe 0.4 m out and 0.1 m across; fixture 2 sits behind the face.
    h.store->setShow(mountRig({{-1, 4.45, 0.1}, {1, 5.0, 0}}, onPipe));
    const MountFrame frame = h.store->truss(mountPipeID)->mountFrame(MountSide::bottom);
    h.store->mount({rigID(1), rigID(2)}, onPipe);
    const MountPlace kept = frame.place(h.store->fixture(rigID(1))->position);
    EXPECT_NEAR(kept.out, 0.4, 1e-9);
    // Compares the size alone, because the sign depends on which way the frame's across axis
    // points.
    EXPECT_NEAR(std::abs(kept.across), 0.1, 1e-9);
    const MountPlace fresh = frame.place(h.store->fixture(rigID(2))->position);
    EXPECT_NEAR(fresh.out, 0.25, 1e-9);
    EXPECT_NEAR(fresh.across, 0, 1e-9);
}

TEST(ShowStoreMounting, GroundHeights) {
    FiledStore h;
    h.store->setShow(mountRig({{0, 4, 3}, {1, 0.4, 3}}, std::nullopt));
    // The update works on a copy that is handed back to the store, so the change passes through
    // the normal edit path.
    PatchedFixture standing = *h.store->fixture(rigID(2));
    standing.mounting = PatchedFixture::Mounting::standing;
    h.store->updateFixture(standing);
    h.store->mount({rigID(1), rigID(2)}, FixtureMount::onGround());
    EXPECT_NEAR(h.store->fixture(rigID(1))->position.y, 0.3, 1e-12);  // a head's ground height
    EXPECT_NEAR(h.store->fixture(rigID(2))->position.y, 0.4, 1e-12);  // already on the ground
    EXPECT_EQ(h.store->fixture(rigID(1))->mounting, PatchedFixture::Mounting::standing);
}

// A typed value is limited and the worked-out mount becomes a stored one. Fixture 1 hangs 0.25 m
// under the pipe, so it counts as on it, and 7 along becomes 1.5. Fixture 2 stands 0.5 m up, so it
// counts as on the ground, and a height of -1 becomes 0.
TEST(ShowStoreMounting, TypedPlaces) {
    const FixtureMount onPipe = FixtureMount::onTruss(mountPipeID, MountSide::bottom);
    FiledStore h;
    h.store->setShow(mountRig({{0, 4.75, 0}, {2, 0.5, 3}}, std::nullopt));
    h.store->setMountPlace({rigID(1)}, MountCoordinate::along, 7);
    EXPECT_EQ(alongs(*h.store)[0], 1.5);
    EXPECT_EQ(h.store->fixture(rigID(1))->mount, onPipe);
    PatchedFixture standing = *h.store->fixture(rigID(2));
    standing.mounting = PatchedFixture::Mounting::standing;
    h.store->updateFixture(standing);
    h.store->setMountPlace({rigID(2)}, MountCoordinate::out, -1);
    EXPECT_NEAR(h.store->fixture(rigID(2))->position.y, 0, 1e-12);
    EXPECT_EQ(h.store->fixture(rigID(2))->mount, FixtureMount::onGround());
}

// The limits differ in kind: out and across must stay under 2 m, so exactly 2 loses the mount,
// while up to and including 0.5 m past the end keeps it. The pipe ends at 1.5, so x = 2 is kept
// and x = 2.1 is not.
TEST(ShowStoreMounting, AnEditFarFromItsMemberLosesTheMount) {
    const FixtureMount onPipe = FixtureMount::onTruss(mountPipeID, MountSide::bottom);
    struct Case {
        const char* name;
        Vec3 moveTo;
        bool kept;
    } cases[] = {
        {"unmoved", {0, 4.75, 0}, true},
        {"1.9 m out", {0, 4.85 - 1.9, 0}, true},
        {"2 m out", {0, 4.85 - 2, 0}, false},
        {"0.5 m past the end", {2, 4.75, 0}, true},
        {"0.6 m past the end", {2.1, 4.75, 0}, false},
        {"2 m across", {0, 4.75, 2}, false},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        h.store->setShow(mountRig({{0, 4.75, 0}}, onPipe));
        PatchedFixture edited = *h.store->fixture(rigID(1));
        edited.position = c.moveTo;
        h.store->updateFixtures({edited});
        EXPECT_EQ(h.store->fixture(rigID(1))->mount == onPipe, c.kept) << c.name;
    }
}
