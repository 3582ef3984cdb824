/*
 * Covers the order in which the store lists fixtures and the moves that hand their numbers round.
 * Shows are built from short rows, and results are read back as plain ints: ids for sorting,
 * numbers in patch order for renumbering. Moving fixtures reuses the numbers already present,
 * while renumberFixtures applies the ones it is given. Both can register an undo with a registrar
 * passed by the caller, and the last tests check what it restores and who owns it.
 */
#include <gtest/gtest.h>

#include "RigBuilders.h"
#include "store/UndoRegistrar.h"

using namespace lumora;
using namespace lumora::test;
using namespace lumora::test::rig;

namespace {

struct Row {
    int number;
    QString name;
    int universe = 1, address = 1;
    double x = 0;
    // Holds a profile id. An id that the show does not contain stands for a missing type.
    QString type = QStringLiteral("par");
};

// Fixture i gets id rigID(i + 1).
ShowFile numberedShow(const std::vector<Row>& rows) {
    ShowFile show = ShowFile::empty();
    // The makers differ in case on purpose: by plain character order Zeta would come before alpha,
    // so the type sort shows that it ignores case.
    FixtureProfile a = typeOf(4, "par");
    a.manufacturer = "Zeta";
    a.model = "Par";
    FixtureProfile b = typeOf(4, "bar");
    b.manufacturer = "alpha";
    b.model = "Bar 10";
    addType(show, a);
    addType(show, b);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        PatchedFixture f = fixtureOn(int(i) + 1, a, r.universe, r.address);
        f.number = r.number;
        f.name = r.name;
        // Replaces the id set by fixtureOn, which was given the first profile for all rows.
        f.profileID = r.type;
        f.position.x = r.x;
        show.fixtures.push_back(f);
    }
    return show;
}

// Relies on rigID(n) keeping n in the first field of the id.
std::vector<int> idsOf(const std::vector<PatchedFixture>& fixtures) {
    std::vector<int> out;
    for (const PatchedFixture& f : fixtures) out.push_back(int(f.id.data1));
    return out;
}

std::vector<int> numbersOf(const ShowStore& store) {
    std::vector<int> out;
    for (const PatchedFixture& f : store.show().fixtures) out.push_back(f.number);
    return out;
}

}  // namespace

// In the position rows, 1.2 comes first because stage left is the higher x. 0.004 and 0 round to
// the same centimetre, so numbers 4 and 3 decide and fixture 4 goes before fixture 3. In the type
// rows the unknown id gone sorts as text between alpha and Zeta.
TEST(ShowStoreSorting, EachOrderFallsBackToNumberThenPatchOrder) {
    struct Case {
        const char* name;
        PatchSort sort;
        std::vector<Row> rows;
        std::vector<int> expected;  // fixture ids in order
    } cases[] = {
        {"number", PatchSort::number, {{3, "a"}, {1, "b"}, {2, "c"}}, {2, 3, 1}},
        {"name: digits by value, case ignored", PatchSort::name, {{1, "Wash 10"}, {2, "Wash 2"}, {3, "spot"}, {4, "Spot"}}, {3, 4, 2, 1}},
        {"name: equal names by number", PatchSort::name, {{5, "Par"}, {4, "Par"}}, {2, 1}},
        {"address", PatchSort::address, {{1, "", 2, 1}, {2, "", 1, 20}, {3, "", 1, 5}}, {3, 2, 1}},
        {"type: maker and model, then mode; a missing type by its id",
         PatchSort::type,
         {{1, "", 1, 1, 0, "par"}, {2, "", 1, 1, 0, "bar"}, {3, "", 1, 1, 0, "gone"}},
         {2, 3, 1}},
        {"position: stage left first, whole centimetres", PatchSort::position,
         {{1, "", 1, 1, -3}, {2, "", 1, 1, 1.2}, {4, "", 1, 1, 0.004}, {3, "", 1, 1, 0}}, {2, 4, 3, 1}},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        h.store->setShow(numberedShow(c.rows));
        EXPECT_EQ(idsOf(h.store->fixtures(c.sort)), c.expected) << c.name;
    }
    // The stored spelling has to match exactly, unlike fixture names; another case gives an empty
    // result.
    EXPECT_EQ(patchSortFromRaw("address"), PatchSort::address);
    EXPECT_FALSE(patchSortFromRaw("Address"));
}

// The fixtures are reordered, then the sorted numbers are dealt out again. Moving E to index 1
// gives A, E, B, C, D, which receive 1, 2, 3, 5, 8. The index refers to the list before the movers
// are taken out: with fixtures 4 and 1 at index 2 they land before fixture 3, giving 2, 1, 4, 3,
// and they keep number order, not the order of the call.
TEST(ShowStoreNumbering, MovingPermutesTheNumbersInUse) {
    struct Case {
        const char* name;
        std::vector<int> numbers;
        std::vector<int> moving;  // fixture ids
        int index;
        bool changed;
        std::vector<int> expected;  // numbers in patch order afterwards
    } cases[] = {
        {"E to index 1", {1, 2, 3, 5, 8}, {5}, 1, true, {1, 3, 5, 8, 2}},
        {"no compaction", {1, 5, 9}, {3}, 0, true, {5, 9, 1}},
        {"same place", {1, 2, 3}, {2}, 1, false, {1, 2, 3}},
        {"below 0 acts as 0", {1, 2, 3}, {3}, -5, true, {2, 3, 1}},
        {"past the end acts as the end", {1, 2, 3}, {1}, 99, true, {3, 1, 2}},
        {"two movers keep their order", {1, 2, 3, 4}, {4, 1}, 2, true, {2, 1, 4, 3}},
        {"unknown id", {1, 2}, {9}, 0, false, {1, 2}},
    };
    for (const Case& c : cases) {
        StoreHarness h;
        std::vector<Row> rows;
        for (int n : c.numbers) rows.push_back({n, "x"});
        h.store->setShow(numberedShow(rows));
        std::vector<QUuid> ids;
        for (int m : c.moving) ids.push_back(rigID(m));
        EXPECT_EQ(h.store->moveInNumbering(ids, c.index), c.changed) << c.name;
        EXPECT_EQ(numbersOf(*h.store), c.expected) << c.name;
    }
}

TEST(ShowStoreNumbering, UndoAndRedoRestoreTheShowExactly) {
    StoreHarness h;
    h.store->setShow(numberedShow({{1, "A"}, {2, "B"}, {3, "C"}, {5, "D"}, {8, "E"}}));
    // A full copy, so that later edits in the store do not change what the undo is compared with.
    const ShowFile before = h.store->show();
    auto undo = std::make_shared<UndoRegistrar>();
    ASSERT_TRUE(h.store->moveInNumbering({rigID(5)}, 1, undo));
    const ShowFile after = h.store->show();
    EXPECT_EQ(undo->undoName(), "Renumber");
    undo->undo();
    EXPECT_TRUE(h.store->show() == before);
    EXPECT_EQ(undo->redoName(), "Renumber");
    undo->redo();
    EXPECT_TRUE(h.store->show() == after);
    // Undoes a second time to show that redo registered its own way back.
    undo->undo();
    EXPECT_TRUE(h.store->show() == before);
}

TEST(ShowStoreNumbering, ARenumberThatChangesNothingRegistersNoUndo) {
    StoreHarness h;
    h.store->setShow(numberedShow({{1, "A"}, {2, "B"}}));
    auto undo = std::make_shared<UndoRegistrar>();
    // Fixture 1 already has number 1 and fixture 9 does not exist, so no change is left to undo.
    h.store->renumberFixtures({{rigID(1), 1}, {rigID(9), 4}}, undo);
    EXPECT_FALSE(undo->canUndo());
    // Numbers are applied as given, even onto another fixture's.
    h.store->renumberFixtures({{rigID(1), 2}}, {});
    EXPECT_EQ(numbersOf(*h.store), (std::vector<int>{2, 2}));
}

// The registrar owns its undo steps, so a step that held the registrar by shared pointer would
// form a cycle and neither would be freed. The store is still alive at the check, which shows that
// it keeps no owning pointer either.
TEST(ShowStoreNumbering, TheUndoDoesNotKeepTheRegistrarAlive) {
    StoreHarness h;
    h.store->setShow(numberedShow({{1, "A"}, {2, "B"}}));
    auto undo = std::make_shared<UndoRegistrar>();
    std::weak_ptr<UndoRegistrar> watch = undo;
    h.store->moveInNumbering({rigID(2)}, 0, undo);
    undo.reset();
    EXPECT_TRUE(watch.expired());
}
