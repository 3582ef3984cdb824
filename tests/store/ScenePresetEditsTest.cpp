/*
 * Edits presets and scenes through a ShowStore and checks what each edit does to the full looks
 * that presetLook and sceneLook resolve to. A test loads its own presets and scenes with put(),
 * edits them, then reads the store back. The rule running through the file is that changing what a
 * preset or scene builds on may change what it owns, but not what it shows. The last two tests
 * check that rule over seeded random shows instead of hand-made ones.
 */
#include <random>

#include <gtest/gtest.h>

#include "ScenesHarness.h"
#include "model/look/LookLayering.h"

namespace lumora::test {
namespace {


// GoogleTest builds a new instance for each test, so every test starts from its own store with
// three patched heads and nothing left by another test.
struct EditsTest : ::testing::Test {
    EditsTest() { h.patchHeads(3); }
    ShowStore& store() { return h.store(); }
    // Starts from a copy of the current show and replaces just the two lists, so whatever else the
    // show holds is carried over. Both lists are replaced whole: put({}, {}) empties them.
    void put(std::vector<LightPreset> presets, std::vector<VazarIcene> scenes) {
        ShowFile show = store().show();
        show.presets = std::move(presets);
        show.scenes = std::move(scenes);
        store().setShow(std::move(show));
    }
    std::vector<QUuid> sceneOrder() {
        std::vector<QUuid> ids;
        for (const VazarIcene& s : store().show().scenes) ids.push_back(s.id);
        return ids;
    }
    // Copies the resolved looks, keyed by scene id, so a snapshot taken before an edit still
    // compares correctly after scenes were reordered. The dereference relies on sceneLook having a
    // value for every scene in the show.
    std::map<QUuid, LookState> allSceneLooks() {
        std::map<QUuid, LookState> looks;
        for (const VazarIcene& s : store().show().scenes) looks[s.id] = *store().sceneLook(s.id);
        return looks;
    }
    LookHarness h;
};

TEST_F(EditsTest, PresetsListOrderAndDepths) {
    LightPreset a = presetOf(1, {}), b = presetOf(2, {}), orphan = presetOf(3, {}), child = presetOf(4, {});
    a.parentID = pid(2);
    // Presets 1 and 2 now name each other as parent, so neither is a root.
    b.parentID = pid(1);
    orphan.parentID = pid(99);
    child.parentID = pid(3);
    put({a, b, orphan, child}, {});
    std::vector<std::pair<QUuid, int>> listed;
    for (const auto& [p, depth] : store().presetsInOrder()) listed.emplace_back(p.id, depth);
    // A preset whose parent is missing counts as a root, so 3 leads at depth 0 with 4 below it.
    // The loop has no root, yet both its presets must be listed once: it comes last, entered at 1,
    // with 2 at depth 1.
    EXPECT_EQ(listed, (std::vector<std::pair<QUuid, int>>{{pid(3), 0}, {pid(4), 1}, {pid(1), 0}, {pid(2), 1}}));
    put({}, {});
    EXPECT_TRUE(store().presetsInOrder().empty());
}

TEST_F(EditsTest, NewPresetsFromLiveAndBasedOnOthers) {
    put({presetOf(1, lookOf({{1, at(1, red)}}))}, {});
    // An unknown base yields no preset at all, and the empty task queue shows that the refused
    // call scheduled nothing.
    EXPECT_FALSE(store().newPresetBasedOn(pid(9), "x"));
    EXPECT_EQ(h.harness.tasks.pending(), 0u);

    h.edit(2, 1);
    // An unknown parent id is handled differently here: the preset is still made and becomes
    // active, but it has no parent and no owned set, so it stands on its own.
    const LightPreset loose = store().newPresetFromLive("Loose", pid(9));
    EXPECT_FALSE(loose.parentID);
    EXPECT_FALSE(loose.owned);
    EXPECT_EQ(store().show().activePresetID, loose.id);

    const std::optional<LightPreset> child = store().newPresetBasedOn(pid(1), "Preset 1 2");
    ASSERT_TRUE(child);
    EXPECT_EQ(*store().presetLook(child->id), *store().presetLook(pid(1)));
    // Recording a change into the parent reaches the child.
    store().changeShow([](ShowFile& show) { show.presets[0].look.states[idOf(1)] = at(0.5, blue); });
    EXPECT_EQ(store().presetLook(child->id)->states.at(idOf(1)), at(0.5, blue));
    EXPECT_EQ(store().show().activePresetID, child->id);
}

TEST_F(EditsTest, PresetEditorSaves) {
    LightPreset a = presetOf(1, lookOf({{1, at(1, red)}}));
    LightPreset b = presetOf(2, lookOf({{1, at(1, blue)}}));
    // Preset 2 starts with two scene types so that one can be taken from it while the other stays.
    b.types = {SceneType::worship, SceneType::video};
    LightPreset c = presetOf(3, lookOf({{2, at(1, blue)}}));
    c.parentID = pid(1);
    // Preset 3 owns only fixture 2's intensity and color, so fixture 1 comes from its parent.
    c.owned = owning(2, {FixtureAttribute::intensity, FixtureAttribute::color});
    VazarIcene picked = sceneOf(1, {});
    picked.presetID = pid(1);
    put({a, b, c}, {picked, sceneOf(2, {})});

    // Building on its own child is refused: the parent stays.
    LightPreset edited = a;
    edited.parentID = pid(3);
    edited.types = {SceneType::worship};
    edited.look = lookOf({{3, at(1, blue)}});  // the editor's copy of the look never counts
    // Only the new parent is turned down, because 3 already builds on 1 and the two would form a
    // loop. The types in the same edit still take effect.
    store().updatePreset(edited);
    EXPECT_FALSE(store().preset(pid(1))->parentID);
    EXPECT_EQ(store().preset(pid(1))->look, a.look);
    // A scene type belongs to one preset at a time: giving worship to preset 1 takes it from
    // preset 2, which keeps video.
    EXPECT_EQ(store().preset(pid(2))->types, std::vector<SceneType>{SceneType::video});
    // Called without a set of scenes, updatePreset leaves the scenes' own preset picks as they
    // were.
    EXPECT_EQ(store().scene(sid(1))->presetID, pid(1));

    // A new parent keeps the full look.
    const LookState before = *store().presetLook(pid(3));
    LightPreset moved = *store().preset(pid(3));
    moved.parentID = pid(2);
    store().updatePreset(moved, std::set<QUuid>{sid(2)});
    EXPECT_EQ(store().preset(pid(3))->parentID, pid(2));
    // Preset 1 has fixture 1 in red and preset 2 has it in blue. To look the same under its new
    // parent, preset 3 must now own that color as well.
    EXPECT_EQ(*store().presetLook(pid(3)), before);
    EXPECT_EQ(store().scene(sid(2))->presetID, pid(3));

    // An empty set is not the same as no set: it says that no scene picks this preset, so scene 1
    // loses its pick.
    store().updatePreset(*store().preset(pid(1)), std::set<QUuid>{});
    EXPECT_FALSE(store().scene(sid(1))->presetID);
}

TEST_F(EditsTest, DeletingAPresetKeepsEveryLook) {
    LightPreset root = presetOf(1, lookOf({{1, at(1, red)}, {2, at(1, red)}}));
    root.types = {SceneType::worship};
    LightPreset child = presetOf(2, lookOf({{2, at(0.5, blue)}}));
    child.parentID = pid(1);
    child.owned = owning(2, {FixtureAttribute::intensity, FixtureAttribute::color});
    LightPreset speaking = presetOf(3, lookOf({{3, at(1, blue)}}));
    speaking.types = {SceneType::speaking};
    VazarIcene byType = sceneOf(1, lookOf({{3, at(1, red)}}));
    // This scene picks no preset, so it builds on the one that serves its type, which is preset 1
    // for worship.
    byType.sceneType = SceneType::worship;
    byType.owned = owning(3, {FixtureAttribute::intensity, FixtureAttribute::color});
    VazarIcene pickedRoot = byType;
    pickedRoot.id = sid(2);
    pickedRoot.sceneType = SceneType::speaking;
    // An explicit pick wins over the type, so this speaking scene builds on preset 1 and not on
    // preset 3 for as long as the pick lasts.
    pickedRoot.presetID = pid(1);
    VazarIcene complete = sceneOf(3, lookOf({{1, at(0.2, blue)}}));
    complete.presetID = pid(1);
    put({root, child, speaking}, {byType, pickedRoot, complete});
    store().changeShow([](ShowFile& show) { show.activePresetID = pid(1); });
    ShowStore::Cue cue;
    cue.presetID = pid(1);
    store().setLastCue(cue);
    // Both snapshots have to be taken before the delete, since afterwards the base they were
    // resolved through is gone.
    const LookState childBefore = *store().presetLook(pid(2));
    const std::map<QUuid, LookState> scenesBefore = allSceneLooks();

    store().deletePreset(pid(1));
    EXPECT_FALSE(store().preset(pid(1)));
    EXPECT_FALSE(store().preset(pid(2))->parentID);
    // With no parent left to build on, the child becomes complete: it loses its owned set and has
    // to hold fixture 1 itself, which it had been getting from the root.
    EXPECT_FALSE(store().preset(pid(2))->owned);
    EXPECT_EQ(*store().presetLook(pid(2)), childBefore);
    EXPECT_EQ(allSceneLooks(), scenesBefore);
    // No remaining preset serves worship, so this scene has no base and turns complete.
    EXPECT_FALSE(store().scene(sid(1))->owned);
    EXPECT_TRUE(store().scene(sid(2))->owned);  // rebased onto its type's preset
    EXPECT_FALSE(store().scene(sid(2))->presetID);
    EXPECT_FALSE(store().scene(sid(3))->presetID);
    EXPECT_FALSE(store().scene(sid(3))->owned);
    // The active preset and the last cue must also let go of the deleted id, or they would name a
    // preset that no longer exists.
    EXPECT_FALSE(store().show().activePresetID);
    EXPECT_FALSE(store().lastCue()->presetID);
}

TEST_F(EditsTest, DeletingScenesTakesSubScenesAndTheirTriggers) {
    VazarIcene a = sceneOf(1, {}), a1 = sceneOf(2, {}), a2 = sceneOf(3, {}), b = sceneOf(4, {});
    a1.parentID = a2.parentID = sid(1);
    put({}, {a, a1, a2, b});
    const auto trigger = [](MidiTrigger::Action action) {
        MidiTrigger t;
        t.id = QUuid::createUuid();
        t.action = std::move(action);
        return t;
    };
    store().changeShow([&](ShowFile& show) {
        // The active scene is a sub-scene of the one to be deleted, so it disappears indirectly
        // and the active id has to be cleared with it.
        show.activeSceneID = sid(2);
        show.midiTriggers = {trigger({MidiTrigger::Action::Scene{sid(3)}}), trigger({MidiTrigger::Action::Tap{}}),
                             trigger({MidiTrigger::Action::Scene{sid(4)}})};
    });
    store().deleteScene(sid(1));
    EXPECT_EQ(sceneOrder(), std::vector<QUuid>{sid(4)});
    // The trigger for sub-scene 3 goes with its scene. The Tap trigger and the one for scene 4
    // stay, which leaves two.
    EXPECT_EQ(store().show().midiTriggers.size(), 2u);
    EXPECT_FALSE(store().show().activeSceneID);
}

TEST_F(EditsTest, MovingScenesKeepsGroupsAndEveryScene) {
    VazarIcene a = sceneOf(1, {}), a1 = sceneOf(2, {}), b = sceneOf(3, {}), deep = sceneOf(4, {}),
               lost = sceneOf(5, {});
    a1.parentID = sid(1);
    deep.parentID = sid(2);  // under a sub-scene: no operation makes one, but a file may hold it
    lost.parentID = sid(99);
    // An empty owned set means a partial scene that owns nothing, whereas no owned set means a
    // complete scene. The checks at the end rely on this difference.
    lost.owned = OwnedAttributes{};
    put({}, {a, a1, b, deep, lost});
    store().moveScenes({1}, 4);  // the sub-scene away from its parent
    const std::vector<QUuid> order = sceneOrder();
    // Asserted before indexing, and it also proves that regrouping dropped no scene, not even
    // those with an odd or missing parent.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], sid(1));
    EXPECT_EQ(order[1], sid(2));
    // A scene whose parent doesn't exist ends up top-level and complete, because there is nothing
    // left for it to build on.
    EXPECT_FALSE(store().scene(sid(5))->parentID);
    EXPECT_FALSE(store().scene(sid(5))->owned);
    EXPECT_TRUE(store().scene(sid(4)));
}

TEST_F(EditsTest, RegroupingAndDuplicatingKeepFullLooks) {
    VazarIcene p = sceneOf(1, lookOf({{1, at(1, red)}, {2, at(1, red)}}));
    VazarIcene p1 = sceneOf(2, lookOf({{1, at(0.5, blue)}}));
    p1.parentID = sid(1);
    p1.owned = owning(1, {FixtureAttribute::intensity, FixtureAttribute::color});
    VazarIcene x = sceneOf(3, lookOf({{1, at(0.5, blue)}, {2, at(0.2, red)}}));
    put({}, {p, p1, x});
    const LookState xBefore = *store().sceneLook(sid(3));

    store().makeSubScene(sid(1), sid(3));  // has sub-scenes: refused
    store().makeSubScene(sid(3), sid(3));
    // Covers both refusals at once: a scene with sub-scenes can't become one, and a scene can't be
    // put under itself.
    EXPECT_EQ(sceneOrder(), (std::vector<QUuid>{sid(1), sid(2), sid(3)}));

    store().makeSubScene(sid(3), sid(1));
    EXPECT_EQ(store().scene(sid(3))->parentID, sid(1));
    EXPECT_EQ(*store().sceneLook(sid(3)), xBefore);
    // A sub-scene builds on the one before it, not on the parent alone. Scene 2 already shows
    // fixture 1 at 0.5 blue and passes on fixture 2 at 1 red, so scene 3 differs only in fixture
    // 2's intensity, 0.2 against 1. Measured against scene 1, fixture 1 would have to be owned
    // too.
    EXPECT_EQ(*store().scene(sid(3))->owned, owning(2, {FixtureAttribute::intensity}));

    store().duplicateScene(sid(1));
    // Only the scene itself is duplicated, not its two sub-scenes, and the copy goes after the
    // whole group, at index 3.
    ASSERT_EQ(sceneOrder().size(), 4u);
    const VazarIcene& copy = store().show().scenes[3];
    EXPECT_EQ(copy.name, "Scene 1 copy");
    EXPECT_EQ(*store().sceneLook(copy.id), *store().sceneLook(sid(1)));

    store().detachSubScene(sid(3));
    EXPECT_EQ(sceneOrder().back(), sid(3));
    // Once detached, the scene has no group to build on, so it becomes complete again with the
    // look it had at the start.
    EXPECT_FALSE(store().scene(sid(3))->owned);
    EXPECT_EQ(*store().sceneLook(sid(3)), xBefore);
}

TEST_F(EditsTest, SavingScenesOverPresetsAndParents) {
    put({presetOf(1, lookOf({{1, at(1, red)}}))}, {});
    store().applyPreset(pid(1), 0);
    h.edit(2, 1);
    const VazarIcene saved = store().saveLiveAsScene("Welcome", {});
    EXPECT_EQ(saved.presetID, pid(1));
    // The scene builds on the preset that was recalled and owns just what was edited since, so
    // later changes to the preset's other attributes can still reach it.
    EXPECT_EQ(*saved.owned, owning(2, {FixtureAttribute::intensity}));
    EXPECT_EQ(saved.fadeSeconds, 2);
    EXPECT_TRUE(saved.moveInBlack);
    EXPECT_EQ(store().show().activeSceneID, saved.id);
    EXPECT_FALSE(store().show().activePresetID);

    const VazarIcene first = store().saveLiveAsScene("One", {}, saved.id);
    h.edit(3, 1);
    const VazarIcene second = store().saveLiveAsScene("Two", {}, saved.id);
    EXPECT_EQ(*second.owned, owning(3, {FixtureAttribute::intensity}));
    EXPECT_EQ(sceneOrder(), (std::vector<QUuid>{saved.id, first.id, second.id}));
    // A sub-scene saved live is held.
    ASSERT_TRUE(store().heldByHand());
    EXPECT_EQ(store().heldByHand()->sceneID, second.id);

    // A complete scene given a preset in its editor keeps its look and turns partial.
    const VazarIcene full = store().saveLiveAsScene("Full", {}, sid(77));
    EXPECT_FALSE(full.owned);
    const LookState before = *store().sceneLook(full.id);
    VazarIcene edited = full;
    edited.presetID = pid(1);
    store().updateScene(edited);
    EXPECT_TRUE(store().scene(full.id)->owned);
    EXPECT_EQ(*store().sceneLook(full.id), before);

    FieldLog log(store());
    VazarIcene stranger = full;
    stranger.id = sid(88);
    store().updateScene(stranger);
    // The log is opened after the earlier edits, so a total of zero means that updating a scene
    // the show doesn't hold changed nothing.
    EXPECT_EQ(log.total(), 0);
}

// Random shows: presets in chains (loops included), partial, complete and sub-scenes.
struct RandomShow {
    explicit RandomShow(unsigned seed) : rng(seed) {}

    // Values come from very short lists, so two random looks often agree on an attribute. A rebase
    // therefore meets equal values as well as differing ones.
    FixtureState randomState() {
        static const std::vector<RGB> colors{{1, 0, 0}, {0, 0, 1}, {1, 1, 1}};
        FixtureState s;
        s.intensity = pick({0.0, 0.5, 1.0});
        s.color = colors[size_t(rng() % colors.size())];
        s.pan = pick({0.0, 30.0});
        s.zoom = pick({0.5, 0.2});
        if (rng() % 4 == 0) s.picks[QStringLiteral("gobo")] = 10;
        return s;
    }
    LookState randomLook(int fixtures) {
        LookState look;
        for (int f = 1; f <= fixtures; ++f)
            if (rng() % 3) look.states[idOf(f)] = randomState();
        if (rng() % 3 == 0) {
            Backdrop b;
            b.canvas = rng() % 2 ? QStringLiteral("main") : QStringLiteral("side");
            b.opacity = pick({0.5, 1.0});
            look.backdrops.push_back(b);
        }
        return look;
    }
    // Gives no set (complete) one time in three, otherwise a set that may be empty, and a fixture
    // in it may have an empty list of groups. All of these forms have to survive a rebase.
    std::optional<OwnedAttributes> randomOwned(int fixtures) {
        if (rng() % 3 == 0) return std::nullopt;
        OwnedAttributes owned;
        for (int f = 1; f <= fixtures; ++f)
            if (rng() % 2) {
                std::vector<FixtureAttribute> groups;
                for (const auto& e : fixtureAttributeNames)
                    if (rng() % 2) groups.push_back(e.value);
                owned[idOf(f)] = groups;
            }
        return owned;
    }
    // The list must not be empty, as its size is the divisor.
    double pick(std::initializer_list<double> values) { return *(values.begin() + rng() % values.size()); }

    std::pair<std::vector<LightPreset>, std::vector<VazarIcene>> make(int fixtures) {
        std::vector<LightPreset> presets;
        const int nPresets = 1 + int(rng() % 5);
        for (int i = 1; i <= nPresets; ++i) {
            LightPreset p = presetOf(i, randomLook(fixtures));
            // Parents come earlier or dangle: loops are covered by the chain tests.
            if (rng() % 2) {
                // For i = 3, r is 0, 1 or 2: 0 gives the missing parent 99, the others an earlier
                // preset. A parent never has a higher or equal number, so no loop can form here.
                const int r = int(rng() % unsigned(i));
                p.parentID = r == 0 ? pid(99) : pid(r);
            }
            p.owned = randomOwned(fixtures);
            // The first three presets take one type each, so no two serve the same type. With
            // fewer than three presets, some types have none.
            if (i <= 3) p.types = {SceneType(i - 1)};
            presets.push_back(p);
        }
        std::vector<VazarIcene> scenes;
        std::optional<QUuid> lastTop;
        for (int i = 1; i <= 8; ++i) {
            VazarIcene s = sceneOf(i, randomLook(fixtures));
            s.owned = randomOwned(fixtures);
            if (lastTop && rng() % 3 == 0) {
                s.parentID = lastTop;
                // Sub-scenes are partial, so one drawn as complete gets an empty set instead.
                if (!s.owned) s.owned = OwnedAttributes{};
            } else {
                // The range goes one past the last preset: with two presets the pick is 1, 2 or 3,
                // and 3 doesn't exist.
                if (rng() % 2) s.presetID = pid(1 + int(rng() % (nPresets + 1)));
                if (rng() % 2) s.sceneType = SceneType(rng() % 3);
                lastTop = s.id;
            }
            scenes.push_back(s);
        }
        return {presets, scenes};
    }

    // Tests go on drawing their own choices from this generator after make(), so one seed fixes
    // the show and the edits. Adding or reordering a draw changes every case that follows it.
    std::mt19937 rng;
};

TEST_F(EditsTest, LayeringASavedResultOverItsBaseGivesItBack) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        RandomShow random(seed);
        // Over the patched fixtures: rig looks hold every one of them.
        const LookState full = store().rigLook(random.randomLook(3));
        const LookState base = store().rigLook(random.randomLook(3));
        VazarIcene saved;
        // rebase puts into saved what full needs over base, and layer applies that to a copy of
        // base. Exact equality shows that the pair neither loses nor adds anything.
        layering::rebase(saved, full, base);
        LookState again = base;
        layering::layer(saved, again);
        ASSERT_EQ(again, full) << "seed " << seed;
    }
}

TEST_F(EditsTest, EveryRebaseKeepsEveryScenesFullLook) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        RandomShow random(seed);
        auto [presets, scenes] = random.make(3);
        put(presets, scenes);
        const auto check = [&](const char* step) {
            // The step name is captured by copy because the outer lambda has already returned when
            // this one runs. A failed ASSERT leaves only this lambda, so the steps after it still
            // run.
            return [&, step](const std::map<QUuid, LookState>& before) {
                for (const auto& [id, look] : before)
                    if (store().scene(id)) {
                        ASSERT_EQ(*store().sceneLook(id), look) << step << " seed " << seed;
                    }
            };
        };
        // Taken once per seed and not renewed between steps, so each check also catches a drift
        // left by an earlier step.
        std::map<QUuid, LookState> before = allSceneLooks();

        // Some preset given a new parent (or none): nothing shows differently.
        const LightPreset& target = store().show().presets[random.rng() % store().show().presets.size()];
        // Edits a copy, since target refers to a preset inside the show that updatePreset is about
        // to change.
        LightPreset edited = target;
        // The drawn parent may be missing, the preset itself or one of its descendants, so refused
        // edits are covered along with accepted ones.
        edited.parentID = random.rng() % 2 ? std::optional(pid(1 + int(random.rng() % 5))) : std::nullopt;
        store().updatePreset(edited);
        check("updatePreset")(before);

        store().keepCompleteLook(sid(1 + int(random.rng() % 8)));
        check("keepCompleteLook")(before);

        std::set<QUuid> all;
        for (const VazarIcene& s : store().show().scenes) all.insert(s.id);
        store().buildOnPresets(all);
        check("buildOnPresets")(before);

        // The show may have fewer than five presets, so this can name one that doesn't exist, and
        // the looks must hold then too.
        store().deletePreset(pid(1 + int(random.rng() % 5)));
        check("deletePreset")(before);

        // A top-level scene without sub-scenes joins another group at its end.
        for (const VazarIcene& s : store().show().scenes) {
            if (s.parentID || !store().subScenes(s.id).empty()) continue;
            // The ids are copied and both loops are left right after the move, because
            // makeSubScene changes the list they are walking.
            const QUuid moving = s.id;
            for (const VazarIcene& p : store().show().scenes)
                if (!p.parentID && p.id != moving) {
                    const QUuid parent = p.id;
                    store().makeSubScene(moving, parent);
                    check("makeSubScene")(before);
                    break;
                }
            break;
        }
    }
}

}  // namespace
}  // namespace lumora::test
