/*
 * Checks the two ways a fixture number comes in, which treat a number outside 1 to 99999
 * differently. Reading a patched fixture from JSON moves it to the nearest end of the range and
 * reports that, so the fixture is kept. Reading typed text refuses it with a message that names
 * the range.
 */
#include <optional>

#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"
#include "model/rig/FixtureNumber.h"
#include "model/rig/PatchedFixture.h"

using namespace lumora;

namespace {

// Everything but the number is valid, so a failure or a report can only come from the number.
QJsonObject numbered(const QJsonValue& number) {
    return QJsonObject{{"id", "6f1d7c1e-3a52-4c8e-9a57-0d3b6f4a2b11"},
                       {"name", "Wash 1"},
                       {"number", number},
                       {"profileID", "builtin/par"},
                       {"mode", "8ch"},
                       {"universe", 1},
                       {"address", 17},
                       {"position", QJsonObject{{"x", 1}, {"y", 5}, {"z", -2}}},
                       {"mounting", "hanging"},
                       {"yaw", 0},
                       {"restPan", 0},
                       {"restTilt", 0},
                       {"invertPan", false},
                       {"invertTilt", false}};
}

}  // namespace

TEST(FixtureNumberJson, ANumberPastTheRangeIsHeldToItAndReported) {
    // The number is given as a double because JSON numbers are doubles, and 1e300 does not fit an
    // int: the range has to be applied before the value is narrowed.
    struct Case {
        double read;
        int kept;
        bool reported;
    } cases[] = {
        {42, 42, false},
        {1, 1, false},
        {99999, 99999, false},
        {100000, 99999, true},
        {2147483647, 99999, true},
        {1e300, 99999, true},
        {0, 1, true},
        {-2147483648.0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        // The report is not passed to the reader; it collects what is read while it is alive. It
        // therefore has to be created before the read, and afresh for each case so that earlier
        // entries are not counted.
        json::ReadReport report;
        EXPECT_EQ(patchedFixtureFromJson(numbered(c.read)).number, c.kept);
        ASSERT_EQ(report.dropped().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(report.dropped()[0].path, "number");
        }
    }
    // Only whole numbers are held to the range. A fraction, a string or an object fails the read.
    for (const QJsonValue& bad : {QJsonValue(1.5), QJsonValue("7"), QJsonValue(QJsonObject{})})
        EXPECT_THROW(patchedFixtureFromJson(numbered(bad)), JsonError);
}

TEST(FixtureNumberText, ReadsOnlyWholeNumbersOfTheRange) {
    // Surrounding white space and leading zeros are accepted, but signs, exponents and decimal
    // points are not, even where the value would be whole. 2147483648 is one past the largest
    // 32-bit int and must be refused without wrapping.
    struct Case {
        const char* typed;
        std::optional<int> number;
    } cases[] = {
        {"12", 12},
        {" 7\t", 7},
        {"99999", 99999},
        {"000001", 1},
        {"0", std::nullopt},
        {"100000", std::nullopt},
        {"2147483648", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"1e3", std::nullopt},
        {"1.0", std::nullopt},
        {"", std::nullopt},
        {"١٢", std::nullopt},  // digits of another script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.number) {
            EXPECT_EQ(fixtureNumberFromText(QString::fromUtf8(c.typed)), *c.number);
            continue;
        }
        // EXPECT_THROW would not let the message be compared, hence the explicit try. ADD_FAILURE
        // is reached only when the text was read without an error.
        try {
            fixtureNumberFromText(QString::fromUtf8(c.typed));
            ADD_FAILURE() << "read";
        } catch (const FixtureNumberError& e) {
            EXPECT_STREQ(e.what(), "A fixture number is a whole number from 1 to 99999.");
        }
    }
}
