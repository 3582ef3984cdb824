/*
 * Pins down the wire form of RDM messages and the values read out of them, by comparing encoded
 * bytes with hand-written hex and by giving damaged input to the decoders. Most packet tests share
 * one request and its 25 bytes: encoding must give these bytes, decoding must give the request
 * back, and most refusals start from a copy that was changed or cut. The later tests cover labels,
 * refusal codes, device records and UIDs, which work on parameter data, plain values or text
 * instead of whole packets. The last one goes through a settings file, written by one store and
 * read again by a second.
 */
#include <QJsonObject>
#include <gtest/gtest.h>

#include "support/TestMain.h"
#include "WireBytes.h"
#include "dmx/RDMDeviceInfo.h"
#include "dmx/RDMPacket.h"
#include "model/json/Json.h"
#include "model/show/SettingsStore.h"

using namespace lumora;
using lumora::test::ascii;
using lumora::test::concat;
using lumora::test::hex;

namespace {

// Message count, sub-device and data keep their defaults, which the encoder has to write as zeros
// for the comparisons with this request to hold.
RDMPacket deviceInfoRequest() {
    RDMPacket p;
    p.destination = {0x0102, 0x0A0B0C0D};
    p.source = {0x7FF0, 0x2A};
    p.transaction = 5;
    p.portOrResponse = 1;
    p.commandClass = uint8_t(RDM::CommandClass::get);
    p.pid = uint16_t(RDM::PID::deviceInfo);
    return p;
}

// The 0xCC start code is not in the string, yet it counts in both length and checksum. The length
// 0x18 is 24, that byte plus the 23 before the checksum; those 23 add up to 0x0269, and with 0xCC
// to 0x0335.
const Bytes kDeviceInfoGet = hex("01 18 01 02 0A 0B 0C 0D 7F F0 00 00 00 2A 05 01 00 00 00 20 00 60 00 03 35");

}  // namespace

TEST(RDMPacket, EncodesAGetByteForByteAndDecodesItBack) {
    EXPECT_EQ(deviceInfoRequest().encoded(), kDeviceInfoGet);
    EXPECT_EQ(RDMPacket::fromBytes(kDeviceInfoGet), deviceInfoRequest());
}

TEST(RDMPacket, CarriesParameterDataAndFieldsInTheirPlaces) {
    RDMPacket p;
    p.destination = RDMUID::broadcast();
    p.source = {0x7FF0, 1};
    p.transaction = 0xFE;
    p.portOrResponse = 2;
    p.messageCount = 3;
    p.subDevice = 0x0102;
    p.commandClass = 0x30;
    p.pid = 0x00F0;
    p.data = {0x01, 0x2C};
    // The length 0x1A is 24 plus the two data bytes, and the 02 at index 22 repeats the size of
    // the data alone.
    const Bytes expected = hex("01 1A FF FF FF FF FF FF 7F F0 00 00 00 01 FE 02 03 01 02 30 00 F0 02 01 2C 0A A6");
    EXPECT_EQ(p.encoded(), expected);
    EXPECT_EQ(RDMPacket::fromBytes(expected), p);
}

TEST(RDMPacket, AcceptsAChecksumWithOrWithoutTheStartCodeOnly) {
    Bytes body(kDeviceInfoGet.begin(), kDeviceInfoGet.end() - 2);
    // 0x0335 includes the start code and 0x0269 does not. Both are accepted, but a sum one off
    // from either is refused.
    struct Case { const char* checksum; bool accepted; } cases[] = {
        {"03 35", true}, {"02 69", true}, {"02 6A", false}, {"03 34", false}, {"00 00", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checksum);
        Bytes b = body;
        const Bytes sum = hex(c.checksum);
        b.insert(b.end(), sum.begin(), sum.end());
        EXPECT_EQ(RDMPacket::fromBytes(b).has_value(), c.accepted);
    }
}

TEST(RDMPacket, IgnoresBytesAfterTheChecksum) {
    Bytes b = kDeviceInfoGet;
    // The message length of 24 puts the checksum at indexes 23 and 24, so these three bytes lie
    // beyond the message.
    b.insert(b.end(), {0xAA, 0xBB, 0xCC});
    EXPECT_EQ(RDMPacket::fromBytes(b), deviceInfoRequest());
}

TEST(RDMPacket, RefusesMalformedMessages) {
    // Index 1 is the message length, 14 the transaction, 22 the data length and 24 the low
    // checksum byte. The checksum is not recomputed, which is what gives the changed transaction
    // away: the sum becomes 0x0336.
    const auto with = [](size_t index, uint8_t value) {
        Bytes b = kDeviceInfoGet;
        b[index] = value;
        return b;
    };
    // A message without data needs all 25 bytes, so 24 is one short. The other truncated string
    // announces two data bytes and ends after one. Length 23 is below the minimum of 24, and 25
    // would promise a data byte that the data length 0 denies.
    struct Case { const char* what; Bytes bytes; } cases[] = {
        {"empty", {}},
        {"truncated before the checksum", Bytes(kDeviceInfoGet.begin(), kDeviceInfoGet.begin() + 24)},
        {"truncated inside the data", hex("01 1A FF FF FF FF FF FF 7F F0 00 00 00 01 FE 02 03 01 02 30 00 F0 02 01")},
        {"wrong sub-start code", with(0, 0x02)},
        {"message length 23", with(1, 23)},
        {"message length equal to the string's", with(1, 25)},
        {"data length disagreeing with the message length", with(22, 1)},
        {"bad checksum", with(24, 0x36)},
        {"a corrupted field", with(14, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RDMPacket::fromBytes(c.bytes));
    }
}

TEST(RDMPacket, CutsParameterDataTo231Bytes) {
    RDMPacket p = deviceInfoRequest();
    p.data.assign(300, 0x41);
    // The last byte that is kept; a cut one byte too early would lose it.
    p.data[230] = 0x42;
    const Bytes b = p.encoded();
    // 23 bytes before the data, 231 of data and 2 of checksum. More data would not fit the
    // one-byte message length, as 24 + 231 is already 255.
    ASSERT_EQ(b.size(), 256u);
    EXPECT_EQ(b[1], 255);
    EXPECT_EQ(b[22], 231);
    EXPECT_EQ(b[23 + 230], 0x42);
    const auto back = RDMPacket::fromBytes(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data, Bytes(p.data.begin(), p.data.begin() + 231));
}

TEST(RDMPacket, ReadsResponseTypes) {
    RDMPacket p;
    // The byte is raw wire input, so values past 3 have to give no type instead of an enum value
    // that does not exist.
    struct Case { uint8_t raw; std::optional<RDM::ResponseType> type; } cases[] = {
        {0, RDM::ResponseType::ack}, {1, RDM::ResponseType::ackTimer}, {2, RDM::ResponseType::nackReason},
        {3, RDM::ResponseType::ackOverflow}, {4, std::nullopt}, {0xFF, std::nullopt}};
    for (const auto& c : cases) {
        p.portOrResponse = c.raw;
        EXPECT_EQ(p.responseType(), c.type) << int(c.raw);
    }
    EXPECT_EQ(RDM::pidFrom(0x1000), RDM::PID::identifyDevice);
    EXPECT_FALSE(RDM::pidFrom(0x1001));
    EXPECT_EQ(RDM::pidName(RDM::PID::dmxStartAddress), "dmxStartAddress");
}

TEST(RDMLabel, TakesAtMost32BytesUpToNulTrimmed) {
    // Trimming has to follow the cut at the nul, or the tab in front of it would survive. It takes
    // spaces and tabs but leaves line breaks, and a byte that is not valid UTF-8 turns into
    // U+FFFD.
    struct Case { const char* what; Bytes data; QString text; } cases[] = {
        {"40 bytes without a nul", Bytes(40, 'A'), QString(32, u'A')},
        {"spaces, tab and bytes after a nul", concat({ascii("  Spot 1\t"), {0}, ascii("junk")}), "Spot 1"},
        {"line breaks stay", ascii("\nA\n"), "\nA\n"},
        {"invalid UTF-8", {0x41, 0xFF, 0x42}, QStringLiteral("A\uFFFDB")},
        {"empty", {}, ""},
        {"only a nul", {0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RDMPacket::labelText(c.data), c.text);
    }
}

TEST(RDMNack, NamesReasonsAndSpellsUnknownCodes) {
    struct Case { uint16_t code; const char* text; } cases[] = {
        {0x0000, "unknown parameter"}, {0x0001, "bad format"}, {0x0005, "not supported in this command class"},
        {0x0006, "value out of range"}, {0x0007, "buffer full"}, {0x000A, "proxy buffer full"},
        {0x000B, "error 0xb"}, {0x0100, "error 0x100"}, {0xFFFF, "error 0xffff"}};
    for (const auto& c : cases) EXPECT_EQ(RDM::nackReasonText(c.code), c.text) << c.code;
}

TEST(RDMDeviceInfo, ReadsEveryFieldBigEndian) {
    // The record takes 19 bytes. Its first two have no counterpart in the expected value, and the
    // closing FF is a twentieth byte that must not disturb the result.
    const Bytes data = hex("01 00  12 34  05 08  01 02 03 04  00 0C  02 05  00 2A  00 03  04  FF");
    const auto info = RDMDeviceInfo::fromParameterData(data);
    ASSERT_TRUE(info);
    const RDMDeviceInfo expected{0x1234, 0x0508, 0x01020304, 12, 2, 5, 42, 3, 4};
    EXPECT_EQ(*info, expected);
    EXPECT_EQ(info->categoryName(), "Dimmer");
    // One byte short of a record gives no result at all, not a partly filled one.
    EXPECT_FALSE(RDMDeviceInfo::fromParameterData(Bytes(data.begin(), data.begin() + 18)));
}

TEST(RDMDeviceInfo, KeepsOnlyStartAddressesOneTo512) {
    struct Case { uint16_t raw; std::optional<int> address; } cases[] = {
        {0, std::nullopt}, {1, 1}, {512, 512}, {513, std::nullopt}, {0xFFFF, std::nullopt}};
    for (const auto& c : cases) {
        // Bytes 14 and 15 hold the start address, high byte first, so 512 is 02 00. An address out
        // of range empties this field alone; the record still decodes, which the dereference below
        // relies on.
        Bytes data(19, 0);
        data[14] = uint8_t(c.raw >> 8);
        data[15] = uint8_t(c.raw);
        EXPECT_EQ(RDMDeviceInfo::fromParameterData(data)->startAddress, c.address) << c.raw;
    }
}

TEST(RDMDeviceInfo, NamesCategoriesByTheHighByte) {
    // 0x0508 is a dimmer because of its 05. 0x7FFF falls to "Other" although 0x70 and 0x71 have
    // names, so the high byte has to match exactly.
    struct Case { uint16_t category; const char* name; } cases[] = {
        {0x0101, "Fixture"}, {0x0200, "Fixture accessory"}, {0x0301, "Projector"}, {0x0401, "Atmospheric"},
        {0x0508, "Dimmer"}, {0x0601, "Power"}, {0x0701, "Scenic"}, {0x0801, "Data"}, {0x0901, "A/V"},
        {0x0A01, "Monitor"}, {0x7001, "Control"}, {0x7101, "Test"}, {0x0000, "Other"}, {0x0B00, "Other"},
        {0x7FFF, "Other"}, {0xFF00, "Other"}};
    for (const auto& c : cases) {
        RDMDeviceInfo info;
        info.productCategory = c.category;
        EXPECT_EQ(info.categoryName(), c.name) << c.category;
    }
}

TEST(RDMUID, PrintsParsesOrdersAndCodes) {
    EXPECT_EQ((RDMUID{0x7FF0, 42}).text(), "7FF0:0000002A");
    EXPECT_EQ(RDMUID::fromText("7ff0:0000002a"), (RDMUID{0x7FF0, 42}));
    // The widths are fixed at four and eight hex digits: a short device number is refused, not
    // padded, and a fifth manufacturer digit is not dropped.
    for (const char* bad : {"7FF0:2A", "7FF0-0000002A", "7FF0:0000002G", "", "17FF0:0000002A"})
        EXPECT_FALSE(RDMUID::fromText(bad)) << bad;
    EXPECT_LT((RDMUID{0x7FF0, 2}), (RDMUID{0x7FF1, 1}));
    EXPECT_LT((RDMUID{0x7FF0, 1}), (RDMUID{0x7FF0, 2}));
    // Device numbers must compare as unsigned; as a signed 32-bit value 0x80000000 would be
    // negative and sort first.
    EXPECT_LT((RDMUID{0x7FF0, 0x7FFFFFFF}), (RDMUID{0x7FF0, 0x80000000}));
    const RDMUID uid{0xFFFF, 0xFFFFFFFE};
    EXPECT_EQ(rdmUIDFromJson(toJson(uid)), uid);
    // 70000 does not fit 16 bits. It has to throw, since a silent cast would turn it into
    // manufacturer 4464.
    const QJsonObject tooBig{{"manufacturer", 70000}, {"device", 1}};
    EXPECT_THROW(rdmUIDFromJson(tooBig), JsonError);
}

TEST(RDMUID, DrawsTheControllerNumberOnceAndKeepsIt) {
    const QString file = test::sandboxFolder() + "/rdm-controller.ini";
    RDMUID first;
    {
        // This store lives in its own scope so that it is gone before the second one opens the
        // same file.
        QSettingsStore defaults(file);
        ASSERT_FALSE(defaults.contains("rdmControllerDeviceID"));
        first = RDMUID::controller(defaults);
        EXPECT_EQ(first.manufacturer, 0x7FF0);
        // The range leaves out 0 and 0xFFFFFFFF, the device part of the broadcast UID.
        EXPECT_GE(first.device, 1u);
        EXPECT_LE(first.device, 4294967294u);
        EXPECT_EQ(defaults.value("rdmControllerDeviceID").toLongLong(), qlonglong(first.device));
        EXPECT_EQ(RDMUID::controller(defaults), first);
    }
    QSettingsStore relaunched(file);
    EXPECT_EQ(RDMUID::controller(relaunched), first);
    // Of a stored number that is too large the low 32 bits are used, so 0x100000007 gives device
    // 7.
    relaunched.setValue("rdmControllerDeviceID", (qlonglong(1) << 32) | 7);
    EXPECT_EQ(RDMUID::controller(relaunched), (RDMUID{0x7FF0, 7}));
    // A failed conversion to a number gives 0 in Qt, and 0 must not become the device number.
    relaunched.setValue("rdmControllerDeviceID", "not a number");
    EXPECT_NE(RDMUID::controller(relaunched).device, 0u);
}
