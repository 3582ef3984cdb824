/*
 * Checks that removing fixtures takes their ids out of all the places that can name them, and that
 * the way back restores those places. A shared show names its five fixtures in looks, effects,
 * groups, zones and mappings; tests remove some and inspect what is left. The way back is tested
 * twice: by hand, with traces taken before the removal and restored after it, and through the undo
 * registrar.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "StoreHarness.h"
#include "store/FixtureTraces.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

FixtureState removalState(double intensity) {
    FixtureState s;
    s.intensity = intensity;
    return s;
}

// Gives each effect an id of its own, so two effects over the same fixtures still count as
// different ones.
LightEffect effectOver(std::vector<QUuid> ids) {
    LightEffect e;
    e.id = QUuid::createUuid();
    e.fixtureIDs = std::move(ids);
    return e;
}

// Fixtures 1 ... 5 of one type, each named in every place a show can name a fixture.
ShowFile everywhere() {
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(4, "par");
    addType(show, type);
    // No fixture uses this type; it is there to show that a removal also clears out unused types.
    addType(show, typeOf(2, "unused"));
    std::vector<QUuid> all;
    for (int n = 1; n <= 5; ++n) {
        // Four channels each, end to end: 1, 5, 9, 13, 17.
        show.fixtures.push_back(fixtureOn(n, type, 1, 1 + 4 * (n - 1)));
        all.push_back(rigID(n));
        show.live.states[rigID(n)] = removalState(0.5);
    }
    // Removing fixture 1 empties the first effect but only shortens the second, so one show covers
    // both outcomes.
    show.live.effects = {effectOver({rigID(1)}), effectOver({rigID(1), rigID(2)})};
    VazarIcene scene;
    scene.id = rigID(100);
    // The scene and the preset hold copies of the live look, including its effects, and each copy
    // has to be cleaned separately.
    scene.look = show.live;
    scene.owned = OwnedAttributes{{rigID(1), {FixtureAttribute::intensity}}, {rigID(2), {FixtureAttribute::color}}};
    show.scenes.push_back(scene);
    LightPreset preset;
    preset.id = rigID(101);
    preset.look = show.live;
    show.presets.push_back(preset);
    show.groups.push_back({rigID(102), "All", all, std::nullopt});
    // A group of fixture 1 alone, to see what happens to a group that loses its last member.
    show.groups.push_back({rigID(103), "One", {rigID(1)}, std::nullopt});
    HouseZone zone;
    zone.fixtureIDs = all;
    show.houseZones.push_back(zone);
    BuskMapping one;
    one.id = rigID(104);
    one.target.value = BuskTarget::Fixture{rigID(1)};
    BuskMapping other;
    other.id = rigID(105);
    other.target.value = BuskTarget::Fixture{rigID(3)};
    BuskMapping allOf;
    allOf.id = rigID(106);
    allOf.target.value = BuskTarget::All{};
    // One mapping for the fixture removed, one for a fixture that stays, and one that names no
    // fixture at all.
    show.buskMappings = {one, other, allOf};
    return show;
}

// Looks among the states and in the lists of the effects; finding the id in either is enough.
bool namesFixture(const LookState& look, const QUuid& id) {
    if (look.states.contains(id)) return true;
    for (const LightEffect& e : look.effects)
        if (std::find(e.fixtureIDs.begin(), e.fixtureIDs.end(), id) != e.fixtureIDs.end()) return true;
    return false;
}

}  // namespace

TEST(ShowStoreRemoveFixtures, ScrubsEveryReferenceTheShowHolds) {
    FiledStore h;
    h.store->setShow(everywhere());
    // Entered before the removal, so that there is a blind look to clean as well.
    h.store->enterBlind();
    h.store->setSelection({rigID(1), rigID(3)});
    // Fixture 42 is not in the show: an unknown id is passed over and does not stop the removal of
    // the known one.
    h.store->removeFixtures({rigID(1), rigID(42)});

    const ShowFile& show = h.store->show();
    const QUuid gone = rigID(1);
    EXPECT_EQ(show.fixtures.size(), 4u);
    EXPECT_FALSE(namesFixture(show.live, gone));
    ASSERT_EQ(show.live.effects.size(), 1u);  // the effect of fixture 1 alone is gone
    // The effect shared with fixture 2 goes on with the one that is left.
    EXPECT_EQ(show.live.effects[0].fixtureIDs, std::vector<QUuid>{rigID(2)});
    EXPECT_FALSE(namesFixture(show.scenes[0].look, gone));
    EXPECT_FALSE(show.scenes[0].owned->contains(gone));
    EXPECT_TRUE(show.scenes[0].owned->contains(rigID(2)));
    EXPECT_FALSE(namesFixture(show.presets[0].look, gone));
    ASSERT_TRUE(h.store->blind());
    EXPECT_FALSE(namesFixture(*h.store->blind(), gone));
    EXPECT_EQ(show.groups.size(), 2u);  // an emptied group stays
    EXPECT_TRUE(show.groups[1].fixtureIDs.empty());
    EXPECT_EQ(show.groups[0].fixtureIDs.size(), 4u);
    EXPECT_EQ(show.houseZones[0].fixtureIDs.size(), 4u);
    // The mapping of fixture 1 goes as a whole, since it would have no target; the other two move
    // up in order.
    ASSERT_EQ(show.buskMappings.size(), 2u);
    EXPECT_EQ(show.buskMappings[0].id, rigID(105));
    EXPECT_EQ(h.store->selection(), std::set<QUuid>{rigID(3)});
    EXPECT_TRUE(show.profiles.contains("par"));
    EXPECT_FALSE(show.profiles.contains("unused"));  // every unused type goes, not only the removed ones'
}

TEST(ShowStoreRemoveFixtures, TheLastFixtureOfATypeTakesTheTypeAlong) {
    FiledStore h;
    h.store->setShow(everywhere());
    h.store->removeFixtures({rigID(1), rigID(2), rigID(3), rigID(4), rigID(5)});
    EXPECT_TRUE(h.store->show().profiles.empty());
    EXPECT_TRUE(h.store->show().live.states.empty());
    EXPECT_EQ(h.tasks.pending(), 1u);
}

// When a leader goes, its followers need a new one, and the lowest fixture number decides, not the
// order in the patch. A follower that goes leaves its leader and the others as they were.
TEST(ShowStoreRemoveFixtures, FollowersAreHandedToTheLowestNumberedStayer) {
    // Fixture n at index n − 1; `follows` by fixture number (0: nobody).
    struct Case {
        const char* name;
        // Zero leaves the fixture without a leader.
        std::vector<int> follows;  // for fixtures 1 ... 4
        std::set<int> removed;
        std::vector<int> expected;  // follows of the staying fixtures, in patch order
    } cases[] = {
        // Leader 1 with followers 3 (numbered 5) and 4 (numbered 3): 4 leads, 3 follows 4.
        {"leader removed", {0, 0, 1, 1}, {1}, {0, 4, 0}},
        {"leader and followers removed", {0, 0, 1, 1}, {1, 3, 4}, {0}},
        {"a follower alone", {0, 0, 1, 1}, {3}, {0, 0, 1}},
        // 1 follows 2, 2 follows 3: removing 2 hands nothing on; 1 keeps its broken link.
        {"middle of a chain", {2, 3, 0, 0}, {2}, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        FiledStore h;
        ShowFile show = ShowFile::empty();
        const FixtureProfile type = typeOf(4, "par");
        addType(show, type);
        const int numbers[] = {1, 2, 5, 3};  // fixture 3 is numbered 5, fixture 4 numbered 3
        for (int n = 1; n <= 4; ++n) {
            PatchedFixture f = fixtureOn(n, type, 1, 10 * n);
            // Replaces the number that fixtureOn gave, while the id stays rigID(n). Number and
            // patch order then disagree, and the test can tell which of them picks the new leader.
            f.number = numbers[n - 1];
            if (c.follows[size_t(n - 1)]) f.follows = rigID(c.follows[size_t(n - 1)]);
            show.fixtures.push_back(f);
        }
        h.store->setShow(std::move(show));
        std::set<QUuid> ids;
        for (int n : c.removed) ids.insert(rigID(n));
        h.store->removeFixtures(ids);
        // rigID keeps its argument in data1, so a link reads back as the plain fixture number the
        // cases use.
        std::vector<int> follows;
        for (const PatchedFixture& f : h.store->show().fixtures)
            follows.push_back(f.follows ? int(f.follows->data1) : 0);
        EXPECT_EQ(follows, c.expected) << c.name;
    }
}

// A removal followed by restoring its traces must give back an equal show, whatever the set
// removed.
TEST(ShowStoreRemoveFixtures, TheirTracesPutEveryReferenceBack) {
    // Fixture 1 empties one effect, 1 and 2 empty both, 2 and 4 empty none, and all five leave
    // nothing in the patch.
    const std::set<QUuid> cases[] = {
        {rigID(1)},
        {rigID(1), rigID(2)},
        {rigID(2), rigID(4)},
        {rigID(1), rigID(2), rigID(3), rigID(4), rigID(5)},
    };
    for (const std::set<QUuid>& ids : cases) {
        SCOPED_TRACE(ids.size());
        StoreHarness h;
        h.store->setShow(everywhere());
        h.store->enterBlind();
        const ShowFile whole = h.store->show();
        const LookState blind = h.store->blind().value();
        // Has to be taken before the removal, while the show and the blind look still hold the
        // references to be recorded.
        const FixtureTraces traces = tracesOf(whole, blind, ids);
        h.store->removeFixtures(ids);

        // The test puts fixtures and types back itself; the traces bring only the references to
        // them.
        h.store->changeShow([&](ShowFile& s) {
            s.fixtures = whole.fixtures;
            s.profiles = whole.profiles;
            restoreTraces(s, traces);
        });
        // Compares the whole show first; the checks after it repeat single parts, so a failure
        // points to the part that differs.
        EXPECT_TRUE(h.store->show() == whole);
        EXPECT_EQ(h.store->show().buskMappings, whole.buskMappings);
        EXPECT_EQ(h.store->show().live, whole.live);
        EXPECT_EQ(h.store->show().scenes, whole.scenes);
        // Blind is not part of the show, so its part is restored on a copy and compared on its
        // own.
        LookState back = h.store->blind().value();
        restoreLookPart(back, traces.blind.value(), ids);
        EXPECT_EQ(back, blind);
    }
}

// Between removal and restoring, the operator goes on working. Restoring must neither revive what
// was deleted in the meantime nor overwrite what was set.
TEST(ShowStoreRemoveFixtures, TracesLeaveAloneWhatWasDeletedOrSetSince) {
    StoreHarness h;
    h.store->setShow(everywhere());
    const std::set<QUuid> ids{rigID(1)};
    // Blind is not on here, so there is no blind look to trace.
    const FixtureTraces traces = tracesOf(h.store->show(), std::nullopt, ids);
    h.store->removeFixtures(ids);
    FixtureState since;
    since.intensity = 0.9;
    // Deletes the scene, the effects and the group of all five, and gives fixture 1 a new live
    // state. The group of fixture 1 alone remains, emptied by the removal.
    h.store->changeShow([&](ShowFile& s) {
        s.scenes.clear();
        s.live.effects.clear();  // the effect that kept fixture 2 is deleted
        s.live.states[rigID(1)] = since;
        s.groups.erase(s.groups.begin());
    });
    h.store->changeShow([&](ShowFile& s) { restoreTraces(s, traces); });
    const ShowFile& show = h.store->show();
    // The newer 0.9 wins over the 0.5 kept in the traces.
    EXPECT_EQ(show.live.states.at(rigID(1)), since);
    // Only the effect that went with fixture 1 alone comes back.
    ASSERT_EQ(show.live.effects.size(), 1u);
    EXPECT_EQ(show.live.effects[0].fixtureIDs, std::vector<QUuid>{rigID(1)});
    EXPECT_TRUE(show.scenes.empty());
    ASSERT_EQ(show.groups.size(), 1u);
    // This group still exists, so fixture 1 returns to it; the deleted group of all five does not
    // come back.
    EXPECT_EQ(show.groups[0].fixtureIDs, std::vector<QUuid>{rigID(1)});
    EXPECT_EQ(show.buskMappings.size(), 3u);
}

// The same way back as with the traces, but through one undo step that also covers fixtures,
// types, followers and selection.
TEST(ShowStoreRemoveFixtures, UndoPutsTheFixturesAndEveryReferenceBackAndRedoRemovesAgain) {
    FiledStore h;
    ShowFile show = everywhere();
    // Removing fixture 1 now also has to hand on a follower, and undo has to restore that link.
    show.fixtures[2].follows = rigID(1);  // fixture 3 shares fixture 1's address
    show.fixtures[2].address = 1;
    show.profiles.erase("unused");  // a removal takes every unused type along, not only the removed ones'
    h.store->setShow(show);
    // Read back from the store, so the comparisons below are with what it really held before the
    // removal.
    const ShowFile before = h.store->show();
    // One fixture that is about to go and one that stays: undo has to bring back both as selected.
    h.store->setSelection({rigID(1), rigID(4)});
    const auto undo = std::make_shared<UndoRegistrar>();
    h.store->removeFixtures({rigID(1), rigID(2)}, undo);
    ASSERT_EQ(h.store->show().fixtures.size(), 3u);
    // As the only follower, fixture 3 becomes a leader itself.
    EXPECT_FALSE(h.store->fixture(rigID(3))->follows);  // handed on while its leader is gone
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoName(), "Remove");

    undo->undo();
    EXPECT_EQ(h.store->show(), before);
    EXPECT_EQ(h.store->selection(), (std::set<QUuid>{rigID(1), rigID(4)}));

    undo->redo();
    EXPECT_EQ(h.store->show().fixtures.size(), 3u);
    EXPECT_FALSE(h.store->fixture(rigID(1)));
    // Undoing once more after the redo shows that the redo has left a complete step behind it.
    undo->undo();
    EXPECT_EQ(h.store->show(), before);
}
