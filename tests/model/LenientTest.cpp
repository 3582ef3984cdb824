/*
 * Checks the tolerant readers, which turn a bad value into nothing instead of throwing and note
 * the loss in the ReadReport that is in scope. Single values go through the Lenient wrappers,
 * lists through decodeLenientList, which keeps the good elements.
 */
#include "model/json/Lenient.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/screens/ScreensLenient.h"

#include "support/Expect.h"

using namespace lumora;

namespace {

// An element with a required member, as the screens records have.
QString readId(const QJsonValue& v) { return json::required(json::toObject(v), "id", json::toString); }
}  // namespace

TEST(Lenient, HoldsTheElementOrNothingAndReportsTheLoss) {
    json::ReadReport report;
    EXPECT_EQ(lenientFromJson(QJsonValue(3), json::toInt).value, 3);
    EXPECT_EQ(Lenient<int>::read(QJsonValue("x"), json::toInt).value, std::nullopt);
    // A default QJsonValue is null, so it has no object to read an id from. Together with the "x"
    // above this makes two losses; the good 3 adds none.
    EXPECT_EQ(ScreensLenient<QString>::read(QJsonValue(), readId).value, std::nullopt);
    ASSERT_EQ(report.dropped().size(), 2u);
}

TEST(DecodeLenientList, MissingOrMalformedListsReadEmpty) {
    struct Case { const char* json; size_t reported; } cases[] = {
        {R"({})", 0}, {R"({"items": null})", 0}, {R"({"items": {}})", 1}, {R"({"items": "a"})", 1},
        {R"({"items": 4})", 1}, {R"({"items": []})", 0}, {R"({"items": [null, null]})", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Declared inside the loop so that losses from one case are not counted in the next. A
        // missing or null list costs nothing, a value of the wrong type costs one entry, and bad
        // elements cost one each.
        json::ReadReport report;
        EXPECT_TRUE(decodeLenientList(test::jsonObject(c.json), "items", readId).empty());
        EXPECT_EQ(report.dropped().size(), c.reported);
    }
}

TEST(DecodeLenientList, DropsBadElementsKeepingTheOrder) {
    json::ReadReport report;
    const auto ids = decodeLenientList(test::jsonObject(R"({"items": [{"id": "a"}, {"name": "b"}, {"id": "c"}, {"id": 4}]})"), "items", readId);
    EXPECT_EQ(ids, (std::vector<QString>{"a", "c"}));
    ASSERT_EQ(report.dropped().size(), 2u);
    // Indexes refer to the input list, not to the shortened result, so a loss can be found in the
    // source JSON.
    EXPECT_EQ(report.dropped()[0].path, "items[1]");
    EXPECT_EQ(report.dropped()[1].path, "items[3]");
}

TEST(DecodeLenientList, ReadsOnlyItsOwnKey) {
    json::ReadReport report;
    const QJsonObject o = test::jsonObject(R"({"a": {"id": "x"}, "b": [{"id": "y"}]})");
    // An object is not taken as a list of one, even though it would be a valid element.
    EXPECT_TRUE(decodeLenientList(o, "a", readId).empty());
    EXPECT_EQ(decodeLenientList(o, "b", readId), std::vector<QString>{"y"});
    ASSERT_EQ(report.dropped().size(), 1u);
    EXPECT_EQ(report.dropped()[0].path, "a");
}
