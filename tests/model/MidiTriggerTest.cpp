#include "model/MidiTrigger.h"

#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/Json.h"

using namespace lumora;
using Action = MidiTrigger::Action;

namespace {
QJsonValue parse(const char* text) { return QJsonDocument::fromJson(text).object(); }

const QUuid kScene = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

struct SceneStub {
    QUuid id;
    QString name;
};
}  // namespace

TEST(MidiTriggerActionJson, WritesEachCaseAsOneKeyedObject) {
    struct Case {
        Action action;
        const char* json;
    } cases[] = {
        {{Action::Scene{kScene}}, R"({"scene": {"_0": "0F8FAD5B-D9CB-469F-A165-70867728950E"}})"},
        {{Action::Tap{}}, R"({"tap": {}})"},
        {{Action::Blackout{}}, R"({"blackout": {}})"},
        {{Action::NextScene{}}, R"({"nextScene": {}})"},
        {{Action::PreviousScene{}}, R"({"previousScene": {}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(toJson(c.action), parse(c.json));
        EXPECT_EQ(midiTriggerActionFromJson(parse(c.json)), c.action);
    }
}

TEST(MidiTriggerActionJson, NeedsExactlyOneCaseKey) {
    for (const char* bad : {R"({"tap": {}, "blackout": {}})", R"({})", R"({"dance": {}})"}) {
        SCOPED_TRACE(bad);
        try {
            midiTriggerActionFromJson(parse(bad));
            FAIL();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.reason, "Invalid number of keys found, expected one.");
        }
    }
    EXPECT_EQ(midiTriggerActionFromJson(parse(R"({"tap": {}, "dance": 1})")), Action{Action::Tap{}});
}

TEST(MidiTriggerActionJson, RefusesAPayloadOfTheWrongForm) {
    for (const char* bad : {R"({"tap": 1})", R"({"tap": null})", R"({"scene": {}})", R"({"scene": {"_0": "x"}})",
                            R"({"scene": "0F8FAD5B-D9CB-469F-A165-70867728950E"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(midiTriggerActionFromJson(parse(bad)), JsonError);
    }
    try {
        midiTriggerActionFromJson(parse(R"({"scene": {"_0": 4}})"));
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.path, "scene._0");
    }
}

TEST(MidiTriggerAction, LabelsNameTheSceneOrSayItIsGone) {
    const std::vector<SceneStub> scenes{{QUuid::createUuid(), "Walk-in"}, {kScene, "Welcome"}};
    EXPECT_EQ(Action{Action::Scene{kScene}}.label(scenes), QString::fromUtf8("Recall “Welcome”"));
    const Action gone{Action::Scene{QUuid::createUuid()}};
    EXPECT_EQ(gone.label(scenes), "Recall a deleted scene");
    EXPECT_EQ(gone, Action{Action::Scene{std::get<Action::Scene>(gone.value).id}});
    struct Case {
        Action action;
        const char* label;
    } cases[] = {{{Action::Tap{}}, "Tap tempo"},
                 {{Action::Blackout{}}, "Blackout on/off"},
                 {{Action::NextScene{}}, "Next scene"},
                 {{Action::PreviousScene{}}, "Previous scene"}};
    for (const auto& c : cases) EXPECT_EQ(c.action.label(scenes), c.label);
}

TEST(MidiTriggerAction, EqualityAndHashFollowTheCaseAndScene) {
    EXPECT_NE(Action{Action::Tap{}}, Action{Action::Blackout{}});
    EXPECT_NE(Action{Action::Scene{kScene}}, Action{Action::Scene{QUuid::createUuid()}});
    EXPECT_EQ(qHash(Action{Action::Scene{kScene}}), qHash(Action{Action::Scene{kScene}}));
    EXPECT_EQ(qHash(Action{Action::NextScene{}}), qHash(Action{Action::NextScene{}}));
}

TEST(MidiTriggerJson, RoundTripsAndComparesIds) {
    const MidiTrigger t{QUuid::createUuid(), {MidiMessage::Kind::note, 9, 36}, {Action::Scene{kScene}}};
    EXPECT_EQ(midiTriggerFromJson(toJson(t)), t);
    MidiTrigger other = t;
    other.id = QUuid::createUuid();
    EXPECT_NE(other, t);
}

TEST(MidiTriggerJson, EveryKeyIsRequiredAndAnyBadPartFailsTheTrigger) {
    const char* bad[] = {
        R"({"message": {"kind": "note", "channel": 0, "number": 1}, "action": {"tap": {}}})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "action": {"tap": {}}})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 1}})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0}, "action": {"tap": {}}})",
        R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 1}, "action": {}})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(midiTriggerFromJson(parse(text)), JsonError);
    }
}
