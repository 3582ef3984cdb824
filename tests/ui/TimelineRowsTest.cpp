/*
 * Checks how TimelineRows::build turns a flat run of items and an optional live index into rows
 * that know their phase, their place on the rail and whether their group is on air. Items flagged
 * isSub belong to the nearest item above that is not, so a live sub-item marks its parent and
 * siblings too.
 */
#include <gtest/gtest.h>

#include "ui/timeline/TimelineRows.h"

using namespace lumora;
using P = Timeline::Phase;

namespace {
RunItem item(const char* name, bool isSub = false) {
    RunItem i;
    i.name = name;
    i.isSub = isSub;
    return i;
}
}  // namespace

TEST(TimelineRows, PhasesRailAndGroupFollowTheItemOnAir) {
    const std::vector<RunItem> items{item("Welcome"), item("Worship"), item("Song 1", true), item("Song 2", true),
                                     item("Sermon")};
    const auto rows = TimelineRows::build(items, 2);
    struct Expect {
        P phase;
        bool first, last, litBelow, live, group;
    };
    // With index 2 live, the rail is lit below rows 0 and 1 and stops at the live row. Rows 1 to 3
    // share the live group, while "Sermon" is outside it because it is not a sub-item.
    const Expect expect[] = {
        {P::done, true, false, true, false, false},     {P::done, false, false, true, false, true},
        {P::live, false, false, false, true, true},     {P::upcoming, false, false, false, false, true},
        {P::upcoming, false, true, false, false, false},
    };
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].phase, expect[i].phase);
        EXPECT_EQ(rows[i].isFirst, expect[i].first);
        EXPECT_EQ(rows[i].isLast, expect[i].last);
        EXPECT_EQ(rows[i].litBelow, expect[i].litBelow);
        EXPECT_EQ(rows[i].isLiveRow, expect[i].live);
        EXPECT_EQ(rows[i].groupIsLive, expect[i].group);
    }
}

TEST(TimelineRows, NothingOnAirLeavesEveryRowUpcoming) {
    // An index past the end, 9 for two items, counts as nothing on air.
    for (std::optional<size_t> live : {std::optional<size_t>(), std::optional<size_t>(9)}) {
        const auto rows = TimelineRows::build({item("A"), item("B")}, live);
        for (const auto& r : rows) {
            EXPECT_EQ(r.phase, P::upcoming);
            EXPECT_FALSE(r.litBelow);
            EXPECT_FALSE(r.groupIsLive);
        }
    }
    const auto single = TimelineRows::build({item("Only")}, 0);
    EXPECT_TRUE(single[0].isFirst && single[0].isLast);
}
