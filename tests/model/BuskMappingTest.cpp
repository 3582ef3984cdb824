/*
 * Checks the stored JSON form of busking actions, values, targets and whole mappings. Actions and
 * targets are written as an object with one key naming the case, whose own object holds the
 * payload; unnamed payload parts go under "_0". The readers throw JsonError on bad input, and
 * decodeLenientList turns such a failure into one dropped and reported entry, so a bad mapping
 * does not cost the show the others. A change to any key or word here changes what saved shows can
 * be read.
 */
#include "model/busking/BuskMapping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"
#include "model/screens/ScreensLenient.h"

#include "support/Expect.h"

using namespace lumora;
using BuskAct = BuskAction;

namespace {

// The same text appears in the expected JSON below, so ids must be written in upper case and
// without braces.
const QUuid kId = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

// Uses two different stops and names a direction and a style, so each part of a fill is seen in
// the JSON.
GradientFill sampleFill() {
    return {{RGB{1, 0, 0}, RGB{0, 0, 1}}, ColorGradient::Direction::centerOut, ColorGradient::Style::bands};
}
}  // namespace

// Each row is used both ways, written and read. Optional parts that are unset are left out, not
// written as null, and a case without payload still has an empty object.
TEST(BuskActionJson, WritesEachCaseAsOneKeyedObjectAndReadsItBack) {
    struct Case {
        BuskAct action;
        const char* json;
    } cases[] = {
        {{BuskAct::Color{{1, 0, 0}, "Red", BuskValue::level}},
         R"({"color": {"_0": {"r": 1, "g": 0, "b": 0}, "name": "Red", "value": "level"}})"},
        {{BuskAct::Color{{1, 0, 0}, "Red", std::nullopt}}, R"({"color": {"_0": {"r": 1, "g": 0, "b": 0}, "name": "Red"}})"},
        {{BuskAct::White{3200, BuskValue::mix}}, R"({"white": {"kelvin": 3200, "value": "mix"}})"},
        {{BuskAct::White{5600, std::nullopt}}, R"({"white": {"kelvin": 5600}})"},
        {{BuskAct::Gradient{sampleFill(), BuskValue::sweep}},
         R"({"gradient": {"_0": {"stops": [{"r": 1, "g": 0, "b": 0}, {"r": 0, "g": 0, "b": 1}],
             "direction": "centerOut", "style": "bands"}, "value": "sweep"}})"},
        {{BuskAct::Intensity{0.5}}, R"({"intensity": {"level": 0.5}})"},
        {{BuskAct::Intensity{std::nullopt}}, R"({"intensity": {}})"},
        {{BuskAct::Flash{}}, R"({"flash": {}})"},
        {{BuskAct::Strobe{0.5}}, R"({"strobe": {"rate": 0.5}})"},
        {{BuskAct::Pick{"builtin/spot", "Gobo", 24, "Stars"}},
         R"({"pick": {"profileID": "builtin/spot", "channel": "Gobo", "value": 24, "label": "Stars"}})"},
        {{BuskAct::Select{}}, R"({"select": {}})"},
        {{BuskAct::Effect{LightEffect::Kind::rainbow}}, R"({"effect": {"_0": "rainbow"}})"},
        {{BuskAct::LiveChangeTime{}}, R"({"liveChangeTime": {}})"},
        {{BuskAct::GrandMaster{}}, R"({"grandMaster": {}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(toJson(c.action), test::jsonObject(c.json));
        EXPECT_EQ(buskActionFromJson(test::jsonObject(c.json)), c.action);
    }
}

// A missing level means the level follows the velocity, while 0 is a fixed level of zero. Mixing
// them up would turn a velocity key into an off key. A null reads as missing.
TEST(BuskActionJson, AnAbsentLevelIsNotLevelZero) {
    const BuskAct byVelocity = buskActionFromJson(test::jsonObject(R"({"intensity": {}})"));
    const BuskAct zero = buskActionFromJson(test::jsonObject(R"({"intensity": {"level": 0}})"));
    EXPECT_EQ(byVelocity, BuskAct{BuskAct::Intensity{std::nullopt}});
    EXPECT_EQ(zero, BuskAct{BuskAct::Intensity{0.0}});
    EXPECT_NE(byVelocity, zero);
    EXPECT_EQ(buskActionFromJson(test::jsonObject(R"({"intensity": {"level": null}})")), byVelocity);
}

// Only known case keys are counted: two of them, or none, is an error with this exact reason. An
// unknown key alone therefore counts as none.
TEST(BuskActionJson, NeedsExactlyOneCaseKey) {
    for (const char* bad : {R"({"flash": {}, "select": {}})", R"({})", R"({"wiggle": {}})"}) {
        SCOPED_TRACE(bad);
        try {
            buskActionFromJson(test::jsonObject(bad));
            // Reached only if nothing was thrown. FAIL also returns from the test, so later rows
            // are not tried after it.
            FAIL();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.reason, "Invalid number of keys found, expected one.");
        }
    }
    // Unknown keys next to a valid case, or inside its payload, are ignored whatever their type.
    EXPECT_EQ(buskActionFromJson(test::jsonObject(R"({"flash": {}, "wiggle": 3})")), BuskAct{BuskAct::Flash{}});
    EXPECT_EQ(buskActionFromJson(test::jsonObject(R"({"strobe": {"rate": 1, "extra": "x"}})")), BuskAct{BuskAct::Strobe{1}});
}

// Nothing gets a default here: only the value and the intensity level may be absent. A colour
// needs its name, a gradient its style, and a pick a whole number, so 2.5 is refused and not
// rounded. An empty payload still has to be an object, so true is refused for flash.
TEST(BuskActionJson, RefusesMissingPayloadKeysAndUnknownWords) {
    for (const char* bad : {
             R"({"color": {"name": "Red"}})",
             R"({"color": {"_0": {"r": 1, "g": 0, "b": 0}}})",
             R"({"color": {"_0": {"r": 1, "g": 0, "b": 0}, "name": "Red", "value": "loud"}})",
             R"({"white": {}})",
             R"({"gradient": {"_0": {"stops": [], "direction": "leftToRight"}}})",
             R"({"strobe": {}})",
             R"({"pick": {"profileID": "p", "channel": "c", "value": 2.5, "label": "l"}})",
             R"({"pick": {"profileID": "p", "channel": "c", "label": "l"}})",
             R"({"effect": {"_0": "sparkle"}})",
             R"({"flash": true})",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(buskActionFromJson(test::jsonObject(bad)), JsonError);
    }
}

// The names are matched to kBuskValues by position. The loop runs over kBuskValues, so a value
// added there needs its name at the same place in this array.
TEST(BuskValue, WritesItsCaseNames) {
    const char* names[] = {"level", "mix", "sweep"};
    for (size_t i = 0; i < kBuskValues.size(); ++i) {
        EXPECT_EQ(toJson(kBuskValues[i]), QJsonValue(names[i]));
        EXPECT_EQ(buskValueFromJson(QJsonValue(names[i])), kBuskValues[i]);
    }
    // Words are matched with their case: "Level" is not "level".
    EXPECT_THROW(buskValueFromJson(QJsonValue("Level")), JsonError);
}

// Group and fixture carry the same id here, so they differ by case alone. Equal targets must hash
// alike for use as hash keys. As with actions, two case keys or a missing "_0" are refused.
TEST(BuskTargetJson, WritesEachCaseAndComparesIds) {
    struct Case {
        BuskTarget target;
        const char* json;
    } cases[] = {
        {{BuskTarget::Selection{}}, R"({"selection": {}})"},
        {{BuskTarget::Group{kId}}, R"({"group": {"_0": "0F8FAD5B-D9CB-469F-A165-70867728950E"}})"},
        {{BuskTarget::Fixture{kId}}, R"({"fixture": {"_0": "0F8FAD5B-D9CB-469F-A165-70867728950E"}})"},
        {{BuskTarget::All{}}, R"({"all": {}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(toJson(c.target), test::jsonObject(c.json));
        EXPECT_EQ(buskTargetFromJson(test::jsonObject(c.json)), c.target);
    }
    EXPECT_NE(BuskTarget{BuskTarget::Group{kId}}, BuskTarget{BuskTarget::Fixture{kId}});
    EXPECT_EQ(qHash(BuskTarget{BuskTarget::Group{kId}}), qHash(BuskTarget{BuskTarget::Group{kId}}));
    EXPECT_THROW(buskTargetFromJson(test::jsonObject(R"({"group": {}})")), JsonError);
    EXPECT_THROW(buskTargetFromJson(test::jsonObject(R"({"all": {}, "selection": {}})")), JsonError);
}

// None of the four keys has a default, not even the id, so removing any one makes the read throw.
TEST(BuskMappingJson, RoundTripsAndNeedsEveryKey) {
    const BuskMapping m{QUuid::createUuid(),
                        {MidiMessage::Kind::note, 0, 36},
                        {BuskAct::Color{{0, 1, 0}, "Green", std::nullopt}},
                        {BuskTarget::Group{kId}}};
    const QJsonObject o = toJson(m).toObject();
    EXPECT_EQ(o.keys(), (QStringList{"action", "id", "message", "target"}));
    EXPECT_EQ(buskMappingFromJson(o), m);
    // An action that was stored and read back must still find its entry in a hash.
    EXPECT_EQ(qHash(m.action), qHash(buskMappingFromJson(o).action));
    for (const char* key : {"id", "message", "action", "target"}) {
        SCOPED_TRACE(key);
        // A new copy each time, so exactly one key is missing per round.
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_THROW(buskMappingFromJson(missing), JsonError);
    }
}

// The second mapping has a colour without its "_0" part. The reader throws for it, and the list
// goes on with the next entry.
TEST(BuskMappingJson, TheShowKeepsTheMappingsThatRead) {
    const QJsonObject show = test::jsonObject(R"({"buskMappings": [
        {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 36},
         "action": {"flash": {}}, "target": {"all": {}}},
        {"id": "1F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 37},
         "action": {"color": {"name": "Red"}}, "target": {"all": {}}},
        {"id": "2F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "controlChange", "channel": 1, "number": 7},
         "action": {"grandMaster": {}}, "target": {"selection": {}}}]})");
    json::ReadReport report;
    const auto mappings = decodeLenientList(show, "buskMappings", buskMappingFromJson);
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].action, BuskAct{BuskAct::Flash{}});
    EXPECT_EQ(mappings[1].action, BuskAct{BuskAct::GrandMaster{}});
    ASSERT_EQ(report.dropped().size(), 1u);
    // The path counts places in the stored array, not in the shortened result: index 1 is the
    // dropped mapping, although mappings[1] is the third one stored.
    EXPECT_EQ(report.dropped()[0].path, "buskMappings[1]");
}
