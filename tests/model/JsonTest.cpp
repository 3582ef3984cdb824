/*
 * Checks the JSON reading helpers against small literal objects: which inputs each reader accepts,
 * which make it throw JsonError, and which are replaced or dropped and noted in a ReadReport. The
 * tests also pin the key paths carried by errors and reports, and the round trip of UUIDs and
 * UUID-keyed maps.
 */
#include "model/json/Json.h"

#include <limits>

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

TEST(Json, StrictForgivingAndPerElementKeys) {
    const QJsonObject o = test::jsonObject(R"({"a": 2, "b": "x", "c": [1, "no", 3], "d": null})");
    EXPECT_EQ(json::strict(o, "a", 1, json::toInt), 2);
    EXPECT_EQ(json::strict(o, "d", 5, json::toInt), 5);  // null counts as absent
    EXPECT_THROW(json::strict(o, "b", 1, json::toInt), JsonError);

    // The report is not passed to the readers, yet it receives their losses, so it must be in
    // scope before the first lenient read.
    json::ReadReport report;
    EXPECT_EQ(json::forgiving(o, "b", 7, json::toInt), 7);
    EXPECT_EQ(json::perElement(o, "c", json::toInt), (std::vector<int>{1, 3}));
    ASSERT_EQ(report.dropped().size(), 2u);
    EXPECT_EQ(report.dropped()[0].path, "b");
    EXPECT_EQ(report.dropped()[1].path, "c[1]");
}

TEST(Json, ErrorsNameTheKeyPath) {
    const QJsonObject o = test::jsonObject(R"({"fixtures": [{"mode": 1}, {"mode": "x"}]})");
    try {
        json::strict(o, "fixtures", std::vector<QString>{}, [](const QJsonValue& v) {
            return json::list(v, [](const QJsonValue& f) { return json::required(json::toObject(f), "mode", json::toString); });
        });
        // Reached only if nothing was thrown; without it a reader that accepts the number would
        // pass the test.
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path, "fixtures[0].mode");
    }
}

TEST(Json, NumbersMustBeWholeWhereIntegersAreRead) {
    EXPECT_EQ(json::toInt(QJsonValue(3.0)), 3);
    EXPECT_THROW(json::toInt(QJsonValue(1.5)), JsonError);
    // 1e300 has no fraction but is far beyond int, so wholeness alone is not enough.
    EXPECT_THROW(json::toInt(QJsonValue(1e300)), JsonError);
    EXPECT_THROW(json::toDouble(QJsonValue("1")), JsonError);
    EXPECT_THROW(json::toBool(QJsonValue(1)), JsonError);
}

TEST(Json, UuidsReadInEitherCaseAndWriteUpperCase) {
    const QUuid id = json::toUuid(QJsonValue("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(json::fromUuid(id).toString(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_TRUE(json::toUuid(QJsonValue("00000000-0000-0000-0000-000000000000")).isNull());
    // QUuid::fromString accepts the braced form, so toUuid must be stricter than Qt here.
    for (const char* bad : {"", "nope", "{0f8fad5b-d9cb-469f-a165-70867728950e}", "0f8fad5bd9cb469fa16570867728950e"})
        EXPECT_THROW(json::toUuid(QJsonValue(bad)), JsonError) << bad;
}

TEST(Json, UuidMapsAlternateKeysAndValues) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const std::map<QUuid, double> m{{a, 1.0}, {b, 2.0}};
    const QJsonArray written = json::writeUuidMap(m, [](double d) { return QJsonValue(d); });
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(json::uuidMap(written, json::toDouble), m);
    // An id with no value after it breaks the alternation.
    EXPECT_THROW(json::uuidMap(QJsonArray{json::fromUuid(a)}, json::toDouble), JsonError);
}

TEST(Json, LargestWholeNumbersStayInRange) {
    // This is 2^63, one above the qint64 maximum and exactly representable as a double; its
    // negative is exactly the minimum and must pass.
    EXPECT_THROW(json::toInt64(QJsonValue(9.223372036854775808e18)), JsonError);
    EXPECT_EQ(json::toInt64(QJsonValue(-9.223372036854775808e18)), std::numeric_limits<qint64>::min());
}
