/*
 * Checks the functions that turn RDM facts into the tab's texts and decisions, with plain values
 * and neither window nor transport. Devices come from one helper that fills in only UID, port,
 * node, start and footprint; a test adds names and modes where it needs them. The cases cover the
 * status of a port, the order and overlaps of devices, the wording on a card, and the check a
 * typed address passes before it is sent. Many expected values sit right at a limit, such as the
 * last start that fits or two ranges sharing one slot.
 */
#include <gtest/gtest.h>

#include "ui/patch/logic/RdmTexts.h"

using namespace lumora;
using namespace lumora::patch;

namespace {

// The info is filled in even when start is empty, which stands for a device that reports no start
// address. Every device gets the same node, so ports alone keep them apart.
RDMDevice rdmDevice(uint16_t maker, uint32_t id, uint16_t port, std::optional<int> start, int footprint = 16) {
    RDMDevice d;
    d.uid = {maker, id};
    d.portAddress = {port};
    d.node = "10.0.0.5";
    RDMDeviceInfo info;
    info.startAddress = start;
    info.footprint = footprint;
    d.info = info;
    return d;
}

}  // namespace

// Early rows leave later facts set, so they fail if the rules change order: the third still
// carries a count of 3 but has to say "asking…". A count of 0 is an answer, while no count is a
// missing one.
TEST(RdmPortStatus, FirstRuleThatHoldsDecides) {
    struct Case {
        PortFacts facts;
        ToneText status;
    } cases[] = {
        {{false, true, true, true, 3}, {"", Tone::muted}},
        {{true, true, true, true, 3}, {"RDM off in its settings", Tone::amber}},
        {{true, false, true, true, 3}, {"asking…", Tone::muted}},
        {{true, false, false, true, 1}, {"1 device", Tone::green}},
        {{true, false, false, true, 3}, {"3 devices", Tone::green}},
        {{true, false, false, true, 0}, {"answered, no devices", Tone::muted}},
        {{true, false, false, true, std::nullopt}, {"didn’t answer", Tone::amber}},
        {{true, false, false, false, std::nullopt}, {"", Tone::primary}},
    };
    for (const Case& c : cases) EXPECT_EQ(portStatus(c.facts), c.status) << c.status.text.toStdString();
    // An Art-Net port address is shown as net, subnet and universe: 0x0102 is net 1, subnet 0,
    // universe 2.
    EXPECT_EQ(portChipText({0x0001}, 1, "2 devices"), "0:0:1 · universe 1 · 2 devices");
    EXPECT_EQ(portChipText({0x0102}, std::nullopt, ""), "1:0:2 · not ours");
}

TEST(RdmPortStatus, TheShowUniverseIsTheFirstArtNetRouteToThePort) {
    UniverseRoute a(3), b(5), sacnOnly(7);
    a.artNetAddress = 1;
    b.artNetAddress = 1;
    sacnOnly.artNetAddress = 2;
    // The route still holds address 2 but no longer sends Art-Net, so port 2 has to come out as
    // belonging to no universe.
    sacnOnly.artNet = false;
    EXPECT_EQ(showUniverse({a, b, sacnOnly}, {1}), 3);
    EXPECT_EQ(showUniverse({a, b, sacnOnly}, {2}), std::nullopt);
}

TEST(RdmDeviceList, SortsByPortStartMakerAndDeviceAndFindsOverlapsOnOnePort) {
    const std::vector<RDMDevice> all{rdmDevice(2, 1, 1, 20), rdmDevice(1, 9, 1, std::nullopt), rdmDevice(1, 2, 1, 1),
                                     rdmDevice(1, 1, 1, 20), rdmDevice(1, 1, 0, 400)};
    std::vector<RDMUID> order;
    for (const RDMDevice& d : sortedDevices(all)) order.push_back(d.uid);
    // Port 0 comes first despite its start of 400. On port 1 start 1 precedes 20, maker 1 precedes
    // maker 2 at equal starts, and the device without a start goes last.
    EXPECT_EQ(order, (std::vector<RDMUID>{{1, 1}, {1, 2}, {1, 1}, {2, 1}, {1, 9}}));

    // With 16 channels each, low covers 1–16, touching 16–31 and apart 17–32, so low and touching
    // share just slot 16. A footprint of 0 covers no slot, even with a start inside another's
    // range.
    const RDMDevice low = rdmDevice(1, 1, 1, 1), touching = rdmDevice(1, 2, 1, 16), apart = rdmDevice(1, 3, 1, 17),
                    otherPort = rdmDevice(1, 4, 2, 1), none = rdmDevice(1, 5, 1, 1, 0);
    const std::vector<RDMDevice> rig{low, touching, apart, otherPort, none};
    // The rig includes low itself, so a size of 1 also shows that a device is not counted as its
    // own overlap.
    ASSERT_EQ(overlapping(low, rig).size(), 1u);
    EXPECT_EQ(overlapping(low, rig)[0].uid, touching.uid);
    EXPECT_EQ(overlapping(apart, rig).size(), 1u);  // 17–32 meets 16–31
    EXPECT_TRUE(overlapping(otherPort, rig).empty());
    EXPECT_TRUE(overlapping(none, rig).empty());
}

TEST(RdmDeviceCard, SearchTextEntriesRangeAndSetButton) {
    RDMDevice d = rdmDevice(1, 1, 1, 1, 16);
    d.manufacturer = "Acme Lighting";
    d.model = "Spot 200";
    EXPECT_EQ(deviceSearchText(d), "Acme Spot 200");
    d.manufacturer.reset();
    EXPECT_EQ(deviceSearchText(d), "Spot 200");
    d.model.reset();
    EXPECT_EQ(deviceSearchText(d), "");
    // Mode 2 has a size but no name and mode 1 has no entry at all, so each falls back to its
    // number, with the channels added only where known.
    d.personalities[2] = {12, ""};
    d.personalities[3] = {8, "Basic"};
    EXPECT_EQ(personalityEntry(d, 1), "Mode 1");
    EXPECT_EQ(personalityEntry(d, 2), "Mode 2 · 12ch");
    EXPECT_EQ(personalityEntry(d, 3), "Basic · 8ch");
    EXPECT_EQ(rangeEnd(d), "–16");
    EXPECT_FALSE(offersSet(d, "1"));
    EXPECT_TRUE(offersSet(d, "40"));
    EXPECT_FALSE(offersSet(d, "abc"));
    EXPECT_TRUE(deviceDetails(d, std::nullopt).endsWith(" — not one of ours"));
    EXPECT_EQ(footprintMismatch(8, 16), "— but the fixture is in a 8-channel mode and the patch expects 16");
    EXPECT_FALSE(footprintMismatch(16, 16));
    EXPECT_FALSE(footprintMismatch(16, std::nullopt));
}

TEST(RdmDeviceCard, ATypedAddressIsCheckedAgainstTheFootprintAndThePatchBeforeItIsSent) {
    const RDMDevice d = rdmDevice(1, 1, 1, 1, 16);
    // 513 entries let a slot number from 1 to 512 serve directly as the index.
    std::vector<bool> used(513, false);
    for (int s = 40; s <= 47; ++s) used[size_t(s)] = true;
    struct Case {
        const char* typed;
        std::optional<int> sent;
        // A refusal leaves no address to send, while a warning still lets it through. With 16
        // channels, 497 ends exactly at 512 and 498 would end at 513.
        bool refused, warned;
    } cases[] = {
        {"100", 100, false, false}, {"497", 497, false, false}, {"498", std::nullopt, true, false},
        {"600", std::nullopt, true, false}, {"abc", std::nullopt, true, false}, {"0", std::nullopt, true, false},
        {"30", 30, false, true},
    };
    for (const Case& c : cases) {
        const AddressCheck check = checkDeviceAddress(d, c.typed, used);
        EXPECT_EQ(check.address, c.sent) << c.typed;
        EXPECT_EQ(check.refusal.has_value(), c.refused) << c.typed;
        EXPECT_EQ(check.warning.has_value(), c.warned) << c.typed;
    }
    EXPECT_EQ(*checkDeviceAddress(d, "498", used).refusal,
              "16 channels from 498 would run past slot 512: the last start that fits is 497.");
    // The range 30–45 meets the used slots 40–47 in 40 to 45, which makes 6.
    EXPECT_EQ(*checkDeviceAddress(d, "30", used).warning,
              "30–45 lands on 6 slots other fixtures use, from 40: both will answer them.");
}
