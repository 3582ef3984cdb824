/*
 * Checks how looks are stacked: first the layering functions on plain values, then the store's
 * preset chains, sub-scenes and base presets that rest on them. A partial look carries a map of
 * owned attributes and changes just those, while a look without a map is complete. The store tests
 * load presets and scenes through put and compare the resulting looks. The last ones cover which
 * scene or preset is current and whether the look has been modified since it was recalled.
 */
#include <gtest/gtest.h>

#include "ScenesHarness.h"
#include "model/look/LookLayering.h"

namespace lumora::test {
namespace {


Backdrop backdropOn(const char* canvas, double opacity) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.opacity = opacity;
    return b;
}

struct ScenesTest : ::testing::Test {
    ScenesTest() { h.patchHeads(3); }
    ShowStore& store() { return h.store(); }
    // Works on a copy of the current show, so the patched heads stay while presets and scenes are
    // replaced as a whole.
    void put(std::vector<LightPreset> presets, std::vector<VazarIcene> scenes) {
        ShowFile show = store().show();
        show.presets = std::move(presets);
        show.scenes = std::move(scenes);
        store().setShow(std::move(show));
    }
    LookHarness h;
};

// Layering cases: a running look, an own look with what it owns, and what results.
struct LayerCase {
    const char* name;
    LookState running;
    LookState own;
    // No map means a complete look. An empty map means a partial look that owns no fixture
    // attribute, so the running states stay.
    std::optional<OwnedAttributes> owned;
    bool ownsEffects;
    // These targets matter for a partial look. A complete one replaces the backdrops whatever is
    // listed here.
    std::vector<BackdropTarget> ownedBackdrops;
    LookState expected;
};

TEST(LookLayering, LaysOwnLooksOverRunningOnes) {
    // Expected when the running look lacks the fixture: the default state with just the owned
    // colour, without the intensity and pan of the own look.
    FixtureState redAtDefault;
    redAtDefault.color = red;
    // Expected when colour alone is owned: intensity 0.5 and pan 30 stay from the running look,
    // and red comes from the own one.
    FixtureState blueLitPanned = at(0.5, blue, 30);
    blueLitPanned.color = red;
    LookState withBackdrop = lookOf({{1, at(1, blue)}});
    withBackdrop.backdrops = {backdropOn("main", 0.5)};
    LookState otherBackdrop = lookOf({{1, at(1, red)}});
    otherBackdrop.backdrops = {backdropOn("side", 1)};
    LookState bothBackdrops = lookOf({{1, at(1, blue)}});
    bothBackdrops.backdrops = {backdropOn("main", 0.5)};
    LookState noneThere = lookOf({{1, at(1, blue)}});

    const std::vector<LayerCase> cases{
        {"a complete own look replaces states whole and keeps the rest", lookOf({{1, at(0.5, blue, 30)}, {2, at(1, blue)}}),
         lookOf({{1, at(1, red)}}), std::nullopt, false, {}, lookOf({{1, at(1, red)}, {2, at(1, blue)}})},
        {"owned colour copies only the colour", lookOf({{1, at(0.5, blue, 30)}}), lookOf({{1, at(1, red, 90)}}),
         owning(1, {FixtureAttribute::color}), false, {}, lookOf({{1, blueLitPanned}})},
        {"an owned fixture missing from the own look changes nothing", lookOf({{1, at(0.5, blue)}}), lookOf({}),
         owning(1, {FixtureAttribute::color}), false, {}, lookOf({{1, at(0.5, blue)}})},
        {"an owned fixture missing from the running look starts from the default state", lookOf({}),
         lookOf({{2, at(1, red, 45)}}), owning(2, {FixtureAttribute::color}), false, {}, lookOf({{2, redAtDefault}})},
        {"an owned backdrop target with no backdrop of its own removes the running one", withBackdrop, noneThere,
         OwnedAttributes{}, false, {BackdropTarget{"main", {}}}, noneThere},
        {"an owned backdrop target takes the own backdrop, others stay", withBackdrop, otherBackdrop, OwnedAttributes{},
         false, {BackdropTarget{"side", {}}},
         [&] {
             LookState l = bothBackdrops;
             l.backdrops.push_back(backdropOn("side", 1));
             return l;
         }()},
        {"a complete own look replaces the backdrops entirely", withBackdrop, otherBackdrop, std::nullopt, false, {},
         otherBackdrop},
    };
    for (const LayerCase& c : cases) {
        // layer writes its result into the running look, so it gets a copy of the constant case.
        LookState running = c.running;
        layering::layer(c.own, c.owned, c.ownsEffects, c.ownedBackdrops, running);
        EXPECT_EQ(running, c.expected) << c.name;
    }
}

// Compares fixture by fixture and names the attribute groups that differ. Fixtures that exist just
// in the base are skipped, and those missing from it are compared with the default state.
TEST(LookLayering, ChangedAttributesByGroupInGroupOrder) {
    FixtureState base = at(0.5, blue, 10);
    FixtureState moved = base;
    // Set in another order than the expected intensity, position, strobe, so the result can't
    // simply follow the order of the edits.
    moved.pan = 20;
    moved.strobe = 0.3;
    moved.intensity = 1;
    FixtureState gradientA = base;
    gradientA.gradient = GradientLink{QUuid(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), {}};
    FixtureState gradientB = base;
    gradientB.gradient = GradientLink{QUuid(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), {}};
    FixtureState notANumber = base;
    // NaN is unequal even to itself, so a state compared with its own copy still reports a change,
    // here in the beam group.
    notANumber.zoom = std::nan("");

    struct Case {
        const char* name;
        std::map<QUuid, FixtureState> states, base;
        OwnedAttributes expected;
    };
    using A = FixtureAttribute;
    const std::vector<Case> cases{
        {"equal maps", {{idOf(1), base}}, {{idOf(1), base}}, {}},
        {"groups listed in group order", {{idOf(1), moved}}, {{idOf(1), base}},
         {{idOf(1), {A::intensity, A::position, A::strobe}}}},
        {"a fixture new in the first map compares with the default state", {{idOf(2), lit(1)}}, {},
         {{idOf(2), {A::intensity}}}},
        {"a fixture only in the base is ignored", {}, {{idOf(1), base}}, {}},
        {"gradients with other ids differ in colour", {{idOf(1), gradientA}}, {{idOf(1), gradientB}},
         {{idOf(1), {A::color}}}},
        {"NaN never equals itself", {{idOf(1), notANumber}}, {{idOf(1), notANumber}}, {{idOf(1), {A::beam}}}},
    };
    for (const Case& c : cases) EXPECT_EQ(layering::changedAttributes(c.states, c.base), c.expected) << c.name;
}

// A chain is listed root first and stops at a preset it has already visited or can't find. From 1
// the walk goes to 2, whose parent is 1 again, which gives 2, 1. A preset that is its own parent
// appears once, and an unknown ID gives an empty chain and no look.
TEST_F(ScenesTest, PresetChainsEndOnLoopsAndMissingPresets) {
    LightPreset a = presetOf(1, {}), b = presetOf(2, {}), c = presetOf(3, {}), self = presetOf(4, {});
    a.parentID = pid(2);
    b.parentID = pid(1);
    c.parentID = pid(99);
    self.parentID = pid(4);
    put({a, b, c, self}, {});
    const auto ids = [&](const QUuid& id) {
        std::vector<QUuid> out;
        for (const LightPreset* p : store().presetChain(id)) out.push_back(p->id);
        return out;
    };
    EXPECT_EQ(ids(pid(1)), (std::vector<QUuid>{pid(2), pid(1)}));
    EXPECT_EQ(ids(pid(3)), (std::vector<QUuid>{pid(3)}));
    EXPECT_EQ(ids(pid(4)), (std::vector<QUuid>{pid(4)}));
    EXPECT_TRUE(ids(pid(77)).empty());
    EXPECT_FALSE(store().presetLook(pid(77)));
}

TEST_F(ScenesTest, PresetLookLaysTheChainRootFirstOverHomeStates) {
    LightPreset root = presetOf(1, lookOf({{1, at(1, red)}, {2, at(0.5, red)}}));
    LightPreset child = presetOf(2, lookOf({{2, at(0.2, blue)}}));
    child.parentID = pid(1);
    child.owned = owning(2, {FixtureAttribute::color});
    // The child is listed before its root, so the layering order has to come from the parent
    // links.
    put({child, root}, {});
    const std::optional<LookState> look = store().presetLook(pid(2));
    ASSERT_TRUE(look);
    EXPECT_EQ(look->states.at(idOf(1)), at(1, red));
    // The child owns the colour alone, so its blue lands on the root's 0.5 and its own 0.2 is
    // ignored.
    EXPECT_EQ(look->states.at(idOf(2)), at(0.5, blue));
    // Fixture 3 is left at its home, which is the dark default here.
    EXPECT_EQ(look->states.at(idOf(3)), FixtureState());
}

// Sub-scene i has ID i + 1 and turns fixture i blue. So sid(3) is the second one: it shows
// fixtures 1 and 2 in blue and leaves 3 in the parent's red.
TEST_F(ScenesTest, SubScenesShowTheOnesBeforeThemAndNoneAfter) {
    VazarIcene parent = sceneOf(1, lookOf({{1, at(1, red)}, {2, at(1, red)}, {3, at(1, red)}}));
    std::vector<VazarIcene> scenes{parent};
    for (int i = 1; i <= 3; ++i) {
        VazarIcene sub = sceneOf(1 + i, lookOf({{i, at(1, blue)}}));
        sub.parentID = parent.id;
        sub.owned = owning(i, {FixtureAttribute::color});
        scenes.push_back(sub);
    }
    put({}, scenes);
    const LookState s2 = *store().sceneLook(sid(3));
    EXPECT_EQ(s2.states.at(idOf(1)).color, blue);
    EXPECT_EQ(s2.states.at(idOf(2)).color, blue);
    EXPECT_EQ(s2.states.at(idOf(3)).color, red);
    // The base for a further sub-scene is the look after the last existing one.
    EXPECT_EQ(*store().subSceneBase(sid(1)), *store().sceneLook(sid(4)));

    // An orphaned sub-scene layers over the rig look: a scene with a parent builds on no preset.
    std::vector<VazarIcene> orphan{scenes[1]};
    put({presetOf(1, lookOf({{2, at(1, red)}}))}, orphan);
    const LookState alone = *store().sceneLook(sid(2));
    // The sub-scene owns fixture 1 alone, so red on fixture 2 could come from nowhere but the
    // preset.
    EXPECT_EQ(alone.states.at(idOf(2)), FixtureState());
}

// Preset 9 doesn't exist, so the scene falls back to the preset for its type. The copy with a
// parent gets no base preset and isn't counted among the scenes building on preset 1.
TEST_F(ScenesTest, BasePresetFallsBackFromADanglingPickToTheType) {
    LightPreset worship = presetOf(1, lookOf({{1, at(1, red)}}));
    worship.types = {SceneType::worship};
    VazarIcene picked = sceneOf(1, lookOf({}));
    picked.presetID = pid(9);
    picked.sceneType = SceneType::worship;
    // The empty map keeps the scene partial, which lets the preset's red show through its empty
    // look.
    picked.owned = OwnedAttributes{};
    VazarIcene sub = picked;
    sub.id = sid(2);
    sub.parentID = sid(1);
    put({worship}, {picked, sub});
    ASSERT_TRUE(store().basePreset(*store().scene(sid(1))));
    EXPECT_EQ(store().basePreset(*store().scene(sid(1)))->id, pid(1));
    EXPECT_FALSE(store().basePreset(*store().scene(sid(2))));
    EXPECT_EQ(store().sceneLook(sid(1))->states.at(idOf(1)), at(1, red));
    EXPECT_EQ(store().scenesBuildingOn(pid(1)).size(), 1u);
}

// Removing a preset would change the look of a partial scene built on it. The store avoids this by
// writing the full look into the scene and dropping its map.
TEST_F(ScenesTest, ChangeKeepingLooksTurnsOrphanedPartialScenesComplete) {
    LightPreset base = presetOf(1, lookOf({{1, at(1, red)}, {2, at(0.7, red)}}));
    LightPreset other = presetOf(2, lookOf({{1, at(0.3, blue)}}));
    VazarIcene onBase = sceneOf(1, lookOf({{2, at(0.1, blue)}}));
    onBase.presetID = pid(1);
    onBase.owned = owning(2, {FixtureAttribute::color});
    VazarIcene onOther = sceneOf(2, lookOf({{2, at(0.1, blue)}}));
    onOther.presetID = pid(2);
    onOther.owned = owning(2, {FixtureAttribute::color});
    put({base, other}, {onBase, onOther});
    // Copied by value before the change, since the scene and its preset are altered afterwards.
    const LookState before = *store().sceneLook(sid(1));

    store().changeKeepingLooks([](ShowFile& show) {
        std::erase_if(show.presets, [](const LightPreset& p) { return p.id == pid(1); });
        // With preset 1 erased, index 0 is the other preset, so this line has to come after the
        // erase.
        show.presets[0].look.states[idOf(1)] = at(0.9, red);
    });
    const VazarIcene& kept = *store().scene(sid(1));
    EXPECT_FALSE(kept.owned);
    EXPECT_EQ(*store().sceneLook(sid(1)), before);
    // A scene whose preset merely changed stays partial and follows it.
    EXPECT_TRUE(store().scene(sid(2))->owned);
    EXPECT_EQ(store().sceneLook(sid(2))->states.at(idOf(1)), at(0.9, red));
}

// An active scene hides the active preset, even when its ID no longer leads to a scene. In Blind
// the preset ID comes from Blind, and forcing live brings back the show's own.
TEST_F(ScenesTest, CurrentIdsAndTheirLook) {
    put({presetOf(1, lookOf({{1, at(1, red)}}))}, {sceneOf(1, lookOf({{1, at(1, blue)}}))});
    store().changeShow([](ShowFile& show) {
        show.activeSceneID = sid(1);
        show.activePresetID = pid(1);
    });
    EXPECT_EQ(store().currentSceneID(), sid(1));
    EXPECT_FALSE(store().currentPresetID());
    EXPECT_EQ(store().blindSourceLook()->states.at(idOf(1)), at(1, blue));
    // The scene is gone: the preset is not consulted.
    store().changeShow([](ShowFile& show) { show.scenes.clear(); });
    EXPECT_FALSE(store().blindSourceLook());

    store().changeShow([](ShowFile& show) { show.activeSceneID.reset(); });
    store().enterBlind();
    store().setBlindPresetID(std::nullopt);
    EXPECT_FALSE(store().currentPresetID());
    store().setForcedLive(true);
    EXPECT_EQ(store().currentPresetID(), pid(1));
}

// With nothing recalled, the look is compared with the dark rig. The check goes by values, not by
// a flag, so setting fixture 1 back to 0 counts as unmodified again, while NaN and an added
// backdrop count as changes.
TEST_F(ScenesTest, ModifiedSinceRecallWithNothingRecalled) {
    HouseZone zone;
    zone.fixtureIDs = {idOf(3)};
    store().changeShow([&](ShowFile& show) { show.houseZones = {zone}; });
    EXPECT_FALSE(store().modifiedSinceRecall());
    h.edit(3, 1);  // a house light that scenes leave alone
    EXPECT_FALSE(store().modifiedSinceRecall());
    h.edit(1, std::nan(""));
    EXPECT_TRUE(store().modifiedSinceRecall());
    h.edit(1, 0);
    EXPECT_FALSE(store().modifiedSinceRecall());
    LookState withBackdrop = store().currentLook();
    withBackdrop.backdrops = {backdropOn("main", 1)};
    store().setLook(withBackdrop);
    EXPECT_TRUE(store().modifiedSinceRecall());
}

TEST_F(ScenesTest, ModifiedSinceRecallAgainstTheRecalledScene) {
    put({}, {sceneOf(1, lookOf({{1, at(1, red)}}))});
    store().takeScene(sid(1), 0);
    EXPECT_FALSE(store().modifiedSinceRecall());
    // The scene's look doesn't list fixture 2, yet raising it still counts as a modification.
    h.edit(2, 0.5);
    EXPECT_TRUE(store().modifiedSinceRecall());
}

}  // namespace
}  // namespace lumora::test
