/*
 * Covers the triggers that tie a MIDI message to an action, from the action's JSON and labels up
 * to whole triggers and a show that contains them. An action is a variant written as an object
 * with a single key naming its case. Reading one action or trigger is strict and throws, but the
 * show reader is softer in one respect: it drops and reports entries whose message is out of MIDI
 * range, and lets other faults in a trigger fail the whole show.
 */
#include "model/busking/MidiTrigger.h"

#include <vector>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"
#include "model/show/ShowFile.h"

#include "support/Expect.h"

using namespace lumora;
using Action = MidiTrigger::Action;

namespace {

const QUuid kScene = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

// Being declared only here, this type shows that label() accepts any scene type with an id and a
// name, so no full scene has to be built.
struct SceneStub {
    QUuid id;
    QString name;
};
}  // namespace

// The scene id sits under "_0" inside the case object, while cases without a value still write an
// empty object. The key alone would not do, because the reader demands the object.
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
        EXPECT_EQ(toJson(c.action), test::jsonObject(c.json));
        EXPECT_EQ(midiTriggerActionFromJson(test::jsonObject(c.json)), c.action);
    }
}

TEST(MidiTriggerActionJson, NeedsExactlyOneCaseKey) {
    for (const char* bad : {R"({"tap": {}, "blackout": {}})", R"({})", R"({"dance": {}})"}) {
        SCOPED_TRACE(bad);
        try {
            midiTriggerActionFromJson(test::jsonObject(bad));
            // FAIL() returns from the test, so the first input that is wrongly accepted also ends
            // the loop.
            FAIL();
        } catch (const JsonError& e) {
            EXPECT_EQ(e.reason, "Invalid number of keys found, expected one.");
        }
    }
    // Only known case keys are counted. "dance" is ignored beside "tap", which leaves one, whereas
    // "dance" alone above leaves none and throws.
    EXPECT_EQ(midiTriggerActionFromJson(test::jsonObject(R"({"tap": {}, "dance": 1})")), Action{Action::Tap{}});
}

// The payload must be an object even for cases that carry nothing, so null and 1 are refused for
// "tap". A scene id given directly, without the "_0" wrapper, is refused too.
TEST(MidiTriggerActionJson, RefusesAPayloadOfTheWrongForm) {
    for (const char* bad : {R"({"tap": 1})", R"({"tap": null})", R"({"scene": {}})", R"({"scene": {"_0": "x"}})",
                            R"({"scene": "0F8FAD5B-D9CB-469F-A165-70867728950E"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(midiTriggerActionFromJson(test::jsonObject(bad)), JsonError);
    }
    try {
        midiTriggerActionFromJson(test::jsonObject(R"({"scene": {"_0": 4}})"));
        FAIL();
    } catch (const JsonError& e) {
        // The path joins the case key and the payload key, so the error points at the value itself
        // and not just at the action.
        EXPECT_EQ(e.path, "scene._0");
    }
}

TEST(MidiTriggerAction, LabelsNameTheSceneOrSayItIsGone) {
    // The wanted scene is second, so a label that simply took the first name would fail.
    const std::vector<SceneStub> scenes{{QUuid::createUuid(), "Walk-in"}, {kScene, "Welcome"}};
    EXPECT_EQ(Action{Action::Scene{kScene}}.label(scenes), QString::fromUtf8("Recall “Welcome”"));
    const Action gone{Action::Scene{QUuid::createUuid()}};
    EXPECT_EQ(gone.label(scenes), "Recall a deleted scene");
    // Equality looks at the id alone; that the scene is in no list plays no part.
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
    // The id counts in equality: two triggers with the same message and action are still different
    // triggers.
    other.id = QUuid::createUuid();
    EXPECT_NE(other, t);
}

// Each row lacks one thing, in turn the id, the message, the action, the message's number and the
// action's case key. Faults in the nested parts surface as a failure of the whole trigger.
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
        EXPECT_THROW(midiTriggerFromJson(test::jsonObject(text)), JsonError);
    }
}

// The first trigger sits on the upper limits, channel 15 and number 127, and is kept. The others
// each break one limit: channel 16, number 128, channel -1, and number -3 in a busk mapping, which
// follows the same rule.
TEST(MidiTriggerJson, TheShowDropsMessagesOutsideMidisRange) {
    const char* text = R"({
      "midiTriggers": [
        {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 15, "number": 127},
         "action": {"tap": {}}},
        {"id": "1F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 16, "number": 1},
         "action": {"tap": {}}},
        {"id": "2F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "controlChange", "channel": 0, "number": 128},
         "action": {"blackout": {}}},
        {"id": "3F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "programChange", "channel": -1, "number": 0},
         "action": {"blackout": {}}}],
      "buskMappings": [
        {"id": "4F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": -3},
         "action": {"flash": {}}, "target": {"all": {}}}]})";
    const ShowRead read = readShow(QByteArray(text));
    // The next line indexes the list, so a wrong size has to stop the test here.
    ASSERT_EQ(read.show.midiTriggers.size(), 1u);
    EXPECT_EQ(read.show.midiTriggers[0].message, (MidiMessage{MidiMessage::Kind::note, 15, 127}));
    EXPECT_TRUE(read.show.buskMappings.empty());
    std::vector<QString> paths;
    for (const auto& d : read.dropped) paths.push_back(d.path);
    // Paths use the index in the file's array, not the place among the entries kept, so earlier
    // drops do not shift later numbers.
    EXPECT_EQ(paths, (std::vector<QString>{"midiTriggers[1]", "midiTriggers[2]", "midiTriggers[3]", "buskMappings[0]"}));
    EXPECT_TRUE(read.dropped[0].reason.contains(u"16 is not a MIDI channel (0 to 15)")) << read.dropped[0].reason.toStdString();
}

// The message is in range but the action has two case keys. That is not a range fault, so the
// trigger is not dropped and the error leaves readShow.
TEST(MidiTriggerJson, OtherFaultsInATriggerStillFailTheShow) {
    const char* text = R"({"midiTriggers": [
        {"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "message": {"kind": "note", "channel": 0, "number": 1},
         "action": {"tap": {}, "blackout": {}}}]})";
    EXPECT_THROW(readShow(QByteArray(text)), JsonError);
}
