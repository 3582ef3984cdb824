#include "model/BuskMapping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/Json.h"
#include "model/ScreensLenient.h"

using namespace lumora;
using A = BuskAction;

namespace {
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(text).object(); }

const QUuid kId = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

GradientFill sampleFill() {
    return {{RGB{1, 0, 0}, RGB{0, 0, 1}}, ColorGradient::Direction::centerOut, ColorGradient::Style::bands};
}
}  // namespace

TEST(BuskActionJson, WritesEachCaseAsOneKeyedObjectAndReadsItBack) {
    struct Case {
        A action;
        const char* json;
    } cases[] = {
        {{A::Color{{1, 0, 0}, "Red", BuskValue::level}},
         R"({"color": {"_0": {"r": 1, "g": 0, "b": 0}, "name": "Red", "value": "level"}})"},
        {{A::Color{{1, 0, 0}, "Red", std::nullopt}}, R"({"color": {"_0": {"r": 1, "g": 0, "b": 0}, "name": "Red"}})"},
        {{A::White{3200, BuskValue::mix}}, R"({"white": {"kelvin": 3200, "value": "mix"}})"},
        {{A::White{5600, std::nullopt}}, R"({"white": {"kelvin": 5600}})"},
        {{A::Gradient{sampleFill(), BuskValue::sweep}},
         R"({"gradient": {"_0": {"stops": [{"r": 1, "g": 0, "b": 0}, {"r": 0, "g": 0, "b": 1}],
             "direction": "centerOut", "style": "bands"}, "value": "sweep"}})"},
        {{A::Intensity{0.5}}, R"({"intensity": {"level": 0.5}})"},
        {{A::Intensity{std::nullopt}}, R"({"intensity": {}})"},
        {{A::Flash{}}, R"({"flash": {}})"},
        {{A::Strobe{0.5}}, R"({"strobe": {"rate": 0.5}})"},
        {{A::Pick{"builtin/spot", "Gobo", 24, "Stars"}},
         R"({"pick": {"profileID": "builtin/spot", "channel": "Gobo", "value": 24, "label": "Stars"}})"},
        {{A::Select{}}, R"({"select": {}})"},
        {{A::Effect{LightEffect::Kind::rainbow}}, R"({"effect": {"_0": "rainbow"}})"},
        {{A::LiveChangeTime{}}, R"({"liveChangeTime": {}})"},
        {{A::GrandMaster{}}, R"({"grandMaster": {}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(toJson(c.action), parse(c.json));
        EXPECT_EQ(buskActionFromJson(parse(c.json)), c.action);
    }
}

TEST(BuskActionJson, AnAbsentLevelIsNotLevelZero) {
    const A byVelocity = buskActionFromJson(parse(R"({"intensity": {}})"));
    const A zero = buskActionFromJson(parse(R"({"intensity": {"level": 0}})"));
    EXPECT_EQ(byVelocity, A{A::Intensity{std::nullopt}});
    EXPECT_EQ(zero, A{A::Intensity{0.0}});
    EXPECT_NE(byVelocity, zero);
    EXPECT_EQ(buskActionFromJson(parse(R"({"intensity": {"level": null}})")), byVelocity);
}

TEST(BuskActionJson, NeedsExactlyOneCaseKey) {
    for (const char* bad : {R"({"flash": {}, "select": {}})", R"({})", R"({"wiggle": {}})"}) {
        SCOPED_TRACE(bad);
        try {
            buskActionFromJson(parse(bad));
            FAIL();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.reason, "Invalid number of keys found, expected one.");
        }
    }
    EXPECT_EQ(buskActionFromJson(parse(R"({"flash": {}, "wiggle": 3})")), A{A::Flash{}});
    EXPECT_EQ(buskActionFromJson(parse(R"({"strobe": {"rate": 1, "extra": "x"}})")), A{A::Strobe{1}});
}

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
        EXPECT_THROW(buskActionFromJson(parse(bad)), JsonError);
    }
}

TEST(BuskValue, WritesItsCaseNames) {
    const char* names[] = {"level", "mix", "sweep"};
    for (size_t i = 0; i < kBuskValues.size(); ++i) {
        EXPECT_EQ(toJson(kBuskValues[i]), QJsonValue(names[i]));
        EXPECT_EQ(buskValueFromJson(QJsonValue(names[i])), kBuskValues[i]);
    }
    EXPECT_THROW(buskValueFromJson(QJsonValue("Level")), JsonError);
}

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
        EXPECT_EQ(toJson(c.target), parse(c.json));
        EXPECT_EQ(buskTargetFromJson(parse(c.json)), c.target);
    }
    EXPECT_NE(BuskTarget{BuskTarget::Group{kId}}, BuskTarget{BuskTarget::Fixture{kId}});
    EXPECT_EQ(qHash(BuskTarget{BuskTarget::Group{kId}}), qHash(BuskTarget{BuskTarget::Group{kId}}));
    EXPECT_THROW(buskTargetFromJson(parse(R"({"group": {}})")), JsonError);
    EXPECT_THROW(buskTargetFromJson(parse(R"({"all": {}, "selection": {}})")), JsonError);
}

TEST(BuskMappingJson, RoundTripsAndNeedsEveryKey) {
    const BuskMapping m{QUuid::createUuid(),
                        {MidiMessage::Kind::note, 0, 36},
                        {A::Color{{0, 1, 0}, "Green", std::nullopt}},
                        {BuskTarget::Group{kId}}};
    const QJsonObject o = toJson(m).toObject();
    EXPECT_EQ(o.keys(), (QStringList{"action", "id", "message", "target"}));
    EXPECT_EQ(buskMappingFromJson(o), m);
    EXPECT_EQ(qHash(m.action), qHash(buskMappingFromJson(o).action));
    for (const char* key : {"id", "message", "action", "target"}) {
        SCOPED_TRACE(key);
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_THROW(buskMappingFromJson(missing), JsonError);
    }
}

TEST(BuskMappingJson, TheShowKeepsTheMappingsThatRead) {
    const QJsonObject show = parse(R"({"buskMappings": [
        {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 36},
         "action": {"flash": {}}, "target": {"all": {}}},
        {"id": "1F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 37},
         "action": {"color": {"name": "Red"}}, "target": {"all": {}}},
        {"id": "2F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "controlChange", "channel": 1, "number": 7},
         "action": {"grandMaster": {}}, "target": {"selection": {}}}]})");
    json::ReadReport report;
    const auto mappings = decodeLenientList(show, "buskMappings", buskMappingFromJson);
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].action, A{A::Flash{}});
    EXPECT_EQ(mappings[1].action, A{A::GrandMaster{}});
    ASSERT_EQ(report.dropped().size(), 1u);
    EXPECT_EQ(report.dropped()[0].path, "buskMappings[1]");
}
