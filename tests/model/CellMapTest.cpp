/*
 * Exercises an ordered map from cell number to CellState through construction, hinted insert,
 * erase and bulk adds. Results are compared with literal maps or key lists, and the merge test
 * builds a std::map from the same keys as its reference. Keys must come out ascending without
 * repeats, and the bulk adds must leave states already present alone.
 */
#include "model/rig/CellMap.h"

#include <limits>
#include <map>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

// Collects keys in iteration order without sorting, so misplaced or repeated keys stay visible to
// the tests.
std::vector<int> cellKeys(const CellMap& m) {
    std::vector<int> keys;
    for (const auto& [cell, state] : m) keys.push_back(cell);
    return keys;
}

// The two states set different fields, so a comparison shows which of two entries for a key was
// kept.
const CellState dimCell{0.5, std::nullopt};
const CellState redCell{std::nullopt, RGB{1, 0, 0}};

}  // namespace

TEST(CellMap, KeepsCellsAscendingAndTheFirstOfAKey) {
    const CellMap m{{3, dimCell}, {1, redCell}, {3, redCell}, {2, {}}};
    EXPECT_EQ(cellKeys(m), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.at(3), dimCell);
    EXPECT_THROW(m.at(4), std::out_of_range);
    EXPECT_EQ(CellMap(std::map<int, CellState>{{2, dimCell}, {1, redCell}}), (CellMap{{1, redCell}, {2, dimCell}}));
}

TEST(CellMap, HintedInsertFallsBackWhenTheHintIsWrong) {
    struct Case {
        int hintAt;  // index of the hint; 3 is the end
        int key;
    };
    // Against keys 2, 4, 6 the first three hints are right. The next three are wrong, such as
    // index 2 for key 3, which belongs at index 1. The last names key 4, already present.
    for (const Case c : {Case{0, 0}, Case{1, 3}, Case{3, 9}, Case{0, 9}, Case{3, 0}, Case{2, 3}, Case{1, 4}}) {
        CellMap m{{2, {}}, {4, {}}, {6, {}}};
        const auto it = m.emplace_hint(m.begin() + c.hintAt, c.key, dimCell);
        SCOPED_TRACE(testing::Message() << "hint " << c.hintAt << ", key " << c.key);
        EXPECT_EQ(it->first, c.key);
        std::vector<int> keys = cellKeys(m);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
        // A key already there keeps its state.
        EXPECT_EQ(m.at(c.key), c.key == 4 ? CellState{} : dimCell);
    }
}

TEST(CellMap, EraseGivesTheNextEntryAndInsertPlacesInOrder) {
    CellMap m{{1, dimCell}, {2, {}}, {3, redCell}, {4, {}}};
    // Erasing returns the entry after the removed one, so each pass advances by exactly one path.
    // The end is read afresh every time because erasing can move it.
    for (auto it = m.begin(); it != m.end();) it = it->second.isEmpty() ? m.erase(it) : std::next(it);
    EXPECT_EQ(m, (CellMap{{1, dimCell}, {3, redCell}}));
    m[2].intensity = 0.1;
    EXPECT_TRUE(m.insert_or_assign(3, dimCell).second == false);
    EXPECT_EQ(m.erase(7), 0u);
    EXPECT_EQ(m.erase(1), 1u);
    EXPECT_EQ(m, (CellMap{{2, {0.1, std::nullopt}}, {3, dimCell}}));
}

// Against a tree given the same keys one by one.
TEST(CellMap, AddsManyKeysInOneMerge) {
    struct Case {
        std::vector<int> had;
        std::vector<int> add;  // ascending, repeats allowed
    };
    const Case cases[] = {
        {{}, {}},
        {{}, {1, 2, 3}},
        {{2, 4, 6}, {1, 2, 3, 4, 5, 6, 7}},
        {{1, 2, 3}, {2, 3}},
        {{1, 2}, {5, 6}},
        {{5, 6}, {1, 2}},
        {{1, 3, 5, 7}, {2, 2, 4, 4, 8}},
        {{-3, 10}, {-5, 0, 10, 12}},
    };
    for (const Case& c : cases) {
        CellMap cells;
        std::map<int, CellState> expected;
        // Old entries get a state tied to their key, such as 0.04 for 4, so an overwritten state
        // shows up in the comparison.
        for (int key : c.had) cells[key] = expected[key] = CellState{double(key) / 100, std::nullopt};
        for (int key : c.add) expected.try_emplace(key);
        cells.addKeys(c.add);
        EXPECT_EQ(cells, CellMap(expected));
    }
    struct Range {
        std::vector<int> had;
        int first, last;
        std::vector<int> keys;
    };
    // A range ending at the largest int catches a loop that would step past its last key and
    // overflow.
    const int top = std::numeric_limits<int>::max();
    for (const Range& r : {Range{{1, 2, 3}, 1, 3, {1, 2, 3}}, Range{{1, 3}, 1, 3, {1, 2, 3}},
                           Range{{0, 1, 2, 3, 4}, 1, 3, {0, 1, 2, 3, 4}}, Range{{1, 5}, 1, 3, {1, 2, 3, 5}},
                           Range{{}, 2, 1, {}}, Range{{}, top - 1, top, {top - 1, top}}}) {
        CellMap cells;
        for (int key : r.had) cells[key] = dimCell;
        cells.addRange(r.first, r.last);
        EXPECT_EQ(cellKeys(cells), r.keys);
    }
    // Warm, it fills the block it has.
    CellMap cells{{1, dimCell}, {3, redCell}};
    cells.reserve(12);
    // The address is taken after reserving, so it changes only if the range add itself moves the
    // entries.
    const auto* block = &*cells.begin();
    cells.addRange(1, 12);
    EXPECT_EQ(cells.size(), 12u);
    EXPECT_EQ(&*cells.begin(), block);
    EXPECT_EQ(cells.at(3), redCell);
}
