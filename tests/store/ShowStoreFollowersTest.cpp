/*
 * Tests fixtures that share an address by following a leader: joining them, giving them addresses
 * of their own, syncing, handing on when the leader is removed, and readdressing with undo.
 * lampRig builds a small patch whose ids count from 1 in patch order, the test acts on the store
 * by id, and then reads back follows, addresses and look states. A field log and the number of
 * pending tasks show whether a call reported or saved anything. Joined followers point straight at
 * the leader and take on its address and live state.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "StoreHarness.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

FixtureState followerState(double intensity) {
    FixtureState s;
    s.intensity = intensity;
    return s;
}

// In the lists below, {5, 2, 1, 4} is number 5 at universe 2, address 1, following the fourth lamp
// of the list, whatever that lamp's number is.
struct Lamp {
    int number;
    int universe, address;
    int follows = 0;  // by fixture id number; 0: nobody
};

// Fixture i of `lamps` gets id rigID(i + 1); its number is the lamp's own.
ShowFile lampRig(const std::vector<Lamp>& lamps, int channels = 8) {
    // All lamps share one profile, so the channel count sets the block size: with 8 channels,
    // blocks packed from 1 start at 1, 9 and 17.
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(channels, "lamp");
    addType(show, type);
    for (size_t i = 0; i < lamps.size(); ++i) {
        PatchedFixture f = fixtureOn(int(i) + 1, type, lamps[i].universe, lamps[i].address);
        f.number = lamps[i].number;
        // The id is derived from the position, so a lamp may follow one that comes later in the
        // list.
        if (lamps[i].follows) f.follows = rigID(lamps[i].follows);
        show.fixtures.push_back(f);
    }
    return show;
}

}  // namespace

TEST(ShowStoreOneAddress, TheKeeperIsTheLeaderOrTheLowestNumber) {
    // In the first row the numbers are 7, 3 and 5, so fixture 2 keeps 1/20. In the second, fixture
    // 3 has the lowest number, but chosen fixture 2 already follows 4, so 4 keeps its address
    // although it was not chosen itself. Equal numbers fall back to patch order.
    struct Case {
        const char* name;
        std::vector<Lamp> lamps;
        std::set<int> chosen;
        int root;  // every chosen fixture but the root follows it afterwards
        std::pair<int, int> address;
    } cases[] = {
        {"lowest number keeps", {{7, 1, 1}, {3, 1, 20}, {5, 2, 1}}, {1, 2, 3}, 2, {1, 20}},
        {"a chosen follower's leader keeps", {{7, 1, 1}, {5, 2, 1, 4}, {1, 1, 30}, {9, 3, 3}}, {1, 2, 3}, 4, {3, 3}},
        {"equal numbers: earlier in the patch keeps", {{4, 1, 50}, {4, 1, 60}}, {1, 2}, 1, {1, 50}},
    };
    for (const Case& c : cases) {
        FiledStore h;
        ShowFile show = lampRig(c.lamps);
        const QUuid rootID = rigID(c.root);
        // The root's 0.7 differs from the 0.1 of the others, so a copied live state can be told
        // from one left alone.
        show.live.states[rootID] = followerState(0.7);
        for (const auto& chosen : c.chosen)
            if (chosen != c.root) show.live.states[rigID(chosen)] = followerState(0.1);
        LightPreset preset;
        preset.look = show.live;
        // The preset has states for the joining fixtures but none for the root.
        preset.look.states.erase(rootID);
        show.presets.push_back(preset);
        h.store->setShow(std::move(show));
        std::set<QUuid> ids;
        for (int n : c.chosen) ids.insert(rigID(n));
        h.store->putOnOneAddress(ids);
        for (int n : c.chosen) {
            const PatchedFixture* f = h.store->fixture(rigID(n));
            SCOPED_TRACE(std::string(c.name) + " fixture " + std::to_string(n));
            if (n != c.root) {
                EXPECT_EQ(f->follows, rootID);
                EXPECT_EQ(h.store->show().live.states.at(f->id), h.store->show().live.states.at(rootID));
                // Followers match the root in presets as well: where it has no state, theirs are
                // removed.
                EXPECT_FALSE(h.store->show().presets[0].look.states.contains(f->id));
            }
            EXPECT_EQ(std::pair(f->universe, f->address), c.address);
        }
    }
}

TEST(ShowStoreOneAddress, JoiningAFixtureWithFollowersFlattensTheChain) {
    FiledStore h;
    // 2 follows 3; joining 3 to 1 makes both follow 1.
    h.store->setShow(lampRig({{1, 1, 1}, {2, 1, 9, 3}, {3, 1, 9}}));
    // Only 3 is named, but 2 follows it and has to come along; otherwise 2 would follow a fixture
    // that is itself a follower.
    h.store->joinAddress({rigID(3)}, rigID(1));
    EXPECT_EQ(h.store->fixture(rigID(2))->follows, rigID(1));
    EXPECT_EQ(h.store->fixture(rigID(3))->follows, rigID(1));
    EXPECT_EQ(h.store->fixture(rigID(2))->address, 1);

    // The log is attached after the setup, so it counts just the two calls that must do nothing.
    FieldLog log(*h.store);
    h.store->putOnOneAddress({rigID(1)});  // fewer than two
    h.store->joinAddress({rigID(2)}, rigID(77));  // no keeper
    EXPECT_EQ(log.total(), 0);
}

TEST(ShowStoreOwnAddress, FollowersGetTheNextFreeBlocks) {
    FiledStore h;
    h.store->setShow(lampRig({{1, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 1}}));
    // The leader uses 1 to 8, so fixture 2 gets 9. Its new block must count as used before fixture
    // 3 is placed, or both would land on 9.
    h.store->giveOwnAddress({rigID(2), rigID(3)});
    EXPECT_EQ(h.store->fixture(rigID(2))->address, 9);
    EXPECT_EQ(h.store->fixture(rigID(3))->address, 17);
    EXPECT_FALSE(h.store->fixture(rigID(2))->follows);
    // Two fixtures were moved, yet a single save is pending.
    EXPECT_EQ(h.tasks.pending(), 1u);

    FiledStore quiet;
    quiet.store->setShow(lampRig({{1, 1, 1}}));
    FieldLog log(*quiet.store);
    // Fixture 1 follows nobody and already has its own address, so nothing is reported or saved.
    quiet.store->giveOwnAddress({rigID(1)});
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(quiet.tasks.pending(), 0u);
}

TEST(ShowStoreFollowerSync, ReportsWhetherAnyAddressMoved) {
    FiledStore h;
    // Two lamps on the same address without a follow link are left alone; sharing an address does
    // not make a follower.
    h.store->setShow(lampRig({{1, 1, 1}, {2, 1, 1}}));
    EXPECT_FALSE(h.store->syncFollowerAddresses());
    h.store->setShow(lampRig({{1, 1, 1}, {2, 1, 1, 1}}));
    EXPECT_FALSE(h.store->syncFollowerAddresses());
    // The follower is patched at 3/40 while its leader sits at 1/1. setShow keeps that mismatch,
    // and the sync pulls the follower over.
    h.store->setShow(lampRig({{1, 1, 1}, {2, 3, 40, 1}}));
    EXPECT_TRUE(h.store->syncFollowerAddresses());
    EXPECT_EQ(std::pair(h.store->fixture(rigID(2))->universe, h.store->fixture(rigID(2))->address), std::pair(1, 1));
}

TEST(ShowStoreFollowAddress, MovesOnlyASingleFixtureStartingThere) {
    using O = AddressFollow::Outcome;
    // A move needs exactly one fixture that starts at the old address. With 16 channels, a lamp at
    // 5 covers 5 to 20, so 10 lies inside it but is no start and counts as none patched. Moving to
    // the same address reports moved but saves nothing.
    struct Case {
        const char* name;
        std::vector<Lamp> lamps;
        int universe, from, to;
        O outcome;
        int count;
        std::optional<int> newAddress;  // of fixture 1
        size_t saves;
    } cases[] = {
        {"moved", {{1, 2, 101}}, 2, 101, 201, O::moved, 1, 201, 1},
        {"a leader and its follower", {{1, 1, 10}, {2, 1, 10, 1}}, 1, 10, 20, O::several, 2, 10, 0},
        {"same address", {{1, 1, 5}}, 1, 5, 5, O::moved, 1, 5, 0},
        {"inside a fixture's channels", {{1, 1, 5}}, 1, 10, 20, O::nonePatched, 0, 5, 0},
        {"another universe", {{1, 2, 10}}, 1, 10, 20, O::nonePatched, 0, 10, 0},
    };
    for (const Case& c : cases) {
        FiledStore h;
        h.store->setShow(lampRig(c.lamps, 16));
        const AddressFollow result = h.store->followAddressChange(c.universe, c.from, c.to);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.count, c.count) << c.name;
        EXPECT_EQ(h.store->fixture(rigID(1))->address, c.newAddress) << c.name;
        if (c.outcome == O::moved) {
            // The result carries the fixture as it stands after the move, with the new address.
            EXPECT_EQ(result.fixture, *h.store->fixture(rigID(1))) << c.name;
        }
        EXPECT_EQ(h.tasks.pending(), c.saves) << c.name;
    }
}

TEST(ShowStoreOneAddress, JoiningAndHandingOnAreEachOneShowChange) {
    StoreHarness h;
    h.store->setShow(lampRig({{1, 1, 1}, {2, 1, 9}, {3, 1, 17}}));
    FieldLog log(*h.store);
    h.store->putOnOneAddress({rigID(1), rigID(2), rigID(3)});
    // Three fixtures joined must reach observers as one change, not one per fixture.
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_EQ(h.store->fixture(rigID(3))->address, 1);
    log.clear();
    // Removing the leader must not strand its followers: fixture 2 takes over the lead and 3 is
    // pointed at it, both in the same show change.
    h.store->removeFixtures({rigID(1)});
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_FALSE(h.store->fixture(rigID(2))->follows);
    EXPECT_EQ(h.store->fixture(rigID(3))->follows, rigID(2));
    // The shared address survives the handover.
    EXPECT_EQ(h.store->fixture(rigID(3))->address, 1);
}

TEST(ShowStoreFollowAddressChange, MovingTheFixtureIsOneUndoStepThatRedoes) {
    FiledStore h;
    h.store->setShow(lampRig({{1, 2, 101}, {2, 2, 101, 1}}, 16));
    const auto undo = std::make_shared<UndoRegistrar>();
    // A leader with a lamp on its address is two fixtures there: nothing moves, nothing to undo.
    EXPECT_EQ(h.store->followAddressChange(2, 101, 201, undo).outcome, AddressFollow::Outcome::several);
    EXPECT_FALSE(undo->canUndo());

    // Replaces the rig with the lamp alone, so the same call with the same registrar now finds a
    // single fixture and moves it.
    h.store->setShow(lampRig({{1, 2, 101}}, 16));
    EXPECT_EQ(h.store->followAddressChange(2, 101, 201, undo).outcome, AddressFollow::Outcome::moved);
    // Asserted so that undo is not called when no step was registered.
    ASSERT_EQ(undo->undoName(), "Readdress");
    undo->undo();
    EXPECT_EQ(h.store->fixture(rigID(1))->address, 101);
    // Undoing has to register the opposite step, or there would be nothing to redo here.
    undo->redo();
    EXPECT_EQ(h.store->fixture(rigID(1))->address, 201);
}
