/*
 * Tests the settings for sending DMX over the network: the output record and the universe routes
 * inside it. Missing keys and wrong types throw with a path to the fault, and an error in a route
 * fails the whole record. Numbers that merely exceed what the protocols allow are clamped and
 * reported instead. The frame rate follows a third rule, being stored as given and limited only
 * when used.
 */
#include <climits>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"
#include "model/show/OutputSettings.h"

#include "support/Expect.h"

using namespace lumora;

namespace {


// Holds just the required keys, all within range. Tests change one key at a time, so a failure can
// be traced to that key.
QJsonObject routeJson() {
    return test::jsonObject(R"({"universe": 3, "artNet": true, "artNetAddress": 2, "sacn": true,
                     "sacnUniverse": 3, "sacnPriority": 100})");
}

QJsonObject outputJson() {
    QJsonObject o = test::jsonObject(R"({"enabled": true, "frameRate": 30, "sourceName": "Desk",
                              "cid": "0f8fad5b-d9cb-469f-a165-70867728950e"})");
    o["universes"] = QJsonArray{routeJson()};
    return o;
}

}  // namespace

TEST(OutputSettings, DefaultsSendNothingAndRouteUniverseOne) {
    const OutputSettings s;
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.frameRate, 40);
    EXPECT_FALSE(s.interface);
    EXPECT_EQ(s.sourceName, "Lumora");
    // The route is taken by index next, so an empty list has to stop the test.
    ASSERT_EQ(s.universes.size(), 1u);
    const UniverseRoute& r = s.universes[0];
    EXPECT_EQ(r.universe, 1);
    EXPECT_TRUE(r.artNet);
    EXPECT_EQ(r.artNetAddress, 0);
    EXPECT_FALSE(r.artNetUnicast);
    EXPECT_FALSE(r.sacn);
    EXPECT_EQ(r.sacnUniverse, 1);
    EXPECT_FALSE(r.sacnUnicast);
    EXPECT_EQ(r.sacnPriority, 100);
    EXPECT_EQ(r, UniverseRoute());
}

// The cid is generated for each new object, so two default settings are unequal although all else
// matches. Equality tests have to copy or read a record, not build a second default.
TEST(OutputSettings, EveryDefaultHasItsOwnCid) {
    const OutputSettings a, b;
    EXPECT_FALSE(a.cid.isNull());
    EXPECT_NE(a.cid, b.cid);
    EXPECT_NE(a, b);
}

// The usable range is 10 to 44: 100 gives 44, 5 gives 10, and 44.5 comes down to 44. NaN, which
// compares false with everything, has to end up at 10 too.
TEST(OutputSettings, EngineRateIsClampedButTheRecordKeepsAnyValue) {
    struct Case { double stored, used; } cases[] = {
        {100, 44}, {5, 10}, {40, 40}, {std::numeric_limits<double>::quiet_NaN(), 10}, {44.5, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        QJsonObject o = outputJson();
        o["frameRate"] = c.stored;
        OutputSettings s;
        s.frameRate = c.stored;
        EXPECT_EQ(s.effectiveFrameRate(), c.used);
        // False only for NaN, which JSON has no number for, so that row checks the clamp alone.
        if (c.stored == c.stored) {
            const OutputSettings read = outputSettingsFromJson(o);
            EXPECT_EQ(read.frameRate, c.stored);
            EXPECT_EQ(json::toObject(toJson(read))["frameRate"].toDouble(), c.stored);
        }
    }
}

TEST(OutputSettings, InterfaceIsOptionalAndNullIsAbsent) {
    // Undefined stands for leaving the key out. Both forms must read as no interface, and writing
    // then omits the key, so a null in a file does not come back.
    for (const QJsonValue& absent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        QJsonObject o = outputJson();
        if (!absent.isUndefined()) o["interface"] = absent;
        const OutputSettings s = outputSettingsFromJson(o);
        EXPECT_FALSE(s.interface);
        EXPECT_FALSE(json::toObject(toJson(s)).contains("interface"));
    }
    QJsonObject o = outputJson();
    o["interface"] = "eth0";
    EXPECT_EQ(outputSettingsFromJson(o).interface, QString("eth0"));
}

TEST(OutputSettings, RequiredKeysAndTypesFailTheRead) {
    struct Case { const char* key; QJsonValue value; const char* path; } cases[] = {
        {"cid", QJsonValue::Undefined, "cid"},
        {"enabled", "yes", "enabled"},
        {"frameRate", QJsonValue::Null, "frameRate"},
        {"sourceName", 3, "sourceName"},
        {"universes", QJsonObject{}, "universes"},
        {"cid", "not-a-uuid", "cid"},
        {"interface", 7, "interface"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QJsonObject o = outputJson();
        // An undefined value means the row tests a missing key; null is different and is stored as
        // a real value of the wrong type.
        if (c.value.isUndefined()) o.remove(c.key);
        else o[c.key] = c.value;
        try {
            outputSettingsFromJson(o);
            // Unlike FAIL(), this does not return, so the remaining rows still run.
            ADD_FAILURE() << "read should fail";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path, c.path);
        }
    }
}

TEST(OutputSettings, ARouteThatFailsFailsTheRead) {
    QJsonObject route = routeJson();
    route.remove("sacnPriority");
    QJsonObject o = outputJson();
    // The good route comes first, so the expected path shows that the index counts through the
    // array and that one bad route is not skipped.
    o["universes"] = QJsonArray{routeJson(), route};
    try {
        outputSettingsFromJson(o);
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path, "universes[1].sacnPriority");
    }
}

TEST(OutputSettings, WhatIsWrittenReadsBackEqual) {
    OutputSettings s;
    s.enabled = true;
    s.frameRate = 33.5;
    s.interface = "enp3s0";
    s.sourceName = "Front of house";
    // Both optional addresses are set here, while the default route before it has neither, so one
    // record covers both forms.
    UniverseRoute second(17);
    second.artNetUnicast = "10.0.0.20";
    second.sacn = true;
    second.sacnUnicast = "10.0.0.21";
    second.sacnPriority = 150;
    s.universes.push_back(second);
    // Goes through real text rather than the JSON object, so number formatting and parsing are
    // part of the round trip.
    const QByteArray text = QJsonDocument(json::toObject(toJson(s))).toJson();
    json::ReadReport report;
    EXPECT_EQ(outputSettingsFromJson(QJsonDocument::fromJson(text).object()), s);
    // An empty report shows that nothing was clamped or dropped on the way; equality alone would
    // not name such a loss.
    EXPECT_TRUE(report.dropped().empty());
    EXPECT_TRUE(text.contains(json::uuidText(s.cid).toLatin1()));
}

// The Art-Net address is the universe less one, kept within 0 to 32767, and the sACN universe is
// the number itself, kept within 1 to 63999. So 32768 gives 32767 and 32768, while 65536 hits both
// limits. The universe is stored unchanged, and INT_MIN shows that subtracting one must not
// overflow.
TEST(UniverseRoute, NewRouteForAUniverse) {
    struct Case { int universe; int address; int sacnUniverse; } cases[] = {
        {1, 0, 1},
        {17, 16, 17},  // net 0, sub-net 1, universe 0
        {0, 0, 1},
        {-5, 0, 1},
        {32768, 32767, 32768},
        {63999, 32767, 63999},
        {65536, 32767, 63999},
        {65537, 32767, 63999},
        {INT_MAX, 32767, 63999},
        {INT_MIN, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.universe);
        const UniverseRoute r(c.universe);
        EXPECT_EQ(r.universe, c.universe);
        EXPECT_TRUE(r.artNet);
        EXPECT_EQ(r.artNetAddress, c.address);
        EXPECT_FALSE(r.artNetUnicast);
        EXPECT_FALSE(r.sacn);
        EXPECT_EQ(r.sacnUniverse, c.sacnUniverse);
        EXPECT_FALSE(r.sacnUnicast);
        EXPECT_EQ(r.sacnPriority, 100);
    }
}

// Limits are inclusive: priority 200 passes silently, 201 becomes 200 with one report. The value
// is checked after writing it out again, so what is saved next is the clamped number.
TEST(UniverseRoute, WireValuesAreClampedOnReadAndReported) {
    struct Case { const char* key; int given; int kept; bool reported; } cases[] = {
        {"artNetAddress", 0, 0, false},
        {"artNetAddress", 32767, 32767, false},
        {"artNetAddress", 40000, 32767, true},
        {"artNetAddress", 65535, 32767, true},
        {"sacnUniverse", 0, 1, true},
        {"sacnUniverse", -3, 1, true},
        {"sacnUniverse", 63999, 63999, false},
        {"sacnUniverse", 64000, 63999, true},
        {"sacnPriority", 0, 0, false},
        {"sacnPriority", 200, 200, false},
        {"sacnPriority", 201, 200, true},
        {"sacnPriority", -1, 0, true},
        {"sacnPriority", INT_MAX, 200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.given));
        QJsonObject o = routeJson();
        o[c.key] = c.given;
        json::ReadReport report;
        const QJsonObject written = json::toObject(toJson(universeRouteFromJson(o)));
        EXPECT_EQ(written[c.key].toInt(), c.kept);
        // The entry is read by index below, so a wrong count must stop the test.
        ASSERT_EQ(report.dropped().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(report.dropped()[0].path, c.key);
        }
    }
}

// Clamping has a limit of its own. An Art-Net address up to 65535 is brought down to 32767, but
// 70000 and -1 throw. Likewise a priority of INT_MAX is clamped, while 1e12 does not fit an int
// and throws.
TEST(UniverseRoute, AddressOutsideSixteenBitsOrOddTypesFailTheRead) {
    struct Case { const char* key; QJsonValue value; } cases[] = {
        {"artNetAddress", 70000}, {"artNetAddress", -1}, {"artNetAddress", 1.5}, {"sacnPriority", "high"},
        {"universe", QJsonValue::Undefined}, {"sacn", QJsonValue::Null}, {"artNetUnicast", false},
        {"sacnPriority", 1e12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        QJsonObject o = routeJson();
        if (c.value.isUndefined()) o.remove(c.key);
        else o[c.key] = c.value;
        try {
            universeRouteFromJson(o);
            ADD_FAILURE() << "read should fail";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path, c.key);
        }
    }
}

TEST(UniverseRoute, UnicastTargetsAreWrittenOnlyWhenPresent) {
    const QJsonObject plain = json::toObject(toJson(UniverseRoute(2)));
    // The six are the keys that routeJson() holds; an absent address adds none, not even a null.
    EXPECT_EQ(plain.size(), 6);
    EXPECT_FALSE(plain.contains("artNetUnicast"));
    EXPECT_FALSE(plain.contains("sacnUnicast"));
    QJsonObject o = routeJson();
    // Null and a missing key mean the same for a unicast address, whereas false was refused above.
    o["sacnUnicast"] = QJsonValue::Null;
    o["artNetUnicast"] = "2.0.0.1";
    const UniverseRoute r = universeRouteFromJson(o);
    EXPECT_EQ(r.artNetUnicast, QString("2.0.0.1"));
    EXPECT_FALSE(r.sacnUnicast);
}
