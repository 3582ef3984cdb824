/*
 * Checks the pure functions behind the DMX monitor: which universes it offers, which fixture owns
 * a slot, the texts and colours it shows, and how a pointer position maps to a slot. The tests
 * build small shows in memory and compare plain return values, so no window or network takes part.
 * Show-based cases go through fixture and showWith, which share one profile, while the text,
 * colour and grid cases pass their values straight in. Slot numbers run from 1 in texts and
 * addresses, but from 0 in the owner list and the cell rectangles.
 */
#include <gtest/gtest.h>

#include "WireBytes.h"
#include "dmx/DMXMonitorModel.h"
#include "model/show/ShowFile.h"

using namespace lumora;
namespace M = lumora::DMXMonitorModel;

namespace {

// Each call gets a fresh id, so two fixtures with equal numbers or names still differ. The profile
// is fixed to the one showWith registers; a test that needs an unknown profile overwrites
// profileID afterwards.
PatchedFixture fixture(int number, const char* name, int universe, int address, const char* mode = "5ch") {
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = number;
    f.name = name;
    f.profileID = "spot";
    f.mode = mode;
    f.universe = universe;
    f.address = address;
    return f;
}

ShowFile showWith(std::vector<PatchedFixture> fixtures, std::vector<UniverseRoute> routes = {}) {
    ShowFile show;
    FixtureProfile spot;
    // The empty third channel in the five-channel mode stands for a slot the fixture occupies
    // without using, which the owner list reports as "unused".
    spot.modes = {{"5ch", {QString("Dimmer"), QString("Red"), std::nullopt, QString("Blue"), QString("Strobe")}},
                  {"2ch", {QString("Pan"), QString("Tilt")}}};
    show.profiles["spot"] = spot;
    show.fixtures = std::move(fixtures);
    show.output.universes = std::move(routes);
    return show;
}

}  // namespace

TEST(DMXMonitorModel, ListsPatchedAndRoutedUniversesOnce) {
    UniverseRoute four(4);
    const ShowFile show = showWith({fixture(1, "A", 3, 1), fixture(2, "B", 1, 1), fixture(3, "C", 3, 9)}, {four, UniverseRoute(1)});
    // Patch universes 3, 1, 3 and routes 4, 1 merge into one ascending list without repeats.
    EXPECT_EQ(M::universeList(show), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(M::startingUniverse({1, 3, 4}, 3), 3);
    // A wanted universe that is not in the list gives way to the first entry, and an empty list
    // gives 1.
    EXPECT_EQ(M::startingUniverse({3, 4}, 1), 3);
    EXPECT_EQ(M::startingUniverse({}, 7), 1);
    EXPECT_TRUE(M::universeList(showWith({})).empty());
}

TEST(DMXMonitorModel, FindsTheOwnerOfEverySlot) {
    // Five channels from 510 would reach 514, so this fixture exercises the cut at the end of the
    // universe.
    PatchedFixture held = fixture(7, "Edge", 1, 510);
    held.held = FixtureState();
    PatchedFixture noProfile = fixture(8, "Ghost", 1, 100);
    noProfile.profileID = "missing";
    const ShowFile show = showWith({fixture(1, "Spot", 1, 1), fixture(2, "Mover", 1, 5, "2ch"), held, noProfile,
                                    fixture(3, "Other universe", 2, 1)});
    const auto owners = M::slotOwners(show, 1);
    ASSERT_EQ(owners.size(), 512u);
    // Index is address minus one: the spot at address 1 fills indexes 0 to 4, until the mover at
    // address 5 takes index 4.
    EXPECT_EQ(owners[0]->name, "Spot");
    EXPECT_EQ(owners[0]->channel, "Dimmer");
    EXPECT_EQ(owners[2]->channel, "unused");
    EXPECT_EQ(owners[3]->name, "Spot");
    // The later fixture in the patch wins the slot both drive.
    EXPECT_EQ(owners[4]->name, "Mover");
    EXPECT_EQ(owners[4]->channel, "Pan");
    EXPECT_EQ(owners[5]->channel, "Tilt");
    EXPECT_FALSE(owners[6]);
    // A fixture at 510 with five channels owns 510 to 512 only.
    EXPECT_EQ(owners[509]->channel, "Dimmer");
    EXPECT_EQ(owners[511]->channel, "unused");
    EXPECT_TRUE(owners[511]->disabled);
    // The fixture at address 100 has no known profile, hence no channel count, and owns nothing.
    EXPECT_FALSE(owners[99]);
}

TEST(DMXMonitorModel, LabelsEachUniverseByItsRoute) {
    UniverseRoute both(1);
    both.artNetAddress = 0x0012;
    both.sacn = true;
    both.sacnUniverse = 5;
    UniverseRoute silent(3);
    silent.artNet = false;
    UniverseRoute highBit(4);
    // The top bit is not part of a 15-bit Art-Net address, so the label reads 0:0:1. By contrast
    // 0x0012 splits into net 0, sub-net 1, universe 2.
    highBit.artNetAddress = 0x8001;
    OutputSettings output;
    output.universes = {both, silent, highBit};
    struct Case { int universe; QString label; } cases[] = {
        {1, QStringLiteral("Universe 1 \u2192 Art-Net 0:1:2, sACN 5")},
        {2, "Universe 2 (not routed)"},
        {3, "Universe 3 (not sent)"},
        {4, QStringLiteral("Universe 4 \u2192 Art-Net 0:0:1")},
    };
    for (const auto& c : cases) EXPECT_EQ(M::routeLabel(output, c.universe), c.label);
}

TEST(DMXMonitorModel, DescribesTheSlotUnderThePointer) {
    const M::SlotOwner owner{QUuid(), 12, "Spot 3", "Dimmer", false};
    M::SlotOwner disabled = owner;
    disabled.disabled = true;
    // Percentages are of 255 in whole numbers: 128 is 50.2 and shows as 50, while 1 is 0.39 and
    // shows as 0 although the slot is not dark.
    struct Case { int slot; int value; std::optional<M::SlotOwner> owner; QString text; } cases[] = {
        {1, 255, owner, QStringLiteral("1 = 255 (100%) \u00B7 12 Spot 3 \u00B7 Dimmer")},
        {2, 128, disabled, QStringLiteral("2 = 128 (50%) \u00B7 12 Spot 3 \u00B7 Dimmer \u00B7 disabled")},
        {512, 1, std::nullopt, QStringLiteral("512 = 1 (0%) \u00B7 unpatched")},
    };
    for (const auto& c : cases) EXPECT_EQ(M::hoverText(c.slot, c.value, c.owner), c.text);
    EXPECT_EQ(M::outputStateText(true), QStringLiteral("Live \u2014 what's on the wire"));
    EXPECT_EQ(M::outputStateText(false), QStringLiteral("Output paused \u2014 what would be sent"));
    EXPECT_EQ(M::outputStateColor(true).hex(), "#34d399");
    EXPECT_EQ(M::outputStateColor(false).hex(), "#98a6b3");
}

TEST(DMXMonitorModel, ColoursFixturesByNumber) {
    // Hue ((k × 37) mod 100) / 100 in six sectors, chroma 0.55, every channel raised by 0.45.
    struct Case { int number; const char* hex; } cases[] = {
        {0, "#ff7373"},   // hue 0: (1, 0.45, 0.45)
        {1, "#73ff92"},   // hue 0.37, sector 2: (0.45, 1, 0.571)
        {3, "#ffcf73"},   // hue 0.11, sector 0: (1, 0.813, 0.45)
        {-1, "#7392ff"},  // −37 wraps to hue 0.63, sector 3: (0.45, 0.571, 1)
    };
    for (const auto& c : cases) EXPECT_EQ(M::cellColor(c.number).hex(), c.hex) << c.number;
}

TEST(DMXMonitorModel, LaysOutTheGridAndFindsTheSlotUnderThePointer) {
    // 32 columns of 10 points, 16 rows of 10 points.
    EXPECT_EQ(M::cellRect(0, 320, 160, 32), (M::Rect{0, 0, 9, 9}));
    EXPECT_EQ(M::cellRect(33, 320, 160, 32), (M::Rect{10, 10, 9, 9}));
    EXPECT_EQ(M::cellRect(511, 320, 160, 32), (M::Rect{310, 150, 9, 9}));
    // Point (15, 12) is column 1, row 1, so slot 1 × 32 + 1 + 1 = 34. The gap still belongs to its
    // cell, as 9.9 shows. Merely truncating −15 / 10 to −1 would give slot 32 instead of none, and
    // NaN has to be refused before it is converted to an integer.
    struct Case { double x, y; std::optional<int> slot; } cases[] = {
        {0, 0, 1}, {9.9, 9.9, 1}, {10, 0, 2}, {15, 12, 34}, {319.9, 159.9, 512},
        {320, 5, std::nullopt}, {5, 160, std::nullopt}, {-15, 12, std::nullopt}, {std::nan(""), 0, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(M::slotAt(c.x, c.y, 320, 160, 32), c.slot) << c.x << "," << c.y;
}
