/*
 * Checks how hexadecimal command-line arguments are read, from single numbers up to the UID, PID
 * and data of an RDM command. readHex takes one number and its upper limit; readRdmArguments reads
 * the three texts together and gives nothing if one of them is bad.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "app/HexArguments.h"

using namespace lumora::CLI;

TEST(HexArguments, ReadsDigitsOfEitherCaseWithinTheField) {
    // A sign is accepted but the value may not be negative, so -0 reads and -1 doesn't. The limit
    // applies to the value, not to the number of digits: 0000000001 fits 0xFF, while 100 is 256
    // and doesn't. Eighteen f digits exceed 64 bits and are refused, not wrapped.
    struct Case {
        const char* text;
        uint64_t max;
        std::optional<uint64_t> value;
    } cases[] = {
        {"7ff0", 0xFFFF, 0x7FF0}, {"7FF0", 0xFFFF, 0x7FF0}, {"1", 0xFFFFFFFF, 1}, {"+1a", 0xFF, 0x1A},
        {"-0", 0xFF, 0}, {"0000000001", 0xFF, 1}, {"ffffffff", 0xFFFFFFFF, 0xFFFFFFFF},
        {"-1", 0xFF, std::nullopt}, {"100", 0xFF, std::nullopt}, {"100000000", 0xFFFFFFFF, std::nullopt},
        {"", 0xFF, std::nullopt}, {"+", 0xFF, std::nullopt}, {"0x1", 0xFF, std::nullopt}, {"1 ", 0xFF, std::nullopt},
        {"g", 0xFF, std::nullopt}, {"ffffffffffffffffff", 0xFFFFFFFF, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readHex(QString(c.text), c.max), c.value);
    }
}

TEST(HexArguments, UidAndPidFollowTheirRules) {
    // Empty parts around colons are skipped, but exactly two must remain. A lowercase 0x is
    // removed from the PID wherever it stands, so 00x60 becomes 060; the UID gets no such
    // treatment.
    struct Case {
        const char* uid;
        const char* pid;
        bool reads;
        uint16_t manufacturer = 0;
        uint32_t device = 0;
        uint16_t pidValue = 0;
    } cases[] = {
        {"7ff0:1", "0x0060", true, 0x7FF0, 1, 0x60},
        {"7FF0:0000002a", "60", true, 0x7FF0, 0x2A, 0x60},
        {"7ff0::1", "0060", true, 0x7FF0, 1, 0x60},
        {":7ff0:1:", "00x60", true, 0x7FF0, 1, 0x60},
        {"0x7FF0:1", "60", false},
        {"7FF0", "60", false},
        {"7FF0:1:2", "60", false},
        {"17FF0:1", "60", false},
        {"7ff0:1", "0X60", false},
        {"7ff0:1", "0x", false},
        {"7ff0:1", "", false},
        {"7ff0:1", "10000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + " " + c.pid);
        const auto read = readRdmArguments(c.uid, c.pid, "");
        ASSERT_EQ(read.has_value(), c.reads);
        if (!read) continue;
        EXPECT_EQ(read->manufacturer, c.manufacturer);
        EXPECT_EQ(read->device, c.device);
        EXPECT_EQ(read->pid, c.pidValue);
        EXPECT_TRUE(read->data.empty());
    }
}

TEST(HexArguments, DataIsWholePairsOrTheCommandIsRefused) {
    // A sign inside a pair is refused here, although readHex takes one. A bare 0x leaves no digits
    // and counts as empty data.
    struct Case {
        QString data;
        std::optional<std::vector<uint8_t>> bytes;
    } cases[] = {
        {"0102ff", std::vector<uint8_t>{0x01, 0x02, 0xFF}},
        {"0x0102", std::vector<uint8_t>{0x01, 0x02}},
        {"AbCd", std::vector<uint8_t>{0xAB, 0xCD}},
        {"", std::vector<uint8_t>{}},
        {"012", std::nullopt},
        {"01zz03", std::nullopt},
        {"01+1", std::nullopt},
        {"0x", std::vector<uint8_t>{}},
        {"01 02", std::nullopt},
        {"0X0102", std::nullopt},
        {QString(231 * 2, 'a'), std::vector<uint8_t>(231, 0xAA)},
        {QString(232 * 2, 'a'), std::nullopt},  // more than one RDM message carries: never cut silently
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.left(20).toStdString());
        const auto read = readRdmArguments("7ff0:1", "60", c.data);
        ASSERT_EQ(read.has_value(), c.bytes.has_value());
        if (read) {
            EXPECT_EQ(read->data, *c.bytes);
        }
    }
}
