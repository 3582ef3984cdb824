/*
 * Checks what happens when fixtures become practicals such as trees or lamps, which fixtures count
 * as fixed lights, and how groups are placed, named and refilled. practicalRig builds a show with
 * a deck 1 m high and each fixture mounted under one pipe. Each test loads a show, calls the store
 * and then reads the result back from it. Some also count reported fields and pending tasks, to
 * show that a call without effect leaves no trace.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

const QUuid practicalPipeID = rigID(800);

ShowFile practicalRig(const std::vector<Vec3>& places) {
    ShowFile show = ShowFile::empty();
    show.stage.width = 10;
    show.stage.depth = 4;
    show.stage.deckHeight = 1;
    show.trusses = {memberOf(practicalPipeID, "Pipe", {-3, 6, 0}, {3, 6, 0})};
    const FixtureProfile type = typeOf(4, "par");
    addType(show, type);
    for (size_t i = 0; i < places.size(); ++i) {
        // Each fixture takes four channels, so the start addresses step by 4: 1, 5, 9.
        PatchedFixture f = fixtureOn(int(i) + 1, type, 1, 1 + 4 * int(i));
        f.position = places[i];
        f.mount = FixtureMount::onTruss(practicalPipeID, MountSide::bottom);
        show.fixtures.push_back(f);
    }
    return show;
}

}  // namespace

TEST(ShowStorePracticals, FloorPracticalsComeDownHangingOnesStay) {
    using S = PatchedFixture::Mounting;
    // Heights are measured from the deck, so the house floor lies at −1 with a deck of 1. Only a
    // practical that comes down loses its mount. The lamp at 2 m keeps height and mount but still
    // changes to standing.
    struct Case {
        const char* name;
        Practical practical;
        Vec3 at;
        double y;
        bool unmounted;
        S mounting;
    } cases[] = {
        {"a tree hung 6 m up comes down", Practical::tree, {0, 5.8, 0}, 0, true, S::standing},
        {"a wreath stays where it hangs", Practical::wreath, {0, 5.8, 0}, 5.8, false, S::hanging},
        {"a floor lamp 2 m up stays", Practical::floorLamp, {0, 2, 0}, 2, false, S::standing},
        {"a tree in the house comes down to the house floor", Practical::tree, {0, 3, 6}, -1, true, S::standing},
    };
    for (const Case& c : cases) {
        FiledStore h;
        ShowFile show = practicalRig({c.at});
        show.fixtures[0].houseStyle = HouseStyle::can;
        h.store->setShow(std::move(show));
        h.store->setPracticalShape(c.practical, {rigID(1)});
        // Fetched after the change, so that it shows the fixture as the store now holds it.
        const PatchedFixture& f = *h.store->fixture(rigID(1));
        EXPECT_NEAR(f.position.y, c.y, 1e-12) << c.name;
        EXPECT_EQ(!f.mount, c.unmounted) << c.name;
        EXPECT_EQ(f.mounting, c.mounting) << c.name;
        EXPECT_FALSE(f.houseStyle) << c.name;
        EXPECT_EQ(h.tasks.pending(), 1u) << c.name;
    }
}

TEST(ShowStorePracticals, NothingChangedNothingWritten) {
    FiledStore h;
    ShowFile show = practicalRig({{0, 1, 0}, {1, 1, 0}});
    for (PatchedFixture& f : show.fixtures) f.practical = Practical::tree;
    h.store->setShow(std::move(show));
    // Made after setShow, so only what setPracticalShape reports is counted.
    FieldLog log(*h.store);
    h.store->setPracticalShape(Practical::tree, {rigID(1), rigID(2)});
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.tasks.pending(), 0u);
    // Back to lights: only the practical goes.
    const ShowFile before = h.store->show();
    h.store->setPracticalShape(std::nullopt, {rigID(1), rigID(2)});
    for (size_t i = 0; i < 2; ++i) {
        // Comparing whole fixtures proves that position, mount and the rest survive when the
        // practical is taken away.
        PatchedFixture expected = before.fixtures[i];
        expected.practical.reset();
        EXPECT_EQ(h.store->show().fixtures[i], expected);
    }
}

TEST(ShowStorePracticals, FixedLights) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    FixtureProfile par = typeOf(1, "par");
    FixtureProfile head = typeOf(1, "head");
    head.physical.tiltRange = 180;
    FixtureProfile hazer = typeOf(1, "hazer");
    hazer.kind = FixtureKind::haze;
    FixtureProfile fan = typeOf(1, "fan");
    ChannelDef fanChannel;
    fanChannel.function = ChannelFunction::fan;
    // The mode lists its channels by key, so the fan needs both the definition and the entry in
    // the mode.
    fan.channels["fan"] = fanChannel;
    fan.modes[0].channels[0] = QStringLiteral("fan");
    for (const FixtureProfile& p : {par, head, hazer, fan}) addType(show, p);
    h.store->setShow(std::move(show));
    PatchedFixture lamp = fixtureOn(1, par, 1, 1);
    EXPECT_TRUE(h.store->isFixedLight(lamp));
    lamp.practical = Practical::floorLamp;
    EXPECT_FALSE(h.store->isFixedLight(lamp));
    for (const FixtureProfile* p : {&head, &hazer, &fan}) EXPECT_FALSE(h.store->isFixedLight(fixtureOn(2, *p, 1, 1))) << p->id.toStdString();
    PatchedFixture orphan = fixtureOn(3, par, 1, 1);
    orphan.profileID = "gone";
    EXPECT_FALSE(h.store->isFixedLight(orphan));
}

TEST(ShowStoreGroups, MarkersRefillsAndNames) {
    FiledStore h;
    ShowFile show = practicalRig({{0, 5, 0}, {2, 7, 0}});
    show.stage.height = 6;
    show.stage.roomHeight = 8;
    show.groups.push_back({rigID(900), "Group", {rigID(1), rigID(2), rigID(55)}, std::nullopt});
    show.groups.push_back({rigID(901), "Gone", {rigID(55)}, std::nullopt});
    h.store->setShow(std::move(show));
    // The id 55 belongs to no fixture and is left out: x is (0 + 2) / 2 = 1, where counting it as
    // 0 would give 2/3. A group with no known fixture still gets a marker.
    const Vec3 marker = h.store->groupCenter(h.store->show().groups[0]);
    EXPECT_NEAR(marker.y, 6.8, 1e-12);
    EXPECT_NEAR(marker.x, 1, 1e-12);
    EXPECT_EQ(h.store->groupCenter(h.store->show().groups[1]), (Vec3{0, 6, 0}));

    h.store->setGroupPosition(rigID(901), {1, 2, 3});
    EXPECT_EQ(h.store->show().groups[1].position, (Vec3{1, 2, 3}));
    h.store->renameGroup(rigID(900), "  Front wash\t");
    EXPECT_EQ(h.store->show().groups[0].name, "Front wash");
    // Trimming leaves nothing here, and an empty name is refused, so the old one stays.
    h.store->renameGroup(rigID(900), " \t ");
    EXPECT_EQ(h.store->show().groups[0].name, "Front wash");

    h.store->updateGroupFromSelection(rigID(900));  // nothing selected
    EXPECT_EQ(h.store->show().groups[0].fixtureIDs.size(), 3u);
    h.store->setSelection({rigID(2), rigID(1)});
    h.store->updateGroupFromSelection(rigID(900));
    // The group is replaced, not added to: the unknown id 55 is gone. The ids come out as 1, 2
    // although the selection was given as 2, 1.
    EXPECT_EQ(h.store->show().groups[0].fixtureIDs, (std::vector<QUuid>{rigID(1), rigID(2)}));
}
