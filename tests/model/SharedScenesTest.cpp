/*
 * Checks the scene data shared between programs: the scene list, the live scene and the show's
 * timing. Reading is lenient throughout: an id decides whether a scene or part is kept, and other
 * bad values become defaults or stay unset. Names are compared trimmed and without regard to case,
 * and the lineage of a scene pairs such a name with a count of its earlier appearances. Older
 * forms of the list, plain names or flat rows, are turned into the same type.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "model/scenes/SharedSceneList.h"
#include "model/scenes/SharedSceneLive.h"
#include "model/scenes/SharedShowTiming.h"

namespace lumora {
namespace {

// Anything but an object comes out as an empty object, so a test of a wrong top-level type has to
// call the reader directly.
QJsonValue parsed(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

SharedSceneList listFrom(const char* text) { return sharedSceneListFromJson(parsed(text)); }

TEST(SharedSceneList, DecodesLenientlyAroundEachScenesIdentity) {
    const SharedSceneList empty = listFrom("{}");
    EXPECT_EQ(empty.version, 1);
    EXPECT_EQ(empty.revision, 0);
    EXPECT_EQ(empty.source, "Orvane");
    EXPECT_FALSE(empty.show);
    EXPECT_TRUE(empty.scenes.empty());

    // The ids are those of the scenes that must survive, in their original order.
    struct Case {
        const char* name;
        const char* body;
        std::vector<QString> ids;
    };
    const std::vector<Case> cases{
        {"an element without id is dropped", R"({"scenes":[{"id":"a"},{"name":"x"},{"id":"c"}]})", {"a", "c"}},
        {"a non-string id is dropped", R"({"scenes":[{"id":7},{"id":"b"}]})", {"b"}},
        {"scenes given as a string", R"({"scenes":"a,b"})", {}},
        {"unknown keys are ignored", R"({"future":1,"scenes":[{"id":"a","shiny":true}]})", {"a"}},
        {"a non-object element is dropped", R"({"scenes":[3,{"id":"b"}]})", {"b"}},
    };
    for (const Case& c : cases) {
        std::vector<QString> ids;
        for (const SharedScene& s : listFrom(c.body).scenes) ids.push_back(s.id);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // Leniency starts inside the object; a value that is no object at all is an error.
    EXPECT_THROW(sharedSceneListFromJson(QJsonValue(3)), std::exception);
}

TEST(SharedSceneList, WrongTypesTakeTheirDefaults) {
    const SharedSceneList list = listFrom(
        R"({"revision":2.5,"source":"","show":"x","scenes":[{"id":"a","name":5,"order":1.5,"lengthSeconds":2.5,
            "type":" Video ","bpm":"fast","parts":[{"id":"p","bpm":90},{"name":"no id"}],
            "contentLink":{"itemID":"song-1"}},
           {"id":"b","type":"music","contentLink":{"name":"no item"}}]})");
    // A fraction is not rounded: 2.5 falls back to 0 here, and the scene's order of 1.5 does the
    // same.
    EXPECT_EQ(list.revision, 0);
    // An empty source is kept, as the default only stands in for a missing key.
    EXPECT_EQ(list.source, "");
    EXPECT_FALSE(list.show);
    const SharedScene& a = list.scenes[0];
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.order, 0);
    EXPECT_FALSE(a.lengthSeconds);
    // Spaces and capitals are ignored when a type is matched.
    EXPECT_EQ(a.type, SceneType::video);
    EXPECT_FALSE(a.bpm);
    // The second part has no id and is dropped, leaving the first one untouched.
    ASSERT_EQ(a.parts.size(), 1u);
    EXPECT_EQ(a.parts[0].bpm, 90);
    ASSERT_TRUE(a.contentLink);
    // Only the item's id was given; the kind, the empty name, the missing arrangement and the
    // enabled flag are defaults.
    EXPECT_EQ(*a.contentLink, (SharedContentLink{"song-1", "song", "", std::nullopt, true}));
    const SharedScene& b = list.scenes[1];
    // An unknown type is left unset, and for that reason it is not written either.
    EXPECT_FALSE(b.type);
    // A link without an item id is no link.
    EXPECT_FALSE(b.contentLink);
    EXPECT_FALSE(toJson(b).contains("type"));
}

TEST(SharedSceneList, FillsLineagesItDidNotReceive) {
    const SharedSceneList list = listFrom(
        R"({"scenes":[{"id":"1","name":"Song"},{"id":"2","name":" song"},{"id":"3","name":"Intro"},
            {"id":"4","name":"Welcome","lineage":{"name":"welcome","occurrence":2}},
            {"id":"5","name":"Song","lineage":"song #4"}]})");
    // Occurrences count from 0 in list order, so the second song gets 1. A lineage that was
    // received is kept as it is, and its text form counts from 1: "song #4" becomes occurrence 3,
    // not the 2 that counting would give.
    const std::vector<SceneLineageKey> expected{{"song", 0}, {"song", 1}, {"intro", 0}, {"welcome", 2}, {"song", 3}};
    ASSERT_EQ(list.scenes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list.scenes[i].lineage, expected[i]) << i;
}

TEST(SharedSceneList, EncodesOnlyWhatIsSetAndReadsItBack) {
    SharedScene bare;
    bare.id = "a";
    bare.lineage = {"a", 0};
    // Parts are written even when empty, while unset optional values are left out.
    EXPECT_EQ(toJson(bare).keys(), (QStringList{"id", "lineage", "name", "order", "parts"}));
    EXPECT_TRUE(toJson(SharedSceneLive{}).isEmpty());

    SharedSceneList list = listFrom(
        R"({"version":1,"revision":4,"source":"Orvane","show":{"id":"s","name":"Sunday","planDate":"2026-12-20"},
            "scenes":[{"id":"a","name":"Worship","type":"worship","order":0,"symbol":"music.note","planItemID":"p1",
            "planPosition":"during","lengthSeconds":300,"key":"G","bpm":72,"subtitle":"s","lead":"l",
            "contentLink":{"itemID":"i","kind":"song","name":"n","arrangement":"v1","enabled":false},
            "parts":[{"id":"v1","name":"Verse 1","bpm":70}]}]})");
    EXPECT_EQ(sharedSceneListFromJson(toJson(list)), list);
    EXPECT_EQ(list.withoutRevision().revision, 0);
    // The lookups return pointers into the list itself, compared here by address, so they are good
    // only while the list lives and its scenes stay in place.
    EXPECT_EQ(list.sceneContainingPart(QString("v1")), &list.scenes[0]);
    EXPECT_EQ(list.scenes[0].partNamed(" verse 1 "), &list.scenes[0].parts[0]);
    // An empty name finds nothing.
    EXPECT_EQ(list.scenes[0].partNamed(""), nullptr);
    // Unlike names, ids must match in case.
    EXPECT_EQ(list.scene(QString("A")), nullptr);
    EXPECT_EQ(list.scene(std::nullopt), nullptr);
}

TEST(SharedSceneList, LegacyRowsAndNames) {
    const SharedSceneList named = SharedSceneList::fromNames({"Song", "Welcome", "song"});
    ASSERT_EQ(named.scenes.size(), 3u);
    EXPECT_EQ(named.scenes[0].id, "name:song");
    // The id made from a name counts from 1 and shows the number from the second appearance on,
    // while the lineage of the same scene holds 1.
    EXPECT_EQ(named.scenes[2].id, "name:song #2");
    EXPECT_EQ(named.scenes[2].order, 2);
    EXPECT_EQ(named.scenes[2].lineage, (SceneLineageKey{"song", 1}));

    using Row = SharedSceneList::LegacyRow;
    // A row holds id, name, parent id, tempo and type. A row whose parent is a scene becomes one
    // of its parts.
    const SharedSceneList rows = SharedSceneList::fromLegacyRows({
        Row{"a", "Amazing Grace", std::nullopt, 72, " Worship"},
        Row{"b", "Verse 1", "a", 70, std::nullopt},
        Row{std::nullopt, "Chorus", "a", std::nullopt, std::nullopt},  // a part without id: dropped
        Row{"c", "Loose", "zz", std::nullopt, std::nullopt},            // parent unknown: a scene
        Row{"d", "Deep", "b", std::nullopt, std::nullopt},              // parent is a part: dropped
    });
    ASSERT_EQ(rows.scenes.size(), 2u);
    EXPECT_EQ(rows.scenes[0].type, SceneType::worship);
    EXPECT_EQ(rows.scenes[0].parts, (std::vector<SharedScenePart>{{"b", "Verse 1", 70}}));
    EXPECT_EQ(rows.scenes[1].id, "c");
    // Order counts the scenes that were kept, not the rows: this one was the fourth row.
    EXPECT_EQ(rows.scenes[1].order, 1);

    // A row needs a name that is not empty. A bad id, as in the last case, is merely left unset.
    EXPECT_FALSE(legacyRowFromJson(parsed(R"({"name":""})")));
    EXPECT_FALSE(legacyRowFromJson(parsed(R"({"id":"x"})")));
    EXPECT_EQ(legacyRowFromJson(parsed(R"({"name":"A","id":3,"bpm":80})")), (Row{std::nullopt, "A", std::nullopt, 80, std::nullopt}));
}

TEST(SharedShowTiming, DropsBadLengthsAndBadStartTimes) {
    const SharedShowTiming timing = sharedShowTimingFromJson(parsed(
        R"({"serviceStart":1000,"lengths":{"a":{"seconds":60},"b":{"estimate":false},"c":{"seconds":30,"estimate":false}},
            "startedAt":{"a":1000,"b":"soon"}})"));
    // The entry without seconds is dropped by itself, and a length without the flag counts as an
    // estimate.
    EXPECT_EQ(timing.lengths, (std::map<QString, SharedSceneLength>{{"a", {60, true}}, {"c", {30, false}}}));
    // Start times are all or nothing: one bad entry also discards the good one beside it.
    EXPECT_TRUE(timing.startedAt.empty());
    EXPECT_EQ(timing.serviceStart, 1000);
    EXPECT_EQ(sharedShowTimingFromJson(toJson(timing)), timing);
}

TEST(SharedSceneLive, ReadsEveryMemberForgivingly) {
    const SharedSceneLive live = sharedSceneLiveFromJson(parsed(
        R"({"showID":"s","revision":3,"sceneID":"a","sceneName":"Worship","lineage":{"name":"worship","occurrence":0},
            "type":"WORSHIP","part":{"id":"v1","name":7},"nextID":"b","startedAt":5,"sceneStartedAt":4,"fade":2,"bpm":"x"})"));
    EXPECT_EQ(live.type, SceneType::worship);
    // The part survives its bad name, because its id is there; the other texts become empty.
    EXPECT_EQ(live.part, (SharedLivePart{"v1", "", ""}));
    EXPECT_FALSE(live.bpm);
    // What was corrected on reading stays the same when written and read once more.
    EXPECT_EQ(sharedSceneLiveFromJson(toJson(live)), live);
}

}  // namespace
}  // namespace lumora
