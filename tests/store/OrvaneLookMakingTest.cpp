/*
 * Covers giving looks to the scenes that a controller lists. Each test starts from one show and
 * one list built by the fixture, then makes a look from the stage or from a preset, ties an
 * existing scene to a listed one, or saves the live state under the last cue. The outcome is read
 * back from the store, including the place of a new scene in the show's order.
 */
#include <gtest/gtest.h>

#include "ScenesHarness.h"

namespace lumora::test {
namespace {

SharedScene controllerScene(const char* id, const char* name, std::optional<SceneType> type = std::nullopt) {
    SharedScene s;
    s.id = id;
    s.name = name;
    s.type = type;
    return s;
}

// The show has "Opener" with three sub-scenes (2, 4 and 5) and an independent scene 3, "Own", put
// between them. In the list "o" is already tied to Opener, "w" has a type but no look, and "o2"
// repeats Opener's name.
struct MakingTest : ::testing::Test {
    MakingTest() {
        h.patchHeads(2);
        LightPreset worship = presetOf(1, lookOf({{1, at(1, red)}}));
        worship.types = {SceneType::worship};
        VazarIcene opener = sceneOf(1, lookOf({{1, at(1, blue)}}));
        opener.name = "Opener";
        // Occurrence 0 is the first "Opener" in the list. The repeated name counts as a later
        // occurrence, so it does not own this look.
        opener.lineage = SceneLineageKey("opener", 0);
        opener.sourceID = "o";
        VazarIcene a = sceneOf(2, {}), other = sceneOf(3, {}), b = sceneOf(4, {}), c = sceneOf(5, {});
        a.parentID = b.parentID = c.parentID = sid(1);
        a.owned = b.owned = c.owned = OwnedAttributes{};
        other.name = "Own";
        ShowFile show = store().show();
        show.presets = {worship};
        show.scenes = {opener, a, other, b, c};
        store().setShow(std::move(show));
        SharedSceneList list;
        list.scenes = {controllerScene("o", "Opener"), controllerScene("w", "Praise", SceneType::worship),
                       controllerScene("o2", "Opener")};
        // Must run once all scenes are in, since the occurrence numbers depend on the order of
        // equal names. The tests pass these lineages on to the store.
        list.fillLineages();
        store().setOrvaneList(list);
    }
    ShowStore& store() { return h.store(); }
    const SharedScene& listed(size_t i) { return store().orvaneList()->scenes[i]; }
    LookHarness h;
};

TEST_F(MakingTest, MakingLooksForControllerScenes) {
    using Start = ShowStore::LookStart;
    // "o" has a look of its own already, so nothing is made for it and no other scene can be tied
    // to it.
    EXPECT_FALSE(store().makeLookForOrvaneScene(listed(0), Start{}));
    EXPECT_FALSE(store().adoptScene(sid(3), listed(0)));

    // From the stage over the type's preset: owns what the stage adds, and is shown.
    h.edit(2, 1);
    // The worship preset serves this scene, so the new look owns just the attributes in which the
    // stage departs from it and leaves the rest to the preset.
    const std::optional<VazarIcene> staged = store().makeLookForOrvaneScene(listed(1), Start{Start::Kind::stage, {}});
    ASSERT_TRUE(staged);
    // Fixture 1 stands dark at home on stage, where the preset has it lit red.
    EXPECT_EQ(*staged->owned, (OwnedAttributes{{idOf(1), {FixtureAttribute::intensity, FixtureAttribute::color}},
                                               {idOf(2), {FixtureAttribute::intensity}}}));
    EXPECT_EQ(staged->fadeSeconds, 2);
    EXPECT_TRUE(staged->moveInBlack);
    EXPECT_EQ(store().show().activeSceneID, staged->id);
    // Opener and its three sub-scenes fill places 0 to 3, which makes 4 the first free place for
    // the second listed scene.
    EXPECT_EQ(store().show().scenes[4].id, staged->id) << "placed in list order, after Opener and its sub-scenes";

    // The second Opener is answered only by the first one's look: it gets one of its own.
    ASSERT_FALSE(store().lookSceneForOrvane(QString("o2"), listed(2).lineage)->own);
    // "o2" has no type, so there is no preset to build on even though the start asks for one.
    // Owned stays empty and the look has to be complete.
    const std::optional<VazarIcene> fromPreset = store().makeLookForOrvaneScene(listed(2), Start{Start::Kind::preset, {}});
    ASSERT_TRUE(fromPreset);
    EXPECT_FALSE(fromPreset->owned) << "no preset serves it: a complete look of the rig";
    EXPECT_EQ(fromPreset->look, store().rigLook({}));
    EXPECT_TRUE(store().lookSceneForOrvane(QString("o2"), listed(2).lineage)->own);
}

TEST_F(MakingTest, TyingAndMovingSubScenes) {
    EXPECT_FALSE(store().adoptScene(sid(2), listed(1))) << "a sub-scene";
    EXPECT_TRUE(store().adoptScene(sid(3), listed(1)));
    EXPECT_EQ(store().scene(sid(3))->name, "Praise");
    // Tying takes over the controller's name. The old name stays as a link, so whatever still asks
    // for "Own" finds the scene.
    EXPECT_EQ(store().scene(sid(3))->links, std::vector<QString>{"Own"});

    const auto order = [&] {
        std::vector<QUuid> ids;
        for (const VazarIcene& s : store().show().scenes) ids.push_back(s.id);
        return ids;
    };
    const std::vector<QUuid> before = order();
    // Scene 2 is the first of its siblings, so moving it up is a no-op and does not push it past
    // its parent.
    store().moveSubScene(sid(2), -1);
    EXPECT_EQ(order(), before);
    // One step down swaps it with sibling 4, giving 4, 2, 5 under Opener.
    store().moveSubScene(sid(2), 1);
    const std::vector<QUuid> after = order();
    EXPECT_EQ(std::ranges::find(after, sid(4)) < std::ranges::find(after, sid(2)), true);
    EXPECT_EQ(store().subScenes(sid(1)).front()->id, sid(4));
}

TEST_F(MakingTest, SavingLiveForTheSceneOnAir) {
    EXPECT_FALSE(store().saveLiveLabel());
    ShowStore::Cue part;
    // The cue names a part and its parent. The parent is found through scene id "o", so saving
    // makes a sub-scene of scene 1.
    part.name = "Bridge";
    part.parentName = "Opener";
    part.orvaneSceneID = "o";
    store().setLastCue(part);
    EXPECT_EQ(store().saveLiveLabel(), "Save Live as “Bridge” under “Opener”");
    const std::optional<VazarIcene> bridge = store().saveLiveForOrvaneScene();
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->parentID, sid(1));
    EXPECT_EQ(bridge->name, "Bridge");

    ShowStore::Cue loose;
    loose.name = "Announcements";
    store().setLastCue(loose);
    // With no list and no parent the label falls back to general wording and leaves out the cue's
    // name.
    store().setOrvaneList(std::nullopt);
    EXPECT_EQ(store().saveLiveLabel(), "Save Live as It");
    // A cue that a show scene already answers offers nothing to save.
    loose.matched = "Own";
    store().setLastCue(loose);
    EXPECT_FALSE(store().saveLiveLabel());
}

}  // namespace
}  // namespace lumora::test
