/*
 * Checks how two small settings records are read from JSON. Beat settings fill missing keys with
 * defaults but refuse wrong types, while control settings accept any of the tried values and hold
 * nothing.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/show/BeatSettings.h"
#include "model/show/ControlSettings.h"
#include "model/json/Json.h"

using namespace lumora;

TEST(BeatSettings, MissingKeysTakeTheirDefaults) {
    // The expected values stand in the order tempo, followMidiClock, followOrvane,
    // programChangesRecallScenes. A null tempo counts as missing and gives 120.
    struct Case { QJsonObject json; BeatSettings expected; } cases[] = {
        {{}, {120, true, true, false}},
        {{{"followOrvane", false}}, {120, true, false, false}},
        {{{"bpm", QJsonValue::Null}, {"programChangesRecallScenes", true}}, {120, true, true, true}},
        {{{"bpm", 96.5}, {"followMidiClock", false}, {"followOrvane", false}, {"programChangesRecallScenes", true}},
         {96.5, false, false, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(beatSettingsFromJson(c.json), c.expected);
        EXPECT_EQ(beatSettingsFromJson(toJson(c.expected)), c.expected);
    }
}

TEST(BeatSettings, WrongTypesFailTheRead) {
    // Nothing is converted: text holding a number is no tempo, and 1 is no boolean.
    EXPECT_THROW(beatSettingsFromJson(QJsonObject{{"bpm", "120"}}), JsonError);
    EXPECT_THROW(beatSettingsFromJson(QJsonObject{{"followMidiClock", 1}}), JsonError);
    EXPECT_THROW(beatSettingsFromJson(QJsonArray{}), JsonError);
}

TEST(ControlSettings, AnyValueReadsAndWritesAsAnEmptyObject) {
    // Neither a number, a list, an unknown key nor null makes the read throw or leaves a trace.
    for (const QJsonValue& v : {QJsonValue(4), QJsonValue(QJsonArray{}), QJsonValue(QJsonObject{{"x", 1}}),
                               QJsonValue(QJsonValue::Null)}) {
        EXPECT_EQ(controlSettingsFromJson(v), ControlSettings{});
    }
    EXPECT_EQ(toJson(ControlSettings{}), QJsonValue(QJsonObject{}));
}
