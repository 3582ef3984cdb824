/*
 * Pins down how screen reports and messages are read from JSON and written back. Strictness
 * differs by type: health reports and claims throw JsonError on a missing or mistyped key they
 * rely on, while sound, video and message state replace bad values key by key. Most tests feed in
 * small JSON texts, check the result or the throw, and then send a filled value through toJson and
 * back to show nothing is lost.
 */
#include "model/screens/VistrelHealth.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include "model/screens/ScreenMessage.h"
#include "model/screens/ScreenSample.h"
#include "support/Expect.h"

using namespace lumora;

namespace {

// A report that reads, with the keys of `change` (an object's text) put in.
QJsonObject healthWith(const char* change) {
    // The changes replace whole top-level values, so a change to “outputs” swaps the entire array.
    // They can't take a key away; a test that needs one missing removes it afterwards.
    QJsonObject o = test::jsonObject(R"({"app": "Vistrel", "version": "0.1.0", "host": "stage-mac", "layoutRevision": 4,
        "outputs": [{"id": "wall", "state": "running"}], "looks": {"kestrune": "Lyrics"}})");
    const QJsonObject changes = test::jsonObject(change);
    for (auto it = changes.begin(); it != changes.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

}  // namespace

// A missing tempo is 120 with the beat at 0. Values that are present are taken as they are, even a
// negative one.
TEST(ScreenTempoJson, ReadsAnythingWithDefaults) {
    EXPECT_EQ(screenTempoFromJson(QJsonObject()), (ScreenTempo{120, 0}));
    EXPECT_EQ(screenTempoFromJson(test::jsonObject(R"({"bpm": -5, "beatAt": 1700000000.25})")), (ScreenTempo{-5, 1700000000.25}));
    EXPECT_EQ(screenTempoFromJson(toJson(ScreenTempo{96, 12})), (ScreenTempo{96, 12}));
}

// The id is required for points and samples, and a point needs its canvas too. The other keys have
// defaults. Writing a list keeps repeated points, so the same one given twice comes out twice.
TEST(ScreenSampleJson, PointsAndSamples) {
    EXPECT_EQ(screenSamplePointFromJson(test::jsonObject(R"({"id": "f", "canvas": "wall"})")), (ScreenSamplePoint{"f", "wall", 0, 0, 8}));
    EXPECT_THROW(screenSamplePointFromJson(test::jsonObject(R"({"id": "f"})")), JsonError);
    const ScreenSamplePoint p{"f#2", "wall", 10.5, 20, 3};
    EXPECT_EQ(screenSamplePointFromJson(toJson(p)), p);
    EXPECT_EQ(samplePointsToJson({p, p}).size(), 2);
    EXPECT_EQ(screenSampleFromJson(test::jsonObject(R"({"id": "f"})")), (ScreenSample{"f", {0, 0, 0, 1}}));
    EXPECT_THROW(screenSampleFromJson(test::jsonObject(R"({"color": {}})")), JsonError);
}

TEST(VistrelClaimJson, TheAppKeyMustBeThere) {
    struct Case {
        const char* text;
        // No value here means that reading must throw. A present “app” that's empty, null or not a
        // string falls back to kestrune; a claim without the key, or without a host, is refused.
        std::optional<ScreenSource> app;
    } cases[] = {
        {R"({"app": "lumora", "host": "h"})", ScreenSource::lumora},
        {R"({"app": "", "host": "h"})", ScreenSource::kestrune},
        {R"({"app": 7, "host": "h"})", ScreenSource::kestrune},
        {R"({"app": null, "host": "h"})", ScreenSource::kestrune},
        {R"({"host": "h"})", std::nullopt},
        {R"({"app": "lumora"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.app) {
            EXPECT_THROW(vistrelClaimFromJson(test::jsonObject(c.text)), JsonError);
            continue;
        }
        EXPECT_EQ(vistrelClaimFromJson(test::jsonObject(c.text)), (VistrelClaim{*c.app, "h"}));
    }
}

TEST(VistrelHealthJson, ReadsStrictly) {
    // Optional keys may be absent, and “owner” may be null, but a present value of the wrong type
    // makes the whole report fail, as does one bad entry in “outputs”. The layout revision has to
    // be a whole number in range, which rules out 2.5 and 1e300. An output's state must be there,
    // yet a null or unknown state still reads.
    struct Case {
        const char* change;
        bool reads;
    } cases[] = {
        {"{}", true},
        {R"({"owner": null})", true},
        {R"({"owner": {"app": "lumora", "host": "desk"}})", true},
        {R"({"owner": {"app": "lumora"}})", false},
        {R"({"trims": true})", true},
        {R"({"trims": "yes"})", false},
        {R"({"sound": {"state": "ready"}})", true},
        {R"({"sound": 3})", false},
        {R"({"layoutRevision": 1e300})", false},
        {R"({"layoutRevision": 2.5})", false},
        {R"({"layoutRevision": "4"})", false},
        {R"({"looks": {"a": 3}})", false},
        {R"({"outputs": [{"id": "wall", "state": "exploded"}]})", true},
        {R"({"outputs": [{"id": "wall", "state": null}]})", true},
        {R"({"outputs": [{"id": "wall"}]})", false},
        {R"({"outputs": [{"id": "wall", "state": "running", "fps": "60"}]})", false},
        {R"({"outputs": [{"id": "wall", "state": "running", "detail": 1}]})", false},
        {R"({"outputs": [{"id": "wall", "state": "running"}, 3]})", false},
        {R"({"app": null})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const QJsonObject o = healthWith(c.change);
        if (c.reads) EXPECT_NO_THROW(vistrelHealthFromJson(o));
        else EXPECT_THROW(vistrelHealthFromJson(o), JsonError);
    }
    // Unlike “trims” or “owner”, “looks” is required.
    QJsonObject missingLooks = healthWith("{}");
    missingLooks.remove("looks");
    EXPECT_THROW(vistrelHealthFromJson(missingLooks), JsonError);

    const VistrelHealth failed = vistrelHealthFromJson(healthWith(R"({"outputs": [{"id": "wall", "state": "exploded"}]})"));
    // An unknown state reads as failed, so a report with a state this reader doesn't know is kept
    // and its output shows as being in trouble.
    EXPECT_EQ(failed.outputs[0].state, VistrelHealth::Output::State::failed);
    const VistrelHealth plain = vistrelHealthFromJson(healthWith("{}"));
    EXPECT_EQ(plain.trims, std::nullopt);
    EXPECT_EQ(plain.owner, std::nullopt);
    EXPECT_EQ(plain.layoutRevision, 4);
    // Unset optionals are left out of the written object, not written as null.
    EXPECT_EQ(test::keysOf(toJson(plain)), (QStringList{"app", "host", "layoutRevision", "looks", "outputs", "version"}));
    EXPECT_EQ(test::keysOf(toJson(plain.outputs[0])), (QStringList{"id", "state"}));

    // Fills the optional parts of the report, so the round trip covers keys the plain one never
    // writes. The level of -12 is within the range that reading keeps; one outside it would come
    // back changed.
    VistrelHealth full = plain;
    full.owner = VistrelClaim{ScreenSource::lumora, "desk"};
    full.trims = true;
    full.sound = VistrelSound{VistrelSound::State::ready, "Speakers", std::nullopt, -12, 0.1, {{"a", "A", true}}};
    full.outputs[0].fps = 59.9;
    full.outputs[0].detail = QStringLiteral("ok");
    EXPECT_EQ(vistrelHealthFromJson(toJson(full)), full);
}

// Levels are held between -60 and 0, so -80 becomes -60 and 3 becomes 0. State names must match in
// case, so “READY” reads as off. In the outputs list the bare 3 is dropped and the entry without
// an id stays, which leaves two; a health report's own outputs would throw on that 3.
TEST(VistrelSoundJson, FallsBackKeyByKey) {
    struct Case {
        const char* text;
        VistrelSound::State state;
        double level;
        size_t outputs;
    } cases[] = {
        {"{}", VistrelSound::State::off, 0, 0},
        {R"({"state": "READY", "level": -80})", VistrelSound::State::off, -60, 0},
        {R"({"state": "missing", "level": 3, "outputs": [{"id": "a"}, 3, {"name": "b", "isDefault": true}]})", VistrelSound::State::missing, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const VistrelSound s = vistrelSoundFromJson(test::jsonObject(c.text));
        EXPECT_EQ(s.state, c.state);
        EXPECT_EQ(s.level, c.level);
        EXPECT_EQ(s.outputs.size(), c.outputs);
    }
}

// An unknown phase becomes opening, a negative position becomes 0, and a “play” that's a number
// reads as empty text.
TEST(ScreenVideoStateJson, FallsBackKeyByKey) {
    const ScreenVideoState s = screenVideoStateFromJson(test::jsonObject(R"({"phase": "rewinding", "position": -3, "play": 1})"));
    EXPECT_EQ(s.phase, ScreenVideoState::Phase::opening);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.source, ScreenSource::kestrune);
    EXPECT_EQ(s.play, "");
    EXPECT_EQ(test::keysOf(toJson(s)), (QStringList{"asset", "audible", "phase", "play", "position", "source"}));
    ScreenVideoState full{"t", ScreenSource::lumora, "ab", ScreenVideoState::Phase::ended, 3, 10, true, QStringLiteral("muted"), QStringLiteral("late")};
    EXPECT_EQ(screenVideoStateFromJson(toJson(full)), full);
    // Names match exactly, case included, which is what sends misspelt phases to the fallback.
    EXPECT_EQ(json::enumFromName(QStringLiteral("gone"), screenVideoPhaseNames), ScreenVideoState::Phase::gone);
    EXPECT_EQ(json::enumFromName(QStringLiteral("Gone"), screenVideoPhaseNames), std::nullopt);
}

TEST(ScreenMessageJson, MessagesAndTheirState) {
    EXPECT_THROW(screenMessageFromJson(test::jsonObject(R"({"text": "hi"})")), JsonError);
    EXPECT_EQ(screenMessageFromJson(test::jsonObject(R"({"id": "m"})")), (ScreenMessage{"m", "", "", 0, ScreenMessage::Clears::byHand, std::nullopt}));
    // A missing or null “clears” means byHand, but a value that can't be understood, such as
    // “soon” or 2, means atNextItem, so such a message doesn't wait to be cleared by hand.
    struct Case {
        const char* clears;
        ScreenMessage::Clears want;
    } cases[] = {{R"("afterTime")", ScreenMessage::Clears::afterTime}, {R"("atNextItem")", ScreenMessage::Clears::atNextItem},
                 {R"("soon")", ScreenMessage::Clears::atNextItem}, {"2", ScreenMessage::Clears::atNextItem},
                 {"null", ScreenMessage::Clears::byHand}, {R"("byHand")", ScreenMessage::Clears::byHand}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clears);
        // Each “clears” is pasted in as raw JSON, which is why the strings in the table carry
        // their own quotes.
        const QByteArray text = QByteArray(R"({"id": "m", "clears": )") + c.clears + "}";
        EXPECT_EQ(screenMessageFromJson(test::jsonObject(text.constData())).clears, c.want);
    }
    ScreenMessage bare;
    bare.id = QStringLiteral("m");
    EXPECT_EQ(test::keysOf(toJson(bare)), (QStringList{"at", "by", "clears", "id", "text"}));

    // A message without an id throws when read alone, but inside the state it just counts as no
    // message. The saved 4 is dropped, and “shownOn” is text instead of a list, so it reads as
    // empty. Saved “b” has seconds and no “clears”, which makes it afterTime.
    const ScreenMessageState state = screenMessageStateFromJson(test::jsonObject(R"({
        "message": {"text": "no id"}, "saved": [{"id": "a"}, 4, {"id": "b", "seconds": 5}], "shownOn": "wall", "notShownOn": ["x"]})"));
    EXPECT_EQ(state.message, std::nullopt);
    // Stops the test here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(state.saved.size(), 2u);
    EXPECT_EQ(state.saved[0].clears, ScreenMessage::Clears::byHand);
    EXPECT_EQ(state.saved[1].clears, ScreenMessage::Clears::afterTime);
    EXPECT_TRUE(state.shownOn.isEmpty());
    EXPECT_EQ(state.notShownOn, QStringList{"x"});
    // An empty state still writes its three lists as empty arrays; the message key is left out.
    const QJsonObject written = toJson(ScreenMessageState{}).toObject();
    EXPECT_EQ(written.keys(), (QStringList{"notShownOn", "saved", "shownOn"}));
    EXPECT_EQ(written["saved"], QJsonArray());
    EXPECT_EQ(screenMessageStateFromJson(toJson(state)), state);
}

// A saved message without an id gets a fresh UUID at each read, so reading the same object twice
// gives two different ids.
TEST(ScreenSavedMessageJson, NewIdsAndCleanTexts) {
    const ScreenSavedMessage a = screenSavedMessageFromJson(QJsonObject());
    const ScreenSavedMessage b = screenSavedMessageFromJson(QJsonObject());
    EXPECT_FALSE(a.id.isEmpty());
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(QUuid::fromString(a.id).isNull());
    EXPECT_EQ(screenSavedMessageFromJson(test::jsonObject(R"({"clears": null, "seconds": 3})")).clears, ScreenMessage::Clears::afterTime);
    // Runs of white space, line separators and control characters become one space, and the ends
    // are trimmed. The text is cut at 200 characters as a reader sees them: 199 x's plus an e with
    // a combining accent are 201 UTF-16 units but 200 characters, so the accent stays with its
    // letter and “yz” goes.
    struct Case {
        QString text;
        QString clean;
    } cases[] = {
        {"\n  Hello", "Hello"},
        {"Doors\topen\r\nat  ten ", "Doors open at ten"},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c" + QChar(0x0007) + "d", "a b c d"},
        {QString(250, u'x'), QString(200, u'x')},
        {QString(199, u'x') + QString::fromUtf8("e\u0301") + "yz", QString(199, u'x') + QString::fromUtf8("e\u0301")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QJsonObject o{{"id", "m"}, {"text", c.text}};
        EXPECT_EQ(screenSavedMessageFromJson(o).text, c.clean);
    }
}
