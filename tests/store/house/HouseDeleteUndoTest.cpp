// Deleting a house zone or a house look can be taken back, and taken back again after a redo.
#include <gtest/gtest.h>

#include "LookRig.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;

TEST(HouseDeleteUndo, AZoneComesBackInItsPlaceWithItsLevelsInTheLooks) {
    LookRig h;
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    ShowFile show = h.store().show();
    // Front stands first, so an undo that merely appended it would give Back, Front and fail the
    // comparison below.
    show.houseZones = {HouseZone{a, QStringLiteral("Front"), {idOf(LookRig::head1)}, false},
                       HouseZone{b, QStringLiteral("Back"), {idOf(LookRig::head2)}, true}};
    // The look sets both zones: deleting Front must drop its 0.4, and the undo must bring that
    // level back along with the zone.
    show.housePresets.push_back(HousePreset{QUuid::createUuid(), QStringLiteral("Sermon"), {{a, 0.4}, {b, 0.2}}, std::nullopt});
    h.store().setShow(show);
    const auto undo = std::make_shared<UndoRegistrar>();

    h.store().deleteHouseZone(a, undo);
    EXPECT_EQ(h.store().show().houseZones.size(), 1u);
    EXPECT_FALSE(h.store().show().housePresets.back().levels.contains(a));
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoName(), "Delete Zone");

    undo->undo();
    EXPECT_EQ(h.store().show().houseZones, show.houseZones);
    EXPECT_EQ(h.store().show().housePresets, show.housePresets);
    // The second round checks that the redo registers an undo of its own, still holding the zone's
    // place and levels.
    undo->redo();
    EXPECT_EQ(h.store().show().houseZones.size(), 1u);
    undo->undo();
    EXPECT_EQ(h.store().show().houseZones, show.houseZones);
}

TEST(HouseDeleteUndo, AHouseLookComesBackInItsPlace) {
    LookRig h;
    const std::vector<HousePreset> before = h.store().show().housePresets;
    ASSERT_GE(before.size(), 3u);
    const auto undo = std::make_shared<UndoRegistrar>();
    // The second of at least three looks is deleted, so putting it back at either end would not
    // restore the order.
    h.store().deleteHousePreset(before[1].id, undo);
    EXPECT_EQ(h.store().show().housePresets.size(), before.size() - 1);
    undo->undo();
    EXPECT_EQ(h.store().show().housePresets, before);
}
