/*
 * Builds scenes, turns them into JSON and reads them back, to pin which keys must be right, which
 * may be lost and what a missing key defaults to. The json::ReadReport is not passed to the
 * reader, so a test that wants to see losses has to create it before it calls vazarIceneFromJson.
 * The last two tests leave JSON aside and check what a scene answers about its shape and its
 * names.
 */
#include "model/scenes/VazarIcene.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"

#include "support/Expect.h"

using namespace lumora;

namespace {


const QUuid kFixture = QUuid::fromString(QStringLiteral("8d2f0a4e-1c3b-4e5f-9a6b-7c8d9e0f1a2b"));
const QUuid kParent = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));

// Fills all 16 keys the round trip expects, the eight optional ones included, so a key lost on the
// way out or back breaks the comparison.
VazarIcene fullScene() {
    VazarIcene s;
    s.id = QUuid::createUuid();
    s.name = "Opening Song";
    FixtureState lit;
    lit.intensity = 1;
    s.look.states[kFixture] = lit;
    s.fadeSeconds = 3.5;
    s.links = {"Song 1", "Gathering"};
    s.lineage = SceneLineageKey("opening song", 1);
    s.bpm = 72;
    s.parentID = kParent;
    s.moveInBlack = false;
    s.owned = OwnedAttributes{{kFixture, {FixtureAttribute::intensity, FixtureAttribute::position}}};
    s.ownsEffects = true;
    s.ownedBackdrops = {{"main", std::nullopt}, {"main", QString("lower")}};
    s.haze = SceneHaze::at(0.4);
    s.sourceID = "orvane-42";
    s.sceneType = SceneType::worship;
    s.presetID = QUuid::createUuid();
    return s;
}

}  // namespace

TEST(VazarIceneJson, AnEmptyObjectIsAWholeSceneWithDefaults) {
    json::ReadReport report;
    const VazarIcene s = vazarIceneFromJson(QJsonObject{});
    EXPECT_FALSE(s.id.isNull());
    // A missing id is made up anew on each read, so the expected scene has to borrow this one
    // before the two can be compared.
    EXPECT_NE(vazarIceneFromJson(QJsonObject{}).id, s.id);
    VazarIcene expected;
    expected.id = s.id;
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s.name, "Scene");
    EXPECT_EQ(s.fadeSeconds, 2);
    EXPECT_TRUE(s.moveInBlack);
    EXPECT_FALSE(s.ownsEffects);
    EXPECT_FALSE(s.owned);
    EXPECT_FALSE(s.isPartial());
    EXPECT_TRUE(report.dropped().empty());
}

TEST(VazarIceneJson, WritesEveryFieldAndReadsItBack) {
    const VazarIcene s = fullScene();
    const QJsonObject o = toJson(s).toObject();
    EXPECT_EQ(o.size(), 16);
    // The map is written as one flat array, a fixture id followed by its attribute list, which is
    // why an object under this key counts as bad further down.
    EXPECT_EQ(o.value("owned"), (QJsonArray{json::uuidText(kFixture), QJsonArray{"intensity", "position"}}));
    EXPECT_EQ(o.value("sceneType"), QJsonValue("worship"));
    EXPECT_EQ(o.value("lineage").toObject().value("occurrence"), QJsonValue(1));
    EXPECT_EQ(vazarIceneFromJson(o), s);
    EXPECT_EQ(vazarIceneFromJson(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object()), s);
}

TEST(VazarIceneJson, LeavesOutTheEightAbsentOptionals) {
    VazarIcene s;
    s.id = QUuid::createUuid();
    const QJsonObject o = toJson(s).toObject();
    // Of the 16 keys 8 stay: an absent optional is left out rather than written as null.
    // QJsonObject returns its keys sorted, so this list must stay alphabetical.
    EXPECT_EQ(o.keys(), (QStringList{"fadeSeconds", "id", "links", "look", "moveInBlack", "name", "ownedBackdrops",
                                     "ownsEffects"}));
    EXPECT_EQ(vazarIceneFromJson(o), s);
}

TEST(VazarIceneJson, StrictKeysFailTheScene) {
    struct Case {
        const char* key;
        QJsonValue bad;
    } cases[] = {
        {"id", "scene-1"},
        {"name", 5},
        {"look", QJsonObject{{"states", QJsonArray{}}}},
        {"fadeSeconds", "slow"},
        {"links", QJsonArray{"a", 1}},
        {"bpm", "fast"},
        {"parentID", "parent"},
        {"moveInBlack", "yes"},
        {"ownsEffects", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each object holds just the bad key, and an empty object reads fine, so the exception can
        // come from that key alone.
        EXPECT_THROW(vazarIceneFromJson(QJsonObject{{c.key, c.bad}}), JsonError);
    }
    EXPECT_THROW(vazarIceneFromJson(QJsonArray{}), JsonError);
}

TEST(VazarIceneJson, ForgivingKeysFallBackAndReportTheLoss) {
    struct Case {
        const char* key;
        QJsonValue bad;
    } cases[] = {
        {"lineage", 7},
        {"owned", QJsonObject{{"a", 1}}},
        {"owned", QJsonArray{json::uuidText(kFixture), QJsonArray{"dimmer"}}},
        {"ownedBackdrops", QJsonArray{QJsonObject{{"canvas", "main"}}, QJsonObject{}}},
        {"haze", "thick"},
        {"sourceID", 42},
        {"sceneType", "sermon"},
        {"sceneType", 3},
        {"presetID", "preset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        json::ReadReport report;
        // The id is fixed because a random one would not equal the expected scene's. One bad entry
        // costs the whole value: the good first entry in ownedBackdrops goes too.
        const VazarIcene s = vazarIceneFromJson(QJsonObject{{"id", json::uuidText(kParent)}, {c.key, c.bad}});
        VazarIcene expected;
        expected.id = kParent;
        EXPECT_EQ(s, expected);
        ASSERT_EQ(report.dropped().size(), 1u);
        EXPECT_EQ(report.dropped()[0].path, QString::fromLatin1(c.key));
    }
}

TEST(VazarIceneJson, ReadsLooseTypesLineageTextsAndMoveInBlack) {
    // The number in the lineage text counts from 1 and the stored occurrence from 0, so "Worship
    // #3" becomes worship with 2. Case and outer whitespace don't matter for the scene type.
    const VazarIcene s = vazarIceneFromJson(test::jsonObject(R"({"sceneType": " SPEAKING\n", "lineage": "Worship #3",
                                                      "moveInBlack": false, "owned": []})"));
    EXPECT_EQ(s.sceneType, SceneType::speaking);
    EXPECT_EQ(s.lineage, SceneLineageKey("worship", 2));
    EXPECT_FALSE(s.moveInBlack);
    // An empty list is still a value: the scene is partial, though it owns nothing.
    EXPECT_EQ(s.owned, OwnedAttributes{});
    EXPECT_TRUE(s.isPartial());
}

TEST(VazarIcene, ShapesFollowParentOwnedAndLineage) {
    // A parent outranks the rest: with owned and lineage also set, the scene is neither partial
    // nor an Orvane scene. Without a parent those two can hold together.
    struct Case {
        const char* what;
        bool parent, owned, lineage;
        bool hasParent, isPartial, isOrvane;
    } cases[] = {
        {"whole", false, false, false, false, false, false},
        {"partial", false, true, false, false, true, false},
        {"controller scene", false, false, true, false, false, true},
        {"partial controller scene", false, true, true, false, true, true},
        {"sub-scene", true, false, false, true, false, false},
        {"sub-scene with owned and lineage", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VazarIcene s;
        if (c.parent) s.parentID = kParent;
        if (c.owned) s.owned = OwnedAttributes{};
        if (c.lineage) s.lineage = SceneLineageKey("welcome", 0);
        EXPECT_EQ(s.hasParent(), c.hasParent);
        EXPECT_EQ(s.isPartial(), c.isPartial);
        EXPECT_EQ(s.isOrvaneScene(), c.isOrvane);
    }
}

TEST(VazarIcene, AnswersToItsNameAndLinksLoosely) {
    VazarIcene s;
    s.name = " Welcome ";
    s.links = {"Announcements", "WALK IN"};
    struct Case {
        const char* request;
        bool answers;
    } cases[] = {
        {"welcome", true},        {"  WELCOME\n", true},  {"walk in", true},  {"Announcements ", true},
        {"walk  in", false},      {"welcome back", false}, {"", false},       {"Sermon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // The whole name or a whole link has to match after trimming and ignoring case. Inner
        // spaces count, so two spaces between "walk" and "in" fail, and an empty request gets no
        // answer.
        EXPECT_EQ(s.answers(QString::fromUtf8(c.request)), c.answers);
    }
}
