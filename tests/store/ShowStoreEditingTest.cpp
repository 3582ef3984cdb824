/*
 * Covers the store's address search and block claiming, the edit of a single channel pick, and the
 * rule that observers hear of a field only when its value changes. Used slots are held as 513
 * flags per universe, so slot n sits at index n and index 0 stands for no slot. The search reads
 * these flags and claiming sets them, so calling the two in turn hands out blocks that don't
 * overlap.
 */
#include <climits>

#include <gtest/gtest.h>

#include "LookHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Marks slots 1 to last as used. last must not exceed 512, the highest index; 0 gives a list in
// which every slot is free.
ShowStore::UsedSlots usedUpTo(int universe, int last) {
    ShowStore::UsedSlots used;
    std::vector<bool>& flags = used[universe];
    flags.assign(513, false);
    for (int slot = 1; slot <= last; ++slot) flags[size_t(slot)] = true;
    return used;
}

// A universe with no list and a list with no flag set both come back empty, so tests that must
// tell them apart look at the map as well.
std::vector<int> marked(const ShowStore::UsedSlots& used, int universe) {
    std::vector<int> numbers;
    const auto found = used.find(universe);
    if (found == used.end()) return {};
    for (size_t i = 0; i < found->second.size(); ++i)
        if (found->second[i]) numbers.push_back(int(i));
    return numbers;
}

}  // namespace

TEST(ShowStoreAddresses, TheFirstFreeStartSkipsUsedSlotsAndNeverRunsPast512) {
    // With 508 slots used, 509 to 512 remain: a footprint of 4 starts at 509, while 6 would end at
    // 514 and gets no start. The INT_MAX row catches an end computed as start plus footprint,
    // which would overflow an int.
    struct Case {
        const char* what;
        int usedUpTo;
        int footprint;
        std::optional<int> start;
    } cases[] = {
        {"after ten used", 10, 6, 11},
        {"six do not fit after 508", 508, 6, std::nullopt},
        {"four fit after 508", 508, 4, 509},
        {"an empty universe", 0, 512, 1},
        {"more than a universe", 0, 513, std::nullopt},
        {"a footprint that would overflow", 0, INT_MAX, std::nullopt},
        {"a full universe", 512, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShowStore::firstFreeStart(1, c.footprint, usedUpTo(1, c.usedUpTo)), c.start);
        // A universe without a list has every slot free.
        if (c.footprint <= 512) {
            // Only universe 1 has flags here, so a search in universe 2 starts at 1. Footprints
            // above 512 are left out because they fit nowhere.
            EXPECT_EQ(ShowStore::firstFreeStart(2, c.footprint, usedUpTo(1, c.usedUpTo)), 1);
        }
    }
    // A gap too small is stepped over.
    ShowStore::UsedSlots used = usedUpTo(1, 10);
    // Slot 5 becomes a hole one slot wide between used ones: two slots must go on to 11, a single
    // one fits at 5.
    used[1][5] = false;
    EXPECT_EQ(ShowStore::firstFreeStart(1, 2, used), 11);
    EXPECT_EQ(ShowStore::firstFreeStart(1, 1, used), 5);
}

TEST(ShowStoreAddresses, ClaimingABlockMarksItsSlotsUpTo512AndRefusesBlocksOutsideTheUniverse) {
    // A block needs a start and a footprint of at least 1, but it may run past the end: 510 with
    // footprint 6 would reach 515 and marks just 510 to 512. A start of 600 is claimed too and
    // marks nothing.
    struct Case {
        const char* what;
        int start, footprint;
        bool claimed;
        std::vector<int> marked;
    } cases[] = {
        {"within", 3, 2, true, {3, 4}},
        {"running past 512", 510, 6, true, {510, 511, 512}},
        {"starting past 512", 600, 2, true, {}},
        {"a huge footprint", 511, INT_MAX, true, {511, 512}},
        {"start 0", 0, 4, false, {}},
        {"a negative start", -20, 30, false, {}},
        {"footprint 0", 5, 0, false, {}},
        {"a negative footprint", 5, -3, false, {}},
        {"the lowest start", INT_MIN, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plan already holds an entry, which shows that a claim appends to it and a refusal
        // leaves it as it was.
        ShowStore::AddressPlan plan{{7, 1}};
        ShowStore::UsedSlots used;
        EXPECT_EQ(ShowStore::claimBlock(2, c.start, plan, c.footprint, used), c.claimed);
        if (c.claimed) {
            EXPECT_EQ(plan, (ShowStore::AddressPlan{{7, 1}, {2, c.start}}));
            // The full list is created even when the block marks no slot, as with start 600.
            EXPECT_EQ(used.at(2).size(), 513u);
        } else {
            EXPECT_EQ(plan, (ShowStore::AddressPlan{{7, 1}}));
            // A refusal must not leave an empty list behind for the universe.
            EXPECT_TRUE(used.empty());
        }
        EXPECT_EQ(marked(used, 2), c.marked);
    }
}

TEST(ShowStoreAddresses, ClaimedBlocksAreWhatTheNextSearchSkips) {
    ShowStore::AddressPlan plan;
    ShowStore::UsedSlots used;
    // The blocks are 1 to 200 and 201 to 400. A third would need 401 to 600, so the search finds
    // nothing and the loop ends with two entries.
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> start = ShowStore::firstFreeStart(1, 200, used);
        if (!start) break;
        ShowStore::claimBlock(1, *start, plan, 200, used);
    }
    EXPECT_EQ(plan, (ShowStore::AddressPlan{{1, 1}, {1, 201}}));
}

TEST(ShowStoreEditing, ThePickEditSetsReplacesOrRemovesOneChannelsPick) {
    struct Case {
        const char* what;
        std::map<QString, int> before;
        std::optional<int> value;
        std::map<QString, int> after;
    } cases[] = {
        {"a new pick", {{"gobo", 10}}, 40, {{"gobo", 10}, {"color", 40}}},
        {"replacing", {{"color", 12}}, 40, {{"color", 40}}},
        {"removing", {{"color", 12}, {"gobo", 10}}, std::nullopt, {{"gobo", 10}}},
        {"removing one that is not there", {{"gobo", 10}}, std::nullopt, {{"gobo", 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureState s = lit(0.5);
        s.picks = c.before;
        // Copying the whole state and swapping only the picks makes the comparison fail if the
        // edit touches anything else.
        FixtureState expected = s;
        expected.picks = c.after;
        ShowStore::applyPick(s, "color", c.value);
        EXPECT_EQ(s, expected);
    }
}

TEST(ShowStoreEditing, EditingFieldsTellObserversOnlyWhenTheValueChanges) {
    LookHarness h;
    FieldLog log(h.store());
    const QUuid truss = QUuid::createUuid();
    const QUuid request = QUuid::createUuid();
    using F = ShowStore::Field;
    // The steps share one store, so each starts from the value the previous one left and their
    // order matters. Paste targets compare without regard to order, and a notice with the same
    // text but a later date counts as a new value.
    struct Step {
        const char* what;
        std::function<void(ShowStore&)> write;
        F field;
        int told;
    } steps[] = {
        {"a truss picked", [&](ShowStore& s) { s.setPickedTruss(truss); }, F::pickedTruss, 1},
        {"the same truss again", [&](ShowStore& s) { s.setPickedTruss(truss); }, F::pickedTruss, 0},
        {"no truss", [&](ShowStore& s) { s.setPickedTruss(std::nullopt); }, F::pickedTruss, 1},
        {"a paste request", [&](ShowStore& s) { s.setPasteRequest(PasteRequest{request, {idOf(2), idOf(1)}}); }, F::pasteRequest, 1},
        {"the same targets in another order", [&](ShowStore& s) { s.setPasteRequest(PasteRequest{request, {idOf(1), idOf(2)}}); }, F::pasteRequest, 0},
        {"other targets", [&](ShowStore& s) { s.setPasteRequest(PasteRequest{request, {idOf(1)}}); }, F::pasteRequest, 1},
        {"a notice", [&](ShowStore& s) { s.setLookNotice(LookNotice{"Copied", Date{5}}); }, F::lookNotice, 1},
        {"the notice again later", [&](ShowStore& s) { s.setLookNotice(LookNotice{"Copied", Date{6}}); }, F::lookNotice, 1},
        {"the same notice", [&](ShowStore& s) { s.setLookNotice(LookNotice{"Copied", Date{6}}); }, F::lookNotice, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        log.clear();
        step.write(h.store());
        EXPECT_EQ(log.count(step.field), step.told);
        // The total equals the field's own count, so no other field was reported along the way.
        EXPECT_EQ(log.total(), step.told);
    }
}
