/*
 * Exercises duplicating fixtures, from the small searches up to the full operation with undo. The
 * first tests check the parts one by one: free channel blocks, free numbers, copy names and the
 * place beside the original. The later ones call makeDuplicates, which combines these, and compare
 * whole ShowFile values before and after. With an UndoRegistrar passed in, undo takes the copies
 * out and redo puts them back against the show as it stands by then, so several tests edit the
 * show between the two.
 */
#include <limits>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "model/rig/Truss.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

// Pairs the universe with the address, so one comparison checks both.
std::pair<int, int> slotOf(const PatchedFixture& f) { return {f.universe, f.address}; }

}  // namespace

// The search starts just above the asking fixture's own channels, then goes through universes 1 to
// 64 from their first channel. A block never spans two universes: after a 16-channel fixture at
// 500 the next start would be 516, so the answer is universe 2, address 1. With universe 70 taken
// from 497 to 512 the answer is universe 1, although 70 still has room lower down.
TEST(ShowStoreChannelMap, FreeBlocksAreFoundFromTheTopOfEachWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> patched;  // 16-channel leaders at (universe, address)
        std::pair<int, int> from;                  // the fixture asking
        std::optional<std::pair<int, int>> expected;
    } cases[] = {
        {"after its own channels", {{1, 1}}, {1, 1}, std::pair(1, 17)},
        {"after a neighbour", {{1, 1}, {1, 17}}, {1, 1}, std::pair(1, 33)},
        {"at the end of a universe", {{1, 500}}, {1, 500}, std::pair(2, 1)},
        {"universe 70 tries itself, then 1 ... 64", {{70, 1}}, {70, 1}, std::pair(70, 17)},
        {"universe 70 full", {{70, 497}}, {70, 497}, std::pair(1, 1)},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        ShowFile show = ShowFile::empty();
        const FixtureProfile type = typeOf(16, "t");
        addType(show, type);
        int n = 1;
        for (const auto& [u, a] : c.patched) show.fixtures.push_back(fixtureOn(n++, type, u, a));
        h.store->setShow(std::move(show));
        // Not const, because nextFreeAddress marks the block it hands out in this map. That is how
        // several copies made in one go avoid each other.
        ChannelMap used = h.store->channelsInUse();
        // The asking fixture is not in the show itself; the patched leader at the same address is
        // what marks its channels as used.
        const PatchedFixture asking = fixtureOn(99, type, c.from.first, c.from.second);
        EXPECT_EQ(ShowStore::nextFreeAddress(asking, 16, used), c.expected) << c.name;
    }
    // Every universe but 1's first 16 channels full: the search comes round to universe 1.
    ChannelMap full;
    // With 513 entries the index equals the channel number, 1 to 512, and entry 0 stands for no
    // channel.
    for (int u = 1; u <= 64; ++u) full[u].assign(513, true);
    for (int c = 1; c <= 16; ++c) full[1][size_t(c)] = false;
    PatchedFixture late = fixtureOn(1, typeOf(16), 1, 500);
    EXPECT_EQ(ShowStore::nextFreeAddress(late, 16, full), std::pair(1, 1));
    EXPECT_FALSE(ShowStore::nextFreeAddress(late, 16, full));  // the first call took it
    // A universe has 512 channels, so a block of 513 can't fit in any of them.
    EXPECT_FALSE(ShowStore::nextFreeAddress(late, 513, full));
    EXPECT_FALSE(ShowStore::firstFreeStart(1, 505, {}, 16));  // a window past 512 is never given
    // Channels count from 1, so a search asked to start at 0 begins at 1.
    EXPECT_EQ(ShowStore::firstFreeStart(1, 0, {}, 16), 1);
}

// A follower shares its leader's output, so its own address must not block channels for others.
// Here the follower sits at 100 and leaves that channel free.
TEST(ShowStoreChannelMap, FollowersTakeNoChannels) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    addType(show, type);
    show.fixtures.push_back(fixtureOn(1, type, 1, 1));
    PatchedFixture follower = fixtureOn(2, type, 1, 100);
    follower.follows = rigID(1);
    show.fixtures.push_back(follower);
    h.store->setShow(std::move(show));
    const ChannelMap used = h.store->channelsInUse();
    ASSERT_EQ(used.size(), 1u);
    // Eight channels from address 1 cover 1 to 8, which makes 8 the last one taken and 9 the first
    // one free.
    EXPECT_TRUE(used.at(1)[8]);
    EXPECT_FALSE(used.at(1)[9]);
    EXPECT_FALSE(used.at(1)[100]);
}

// A copy name raises the number at the end until the name is not taken, and a name without one
// gets 2. "Wash 3" with "Wash 4" taken becomes "Wash 5". A nine-digit number is treated as part of
// the text and gets " 2" appended. Outer white space is trimmed, but a blank name comes back
// unchanged.
TEST(ShowStoreDuplicates, CopyNamesAndNumbers) {
    struct Case {
        QString name;
        std::set<QString> taken;
        QString expected;
    } names[] = {
        {"Wash 3", {}, "Wash 4"},
        {"Wash 3", {"Wash 4"}, "Wash 5"},
        {"Spot", {}, "Spot 2"},
        {"PAR12", {}, "PAR13"},
        {"Bar 123456789", {}, "Bar 123456789 2"},
        {"  Wash 9\t", {}, "Wash 10"},
        {" \t", {}, " \t"},
        {"", {}, ""},
    };
    for (const Case& c : names) EXPECT_EQ(ShowStore::copyName(c.name, c.taken), c.expected) << c.name.toStdString();

    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(1, "t");
    addType(show, type);
    // One channel per fixture lets n serve as both number and address without overlaps.
    for (int n : {1, 2, 3, 10}) show.fixtures.push_back(fixtureOn(n, type, 1, n));
    h.store->setShow(std::move(show));
    std::set<int> givenOut;
    // The search does not record what it returns, so the caller adds each number to givenOut
    // before asking again. Numbers 1, 2, 3 and 10 are patched, so starting from 2 it finds 4, and
    // starting from 3 with 4 given out it finds 5.
    givenOut.insert(h.store->nextFreeNumber(2, givenOut).value());
    EXPECT_EQ(givenOut, std::set<int>{4});
    EXPECT_EQ(h.store->nextFreeNumber(3, givenOut), 5);
    // A number below the range searches from the bottom; 4 is found again because the set passed
    // here is empty.
    EXPECT_EQ(h.store->nextFreeNumber(-7, {}), 4);
}

// The copy goes sideways by a step that is 0.5 m unless the fixture has several cells. A 2 m bar
// of 16 cells moves 2.1 m, while the same length with a single cell moves 0.5 m. At x = 5 on a 10
// m stage the step would end at 5.5, past the edge at 5, so it goes the other way to 4.5. If
// neither side fits, as on the 0.2 m stage, the copy still takes the positive step instead of
// landing on the original.
TEST(ShowStoreDuplicates, WidthsAndPlacesBesideTheOriginal) {
    struct Case {
        const char* name;
        std::optional<double> length;
        int cells;
        double x, stageWidth;
        double expectedX;
    } cases[] = {
        {"no profile", {}, 0, 0, 10, 0.5},
        {"a 2 m bar of 16 cells", 2.0, 16, 0, 10, 2.1},
        {"16 cells, no length or columns", {}, 16, 0, 10, 1.3},
        {"2 m long, one cell", 2.0, 1, 0, 10, 0.5},
        {"at the stage-left edge", {}, 0, 5, 10, 4.5},
        {"a stage too narrow either way", {}, 0, 0, 0.2, 0.5},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        ShowFile show = ShowFile::empty();
        show.stage.width = c.stageWidth;
        PatchedFixture f = fixtureOn(1, typeOf(1), 1, 1);
        if (c.cells > 0) {
            FixtureProfile bar = typeOf(c.cells, "bar");
            bar.physical.length = c.length;
            for (int cell = 1; cell <= c.cells; ++cell) {
                ChannelDef red;
                red.cell = cell;
                const QString key = QStringLiteral("r%1").arg(cell);
                bar.channels[key] = red;
                // Cells count from 1 and the mode's channel list from 0. The write is by index, so
                // the mode must already have a slot for each cell.
                bar.modes[0].channels[size_t(cell - 1)] = key;
            }
            addType(show, bar);
            f.profileID = bar.id;
        } else {
            // No profile with this id is in the show, so the width has to fall back to the default
            // step.
            f.profileID = "missing";
        }
        f.position = Vec3{c.x, 5, 0};
        f.mount = FixtureMount::freeInSpace();
        show.fixtures.push_back(f);
        h.store->setShow(std::move(show));
        const auto [place, mount] = h.store->placeCopy(f);
        EXPECT_NEAR(place.x, c.expectedX, 1e-9) << c.name;
        EXPECT_EQ(mount, FixtureMount::freeInSpace()) << c.name;
    }
}

// The step along the truss is 0.5 m, turned round when it would pass the end: on 6 m, 5.8 goes to
// 5.3 because 6.3 is off the truss. On 0.3 m neither direction fits, and the copy goes to the end
// farther from the original: from 0.1 to 0.3, and from 0.2 to 0.
TEST(ShowStoreDuplicates, OnATrussTheCopySlidesAlongWithinTheRange) {
    struct Case {
        double length, along, expected;
    } cases[] = {{6, 5.8, 5.3}, {6, 1, 1.5}, {0.3, 0.1, 0.3}, {0.3, 0.2, 0.0}};
    for (const Case& c : cases) {
        StoreHarness h;
        ShowFile show = ShowFile::empty();
        const Truss pipe = memberOf(rigID(50), "Pipe", {0, 5, 0}, {c.length, 5, 0});
        show.trusses = {pipe};
        PatchedFixture f = fixtureOn(1, typeOf(1), 1, 1);
        f.profileID = "missing";
        const MountFrame frame = pipe.mountFrame(MountSide::bottom);
        ASSERT_TRUE(frame.range);
        // Positions in the mount frame are along, out and across. The place is given relative to
        // the start of the range, which need not be 0.
        f.position = frame.point({frame.range->lower + c.along, 0.25, 0});
        f.mount = FixtureMount::onTruss(pipe.id, MountSide::bottom);
        show.fixtures.push_back(f);
        h.store->setShow(std::move(show));
        const auto [place, mount] = h.store->placeCopy(f);
        // Converting the world position back into the frame lets the test check the slide apart
        // from the distance to the face, which must stay at 0.25.
        const MountPlace p = frame.place(place);
        EXPECT_NEAR(p.along - frame.range->lower, c.expected, 1e-9) << c.along;
        EXPECT_NEAR(p.out, 0.25, 1e-9);
        EXPECT_EQ(mount, f.mount);
    }
}

TEST(ShowStoreDuplicates, CopiesTakeFreeSlotsNumbersAndNamesOneAfterAnother) {
    FiledStore h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(16, "t");
    addType(show, type);
    PatchedFixture a = fixtureOn(1, type, 1, 1);
    a.name = "Wash 1";
    PatchedFixture b = fixtureOn(2, type, 1, 17);
    b.name = "Wash 2";
    show.fixtures = {a, b};
    // The id rigID(77) belongs to no patched fixture; it must keep its place in the group when
    // copies are inserted.
    show.groups.push_back({rigID(90), "Group", {a.id, rigID(77), b.id}, std::nullopt});
    h.store->setShow(std::move(show));
    // Each copy must see what the one before it took. "Wash 1" skips the patched "Wash 2" and
    // becomes "Wash 3"; "Wash 2" then finds "Wash 3" gone and becomes "Wash 4". The channels
    // follow the same way: 1 to 32 are patched, so the copies start at 33 and 49.
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({a.id, b.id}, false);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(slotOf(copies[0]), std::pair(1, 33));
    EXPECT_EQ(slotOf(copies[1]), std::pair(1, 49));
    EXPECT_EQ(copies[0].number, 3);
    EXPECT_EQ(copies[1].number, 4);
    EXPECT_EQ(copies[0].name, "Wash 3");
    EXPECT_EQ(copies[1].name, "Wash 4");
    // A copy joins its original's groups directly after the original, not at the end of the list.
    EXPECT_EQ(h.store->show().groups[0].fixtureIDs,
              (std::vector<QUuid>{a.id, copies[0].id, rigID(77), b.id, copies[1].id}));
    EXPECT_EQ(h.store->selection(), (std::set<QUuid>{copies[0].id, copies[1].id}));
    // A copy with its own address starts from the default state.
    EXPECT_EQ(h.store->show().live.states.at(copies[0].id), FixtureState());
}

TEST(ShowStoreDuplicates, ASharedCopyFollowsTheLeaderEvenWithEveryUniverseFull) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile full = typeOf(512, "full");
    addType(show, full);
    for (int u = 1; u <= 64; ++u) show.fixtures.push_back(fixtureOn(u, full, u, 1));
    PatchedFixture follower = fixtureOn(65, full, 1, 1);
    // The fixture duplicated below is itself a follower. Its copy must follow the leader rigID(1),
    // not fixture 65, so that followers don't form chains.
    follower.follows = rigID(1);
    show.fixtures.push_back(follower);
    FixtureState lit;
    lit.intensity = 0.8;
    show.live.states[rigID(1)] = lit;
    h.store->setShow(std::move(show));

    EXPECT_TRUE(h.store->makeDuplicates({rigID(2)}, false).empty());  // no room anywhere
    // A shared copy uses the leader's address and needs no free channels, which is why it succeeds
    // where the plain copy above found no room.
    const std::vector<PatchedFixture> shared = h.store->makeDuplicates({rigID(65)}, true);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].follows, rigID(1));
    EXPECT_EQ(slotOf(shared[0]), std::pair(1, 1));
    EXPECT_EQ(h.store->show().live.states.at(shared[0].id), lit);
}

TEST(ShowStoreDuplicates, UndoAndRedoRestoreTheShowExactly) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(16, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1), fixtureOn(2, type, 1, 17)};
    show.groups.push_back({rigID(90), "Group", {rigID(1)}, std::nullopt});
    h.store->setShow(std::move(show));
    // A full copy of the show, so the comparisons below cover every field that takes part in its
    // equality.
    const ShowFile before = h.store->show();
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, false, undo);
    ASSERT_EQ(copies.size(), 1u);
    const ShowFile after = h.store->show();
    EXPECT_EQ(undo->undoName(), "Duplicate");

    undo->undo();
    EXPECT_TRUE(h.store->show() == before);
    EXPECT_EQ(undo->redoName(), "Duplicate");
    undo->redo();
    EXPECT_TRUE(h.store->show() == after);
    EXPECT_EQ(h.store->selection(), std::set<QUuid>{copies[0].id});
    // A second undo shows that the redo registered its own way back.
    undo->undo();
    EXPECT_TRUE(h.store->show() == before);
}

// Removing the last fixture of a type also drops its profile from the show. Redo must therefore
// bring the profile along, or the returning copy would point at a type that is gone.
TEST(ShowStoreDuplicates, TakingBackTheLastCopyOfATypeBringsTheTypeBackOnRedo) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(4, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    h.store->setShow(std::move(show));
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, false, undo);
    ASSERT_EQ(copies.size(), 1u);
    // The original goes by hand; undo then takes the last fixture of the type.
    h.store->removeFixtures({rigID(1)});
    undo->undo();
    EXPECT_TRUE(h.store->show().profiles.empty());
    undo->redo();
    ASSERT_NE(h.store->fixture(copies[0].id), nullptr);
    EXPECT_TRUE(h.store->show().profiles.contains("t"));
}

TEST(ShowStoreDuplicates, ASharedCopyIsOneShowChangeAndShowsItsLeaderEverywhere) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    FixtureState lit;
    lit.intensity = 0.4;
    show.live.states[rigID(1)] = lit;
    LightPreset preset;
    preset.look.states[rigID(1)] = lit;
    show.presets = {preset};
    h.store->setShow(std::move(show));
    FieldLog log(*h.store);
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, true);
    ASSERT_EQ(copies.size(), 1u);
    // The copy, its live state and its preset entry arrive in a single change, so observers are
    // told once.
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_EQ(h.store->show().live.states.at(copies[0].id), lit);
    EXPECT_EQ(h.store->show().presets[0].look.states.at(copies[0].id), lit);
}

// Numbers run from 1 to 99999. The search goes upward from the given number and, when nothing is
// free above, starts again at the lowest free one.
TEST(ShowStoreDuplicates, NumbersStayWithinTheConsolesRangeAndWrapToTheLowestFree) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(1, "t");
    addType(show, type);
    for (int n : {1, 2, 99998, 99999}) show.fixtures.push_back(fixtureOn(n, type, 1, 1 + int(show.fixtures.size())));
    h.store->setShow(std::move(show));
    EXPECT_EQ(h.store->nextFreeNumber(99998, {}), 3);  // nothing free above: the lowest free one
    EXPECT_EQ(h.store->nextFreeNumber(99998, {3, 4}), 5);
    // Adding one to the largest int would overflow, so the extremes must be brought into range
    // before the search counts on.
    EXPECT_EQ(h.store->nextFreeNumber(std::numeric_limits<int>::max(), {}), 3);
    EXPECT_EQ(h.store->nextFreeNumber(std::numeric_limits<int>::min(), {}), 3);
    std::set<int> every;
    // These numbers and the four patched ones, 1, 2, 99998 and 99999, use up the whole range,
    // which leaves no answer.
    for (int n = 3; n <= 99997; ++n) every.insert(n);
    EXPECT_EQ(h.store->nextFreeNumber(1, every), std::nullopt);
}

TEST(ShowStoreDuplicates, RedoOfASharedCopyShowsItsLeaderInTheLiveLookTheScenesAndThePresets) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    FixtureState lit;
    lit.intensity = 0.8;
    show.live.states[rigID(1)] = lit;
    VazarIcene scene;
    scene.id = rigID(100);
    scene.look.states[rigID(1)] = lit;
    show.scenes = {scene};
    LightPreset preset;
    preset.id = rigID(101);
    preset.look.states[rigID(1)] = lit;
    show.presets = {preset};
    h.store->setShow(std::move(show));
    const ShowFile before = h.store->show();
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, true, undo);
    ASSERT_EQ(copies.size(), 1u);
    const ShowFile after = h.store->show();
    ASSERT_EQ(after.scenes[0].look.states.at(copies[0].id), lit);

    // The second round catches an undo or redo that works once but uses up or alters what it
    // recorded.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo->undo();
        EXPECT_TRUE(h.store->show() == before);
        undo->redo();
        EXPECT_TRUE(h.store->show() == after);
        EXPECT_EQ(h.store->show().live.states.at(copies[0].id), lit);
        EXPECT_EQ(h.store->show().scenes[0].look.states.at(copies[0].id), lit);
        EXPECT_EQ(h.store->selection(), std::set<QUuid>{copies[0].id});
    }

    // The leader changed while the copy was away: back on its address, the copy shows it now.
    undo->undo();
    FixtureState dim;
    dim.intensity = 0.3;
    // Redo must read the leader's state at that moment: the copy comes back at 0.3, not at the 0.8
    // it had when it was taken out.
    h.store->changeShow([&](ShowFile& s) { s.live.states[rigID(1)] = dim; });
    undo->redo();
    EXPECT_EQ(h.store->show().live.states.at(copies[0].id), dim);
}

// What undo removes has to be recorded when it runs, not when the copies are made, since all the
// edits below come in between. Redo then puts each entry back at its old position in its list.
TEST(ShowStoreDuplicates, RedoGivesBackEverythingTheCopiesHadWhenTakenBack) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(4, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1), fixtureOn(2, type, 1, 5)};
    VazarIcene scene;
    scene.id = rigID(100);
    // Gives the optional a value, so the emplace through it further down has a map to write to.
    scene.owned = OwnedAttributes{};
    show.scenes = {scene};
    LightPreset preset;
    preset.id = rigID(101);
    show.presets = {preset};
    show.groups.push_back({rigID(102), "Both", {rigID(1), rigID(2)}, std::nullopt});
    HouseZone zone;
    zone.id = rigID(103);
    show.houseZones = {zone};
    h.store->setShow(std::move(show));
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1), rigID(2)}, false, undo);
    ASSERT_EQ(copies.size(), 2u);
    const QUuid a = copies[0].id, b = copies[1].id;

    // The operator works the copies into the show before taking the duplicate back.
    FixtureState lit;
    lit.intensity = 0.6;
    LightEffect onlyCopies, mixed;
    onlyCopies.id = rigID(110);
    // The order b, a differs from the order in which the copies were made, so redo can't rebuild
    // it from the list of copies. With both fixtures gone the effect has nothing left to play on,
    // and undo drops it whole.
    onlyCopies.fixtureIDs = {b, a};
    mixed.id = rigID(111);
    // This effect survives undo with its two originals, and a has to return between them.
    mixed.fixtureIDs = {rigID(1), a, rigID(2)};
    h.store->changeShow([&](ShowFile& s) {
        s.live.states[a] = lit;
        s.live.effects = {mixed, onlyCopies};
        s.scenes[0].look.states[b] = lit;
        s.scenes[0].look.effects = {onlyCopies};
        s.scenes[0].owned->emplace(b, std::vector<FixtureAttribute>{FixtureAttribute::intensity});
        s.presets[0].look.states[a] = lit;
        s.houseZones[0].fixtureIDs = {b};
        for (const QUuid& id : {a, b}) {
            BuskMapping m;
            m.id = QUuid::createUuid();
            m.target.value = BuskTarget::Fixture{id};
            s.buskMappings.push_back(m);
        }
        BuskMapping all;
        all.id = rigID(112);
        all.target.value = BuskTarget::All{};
        // The mappings are now the one for a, the one for everything, and the one for b. Undo
        // leaves only the middle one, and redo must restore its neighbours on the correct sides.
        s.buskMappings.insert(s.buskMappings.begin() + 1, all);
    });
    const ShowFile worked = h.store->show();

    undo->undo();
    EXPECT_EQ(h.store->show().buskMappings.size(), 1u);
    EXPECT_EQ(h.store->show().live.effects.size(), 1u);
    undo->redo();
    // The whole show is compared first; the narrower checks after it tell which part differs when
    // this one fails.
    EXPECT_TRUE(h.store->show() == worked);
    EXPECT_EQ(h.store->show().buskMappings, worked.buskMappings);
    EXPECT_EQ(h.store->show().live, worked.live);
    EXPECT_EQ(h.store->show().scenes, worked.scenes);
    EXPECT_EQ(h.store->show().groups, worked.groups);
}

TEST(ShowStoreDuplicates, UndoAndRedoCarryTheBuskingMappingsAimedAtTheCopies) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(4, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    h.store->setShow(std::move(show));
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, false, undo);
    ASSERT_EQ(copies.size(), 1u);
    BuskMapping flash;
    flash.id = rigID(120);
    flash.message = MidiMessage{MidiMessage::Kind::note, 1, 36};
    flash.action.value = BuskAction::Flash{};
    flash.target.value = BuskTarget::Fixture{copies[0].id};
    // The mapping is set after the duplicate was made, so undo has to find it by its target and
    // keep it for redo.
    h.store->setBuskMappings({flash});

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo->undo();
        EXPECT_TRUE(h.store->show().buskMappings.empty());
        undo->redo();
        EXPECT_EQ(h.store->show().buskMappings, std::vector<BuskMapping>{flash});
    }
}

// Redo prefers the copy's old number and channels but must not take them from a fixture patched
// meanwhile. With 1 and 2 in use the copy gets number 3, and with channels 1 to 32 in use it
// starts at 33.
TEST(ShowStoreDuplicates, RedoAfterThePatchTookTheCopysNumberAndChannelsGivesItFreeOnes) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(16, "t");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    h.store->setShow(std::move(show));
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, false, undo);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(copies[0].number, 2);
    ASSERT_EQ(slotOf(copies[0]), std::pair(1, 17));
    undo->undo();

    // A fixture added meanwhile takes number 2 and channels 17 to 32.
    const AddedFixtures added = h.store->addFixtures(type, "Standard", 1, 1);
    ASSERT_EQ(added.fixtures.size(), 1u);
    ASSERT_EQ(added.fixtures[0].number, 2);
    ASSERT_EQ(slotOf(added.fixtures[0]), std::pair(1, 17));

    undo->redo();
    const PatchedFixture* back = h.store->fixture(copies[0].id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->number, 3);
    EXPECT_EQ(slotOf(*back), std::pair(1, 33));
    EXPECT_EQ(h.store->fixture(added.fixtures[0].id)->number, 2);
    undo->undo();
    // Undo finds the copy by its id, so the new number and address don't matter, and the fixture
    // added by hand stays.
    EXPECT_EQ(h.store->fixture(copies[0].id), nullptr);
    EXPECT_EQ(h.store->show().fixtures.size(), 2u);
}

TEST(ShowStoreDuplicates, RedoWithNoRoomLeftIsRefusedAndCanBeTriedAgain) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(8, "t");
    const FixtureProfile rest = typeOf(504, "rest");
    const FixtureProfile full = typeOf(512, "full");
    addType(show, type);
    show.fixtures = {fixtureOn(1, type, 1, 1)};
    h.store->setShow(std::move(show));
    auto undo = std::make_shared<UndoRegistrar>();
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({rigID(1)}, false, undo);
    ASSERT_EQ(copies.size(), 1u);
    undo->undo();

    h.store->changeShow([&](ShowFile& s) {
        addType(s, rest);
        addType(s, full);
        // The original holds channels 1 to 8 and this one 9 to 512, so universe 1 is full; the
        // loop below fills 2 to 64.
        s.fixtures.push_back(fixtureOn(2, rest, 1, 9));
        for (int u = 2; u <= 64; ++u) s.fixtures.push_back(fixtureOn(u + 1, full, u, 1));
    });
    const ShowFile crowded = h.store->show();
    // Catching by hand, instead of using a throw macro, allows a check of the message as well as
    // the type.
    try {
        undo->redo();
        ADD_FAILURE() << "the redo went through";
    } catch (const RigEditRefused& e) {
        EXPECT_STREQ(e.what(), "The copies can’t come back: no universe up to 64 has room for them now.");
    }
    // A refused redo must leave the show untouched and stay on the redo side, without adding an
    // undo step, so the user can make room and try again.
    EXPECT_TRUE(h.store->show() == crowded);
    EXPECT_TRUE(undo->canRedo());
    EXPECT_FALSE(undo->canUndo());

    // Index 1 is the 504-channel fixture; removing it frees 9 to 512, and the copy gets its old
    // start at 9 back.
    h.store->changeShow([&](ShowFile& s) { s.fixtures.erase(s.fixtures.begin() + 1); });
    undo->redo();
    ASSERT_NE(h.store->fixture(copies[0].id), nullptr);
    EXPECT_EQ(slotOf(*h.store->fixture(copies[0].id)), std::pair(1, 9));
    EXPECT_EQ(undo->undoName(), "Duplicate");
}
