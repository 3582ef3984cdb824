/*
 * Holds the Art-Net builders and parsers to exact bytes. Builder tests compare a whole packet, or
 * chosen offsets in it, with hex written out by hand; parser tests feed hand-laid packets in and
 * check the decoded fields, then damage or shorten the input to find where parsing must give up.
 * The poll reply tests start from one typical reply and change a fresh copy. Tests share only
 * constants, so they can run in any order.
 */
#include <cstring>

#include <QJsonObject>
#include <gtest/gtest.h>

#include "WireBytes.h"
#include "dmx/ArtNet.h"
#include "model/json/Json.h"

using namespace lumora;
using namespace lumora::ArtNet;
using lumora::test::ascii;
using lumora::test::concat;
using lumora::test::hex;

namespace {

// The explicit length keeps the nul as the eighth byte. Without it the view would end at seven
// bytes, and the eight-byte copy in Reply would read past the end.
const Bytes kID = ascii(std::string_view("Art-Net\0", 8));

// An ArtPollReply laid out field by field at the offsets of the Art-Net document.
struct Reply {
    // Starts all zero, so a field that no test sets reads as zero or as empty text.
    Bytes b = Bytes(239, 0);
    Reply() {
        std::memcpy(b.data(), kID.data(), 8);
        // The OpCode goes low byte first: 00 21 is 0x2100.
        b[8] = 0x00;
        b[9] = 0x21;
    }
    // Copies without a bounds check, so offset plus length must stay inside b. Set fields first
    // and call size() last when cutting a reply short.
    Reply& at(size_t offset, const Bytes& bytes) {
        std::memcpy(b.data() + offset, bytes.data(), bytes.size());
        return *this;
    }
    Reply& text(size_t offset, std::string_view t) { return at(offset, ascii(t)); }
    Reply& size(size_t n) {
        b.resize(n);
        return *this;
    }
};

// Net 1, subnet 2 and SwOut 3 and 4 give the port addresses 0x0123 and 0x0124 that the tests below
// expect. Returned by value, so a test can alter its reply without touching another's.
Reply typicalReply() {
    Reply r;
    r.at(10, hex("0A 00 00 05"))         // IP
        .at(14, hex("36 19"))            // port, little-endian
        .at(18, hex("01 02"))            // NetSwitch, SubSwitch
        .at(20, hex("04 31"))            // OEM, big-endian
        .at(23, hex("02"))               // Status1: RDM capable
        .at(24, hex("F0 7F"))            // ESTA, little-endian
        .text(26, "Node A")
        .text(44, "Node A long name")
        .text(108, "#0001 [0000] ok")
        .at(172, hex("00 02"))           // two ports
        .at(174, hex("80 80"))           // both output DMX
        .at(190, hex("03 04"))           // SwOut
        .at(200, hex("01"))              // style
        .at(201, hex("00 1A 2B 3C 4D 5E"))
        .at(211, hex("02"))              // bind index
        .at(213, hex("00 80"));          // GoodOutputB: RDM off on port 1
    return r;
}

}  // namespace

TEST(ArtNetBuild, WritesTheHeaderAndArtPoll) {
    // The OpCode is low byte first but the version after it is high byte first: 00 81 is 0x8100,
    // 00 0E is 14.
    EXPECT_EQ(artNetHeader(Kind::todData), concat({kID, hex("00 81 00 0E")}));
    EXPECT_EQ(makeArtPoll(), concat({kID, hex("00 20 00 0E 02 10")}));
}

TEST(ArtNetBuild, WritesArtDmxByteForByte) {
    const Bytes slotBytes{0x11, 0x22, 0x33};
    // After the version come sequence 07, physical 00, the address low byte first (23 01) and the
    // length high byte first (00 04). Three slots are padded with a zero to make the length even.
    EXPECT_EQ(makeArtDmx(slotBytes, 0x0123, 7, 0), concat({kID, hex("00 50 00 0E  07 00 23 01  00 04  11 22 33 00")}));
}

TEST(ArtNetBuild, PadsAndCutsArtDmxSlots) {
    // The length is the count rounded up to even and held between 2 and 512: 0 and 1 both become
    // 2, 3 becomes 4, 600 is cut to 512.
    struct Case { size_t count; size_t length; } cases[] = {{0, 2}, {1, 2}, {3, 4}, {512, 512}, {600, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        Bytes values(c.count);
        // Counting from 1 keeps the slots of the short cases nonzero, so padding can be told from
        // data.
        for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i + 1);
        const Bytes p = makeArtDmx(values, 0, 1, 0);
        ASSERT_EQ(p.size(), 18 + c.length);
        EXPECT_EQ(p[16] << 8 | p[17], int(c.length));
        for (size_t i = 0; i < c.length; ++i) EXPECT_EQ(p[18 + i], i < c.count ? uint8_t(i + 1) : 0) << i;
    }
}

TEST(ArtNetBuild, WritingOverAnOldPacketGivesTheSameBytes) {
    // From a long packet to a short one and back: nothing of the old packet may stay.
    Bytes reused = makeArtDmx(Bytes(512, 0xEE), 0x7FFF, 200, 1);
    // The 512 in the middle makes the buffer grow again after shrinking, and 7 then shrinks it
    // from a full one.
    for (size_t count : {size_t(3), size_t(0), size_t(512), size_t(7)}) {
        SCOPED_TRACE(count);
        Bytes values(count);
        for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(i * 3 + 1);
        writeArtDmx(reused, values, uint16_t(0x0100 + count), uint8_t(count), 0);
        EXPECT_EQ(reused, makeArtDmx(values, uint16_t(0x0100 + count), uint8_t(count), 0));
    }
}

TEST(ArtNetBuild, WritesTodRequestForTheFirstAddressesNet) {
    const Bytes spare = hex("00 00  00 00 00 00 00 00 00");
    // One request carries one net, taken from the first address. 0x0102 is on net 1 and is left
    // out, so the count is 2 and the low bytes 01 03 are followed by 30 zeros to fill the 32
    // places.
    EXPECT_EQ(makeArtTodRequest({{0x0001}, {0x0102}, {0x0003}}),
              concat({kID, hex("00 80 00 0E"), spare, hex("00 00 02  01 03"), Bytes(30, 0)}));
    EXPECT_EQ(makeArtTodRequest({}), concat({kID, hex("00 80 00 0E"), spare, hex("00 00 00"), Bytes(32, 0)}));
    // Bytes 21 to 25 are net, command, count and the first two low bytes. The net comes from the
    // first address, not the lowest: 0x0001 is dropped here.
    const Bytes onNet5 = makeArtTodRequest({{0x0510}, {0x0001}, {0x0511}});
    EXPECT_EQ(Bytes(onNet5.begin() + 21, onNet5.begin() + 26), hex("05 00 02 10 11"));

    std::vector<PortAddress> forty;
    for (uint16_t i = 0; i < 40; ++i) forty.push_back({uint16_t(0x0200 | i)});
    const Bytes full = makeArtTodRequest(forty);
    ASSERT_EQ(full.size(), 56u);
    EXPECT_EQ(full[21], 2);
    // Only 32 of the 40 addresses fit. The list starts at byte 24, so the last entry is byte 55
    // and holds 31, the low byte of 0x021F.
    EXPECT_EQ(full[23], 32);
    EXPECT_EQ(full[55], 31);
}

TEST(ArtNetBuild, WritesTodControlAndArtRdm) {
    // The top bit is outside the 15-bit port address: 0x8123 goes out as net 01 and low byte 23.
    EXPECT_EQ(makeArtTodControl(0x8123), concat({kID, hex("00 82 00 0E  00 00  00 00 00 00 00 00 00  01 01 23")}));
    // An RDM message without its 0xCC start code, which the checksum still counts: the 23 bytes
    // before it add up to 0x0269, plus 0xCC gives 0x0335.
    const Bytes message = hex("01 18 01 02 0A 0B 0C 0D 7F F0 00 00 00 2A 05 01 00 00 00 20 00 60 00 03 35");
    EXPECT_EQ(makeArtRdm(message, 0x0203),
              concat({kID, hex("00 83 00 0E  01 00  00 00 00 00 00 00 00  02 00 03"), message}));
}

TEST(ArtNetKind, ClassifiesByIDAndOpCode) {
    // Ten bytes, ID and OpCode, are enough to classify a packet; the version is not needed.
    const auto packet = [](const char* op) { return concat({kID, hex(op)}); };
    struct Case { const char* what; Bytes data; Kind kind; } cases[] = {
        {"poll", packet("00 20"), Kind::poll},
        {"poll reply", packet("00 21"), Kind::pollReply},
        {"dmx", packet("00 50"), Kind::dmx},
        {"tod request", packet("00 80"), Kind::todRequest},
        {"tod data", packet("00 81"), Kind::todData},
        {"tod control", packet("00 82"), Kind::todControl},
        {"rdm", packet("00 83 00 0E"), Kind::rdm},
        {"unknown OpCode", packet("00 84"), Kind::other},
        {"OpCode big-endian by mistake", packet("50 00"), Kind::other},
        {"9 bytes", concat({kID, hex("00")}), Kind::other},
        {"no nul after the ID", concat({ascii("Art-NetX"), hex("00 20")}), Kind::other},
        {"empty", {}, Kind::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(artNetKind(c.data), c.kind);
    }
}

TEST(ArtNetPollReply, ReadsTheNodeFromItsFields) {
    const auto node = parsePollReply(typicalReply().b);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->ip, "10.0.0.5");
    EXPECT_EQ(node->shortName, "Node A");
    EXPECT_EQ(node->longName, "Node A long name");
    EXPECT_EQ(node->report, "#0001 [0000] ok");
    EXPECT_EQ(node->mac, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(node->outputs, (std::vector<PortAddress>{{0x0123}, {0x0124}}));
    // The top bit of a GoodOutputB byte means RDM is off. The bytes 00 80 set it for the second
    // port only.
    EXPECT_EQ(node->rdmOff, (std::vector<PortAddress>{{0x0124}}));
    EXPECT_EQ(node->oem, 0x0431);
    EXPECT_EQ(node->esta, 0x7FF0);
    EXPECT_EQ(node->style, 1);
    EXPECT_EQ(node->bindIndex, 2);
    EXPECT_TRUE(node->rdmCapable);
    // IP, bind index and first output address, joined by middle dots.
    EXPECT_EQ(node->identity(), QStringLiteral("10.0.0.5\u00B72\u00B71:2:3"));
}

TEST(ArtNetPollReply, ReadsShortRepliesWithoutTheLaterFields) {
    EXPECT_FALSE(parsePollReply(typicalReply().size(196).b));
    // 197 bytes is the shortest reply accepted. Style, MAC, bind index and GoodOutputB lie beyond
    // it and take their defaults, while SwOut at 190 is still inside, so both outputs remain.
    const auto node = parsePollReply(typicalReply().size(197).b);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->style, 0);
    EXPECT_EQ(node->bindIndex, 0);
    EXPECT_FALSE(node->mac);
    EXPECT_TRUE(node->rdmOff.empty());
    EXPECT_EQ(node->outputs.size(), 2u);
    // GoodOutputB of port 0 only.
    EXPECT_TRUE(parsePollReply(typicalReply().at(213, hex("80 80")).size(214).b)->rdmOff ==
                (std::vector<PortAddress>{{0x0123}}));
}

TEST(ArtNetPollReply, LooksAtFourPortsAndOnlyAtOutputs) {
    // Six ports are claimed but only four entries are read. The second has type 40, without the
    // output bit, so its SwOut 02 is missing from the result.
    const auto sixPorts = parsePollReply(
        typicalReply().at(172, hex("00 06")).at(174, hex("80 40 80 80")).at(190, hex("01 02 03 04")).b);
    ASSERT_TRUE(sixPorts);
    EXPECT_EQ(sixPorts->outputs, (std::vector<PortAddress>{{0x0121}, {0x0123}, {0x0124}}));
    // A port count of zero wins over the port types and GoodOutputB bytes that are still set, and
    // leaves the last part of the identity empty.
    const auto none = parsePollReply(typicalReply().at(172, hex("00 00")).b);
    EXPECT_TRUE(none->outputs.empty());
    EXPECT_TRUE(none->rdmOff.empty());
    EXPECT_EQ(none->identity(), QStringLiteral("10.0.0.5\u00B72\u00B7"));
    // An all-zero MAC counts as no MAC.
    EXPECT_FALSE(parsePollReply(typicalReply().at(201, Bytes(6, 0)).b)->mac);
}

TEST(ArtNetPollReply, ReadsNameFieldsLeniently) {
    struct Case { const char* what; Bytes field; QString name; } cases[] = {
        {"18 bytes without a nul", Bytes(18, 'N'), QString(18, u'N')},
        {"space, name and tab", ascii(" Node A\t"), "Node A"},
        {"invalid UTF-8", hex("4E FF 41"), QStringLiteral("N\uFFFDA")},
        {"UTF-8", ascii("B\xC3\xBChne"), QStringLiteral("B\u00FChne")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = typicalReply();
        // Clears the field first; otherwise the tail of "Node A" would show behind a shorter
        // value.
        r.at(26, Bytes(18, 0)).at(26, c.field);
        EXPECT_EQ(parsePollReply(r.b)->shortName, c.name);
    }
    // A field that reaches past the end gives empty text, not the part that is there.
    EXPECT_EQ(fixedText(hex("41 42"), 1, 2), "");
    EXPECT_EQ(fixedText(hex("41 42"), 1, 1), "B");
    EXPECT_EQ(fixedText(hex("41 42"), 5, 0), "");
}

TEST(ArtNetDmx, ReadsAddressSequenceAndSlots) {
    // The address 23 81 is 0x8123 and loses its top bit. The length says four slots, so the
    // trailing FF is ignored.
    const auto dmx = parseArtDmx(concat({kID, hex("00 50 00 0E  09 05 23 81  00 04  01 02 03 04  FF")}));
    ASSERT_TRUE(dmx);
    EXPECT_EQ(dmx->address.value, 0x0123);
    EXPECT_EQ(dmx->sequence, 9);
    EXPECT_EQ(dmx->slotValues, hex("01 02 03 04"));
    // An odd length is accepted on reading, though the builder only writes even ones.
    const auto odd = parseArtDmx(concat({kID, hex("00 50 00 0E  01 00 00 00  00 03  0A 0B 0C")}));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->slotValues, hex("0A 0B 0C"));
}

TEST(ArtNetDmx, RefusesMalformedPackets) {
    const Bytes head = concat({kID, hex("00 50 00 0E 01 00 00 00")});
    // The 514 case brings all its bytes, and the length 1 case more than it needs, so these two
    // are refused for the length itself and not for missing data.
    struct Case { const char* what; Bytes data; } cases[] = {
        {"length 512 with 100 bytes", concat({head, hex("02 00"), Bytes(100, 1)})},
        {"length 1", concat({head, hex("00 01 05 00")})},
        {"length 0", concat({head, hex("00 00 00 00")})},
        {"length 514", concat({head, hex("02 02"), Bytes(514, 1)})},
        {"19 bytes", concat({head, hex("00")})},
        {"another kind", concat({kID, hex("00 51 00 0E 01 00 00 00 00 02 00 00")})},
        {"wrong ID", concat({ascii("Art-Nex"), hex("00 00 50 00 0E 01 00 00 00 00 02 00 00")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parseArtDmx(c.data));
    }
}

TEST(ArtNetTodData, ReadsTheTable) {
    const Bytes packet = concat({kID, hex("00 81 00 0E  01 01  00 00 00 00 00 00 00  81 00 23  00 05  00 02"),
                                 hex("7A 70 FF FF FF 00  7A 70 FF FF FF 01  EE EE")});
    const auto tod = parseTodData(packet);
    ASSERT_TRUE(tod);
    EXPECT_EQ(tod->address.value, 0x0123);
    // The total covers the node's whole table and may exceed the UIDs in this packet: 5 against 2.
    // The EE EE after the second UID is ignored.
    EXPECT_EQ(tod->total, 5);
    EXPECT_EQ(tod->uids, (std::vector<RDMUID>{{0x7A70, 0xFFFFFF00}, {0x7A70, 0xFFFFFF01}}));

    // UIDs start at byte 28 and take six bytes each, so two need 40 bytes: 39 fails, and 28 with a
    // count of zero parses.
    struct Case { const char* what; Bytes data; bool parses; } cases[] = {
        {"no UIDs", concat({Bytes(packet.begin(), packet.begin() + 27), hex("00")}), true},
        {"27 bytes", Bytes(packet.begin(), packet.begin() + 27), false},
        {"count needs more bytes", Bytes(packet.begin(), packet.begin() + 39), false},
        {"ArtTodRequest instead", concat({kID, hex("00 80"), Bytes(44, 0)}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseTodData(c.data).has_value(), c.parses);
    }
}

TEST(ArtNetRdm, ReadsTheAddressAndTheMessage) {
    const Bytes message = hex("01 18 01 02 0A 0B 0C 0D 7F F0 00 00 00 2A 05 01 00 00 00 20 00 60 00 03 35");
    const Bytes packet = concat({kID, hex("00 83 00 0E  01 00  00 00 00 00 00 00 00  82 00 03"), message});
    const auto rdm = parseArtRdm(packet);
    ASSERT_TRUE(rdm);
    EXPECT_EQ(rdm->address.value, 0x0203);
    EXPECT_EQ(rdm->packet.pid, 0x0060);
    EXPECT_EQ(rdm->packet.transaction, 5);

    // One flipped bit makes the checksum 0x0334 instead of 0x0335. The 24-byte packet ends right
    // after the address and has no message at all.
    Bytes badSum = packet;
    badSum.back() ^= 1;
    Bytes truncated(packet.begin(), packet.end() - 1);
    for (const Bytes& bad : {badSum, truncated, Bytes(packet.begin(), packet.begin() + 24)})
        EXPECT_FALSE(parseArtRdm(bad));
}

TEST(ArtNetPortAddress, PrintsOrdersAndCodes) {
    // Net has seven bits, subnet and universe four each, so 0x7FFF prints as 127:15:15. The top
    // bit of 0x8001 is ignored.
    struct Case { uint16_t value; const char* text; } cases[] = {
        {0x0123, "1:2:3"}, {0, "0:0:0"}, {0x7FFF, "127:15:15"}, {0x8001, "0:0:1"}};
    for (const auto& c : cases) EXPECT_EQ((PortAddress{c.value}).description(), c.text);
    EXPECT_LT((PortAddress{0x00FF}), (PortAddress{0x0100}));
    EXPECT_EQ(portAddressFromJson(toJson(PortAddress{0x0123})), (PortAddress{0x0123}));
    EXPECT_EQ(toJson(PortAddress{5}).toObject().value("value").toInt(), 5);
    // A negative value must throw, not wrap round into a valid-looking address.
    EXPECT_THROW(portAddressFromJson(QJsonObject{{"value", -1}}), JsonError);
}
