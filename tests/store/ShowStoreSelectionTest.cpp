/*
 * Checks how the store keeps and changes the selection of fixtures, groups and cells, and what an
 * edit to fixtures or groups sets off. Tests build a fresh harness, put in a show, act through the
 * store and read the result back. Where side effects matter, a FieldLog counts change signals,
 * screensPushed the pushes and tasks.pending() the waiting saves. The log has to be made after the
 * setup, or the setup's own signals would count too.
 */
#include <climits>

#include <gtest/gtest.h>

#include "LookHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Fixtures numbered as given, in that patch order, standing at x = their number.
void patchNumbered(LookHarness& h, std::initializer_list<int> numbers) {
    ShowFile show = h.store().show();
    show.profiles[parProfile().id] = parProfile();
    for (int n : numbers) {
        PatchedFixture f = patched(n, "par", 1, n * 5);
        f.position = Vec3{double(n), 4, 0};
        show.fixtures.push_back(f);
    }
    h.store().setShow(std::move(show));
}

std::vector<int> numbersOf(const std::vector<PatchedFixture>& fixtures) {
    std::vector<int> numbers;
    for (const PatchedFixture& f : fixtures) numbers.push_back(f.number);
    return numbers;
}

std::set<QUuid> ids(std::initializer_list<int> numbers) {
    std::set<QUuid> s;
    for (int n : numbers) s.insert(idOf(n));
    return s;
}

}  // namespace

TEST(ShowStoreSelection, SelectedFixturesComeInFixtureNumberOrder) {
    LookHarness h;
    patchNumbered(h, {12, 3, 7, 20});
    // 12 is both patched and picked first, so a result in patch order or pick order would start
    // with 12; by number it starts with 3.
    h.store().setSelection(ids({12}));
    h.store().setSelection(ids({12, 3, 7}));
    EXPECT_EQ(numbersOf(h.store().selectedFixtures()), (std::vector<int>{3, 7, 12}));
    // An id that no fixture has is passed over, so two selected ids give one fixture.
    h.store().setSelection({idOf(3), QUuid::createUuid()});
    EXPECT_EQ(numbersOf(h.store().selectedFixtures()), std::vector<int>{3});
}

TEST(ShowStoreSelection, SteppingMovesThroughFixtureNumbersAndStopsAtTheEnds) {
    // Steps run through the numbers and are held at both ends. Back from {2, 3} counts from the
    // lowest, 2, and gives 1; counting from 3 would give 2. With nothing selected the size of the
    // step does not matter: 5 lands on the first fixture and -1 on the last. INT_MAX and INT_MIN
    // must be held at the ends too, without overflowing.
    struct Case {
        const char* what;
        std::initializer_list<int> selected;
        int step;
        bool extending;
        std::initializer_list<int> after;
    } cases[] = {
        {"next from 2", {2}, 1, false, {3}},
        {"next from the last stays", {3}, 1, false, {3}},
        {"previous from 2 and 3", {2, 3}, -1, false, {1}},
        {"previous from the first stays", {1}, -1, false, {1}},
        {"next with nothing selected", {}, 1, false, {1}},
        {"a long step with nothing selected", {}, 5, false, {1}},
        {"previous with nothing selected", {}, -1, false, {3}},
        {"adding the next", {2}, 1, true, {2, 3}},
        {"adding the previous", {2}, -1, true, {1, 2}},
        {"a step far past the end", {1}, INT_MAX, false, {3}},
        {"a step far before the start", {3}, INT_MIN, false, {1}},
        {"no step", {2}, 0, false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookHarness h;
        // Patched out of number order: by place in the list nothing follows 2, by number 3 does.
        patchNumbered(h, {3, 1, 2});
        h.store().setSelection(ids(c.selected));
        h.store().stepSelection(c.step, c.extending);
        EXPECT_EQ(h.store().selection(), ids(c.after));
    }
}

TEST(ShowStoreSelection, SteppingWithNoFixturesDoesNothing) {
    LookHarness h;
    FieldLog log(h.store());
    h.store().stepSelection(1, false);
    EXPECT_EQ(log.total(), 0);
}

TEST(ShowStoreSelection, SelectingAGroupReplacesSilentlyWhenEqualButWideningAlwaysTells) {
    LookHarness h;
    patchNumbered(h, {1, 2, 3});
    const FixtureGroup group{QUuid::createUuid(), "Front", {idOf(1), idOf(2)}, std::nullopt};
    h.store().setSelection(ids({1, 2}));
    FieldLog log(h.store());
    h.store().selectGroup(group, false);
    EXPECT_EQ(log.count(ShowStore::Field::selection), 0);
    // Both members are selected already, so widening adds nothing, yet it signals once; a listener
    // can't take the signal as proof of a different selection.
    h.store().selectGroup(group, true);
    EXPECT_EQ(log.count(ShowStore::Field::selection), 1);
    EXPECT_TRUE(log.paired());
    h.store().setSelection(ids({3}));
    h.store().selectGroup(group, true);
    EXPECT_EQ(h.store().selection(), ids({1, 2, 3}));
    // The pick order is kept beside the set: 3 was there first, then the group's members follow in
    // the group's order.
    EXPECT_EQ(h.store().selectionOrder(), (std::vector<QUuid>{idOf(3), idOf(1), idOf(2)}));
    h.store().selectAll();
    EXPECT_EQ(h.store().selection(), ids({1, 2, 3}));
}

TEST(ShowStoreSelection, ReassigningTheSelectionStillDropsCellsOfFixturesNotSelected) {
    LookHarness h;
    patchNumbered(h, {1, 2});
    h.store().setSelection(ids({1}));
    // Cells can be picked on a fixture that is not selected; setSelection is what drops them. It
    // must do so even when the selection is equal and nothing is signalled, so returning early on
    // equality would leave the cell of 2 behind.
    h.store().setCellSelection({CellRef{idOf(1), 2}, CellRef{idOf(2), 1}});
    FieldLog log(h.store());
    h.store().setSelection(ids({1}));
    EXPECT_EQ(log.count(ShowStore::Field::selection), 0);
    EXPECT_EQ(h.store().cellSelection(), (std::set<CellRef>{CellRef{idOf(1), 2}}));
}

TEST(ShowStoreSelection, ANewGroupStandsAboveItsMembersAsTheyWereAndIsSaved) {
    LookHarness h("show.json");
    patchNumbered(h, {2, 4});
    h.store().changeShow([](ShowFile& show) { show.fixtures[1].position = Vec3{4, 2, 6}; });
    FieldLog log(h.store());

    // Nothing is selected yet, so no group is made. The zero pending tasks also show that the
    // setup scheduled no save, so the one pending further down comes from the later calls.
    h.store().groupSelection("Nobody");
    EXPECT_TRUE(h.store().show().groups.empty());
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.harness.tasks.pending(), 0u);

    h.store().setSelection(ids({4, 2}));
    h.store().groupSelection("Sides");
    ASSERT_EQ(h.store().show().groups.size(), 1u);
    const FixtureGroup group = h.store().show().groups[0];
    EXPECT_EQ(group.name, "Sides");
    EXPECT_EQ(group.fixtureIDs, (std::vector<QUuid>{idOf(2), idOf(4)}));
    ASSERT_TRUE(group.position);
    // The fixtures are at (2, 4, 0) and (4, 2, 6), so their middle is (3, 3, 3); the marker goes
    // 0.9 above it.
    EXPECT_DOUBLE_EQ(group.position->x, 3);
    EXPECT_DOUBLE_EQ(group.position->y, 3 + 0.9);
    EXPECT_DOUBLE_EQ(group.position->z, 3);
    EXPECT_EQ(h.media->screensPushed, 1);
    EXPECT_EQ(h.harness.tasks.pending(), 1u);

    h.store().changeShow([](ShowFile& show) { show.fixtures[0].position = Vec3{-10, 0, 0}; });
    // A stored position wins over the members: worked out afresh, the centre would now have x = -3
    // and y = 1 + 0.9.
    EXPECT_EQ(h.store().groupCenter(h.store().show().groups[0]), *group.position);
}

TEST(ShowStoreSelection, AGroupMarkerStaysClearOfTheTopOfTheStage) {
    LookHarness h;
    patchNumbered(h, {1});
    h.store().changeShow([](ShowFile& show) {
        show.fixtures[0].position = Vec3{0, 6.5, 0};
        show.stage.height = 6;
        show.stage.roomHeight = 7;
        show.stage.deckHeight = 1;
    });
    const FixtureGroup loose{QUuid::createUuid(), "Top", {idOf(1)}, std::nullopt};
    // With no stored position the centre is worked out from the member: 6.5 + 0.9 = 7.4 is too
    // high and comes down to 5.8.
    EXPECT_DOUBLE_EQ(h.store().groupCenter(loose).y, 6 - 0.2);
    const FixtureGroup empty{QUuid::createUuid(), "None", {QUuid::createUuid()}, std::nullopt};
    EXPECT_EQ(h.store().groupCenter(empty), (Vec3{0, 6, 0}));
}

TEST(ShowStoreSelection, DeletingAGroupTellsPushesAndSavesEvenWhenNoneHadTheId) {
    LookHarness h("show.json");
    patchNumbered(h, {1});
    const FixtureGroup a{QUuid::createUuid(), "A", {idOf(1)}, std::nullopt};
    const FixtureGroup b{QUuid::createUuid(), "B", {idOf(1)}, std::nullopt};
    h.store().changeShow([&](ShowFile& show) { show.groups = {a, b, a}; });
    FieldLog log(h.store());
    h.store().deleteGroup(QUuid::createUuid());
    EXPECT_EQ(log.count(ShowStore::Field::show), 1);
    EXPECT_EQ(h.media->screensPushed, 1);
    EXPECT_EQ(h.harness.tasks.pending(), 1u);
    // Each group with the id goes, not just the first: {a, b, a} becomes {b}.
    h.store().deleteGroup(a.id);
    EXPECT_EQ(h.store().show().groups, std::vector<FixtureGroup>{b});
}

TEST(ShowStoreSelection, PickedCellsGroupByFixtureAndTheLabelCountsThemAll) {
    struct Case {
        std::set<CellRef> cells;
        QString label;
    } cases[] = {
        {{}, ""},
        {{CellRef{idOf(1), 3}}, " · 1 pixel"},
        {{CellRef{idOf(1), 3}, CellRef{idOf(2), 1}}, " · 2 pixels"},
        {{CellRef{idOf(1), 3}, CellRef{idOf(1), 1}, CellRef{idOf(2), 2}}, " · 3 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        LookHarness h;
        h.store().setCellSelection(c.cells);
        EXPECT_EQ(h.store().pickedCellsLabel(), c.label);
        size_t counted = 0;
        for (const auto& [fixture, numbers] : h.store().pickedCells()) {
            // An empty list would pass the sorted check, so it is ruled out first. The sum then
            // shows that no cell was lost or listed twice.
            EXPECT_FALSE(numbers.empty());
            EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
            counted += numbers.size();
        }
        EXPECT_EQ(counted, c.cells.size());
    }
}

TEST(ShowStoreSelection, TheInspectedStateTakesTheLowestPickedCellsOwnValues) {
    LookHarness h;
    patchNumbered(h, {1, 2});
    // The fixture's own intensity is 0 so that the cell's fallback shows: a picked cell without an
    // intensity reads as 1, not as the fixture's 0, while one without a colour takes the
    // fixture's. With 2 and 4 both picked, 2 is lower and supplies both values.
    FixtureState bar = lit(0, {1, 1, 1});
    bar.cells[2] = CellState{0.3, RGB{0, 0, 1}};
    bar.cells[4] = CellState{std::nullopt, RGB{1, 0, 0}};
    h.store().setLook(LookState{{{idOf(1), bar}}, {}, {}});
    struct Case {
        const char* what;
        std::set<CellRef> cells;
        double intensity;
        RGB color;
    } cases[] = {
        {"no picked cells", {}, 0, {1, 1, 1}},
        {"a cell with neither of its own", {CellRef{idOf(1), 1}}, 1, {1, 1, 1}},
        {"a cell with colour only", {CellRef{idOf(1), 4}}, 1, {1, 0, 0}},
        {"the lowest of two", {CellRef{idOf(1), 4}, CellRef{idOf(1), 2}}, 0.3, {0, 0, 1}},
        {"another fixture's cell", {CellRef{idOf(2), 2}}, 0, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.store().setCellSelection(c.cells);
        const FixtureState s = h.store().inspectedState(idOf(1));
        EXPECT_EQ(s.intensity, c.intensity);
        EXPECT_EQ(s.color, c.color);
        EXPECT_EQ(s.cells, bar.cells);
    }
    h.store().setCellSelection({});
    EXPECT_EQ(h.store().inspectedState(idOf(1)), h.store().state(idOf(1)));
}

TEST(ShowStoreSelection, UpdatingFixturesPushesOnlyWhenOneWasReplaced) {
    LookHarness h("show.json");
    patchNumbered(h, {1, 2});
    FieldLog log(h.store());
    PatchedFixture stranger = patched(9, "par");
    // One entry equals what is stored and the other's id is not in the show, so nothing is
    // replaced and nothing is signalled, pushed or saved.
    h.store().updateFixtures({h.store().show().fixtures[0], stranger});
    EXPECT_EQ(log.total(), 0);
    EXPECT_EQ(h.media->screensPushed, 0);
    EXPECT_EQ(h.harness.tasks.pending(), 0u);

    PatchedFixture moved = h.store().show().fixtures[1];
    moved.position = Vec3{5, 5, 5};
    PatchedFixture renamed = h.store().show().fixtures[0];
    renamed.name = "Left";
    PatchedFixture renamedAgain = renamed;
    renamedAgain.name = "Far left";
    // Entries are matched by id and applied in order, so the later of two for the same fixture
    // wins: "Far left" over "Left". The unknown one is not added.
    h.store().updateFixtures({renamed, moved, stranger, renamedAgain});
    EXPECT_EQ(h.store().show().fixtures[1], moved);
    EXPECT_EQ(h.store().show().fixtures[0], renamedAgain);
    EXPECT_EQ(h.store().show().fixtures.size(), 2u);
    EXPECT_EQ(log.count(ShowStore::Field::show), 1) << "one change for the whole batch";
    EXPECT_EQ(h.media->screensPushed, 1);
    EXPECT_EQ(h.harness.tasks.pending(), 1u);
    // The engine's rig is read under the engine's lock.
    std::lock_guard guard(h.engine().lock);
    EXPECT_EQ(h.engine().rig().fixtures[1], moved);
}

TEST(ShowStoreSelection, FollowersTakeTheirLeadersAddressWhenTheRigChanges) {
    LookHarness h;
    patchNumbered(h, {1, 2});
    PatchedFixture follower = h.store().show().fixtures[1];
    follower.follows = idOf(1);
    // The two were patched with 5 and 10, and the update itself brings the follower into line, so
    // the sync below finds nothing to change and returns false.
    h.store().updateFixtures({follower});
    EXPECT_EQ(h.store().show().fixtures[1].address, h.store().show().fixtures[0].address);
    EXPECT_FALSE(h.store().syncFollowerAddresses());
}
