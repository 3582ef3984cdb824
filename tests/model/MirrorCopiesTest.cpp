/*
 * Fixes the stored form of the mirror copies record and of the service day nested in it. The two
 * readers differ on purpose in strictness: a service day needs all its keys and throws, while the
 * record around it catches such a failure, falls back to a default for that key and reports it.
 */
#include "model/scenes/MirrorCopies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;

namespace {

// Dates are written as plain numbers: the first becomes 720000000, the last 720003600.5, so the
// fraction has to survive.
ServiceDay sampleDay() { return {Date{7.2e8}, 5, 1, {"a", "b"}, 9, Date{7.2e8 + 3600.5}}; }
}  // namespace

TEST(MirrorCopiesJson, WritesOptionalsOnlyWhenPresent) {
    const MirrorCopies bare{{QUuid::createUuid()}, std::nullopt, std::nullopt, false};
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical whatever the
    // writing order.
    EXPECT_EQ(toJson(bare).toObject().keys(), (QStringList{"kept", "scenes"}));
    EXPECT_EQ(mirrorCopiesFromJson(toJson(bare)), bare);

    const MirrorCopies full{{QUuid::createUuid(), QUuid::createUuid()}, sampleDay(), Date{7.1e8}, true};
    const QJsonObject o = toJson(full).toObject();
    EXPECT_EQ(o.keys(), (QStringList{"day", "goodDay", "kept", "scenes"}));
    EXPECT_EQ(o.value("goodDay"), QJsonValue(7.1e8));
    EXPECT_EQ(o.value("day").toObject(), test::jsonObject(R"({"start": 720000000, "recalls": 5, "unfollowed": 1,
        "scenes": ["a", "b"], "listCount": 9, "last": 720003600.5})"));
    EXPECT_EQ(mirrorCopiesFromJson(o), full);
}

// A fault costs its whole top-level key and is reported under that name. One bad id empties the
// list as "scenes", not "scenes[0]"; a day without listCount is lost as "day", yet the goodDay
// beside it is still read.
TEST(MirrorCopiesJson, EveryKeyForgivesAndReportsWhatItDropped) {
    struct Case {
        const char* json;
        MirrorCopies read;
        std::vector<QString> dropped;
    } cases[] = {
        {R"({})", {}, {}},
        {R"({"scenes": ["nope"], "kept": true})", {{}, std::nullopt, std::nullopt, true}, {"scenes"}},
        {R"({"scenes": [], "goodDay": "monday", "kept": 1})", {}, {"goodDay", "kept"}},
        {R"({"day": {"start": 1, "recalls": 1, "unfollowed": 0, "scenes": [], "last": 2}, "goodDay": 5})",
         {{}, std::nullopt, Date{5}, false},
         {"day"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        json::ReadReport report;
        EXPECT_EQ(mirrorCopiesFromJson(test::jsonObject(c.json)), c.read);
        std::vector<QString> paths;
        for (const auto& d : report.dropped()) paths.push_back(d.path);
        EXPECT_EQ(paths, c.dropped);
    }
    // Forgiveness applies to keys only; a value that is not an object throws.
    EXPECT_THROW(mirrorCopiesFromJson(QJsonArray{}), JsonError);
}

TEST(ServiceDayJson, NeedsAllSixKeys) {
    const QJsonObject o = toJson(sampleDay()).toObject();
    EXPECT_EQ(serviceDayFromJson(o), sampleDay());
    for (const char* key : {"start", "recalls", "unfollowed", "scenes", "listCount", "last"}) {
        SCOPED_TRACE(key);
        // A new copy each time, so exactly one key is absent per pass.
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_THROW(serviceDayFromJson(missing), JsonError);
    }
}

TEST(ServiceDayJson, RefusesCountsBeyondWhatCanBeCountedOn) {
    // A count at the top of the 64-bit range would overflow when the next cue is counted.
    QJsonObject o = toJson(sampleDay()).toObject();
    // 9.3e18 is just above the signed 64-bit limit of about 9.22e18, and 1.5 is not whole. -1e17
    // would fit in 64 bits but is refused all the same.
    for (double bad : {9.3e18, 1e300, 1.5, -1e17}) {
        SCOPED_TRACE(bad);
        o.insert("recalls", bad);
        EXPECT_THROW(serviceDayFromJson(o), JsonError);
    }
    // This is 2^53, up to which a double holds each whole number exactly; it is accepted.
    o.insert("recalls", 9007199254740992.0);
    EXPECT_EQ(serviceDayFromJson(o).recalls, int64_t(1) << 53);
}
