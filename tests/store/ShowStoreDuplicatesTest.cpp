#include <limits>

#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "model/rig/Truss.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

std::pair<int, int> slotOf(const PatchedFixture& f) { return {f.universe, f.address}; }

}  // namespace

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
        ChannelMap used = h.store->channelsInUse();
        const PatchedFixture asking = fixtureOn(99, type, c.from.first, c.from.second);
        EXPECT_EQ(ShowStore::nextFreeAddress(asking, 16, used), c.expected) << c.name;
    }
    // Every universe but 1's first 16 channels full: the search comes round to universe 1.
    ChannelMap full;
    for (int u = 1; u <= 64; ++u) full[u].assign(513, true);
    for (int c = 1; c <= 16; ++c) full[1][size_t(c)] = false;
    PatchedFixture late = fixtureOn(1, typeOf(16), 1, 500);
    EXPECT_EQ(ShowStore::nextFreeAddress(late, 16, full), std::pair(1, 1));
    EXPECT_FALSE(ShowStore::nextFreeAddress(late, 16, full));  // the first call took it
    EXPECT_FALSE(ShowStore::nextFreeAddress(late, 513, full));
    EXPECT_FALSE(ShowStore::firstFreeStart(1, 505, {}, 16));  // a window past 512 is never given
    EXPECT_EQ(ShowStore::firstFreeStart(1, 0, {}, 16), 1);
}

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
    EXPECT_TRUE(used.at(1)[8]);
    EXPECT_FALSE(used.at(1)[9]);
    EXPECT_FALSE(used.at(1)[100]);
}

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
    for (int n : {1, 2, 3, 10}) show.fixtures.push_back(fixtureOn(n, type, 1, n));
    h.store->setShow(std::move(show));
    std::set<int> givenOut;
    givenOut.insert(h.store->nextFreeNumber(2, givenOut).value());
    EXPECT_EQ(givenOut, std::set<int>{4});
    EXPECT_EQ(h.store->nextFreeNumber(3, givenOut), 5);
    EXPECT_EQ(h.store->nextFreeNumber(-7, {}), 4);
}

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
                bar.modes[0].channels[size_t(cell - 1)] = key;
            }
            addType(show, bar);
            f.profileID = bar.id;
        } else {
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
        f.position = frame.point({frame.range->lower + c.along, 0.25, 0});
        f.mount = FixtureMount::onTruss(pipe.id, MountSide::bottom);
        show.fixtures.push_back(f);
        h.store->setShow(std::move(show));
        const auto [place, mount] = h.store->placeCopy(f);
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
    show.groups.push_back({rigID(90), "Group", {a.id, rigID(77), b.id}, std::nullopt});
    h.store->setShow(std::move(show));
    const std::vector<PatchedFixture> copies = h.store->makeDuplicates({a.id, b.id}, false);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(slotOf(copies[0]), std::pair(1, 33));
    EXPECT_EQ(slotOf(copies[1]), std::pair(1, 49));
    EXPECT_EQ(copies[0].number, 3);
    EXPECT_EQ(copies[1].number, 4);
    EXPECT_EQ(copies[0].name, "Wash 3");
    EXPECT_EQ(copies[1].name, "Wash 4");
    EXPECT_EQ(h.store->show().groups[0].fixtureIDs,
              (std::vector<QUuid>{a.id, copies[0].id, rigID(77), b.id, copies[1].id}));
    EXPECT_EQ(h.store->selection(), (std::set<QUuid>{copies[0].id, copies[1].id}));
    EXPECT_EQ(h.store->show().live.states.at(copies[0].id), FixtureState());
}

TEST(ShowStoreDuplicates, ASharedCopyFollowsTheLeaderEvenWithEveryUniverseFull) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile full = typeOf(512, "full");
    addType(show, full);
    for (int u = 1; u <= 64; ++u) show.fixtures.push_back(fixtureOn(u, full, u, 1));
    PatchedFixture follower = fixtureOn(65, full, 1, 1);
    follower.follows = rigID(1);
    show.fixtures.push_back(follower);
    FixtureState lit;
    lit.intensity = 0.8;
    show.live.states[rigID(1)] = lit;
    h.store->setShow(std::move(show));

    EXPECT_TRUE(h.store->makeDuplicates({rigID(2)}, false).empty());  // no room anywhere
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
    undo->undo();
    EXPECT_TRUE(h.store->show() == before);
}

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
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_EQ(h.store->show().live.states.at(copies[0].id), lit);
    EXPECT_EQ(h.store->show().presets[0].look.states.at(copies[0].id), lit);
}

TEST(ShowStoreDuplicates, NumbersStayWithinTheConsolesRangeAndWrapToTheLowestFree) {
    StoreHarness h;
    ShowFile show = ShowFile::empty();
    const FixtureProfile type = typeOf(1, "t");
    addType(show, type);
    for (int n : {1, 2, 99998, 99999}) show.fixtures.push_back(fixtureOn(n, type, 1, 1 + int(show.fixtures.size())));
    h.store->setShow(std::move(show));
    EXPECT_EQ(h.store->nextFreeNumber(99998, {}), 3);  // nothing free above: the lowest free one
    EXPECT_EQ(h.store->nextFreeNumber(99998, {3, 4}), 5);
    EXPECT_EQ(h.store->nextFreeNumber(std::numeric_limits<int>::max(), {}), 3);
    EXPECT_EQ(h.store->nextFreeNumber(std::numeric_limits<int>::min(), {}), 3);
    std::set<int> every;
    for (int n = 3; n <= 99997; ++n) every.insert(n);
    EXPECT_EQ(h.store->nextFreeNumber(1, every), std::nullopt);
}
