/*
 * Checks the sACN data packet in both directions against one 129-byte packet written out by hand.
 * The build tests compare their output with those bytes or with fixed offsets; the parse tests
 * take the same packet, altered copies of it, or freshly built ones. Builder and parser keep
 * different limits: the builder clamps universe and priority and will still write universe 0 or
 * 64000, which the parser refuses. The multicast group at the end follows a third rule and wraps.
 */
#include <gtest/gtest.h>

#include "WireBytes.h"
#include "dmx/SACN.h"

using namespace lumora;
using lumora::test::ascii;
using lumora::test::concat;
using lumora::test::hex;

namespace {

// The packet carries these bytes in the order of the text, 00 11 22 up to FF, with no group
// swapped.
const QUuid kSourceCid = QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));

Bytes name64(std::string_view name) {
    Bytes b = ascii(name);
    b.resize(64, 0);
    return b;
}

// The three-slot packet written out layer by layer.
const Bytes kThreeSlots = concat({
    hex("00 10  00 00  41 53 43 2D 45 31 2E 31 37 00 00 00"),  // preamble, post-amble, ACN identifier
    hex("70 71  00 00 00 04  00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"),  // root layer
    hex("70 5B  00 00 00 02"), name64("Lumora"),                  // framing layer
    hex("64  00 00  07  00  00 01"),                              // priority, sync, sequence, options, universe
    hex("70 0E  02  A1  00 00  00 01  00 04  00  0A 0B 0C"),       // DMP layer, start code, slots
});

// Offsets used throughout: root layer 16, framing layer 38, name 44, priority 108, options 112,
// universe 113, DMP layer 115, property count 123, start code 125, slots from 126. The size stays
// the same, so the layer lengths remain right unless the index hits one of them.
Bytes packetWith(size_t index, uint8_t value) {
    Bytes b = kThreeSlots;
    b[index] = value;
    return b;
}

// The three layers' flags and lengths written for the packet's size, as a sender does.
Bytes withLayerLengths(Bytes b) {
    // A layer's length runs from its own first byte to the end of the packet. For 129 bytes that
    // is 113, 91 and 14, written 70 71, 70 5B and 70 0E: the top four bits are the flags, the
    // other twelve the length.
    for (size_t at : {16, 38, 115}) {
        const size_t length = b.size() - at;
        b[at] = uint8_t(0x70 | (length >> 8));
        b[at + 1] = uint8_t(length);
    }
    return b;
}

}  // namespace

TEST(SACNBuild, WritesADataPacketByteForByte) {
    EXPECT_EQ(SACN::dataPacket(hex("0A 0B 0C"), 1, 7, kSourceCid, "Lumora", 100, 0), kThreeSlots);
}

TEST(SACNBuild, WritingOverAnOldPacketGivesTheSameBytes) {
    // A long packet under a long name first: a shorter name and fewer slots must leave none of it.
    const auto longName = SACN::Source::of(kSourceCid, QString(70, QChar('n')));
    Bytes reused;
    // Leaves 638 bytes behind, with a name that fills its field and different values for slots,
    // universe, sequence, priority and options. The next write has to shrink the buffer to 129
    // bytes and also clear the name's padding.
    SACN::writeDataPacket(reused, Bytes(512, 0xEE), 9, 200, longName, 200, SACN::kStreamTerminated);
    const auto source = SACN::Source::of(kSourceCid, QStringLiteral("Lumora"));
    SACN::writeDataPacket(reused, hex("0A 0B 0C"), 1, 7, source, 100, 0);
    EXPECT_EQ(reused, kThreeSlots);
    // Now the buffer has to grow again, and the lengths and the property count must follow.
    SACN::writeDataPacket(reused, Bytes(512, 3), 64000, 1, source, 150, 0);
    EXPECT_EQ(reused, SACN::dataPacket(Bytes(512, 3), 64000, 1, kSourceCid, QStringLiteral("Lumora"), 150, 0));
}

TEST(SACNBuild, ComputesTheThreeLengthsFromTheSlots) {
    // The size is 126 plus the slots, and the property count is one more than the slots because it
    // includes the start code: 512 slots give 638 bytes and 02 01. With none, the root length is
    // 126 - 16 = 110, or 0x6E. 600 slots are cut to 512.
    struct Case { size_t count; size_t size; const char* root; const char* framing; const char* dmp; const char* property; } cases[] = {
        {0, 126, "70 6E", "70 58", "70 0B", "00 01"},
        {512, 638, "72 6E", "72 58", "72 0B", "02 01"},
        {600, 638, "72 6E", "72 58", "72 0B", "02 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const Bytes p = SACN::dataPacket(Bytes(c.count, 9), 1, 0, kSourceCid, "x", 100, 0);
        ASSERT_EQ(p.size(), c.size);
        EXPECT_EQ(Bytes(p.begin() + 16, p.begin() + 18), hex(c.root));
        EXPECT_EQ(Bytes(p.begin() + 38, p.begin() + 40), hex(c.framing));
        EXPECT_EQ(Bytes(p.begin() + 115, p.begin() + 117), hex(c.dmp));
        EXPECT_EQ(Bytes(p.begin() + 123, p.begin() + 125), hex(c.property));
    }
}

TEST(SACNBuild, ClampsUniverseAndPriority) {
    // A universe out of range goes to the nearer end of 0 to 65535 and does not wrap, so 70000
    // becomes FF FF and not 11 70. Priorities above 200 become 200.
    struct Case { int universe; uint8_t priority; const char* universeBytes; uint8_t wirePriority; } cases[] = {
        {-5, 0, "00 00", 0}, {70000, 200, "FF FF", 200}, {63999, 201, "F9 FF", 200}, {256, 255, "01 00", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.universe);
        const Bytes p = SACN::dataPacket({}, c.universe, 0, kSourceCid, "", c.priority, 0);
        EXPECT_EQ(Bytes(p.begin() + 113, p.begin() + 115), hex(c.universeBytes));
        EXPECT_EQ(p[108], c.wirePriority);
    }
}

TEST(SACNBuild, CutsTheSourceNameTo63BytesAtACharacterBoundary) {
    // 63 bytes leave room for a nul in the 64-byte field. A character crossing that limit is
    // dropped whole: after 62 letters the two bytes of é would end at 64, so it goes, and the b
    // behind it does not move up. After 61 letters it ends at 63 and stays.
    struct Case { const char* what; QString name; Bytes field; } cases[] = {
        {"70 ASCII letters", QString(70, u'a'), Bytes(63, 'a')},
        {"an é straddling byte 63", QString(62, u'a') + QStringLiteral("\u00E9b"), Bytes(62, 'a')},
        {"an é ending at byte 63", QString(61, u'a') + QStringLiteral("\u00E9b"), concat({Bytes(61, 'a'), hex("C3 A9")})},
        {"a four-byte character at 61", QString(61, u'a') + QStringLiteral("\U0001F56F"), Bytes(61, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes p = SACN::dataPacket({}, 1, 0, kSourceCid, c.name, 100, 0);
        Bytes expected = c.field;
        expected.resize(64, 0);
        EXPECT_EQ(Bytes(p.begin() + 44, p.begin() + 108), expected);
        const auto back = SACN::DataPacket::fromBytes(p);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->sourceName.toUtf8(), QByteArray(reinterpret_cast<const char*>(c.field.data()), c.field.size()));
    }
}

TEST(SACNParse, ReadsEveryField) {
    const auto p = SACN::DataPacket::fromBytes(kThreeSlots);
    ASSERT_TRUE(p);
    const SACN::DataPacket expected{1, 7, 100, 0, "Lumora", kSourceCid, hex("0A 0B 0C")};
    EXPECT_EQ(*p, expected);
    EXPECT_EQ(SACN::DataPacket::fromBytes(packetWith(112, 0x40))->options, 0x40);
}

TEST(SACNParse, RoundTripsWhatItBuilds) {
    Bytes values(512);
    // The values wrap at 256, and neighbours always differ, so slots shifted by one would show.
    for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 7);
    const QString name = QStringLiteral("Kirche \u2013 Haupt");
    const auto p = SACN::DataPacket::fromBytes(SACN::dataPacket(values, 63999, 255, kSourceCid, name, 150, 0x40));
    ASSERT_TRUE(p);
    const SACN::DataPacket expected{63999, 255, 150, 0x40, name, kSourceCid, values};
    EXPECT_EQ(*p, expected);
}

TEST(SACNParse, RefusesMalformedPackets) {
    // Sets the property count independently of the slot bytes present, then makes the layer
    // lengths fit the real size. That way the lengths are right and the count has to be what gets
    // the packet refused.
    const auto withCount = [](uint16_t count, size_t slotBytes) {
        Bytes b(126 + slotBytes, 0);
        std::copy(kThreeSlots.begin(), kThreeSlots.begin() + 126, b.begin());
        b[123] = uint8_t(count >> 8);
        b[124] = uint8_t(count);
        return withLayerLengths(b);
    };
    struct Case { const char* what; Bytes data; } cases[] = {
        {"125 bytes", Bytes(kThreeSlots.begin(), kThreeSlots.begin() + 125)},
        {"wrong ACN identifier", packetWith(4, 0x42)},
        {"root vector not 4", packetWith(21, 0x08)},
        {"framing vector not 2", packetWith(43, 0x01)},
        {"DMP vector not 2", packetWith(117, 0x01)},
        {"start code 0xDD", packetWith(125, 0xDD)},
        {"property count 0", withCount(0, 0)},
        {"count needs more bytes than arrived", withCount(5, 3)},
        {"property count 514", withCount(514, 513)},
        {"property count 0xFFFF", withCount(0xFFFF, 1500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SACN::DataPacket::fromBytes(c.data));
    }
    // Both ends of the accepted range: 513 is the start code plus 512 slots, and 1 is the start
    // code alone, a valid packet without values.
    EXPECT_EQ(SACN::DataPacket::fromBytes(withCount(513, 512))->slotValues.size(), 512u);
    EXPECT_TRUE(SACN::DataPacket::fromBytes(withCount(1, 0))->slotValues.empty());
}

TEST(SACNParse, RefusesWhatNoE131SenderMayPut) {
    // Used twice below. With the old lengths the layers disagree with the 130 bytes; with
    // corrected ones the property count of 4 still ends the slots at byte 129.
    Bytes trailing = kThreeSlots;
    trailing.push_back(0x0D);
    const auto onUniverse = [](uint16_t universe) {
        Bytes b = packetWith(113, uint8_t(universe >> 8));
        b[114] = uint8_t(universe);
        return b;
    };
    struct Case { const char* what; Bytes data; } cases[] = {
        {"universe 0", onUniverse(0)},
        {"universe 64000", onUniverse(64000)},
        {"universe 65535", onUniverse(65535)},
        {"priority 201", packetWith(108, 201)},
        {"priority 255", packetWith(108, 255)},
        {"root length one short", packetWith(17, 0x70)},
        {"framing length one long", packetWith(39, 0x5C)},
        {"DMP length 0", packetWith(116, 0x00)},
        {"root flags not 7", packetWith(16, 0x30)},
        {"a byte after the slots", trailing},
        {"a byte after the slots, lengths counting it", withLayerLengths(trailing)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(SACN::DataPacket::fromBytes(c.data));
    }
    // The outermost values that pass; universes 0 and 64000 and priority 201, one step further,
    // are refused above.
    struct Edge { int universe; uint8_t priority; } edges[] = {{1, 0}, {63999, 200}};
    for (const auto& e : edges) {
        const auto p = SACN::DataPacket::fromBytes(SACN::dataPacket({}, e.universe, 0, kSourceCid, "", e.priority, 0));
        ASSERT_TRUE(p) << e.universe;
        EXPECT_EQ(p->universe, e.universe);
        EXPECT_EQ(p->priority, e.priority);
    }
}

TEST(SACNParse, TakesANameWithoutNulWhole) {
    Bytes b = kThreeSlots;
    // The builder stops at 63 bytes, but a received name may fill the field. Reading has to end at
    // byte 108 even without a nul, because the priority follows there.
    std::fill(b.begin() + 44, b.begin() + 108, 'n');
    EXPECT_EQ(SACN::DataPacket::fromBytes(b)->sourceName, QString(64, u'n'));
}

TEST(SACNGroup, NamesTheMulticastGroupOfTheLow16Bits) {
    // The last two parts are the high and low byte of the universe: 63999 is 0xF9FF, hence
    // 249.255. Values out of range wrap here, so 65538 gives the group of universe 2.
    struct Case { int universe; const char* group; } cases[] = {
        {1, "239.255.0.1"}, {256, "239.255.1.0"}, {63999, "239.255.249.255"}, {65536 + 2, "239.255.0.2"}, {-1, "239.255.255.255"}};
    for (const auto& c : cases) EXPECT_EQ(SACN::multicastGroup(c.universe), c.group) << c.universe;
}
