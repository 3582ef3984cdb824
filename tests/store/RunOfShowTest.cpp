/*
 * Checks how a list of scenes received from a controller is matched with the store's own scenes
 * and presets, and which row counts as active, next or on air. The fixture loads one show and one
 * list, and tests then vary what is up and what the controller reports before building a fresh
 * RunOfShow. The last test covers the run built from the store's scenes alone and bringing up an
 * entry by hand, both live and in Blind.
 */
#include <gtest/gtest.h>

#include "ScenesHarness.h"
#include "store/RunOfShow.h"

namespace lumora::test {
namespace {

SharedScene entry(const char* id, const char* name, std::optional<SceneType> type = std::nullopt) {
    SharedScene s;
    s.id = id;
    s.name = name;
    s.type = type;
    return s;
}

// List: Welcome (answered by linking), Song (own look with two sub-scenes), Talk (own), Clip (the
// video preset answers it).
struct RunTest : ::testing::Test {
    // Welcome has no lineage or source ID, and its name differs from the entry's in case, so it
    // has to be linked by name. Clip has no scene at all and is left to the preset through its
    // type. The controller was last heard at 1000, which the times passed to build are measured
    // against.
    RunTest() {
        h.patchHeads(1);
        VazarIcene welcome = sceneOf(1, {});
        welcome.name = "welcome";
        VazarIcene song = sceneOf(2, {});
        song.name = "Song";
        song.lineage = SceneLineageKey("song", 0);
        song.sourceID = "s";
        VazarIcene v1 = sceneOf(3, {}), v2 = sceneOf(4, {});
        v1.name = "Verse";
        v2.name = "Chorus";
        v1.parentID = v2.parentID = sid(2);
        VazarIcene talk = sceneOf(5, {});
        talk.name = "Talk";
        talk.lineage = SceneLineageKey("talk", 0);
        talk.sourceID = "t";
        LightPreset video = presetOf(1, {});
        video.types = {SceneType::video};
        ShowFile show = store().show();
        show.scenes = {welcome, song, v1, v2, talk};
        show.presets = {video};
        store().setShow(std::move(show));
        SharedSceneList list;
        list.scenes = {entry("w", "Welcome"), entry("s", "Song"), entry("t", "Talk"), entry("c", "Clip", SceneType::video)};
        list.fillLineages();
        store().setOrvaneList(list);
        store().setOrvaneHeardAt(Date{1000});
    }
    ShowStore& store() { return h.store(); }
    void onAir(const char* id) {
        SharedSceneLive live;
        live.sceneID = QString(id);
        store().setOrvaneLive(live);
    }
    // Sets both IDs on every call, so an omitted preset clears the one left by an earlier case.
    void activate(std::optional<QUuid> scene, std::optional<QUuid> preset = std::nullopt) {
        store().changeShow([&](ShowFile& show) {
            show.activeSceneID = scene;
            show.activePresetID = preset;
        });
    }
    LookHarness h;
};

// A row from the list carries the entry's ID, while a sub-scene, which the list doesn't know,
// carries its own UUID in upper case with dashes. Clip has no light ID because a preset answers
// it, not a scene. An empty list builds no run.
TEST_F(RunTest, RowsFollowTheListWithTheOwnLooksSubScenes) {
    const RunOfShow run = *RunOfShow::build(store(), Date{1010});
    std::vector<std::pair<QString, std::optional<QUuid>>> rows;
    for (const RunOfShow::Row& r : run.rows) rows.emplace_back(r.id, r.lightID);
    EXPECT_EQ(rows, (std::vector<std::pair<QString, std::optional<QUuid>>>{
                        {"w", sid(1)}, {"s", sid(2)}, {uuidText(sid(3)), sid(3)}, {uuidText(sid(4)), sid(4)}, {"t", sid(5)}, {"c", {}}}));
    EXPECT_TRUE(uuidText(sid(3)).contains('-'));
    EXPECT_EQ(uuidText(sid(3)), uuidText(sid(3)).toUpper());
    // Entry 2 is Verse. Its parent is named by Song's row ID, not by the scene's UUID.
    EXPECT_EQ(run.timelineEntries()[2].parentID, "s");
    store().setOrvaneList(SharedSceneList{});
    EXPECT_FALSE(RunOfShow::build(store(), Date{1010}));
}

TEST_F(RunTest, TheActiveRowRule) {
    // What is up decides the active row, and the scene on air stands in when nothing is up. Next
    // skips sub-scenes, so Song leads to Talk, and it is empty after the last row. The orvane ID
    // is filled when the row on air differs from the active one.
    struct Case {
        const char* name;
        std::optional<QUuid> scene, preset;
        std::optional<const char*> live;
        double now;
        std::optional<QString> active, next, orvane;
    };
    const std::vector<Case> cases{
        {"a sub-scene up while the controller is on the next scene", sid(4), {}, "t", 1010, uuidText(sid(4)), QString("t"), QString("t")},
        {"a controller last heard 31 s ago is not on air", sid(4), {}, "t", 1031, uuidText(sid(4)), QString("t"), {}},
        {"only the type preset of the scene on air is up", {}, pid(1), "c", 1010, QString("c"), {}, {}},
        {"nothing up and nothing on air", {}, {}, {}, 1010, {}, QString("w"), {}},
        {"the on-air scene when nothing is up", {}, {}, "s", 1010, QString("s"), QString("t"), {}},
        {"a linked scene's row", sid(1), {}, {}, 1010, QString("w"), QString("s"), {}},
    };
    for (const Case& c : cases) {
        activate(c.scene, c.preset);
        if (c.live)
            onAir(*c.live);
        else
            store().setOrvaneLive(std::nullopt);
        const RunOfShow run = *RunOfShow::build(store(), Date{c.now});
        EXPECT_EQ(run.activeID, c.active) << c.name;
        EXPECT_EQ(run.nextID, c.next) << c.name;
        EXPECT_EQ(run.orvaneID, c.orvane) << c.name;
        // Just the 1031 case gets here, 31 s after the controller was last heard.
        if (c.now > 1030) {
            EXPECT_FALSE(run.timeline.live) << c.name;
        }
    }
}

// Verse is up, so the top scene is its parent Song, and next is Talk rather than the sibling
// Chorus. Without a list, parents are named by UUID.
TEST_F(RunTest, OwnRunAndBringingUpByHand) {
    activate(sid(3));
    const OwnRunOfShow own = OwnRunOfShow::build(store());
    EXPECT_EQ(own.topID(), sid(2));
    EXPECT_EQ(own.nextID, sid(5));
    EXPECT_EQ(own.timelineEntries()[2].parentID, uuidText(sid(2)));

    // Nothing answers: nothing happens and nothing is picked.
    store().setPickedOrvaneSceneID(QString("w"));
    store().bringUp(entry("x", "Nothing"));
    EXPECT_EQ(store().pickedOrvaneSceneID(), "w");
    store().bringUp(entry("c", "Clip", SceneType::video));
    EXPECT_EQ(store().show().activePresetID, pid(1));
    EXPECT_EQ(store().pickedOrvaneSceneID(), "c");
    // In Blind the scene goes to Blind, and the picked entry stays at c.
    store().enterBlind();
    store().bringUp(entry("t", "Talk"));
    EXPECT_EQ(store().blindSceneID(), sid(5));
    EXPECT_EQ(store().pickedOrvaneSceneID(), "c");
}

}  // namespace
}  // namespace lumora::test
