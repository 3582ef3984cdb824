/*
 * Checks what the store does when fixtures join a rig: which DMX addresses it plans, how the new
 * fixtures are named, numbered and placed, and when it refuses. A test seeds a fresh store by
 * copying its show, changing the copy and handing it back through setShow, then calls one
 * operation and reads both the result and the show. Address plans come first, then whole adds,
 * then moves and the search for clear places along a line, and last adds beside fixtures already
 * there.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "StoreHarness.h"
#include "model/rig/Truss.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

// A universe holding fixtures at (universe, address) of `channels` each.
struct Patch {
    // Footprint of the one type that the fixtures of this patch share.
    int channels;
    // Pairs of universe and address, both counted from 1. A pair listed twice puts two fixtures on
    // the same channels, as the case with followers does.
    std::vector<std::pair<int, int>> at;
};

// Edits a copy of the show and sets it once, so fixtures already in the store stay and the new
// ones come after them.
void patchInto(ShowStore& store, const std::vector<Patch>& patches) {
    ShowFile show = store.show();
    // Numbers run on from the fixture count through all the patches: in an empty show the first is
    // 1, and no two fixtures added here share one.
    int number = int(show.fixtures.size()) + 1;
    for (const Patch& p : patches) {
        const FixtureProfile type = typeOf(p.channels);
        addType(show, type);
        for (const auto& [u, a] : p.at) show.fixtures.push_back(fixtureOn(number++, type, u, a));
    }
    store.setShow(std::move(show));
}

// Both ends are included, so 1 to 64 gives 64 places; from above to gives none. Address 1 is the
// only place where 512 channels fit, since 1 + 512 - 1 = 512.
std::vector<std::pair<int, int>> fullUniverses(int from, int to) {
    std::vector<std::pair<int, int>> at;
    for (int u = from; u <= to; ++u) at.emplace_back(u, 1);
    return at;
}

// Keeps the order of the plan, so a comparison also checks which fixture of the batch gets which
// address.
std::vector<std::pair<qint64, qint64>> planned(const std::vector<DMXSpot>& plan) {
    std::vector<std::pair<qint64, qint64>> out;
    for (const DMXSpot& s : plan) out.emplace_back(s.universe, s.address);
    return out;
}

}  // namespace

// A fixture fits when address + footprint - 1 is at most 512: 8 channels at 505 end at 512, while
// at 506 they would end at 513 and go to 2/1. A block is kept together where one universe can hold
// it: with 20-27 taken, channels 1-19 have room for two fixtures of 8 but not for the 24 channels
// of three, so all start from 28. Three of 200 need 600 channels, so they take 1 and 201, and the
// third goes to 2/1.
TEST(ShowStoreAddressPlan, PlansBlocksFirstFitAndNeverPastChannel512) {
    using Spots = std::vector<std::pair<qint64, qint64>>;
    struct Case {
        const char* name;
        std::vector<Patch> patch;
        // How many fixtures, channels for each, and the universe where the search begins. A count
        // of zero or a footprint outside 1 to 512 gives an empty plan, not an error.
        int count, footprint, universe;
        // Without a start the planner looks for the first fit itself. A given start is brought
        // into 1 to 512 first: 0 acts as 1, and 900 as 512, which one channel still fits.
        std::optional<int> start;
        // In batch order. A list shorter than count means the universes searched ran out of room.
        Spots expected;
    } cases[] = {
        {"empty universe", {}, 4, 8, 1, {}, {{1, 1}, {1, 9}, {1, 17}, {1, 25}}},
        {"after channels 1-10", {{10, {{1, 1}}}}, 2, 8, 1, {}, {{1, 11}, {1, 19}}},
        {"the block skips a short gap", {{8, {{1, 20}}}}, 3, 8, 1, {}, {{1, 28}, {1, 36}, {1, 44}}},
        {"a full universe goes on in the next", {{512, {{1, 1}}}}, 2, 16, 1, {}, {{2, 1}, {2, 17}}},
        {"a given start fills its universe, then the next ones", {}, 3, 8, 1, 500, {{1, 500}, {2, 1}, {2, 9}}},
        {"start 0 counts as 1", {}, 2, 8, 1, 0, {{1, 1}, {1, 9}}},
        // A first fixture at 512 would run past the universe: it goes to the next universe instead.
        {"start 900 never runs past 512", {}, 1, 8, 1, 900, {{2, 1}}},
        {"start 505 with 8 channels ends at 512", {}, 2, 8, 1, 505, {{1, 505}, {2, 1}}},
        {"start 506 with 8 channels", {}, 2, 8, 1, 506, {{2, 1}, {2, 9}}},
        {"start 512 with one channel fits", {}, 2, 1, 1, 900, {{1, 512}, {2, 1}}},
        {"followers count in the planner", {{8, {{1, 1}, {1, 1}}}}, 1, 8, 1, {}, {{1, 9}}},
        {"no count", {}, 0, 8, 1, {}, {}},
        {"footprint past a universe", {}, 1, 513, 1, {}, {}},
        {"footprint zero", {}, 1, 0, 1, {}, {}},
        {"every universe full is a short plan", {{512, fullUniverses(1, 64)}}, 2, 1, 1, {}, {}},
        {"universe 70 looks only at itself", {{512, {{70, 1}}}}, 1, 1, 70, {}, {}},
        {"universe 70 with room", {}, 2, 8, 70, {}, {{70, 1}, {70, 9}}},
        {"a block too long for one universe fills universes one by one", {}, 3, 200, 1, {}, {{1, 1}, {1, 201}, {2, 1}}},
    };
    for (const Case& c : cases) {
        // A store for each case, so the patches of one do not fill channels in the next.
        FiledStore h;
        patchInto(*h.store, c.patch);
        EXPECT_EQ(planned(h.store->addressPlan(c.count, c.footprint, c.universe, c.start)), c.expected) << c.name;
    }
}

// Follows one batch of three through name, number, address, place, mount and state, then adds a
// single fixture to see how it differs.
TEST(ShowStoreAddFixtures, NewFixturesAreNamedNumberedPlacedAndDark) {
    FiledStore h;
    ShowFile show = h.store->show();
    show.stage.width = 10;
    show.stage.depth = 8;
    show.stage.height = 6;
    const FixtureProfile type = typeOf(8);
    addType(show, type);
    // The numbers leave a gap from 3 to 6, and the addresses 9, 17 and 57 lie in universe 3, so
    // universe 1 is still free for the new batch.
    for (int n : {1, 2, 7}) show.fixtures.push_back(fixtureOn(n, type, 3, 1 + 8 * n));
    h.store->setShow(std::move(show));

    const AddedFixtures added =
        h.store->addFixtures(typeOf(16, "spot"), "Standard", 3, 1, std::nullopt, QStringLiteral("Spot"), FixtureMount::freeInSpace());
    ASSERT_EQ(added.fixtures.size(), 3u);
    EXPECT_EQ(added.shortfall, 0);
    // The row is centred on the stage: with a width of 10, the outer places at -4 and 4 stay 1
    // inside the edges.
    const double xs[] = {-4, 0, 4};
    for (int k = 0; k < 3; ++k) {
        const PatchedFixture& f = added.fixtures[size_t(k)];
        SCOPED_TRACE(k);
        EXPECT_EQ(f.name, QStringLiteral("Spot %1").arg(k + 1));
        // Counts on from the highest number, 7, and leaves the gap at 3 to 6 unfilled.
        EXPECT_EQ(f.number, 8 + k);
        EXPECT_EQ(f.universe, 1);
        // End to end with 16 channels each: 1, 17, 33.
        EXPECT_EQ(f.address, 1 + 16 * k);
        EXPECT_DOUBLE_EQ(f.position.x, xs[k]);
        EXPECT_DOUBLE_EQ(f.position.y, 5.5);
        EXPECT_DOUBLE_EQ(f.position.z, -0.8);
        EXPECT_EQ(f.restTilt, 25);
        EXPECT_EQ(f.mounting, PatchedFixture::Mounting::hanging);
        EXPECT_EQ(f.mount, FixtureMount::freeInSpace());
        // The entry has to exist, since at() throws without one, and it has to equal a default
        // state, so a new fixture does not come on by itself.
        EXPECT_EQ(h.store->show().live.states.at(f.id), FixtureState());
    }
    EXPECT_EQ(h.store->selection().size(), 3u);
    EXPECT_TRUE(h.store->show().profiles.contains("spot"));

    // The empty name leaves the naming to the store, and this batch of one gets no number behind
    // its name.
    const AddedFixtures one = h.store->addFixtures(typeOf(16, "spot"), "Standard", 1, 1, std::nullopt, {}, FixtureMount::freeInSpace());
    ASSERT_EQ(one.fixtures.size(), 1u);
    EXPECT_EQ(one.fixtures[0].name, QStringLiteral("Model 16"));
    // The middle of the row holds the second spot: the lone one keeps clear of it.
    for (const PatchedFixture& spot : added.fixtures) EXPECT_GE(std::abs(one.fixtures[0].position.x - spot.position.x), 0.5);
    // The new batch replaces the selection; the three spots selected before are dropped from it.
    EXPECT_EQ(h.store->selection(), std::set<QUuid>{one.fixtures[0].id});
}

// A count of zero is a valid request, not a refusal: the type is still stored for later use and
// the change is still saved.
TEST(ShowStoreAddFixtures, NothingAddedStillStoresTheTypeAndEmptiesTheSelection) {
    FiledStore h;
    h.store->setSelection({rigID(99)});
    const AddedFixtures none = h.store->addFixtures(typeOf(4, "t"), "Standard", 0, 1);
    EXPECT_TRUE(none.fixtures.empty());
    EXPECT_TRUE(h.store->show().profiles.contains("t"));
    EXPECT_TRUE(h.store->selection().empty());
    EXPECT_EQ(h.tasks.pending(), 1u);  // the save
}

// When the 64 universes run out of room, the policy decides between a partial batch and none;
// either way the fixtures already patched stay as they are.
TEST(ShowStoreAddFixtures, AShortPlanNeverOverlapsWhatIsPatched) {
    struct Case {
        AddShortfall policy;
        size_t added;
        // The fixtures that found no channels. It is 1 of 3 under both policies, so addNothing
        // reports what was missing and not how many were left out.
        int shortfall;
    } cases[] = {{AddShortfall::addWhatFits, 2, 1}, {AddShortfall::addNothing, 0, 1}};
    for (const Case& c : cases) {
        FiledStore h;
        // Universes 1 ... 64 full except 16 channels at the end of universe 5.
        ShowFile show = h.store->show();
        const FixtureProfile full = typeOf(512);
        // 512 - 496 leaves channels 497 to 512, room for two fixtures of 8 at 497 and 505; the
        // third has no place.
        const FixtureProfile most = typeOf(496);
        addType(show, full);
        addType(show, most);
        for (int u = 1; u <= 64; ++u) show.fixtures.push_back(fixtureOn(u, u == 5 ? most : full, u, 1));
        h.store->setShow(std::move(show));
        // Plain auto makes a copy here, so the later size check compares with the patch as it was
        // before the add.
        const auto before = h.store->show().fixtures;
        const AddedFixtures result = h.store->addFixtures(typeOf(8, "small"), "Standard", 3, 1, std::nullopt, {}, {}, c.policy);
        EXPECT_EQ(result.fixtures.size(), c.added);
        EXPECT_EQ(result.shortfall, c.shortfall);
        for (const PatchedFixture& f : result.fixtures) {
            EXPECT_EQ(f.universe, 5);
            EXPECT_GE(f.address, 497);
        }
        EXPECT_EQ(h.store->show().fixtures.size(), before.size() + c.added);
    }
}

// The limit follows from the footprint: 512 / 16 = 32 fixtures in a universe, times 64 universes
// is 2048.
TEST(ShowStoreAddFixtures, ACountBeyond64UniversesIsRefusedWithASentence) {
    FiledStore h;
    const FixtureProfile type = typeOf(16, "big");
    EXPECT_EQ(ShowStore::maxAddCount(16), 2048);
    // No value means the batch is allowed, so the limit itself still passes and 2049 is the first
    // count refused.
    EXPECT_FALSE(ShowStore::addFixturesRefusal(type, "Standard", 2048));
    const std::optional<QString> refusal = ShowStore::addFixturesRefusal(type, "Standard", 2049);
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(refusal->contains("2048"));
    // The exception comes before any change. Unlike an add of zero fixtures, a refused one does
    // not even store the type.
    EXPECT_THROW(h.store->addFixtures(type, "Standard", 2049, 1), RigEditRefused);
    EXPECT_TRUE(h.store->show().fixtures.empty());
    EXPECT_FALSE(h.store->show().profiles.contains("big"));
}

// At 4 channels a universe holds 128 fixtures, so 500 spread over four universes, and listeners
// still hear of a single change of the show.
TEST(ShowStoreAddFixtures, OneShowChangeForAWholeBatch) {
    FiledStore h;
    FieldLog log(*h.store);
    const AddedFixtures added = h.store->addFixtures(typeOf(4, "t"), "Standard", 500, 1);
    EXPECT_EQ(added.fixtures.size(), 500u);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_TRUE(log.paired());
}

// Both profiles have the id "ring". The one already in the show carries a drawn shape, and adding
// the library's version must not overwrite it.
TEST(ShowStoreAddFixtures, ADrawnCellShapeOutlivesTheLibraryType) {
    FiledStore h;
    FixtureProfile drawn = typeOf(4, "ring");
    drawn.physical.shape = CellShape{};
    drawn.physical.shape->diameter = 0.7;
    ShowFile show = h.store->show();
    addType(show, drawn);
    h.store->setShow(std::move(show));
    FixtureProfile library = typeOf(4, "ring");
    // Marks the library's version: if columns turned up in the stored profile, it would have been
    // replaced or merged.
    library.physical.columns = 4;
    h.store->addFixtures(library, "Standard", 1, 1, std::nullopt, {}, FixtureMount::freeInSpace());
    const FixtureProfile& kept = h.store->show().profiles.at("ring");
    ASSERT_TRUE(kept.physical.shape);
    EXPECT_DOUBLE_EQ(kept.physical.shape->diameter, 0.7);
    EXPECT_FALSE(kept.physical.columns);
}

// With no mount given, the store picks a truss itself. The upright post stands first in the list,
// so taking simply the first member would fail here.
TEST(ShowStoreAddFixtures, TheDefaultMountHangsOnTheFirstLevelMember) {
    FiledStore h;
    ShowFile show = h.store->show();
    const Truss post = memberOf(rigID(500), "Post", {0, 0, 0}, {0, 5, 0});
    const Truss pipe = memberOf(rigID(501), "Pipe", {-3, 5, 0}, {3, 5, 0});
    show.trusses = {post, pipe};
    h.store->setShow(std::move(show));
    const AddedFixtures added = h.store->addFixtures(typeOf(4, "par"), "Standard", 2, 1);
    ASSERT_EQ(added.fixtures.size(), 2u);
    for (const PatchedFixture& f : added.fixtures) {
        EXPECT_EQ(f.mount, FixtureMount::onTruss(pipe.id, MountSide::bottom));
        EXPECT_EQ(h.store->effectiveMount(f, h.store->show().trusses), *f.mount);
        // The pipe lies at height 5, and a fixture on its bottom side hangs below that.
        EXPECT_LT(f.position.y, 5);
    }
    // Spread over the middle of the member, in batch order.
    EXPECT_LT(added.fixtures[0].position.x, added.fixtures[1].position.x);
}

// An update of an unknown fixture is dropped without a change or a save, while a move schedules a
// save even when no id matches.
TEST(ShowStoreUpdateAndMove, UnknownIdsChangeNothingButMovesStillPush) {
    FiledStore h;
    FieldLog log(*h.store);
    PatchedFixture stranger = fixtureOn(1, typeOf(1), 1, 1);
    h.store->updateFixture(stranger);
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.tasks.pending(), 0u);
    h.store->moveFixtures({{rigID(9), Vec3{1, 2, 3}}});
    EXPECT_EQ(h.tasks.pending(), 1u);

    ShowFile show = h.store->show();
    PatchedFixture f = fixtureOn(2, typeOf(1), 1, 1);
    // Starts out with a mount, so the check at the end can see the move take it away.
    f.mount = FixtureMount::onGround();
    show.fixtures.push_back(f);
    h.store->setShow(std::move(show));
    // Moving a fixture to a free position detaches it: the old mount would no longer agree with
    // where it now is.
    h.store->moveFixtures({{f.id, Vec3{1, 2, 3}}});
    EXPECT_EQ(h.store->fixture(f.id)->position, (Vec3{1, 2, 3}));
    EXPECT_FALSE(h.store->fixture(f.id)->mount);
}

// Places lie on a line from -5 to 5 and keep 0.5 from the taken ones. For two on the ends, 0.5 + 7
// + 0.5 = 8 is free, so the shares are 4 long with middles at 2 and 6 along the free length. The
// first 0.5 lies at the left end and the remaining 1.5 runs on from -3.5, which gives -2; the
// other mirrors it at 2.
TEST(ShowStoreClearPlaces, KeepThePreferredPlacesWhenClearElseSpreadOverWhatIsFree) {
    using Places = std::vector<double>;
    struct Case {
        const char* name;
        Places preferred;
        Places taken;
        // No value says there is no room; an empty list is a success with nothing to place.
        std::optional<Places> expected;
    } cases[] = {
        {"nothing there", {-4, 0, 4}, {}, Places{-4, 0, 4}},
        {"clear of what is there", {-4, 0, 4}, {-2, 2}, Places{-4, 0, 4}},
        {"nothing to place", {}, {0}, Places{}},
        // A line of 10 with 0 taken leaves 4.5 on each side: two halves of 4.5 each.
        {"one on the middle moves to the middle of the free length", {0}, {0}, Places{-0.5}},
        // Free: 0.5 at each end and 7 in the middle; each takes the middle of a share of 4.
        {"two on the ends of a row", {-4, 4}, {-4, 4}, Places{-2, 2}},
        {"no room for them 0.5 apart", {-4, 0, 4}, {-4, -3, -2, -1, 0, 1, 2, 3, 4}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Places> got = ShowStore::clearPlaces(c.preferred, -5, 5, c.taken, 0.5);
        // Stops on a mismatch, so once the next line has passed an empty result, both optionals
        // are known to hold a list.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (!got) continue;
        ASSERT_EQ(got->size(), c.expected->size()) << c.name;
        for (size_t i = 0; i < got->size(); ++i) EXPECT_NEAR((*got)[i], (*c.expected)[i], 1e-9) << c.name << " " << i;
    }
}

namespace {

// Whether two fixtures sit where the top view draws one on the other, or, in one row, the front view.
bool stacked(const PatchedFixture& a, const PatchedFixture& b, bool oneRow) {
    // Two fixtures at the same x and height but 1 apart in z are clear of each other from above,
    // yet cover each other from the front; only oneRow counts that as stacked.
    const Vec3 d = a.position - b.position;
    return std::abs(d.x) < 0.5 && (std::abs(d.z) < 0.5 || (oneRow && std::abs(d.y) < 0.5));
}

}  // namespace

// A first batch of pars takes its places, then a batch of another type is added with the same
// mount and must find gaps between them or move to another row.
TEST(ShowStoreAddFixtures, ANewBatchKeepsClearOfTheFixturesAlreadyThere) {
    struct Case {
        const char* name;
        std::optional<FixtureMount> mount;  // none: the default, the member's bottom
        int first, second;
        // Whether the second batch is expected at the same depth as the first; it also makes the
        // stacking check look from the front.
        bool oneRow;
    } cases[] = {
        {"on the member", std::nullopt, 8, 2, true},
        {"hanging free", FixtureMount::freeInSpace(), 8, 2, true},
        {"on the ground", FixtureMount::onGround(), 8, 2, true},
        // Forty pars leave no gap of a metre: the spots hang a row upstage, behind them.
        {"a row full of pars moves a row on", FixtureMount::freeInSpace(), 40, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FiledStore h;
        ShowFile show = h.store->show();
        show.stage.width = 10;
        show.stage.depth = 8;
        show.stage.height = 6;
        // As long as the stage is wide, so the member and the free rows offer the same stretch in
        // x, from -5 to 5.
        show.trusses = {memberOf(rigID(500), "Pipe", {-5, 5, -1}, {5, 5, -1})};
        h.store->setShow(std::move(show));
        const AddedFixtures pars = h.store->addFixtures(typeOf(4, "par"), "Standard", c.first, 1, std::nullopt, {}, c.mount);
        FixtureProfile mover = typeOf(16, "spot");
        mover.physical.panRange = 540;
        mover.physical.tiltRange = 270;
        const AddedFixtures spots = h.store->addFixtures(mover, "Standard", c.second, 1, std::nullopt, {}, c.mount);
        ASSERT_EQ(spots.fixtures.size(), size_t(c.second));
        for (const PatchedFixture& spot : spots.fixtures) {
            EXPECT_EQ(spot.mount, pars.fixtures.front().mount);
            for (const PatchedFixture& par : pars.fixtures)
                EXPECT_FALSE(stacked(spot, par, c.oneRow)) << spot.name.toStdString();
            // Compares the depths exactly and works both ways: a batch in the same row must share
            // z, and the one behind forty pars must not.
            EXPECT_EQ(spot.position.z == pars.fixtures.front().position.z, c.oneRow);
            // Half the stage width, and below it half the depth: moving a row on must not push
            // fixtures off the stage.
            EXPECT_LE(std::abs(spot.position.x), 5);
            EXPECT_LE(std::abs(spot.position.z), 4);
        }
        for (size_t i = 1; i < spots.fixtures.size(); ++i)
            EXPECT_GE(std::abs(spots.fixtures[i].position.x - spots.fixtures[i - 1].position.x), 0.5);
    }
}
