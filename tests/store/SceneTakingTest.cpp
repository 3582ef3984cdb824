/*
 * Checks what recalling a scene or preset does to the live look, the fades sent to the media side,
 * the beat clock, the hold on sub-scenes and the blind look. Tests load a show with put(), take
 * something through the store, then read the store, the engine's clock or the recorded fades.
 * Further tests cover the lookups around a recall: which fixtures can move ahead in the dark, and
 * which scene comes next, in show order or by the controller's list.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ScenesHarness.h"

namespace lumora::test {
namespace {


struct TakingTest : ::testing::Test {
    TakingTest() { h.patchHeads(3); }
    ShowStore& store() { return h.store(); }
    void put(std::vector<LightPreset> presets, std::vector<VazarIcene> scenes) {
        ShowFile show = store().show();
        show.presets = std::move(presets);
        show.scenes = std::move(scenes);
        store().setShow(std::move(show));
    }
    // Copies the clock while holding the engine's lock, so a test can keep an earlier state and
    // compare it later without holding the lock itself.
    BeatClock clock() {
        std::lock_guard guard(h.engine().lock);
        return h.engine().clock;
    }
    LookHarness h;
};

TEST_F(TakingTest, FadesAreTheGivenOneBoundedElseTheScenes) {
    VazarIcene s = sceneOf(1, lookOf({{1, at(1, red)}}));
    s.fadeSeconds = 4;
    s.moveInBlack = false;
    put({}, {s});
    struct Case {
        std::optional<double> given;
        double sent;
    };
    // With no fade given, the scene's own 4 seconds apply. Negative values and NaN become 0, and
    // 1e9 is cut to 600. NaN is worth its own case because every ordered comparison with it is
    // false.
    const std::vector<Case> cases{{std::nullopt, 4}, {0, 0}, {2.5, 2.5}, {-3, 0}, {std::nan(""), 0}, {1e9, 600}};
    for (const Case& c : cases) {
        // Cleared for each case, so the single entry expected below belongs to this take.
        h.media->sentFades.clear();
        store().takeScene(sid(1), c.given);
        ASSERT_EQ(h.media->sentFades.size(), 1u);
        EXPECT_EQ(h.media->sentFades[0], c.sent) << (c.given ? *c.given : -1);
    }
    EXPECT_EQ(h.target().states.at(idOf(1)).color, red);
    EXPECT_EQ(store().show().activeSceneID, sid(1));
}

TEST_F(TakingTest, UnknownIdsChangeNothing) {
    FieldLog log(store());
    store().takeScene(sid(9));
    store().applyPreset(pid(9));
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.harness.tasks.pending(), 0u);
}

TEST_F(TakingTest, TakingInBlindPreparesOnlyTheBlindLook) {
    VazarIcene sub = sceneOf(2, lookOf({{1, at(1, blue)}}));
    sub.parentID = sid(1);
    // The scene has a tempo so that the clock comparison below would notice if blind touched it.
    sub.bpm = 90;
    put({}, {sceneOf(1, lookOf({{1, at(1, red)}})), sub});
    store().enterBlind();
    const BeatClock before = clock();
    store().takeScene(sid(2));
    EXPECT_EQ(store().blindSceneID(), sid(2));
    ASSERT_TRUE(h.preview());
    EXPECT_EQ(h.preview()->states.at(idOf(1)).color, blue);
    EXPECT_FALSE(store().show().activeSceneID);
    // Taking a sub-scene live by hand would hold it, but in blind it doesn't.
    EXPECT_FALSE(store().heldByHand());
    EXPECT_EQ(clock(), before);
    EXPECT_EQ(h.harness.tasks.pending(), 0u);
}

TEST_F(TakingTest, SubScenesTakenByHandAreHeld) {
    VazarIcene sub = sceneOf(2, lookOf({{1, at(1, blue)}}));
    sub.parentID = sid(1);
    put({presetOf(1, lookOf({}))}, {sceneOf(1, lookOf({{1, at(1, red)}})), sub});
    store().takeScene(sid(2));
    ASSERT_TRUE(store().heldByHand());
    EXPECT_EQ(store().heldByHand()->sceneID, sid(2));
    // Marking the scene already current keeps the hold.
    store().noteSceneShown(sid(2));
    EXPECT_TRUE(store().heldByHand());
    store().setRecallingForOrvane(true);
    store().takeScene(sid(2));
    // While the recalling flag is set, a take doesn't count as done by hand, so it releases the
    // hold even though the scene is the same.
    EXPECT_FALSE(store().heldByHand());
    store().setRecallingForOrvane(false);
    // Sets the hold again, so that the preset recalled next has something to release.
    store().takeScene(sid(2));
    store().applyPreset(pid(1));
    EXPECT_FALSE(store().heldByHand());
    EXPECT_EQ(store().show().activePresetID, pid(1));
    EXPECT_FALSE(store().show().activeSceneID);
}

TEST_F(TakingTest, SceneTempoIsClampedAndLosesToTheCues) {
    VazarIcene slow = sceneOf(1, lookOf({}));
    slow.bpm = 20;
    VazarIcene fast = sceneOf(2, lookOf({}));
    fast.bpm = 400;
    put({}, {slow, fast});
    // Works out, at the old tempo, the beat count for a moment 10 seconds ahead. It must be read
    // before the take changes the tempo.
    const double beatsBefore = clock().beats(h.harness.clock.uptime() + 10);
    h.harness.clock.advance(10);
    store().takeScene(sid(1));
    // The tempo is kept within 30 to 300: 20 is raised to 30 here, and 400 is lowered to 300
    // below.
    EXPECT_EQ(clock().bpm, 30);
    // The beats counted up to the change stay, at the old tempo.
    EXPECT_DOUBLE_EQ(clock().beats(h.harness.clock.uptime()), beatsBefore);
    store().takeScene(sid(2));
    EXPECT_EQ(clock().bpm, 300);
    ShowStore::Cue cue;
    cue.bpm = 72;
    store().setLastCue(cue);
    store().takeScene(sid(1));
    // Scene 1 would have brought the tempo back to 30. Because the last cue carries a tempo of its
    // own, the scene's is ignored and the clock stays at 300.
    EXPECT_EQ(clock().bpm, 300);
}

TEST_F(TakingTest, PrepositionsForADarkFixtureLitNext) {
    VazarIcene now = sceneOf(1, lookOf({{1, at(0, red)}, {2, at(1, red)}, {3, at(0, red)}}));
    VazarIcene next = sceneOf(2, lookOf({{1, at(1, blue, 45)}, {2, at(1, blue, 45)}, {3, at(0, blue, 45)}}));
    put({}, {now, next});
    const auto early = store().prepositions(sid(1), store().sceneLook(sid(1))->states);
    // Only fixture 1 qualifies: it is dark now and lit next. Fixture 2 is lit now, so its move
    // would be seen, and fixture 3 stays dark in the next scene.
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early.at(idOf(1)), at(1, blue, 45));
    // Index 1 is the coming scene: its moveInBlack flag decides, not that of the scene showing
    // now.
    store().changeShow([](ShowFile& show) { show.scenes[1].moveInBlack = false; });
    EXPECT_TRUE(store().prepositions(sid(1), store().sceneLook(sid(1))->states).empty());
}

TEST_F(TakingTest, NextSceneWalksSubScenesThenTopLevel) {
    VazarIcene a = sceneOf(1, {}), a1 = sceneOf(2, {}), a2 = sceneOf(3, {}), b = sceneOf(4, {});
    a1.parentID = a2.parentID = sid(1);
    put({}, {a, a1, a2, b});
    // A null result becomes a null QUuid, so the last scene and an unknown id can be compared like
    // the others.
    const auto next = [&](int n) { const VazarIcene* s = store().nextScene(sid(n)); return s ? s->id : QUuid(); };
    EXPECT_EQ(next(1), sid(2));
    EXPECT_EQ(next(2), sid(3));
    EXPECT_EQ(next(3), sid(4));
    EXPECT_EQ(next(4), QUuid());
    EXPECT_EQ(next(9), QUuid());
}

TEST_F(TakingTest, LeftAloneHouseLightsKeepTheirLiveStates) {
    HouseZone zone;
    zone.fixtureIDs = {idOf(3), idOf(8)};
    store().changeShow([&](ShowFile& show) {
        show.houseZones = {zone};
        show.live.states[idOf(3)] = at(0.4, blue);
        show.live.states[idOf(8)] = at(0.4, blue);
    });
    // Leaves fixture 8 in the zone and in the scene's look, but without a live state.
    store().changeShow([](ShowFile& show) { show.live.states.erase(idOf(8)); });
    put({}, {sceneOf(1, lookOf({{3, at(1, red)}, {8, at(1, red)}}))});
    store().takeScene(sid(1));
    EXPECT_EQ(store().show().live.states.at(idOf(3)), at(0.4, blue));
    // Leaving house lights alone works both ways: fixture 3 keeps its state, and fixture 8 gets
    // none from the scene.
    EXPECT_FALSE(store().show().live.states.contains(idOf(8)));
}

TEST_F(TakingTest, DiscardWithNothingRecalledGoesHomeOverTheLiveFade) {
    store().setLiveFadeSeconds(45);
    h.edit(1, 1);
    h.media->sentFades.clear();
    store().applySceneWithFade();
    EXPECT_EQ(store().show().live.states.at(idOf(1)), FixtureState());
    ASSERT_EQ(h.media->sentFades.size(), 1u);
    // The live fade was set to 45 seconds, but no more than 30 is sent.
    EXPECT_EQ(h.media->sentFades[0], 30);
}

TEST_F(TakingTest, PresetsBringNoTempo) {
    put({presetOf(1, lookOf({{1, at(1, red)}}))}, {});
    const BeatClock before = clock();
    store().applyPreset(pid(1), -1);
    EXPECT_EQ(clock().bpm, before.bpm);
    EXPECT_EQ(h.media->sentFades.back(), 0);
    EXPECT_EQ(store().show().live.states.at(idOf(1)), at(1, red));
}

}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

TEST_F(TakingTest, TheNextTopLevelSceneFollowsTheControllersList) {
    VazarIcene a = sceneOf(1, {}), b = sceneOf(2, {}), c = sceneOf(3, {});
    a.name = "Alpha";
    b.name = "Beta";
    c.name = "Gamma";
    put({}, {a, b, c});
    SharedSceneList list;
    for (const char* name : {"Alpha", "Gamma", "Nothing"}) {
        SharedScene s;
        s.id = QString(name).toLower();
        s.name = name;
        list.scenes.push_back(s);
    }
    // Called once all entries are in and before the list is handed to the store.
    list.fillLineages();
    store().setOrvaneList(list);
    const auto next = [&](int n) {
        const VazarIcene* s = store().nextTopLevelScene(sid(n));
        return s ? s->id : QUuid();
    };
    // The list has no Beta, so following it would give scene 3. Scene 2 shows that the list isn't
    // used until there is a cue.
    EXPECT_EQ(next(1), sid(2)) << "no cue: show order";
    ShowStore::Cue cue;
    cue.name = " alpha ";
    store().setLastCue(cue);
    // The cue's name matches Alpha despite its spaces and lower case.
    EXPECT_EQ(next(1), sid(3)) << "the list entry after the cue's, found by name";
    cue.orvaneSceneID = "gamma";
    store().setLastCue(cue);
    // The cue still has the name from before, which would lead to scene 3 again. The id wins over
    // the name, so the search starts at Gamma and reaches Nothing, which no scene is named after.
    EXPECT_EQ(next(1), QUuid()) << "the entry after has no scene answering it";
    cue.orvaneSceneID = "nothing";
    store().setLastCue(cue);
    EXPECT_EQ(next(1), QUuid()) << "the last entry has none after it";
}

}  // namespace
}  // namespace lumora::test
