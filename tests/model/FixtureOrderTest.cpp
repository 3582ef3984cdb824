/*
 * Checks that sorting fixtures by number is stable and copes with empty and single-element lists.
 * Fixtures are built from number and name pairs, sorted in place and compared by their names
 * alone.
 */
#include <gtest/gtest.h>

#include "model/rig/FixtureOrder.h"

namespace lumora {
namespace {

std::vector<PatchedFixture> numberedFixtures(const std::vector<std::pair<int, const char*>>& numbers) {
    std::vector<PatchedFixture> out;
    for (const auto& [number, name] : numbers) {
        PatchedFixture f;
        f.number = number;
        f.name = name;
        out.push_back(f);
    }
    return out;
}

std::vector<QString> fixtureNames(const std::vector<PatchedFixture>& fixtures) {
    std::vector<QString> out;
    for (const PatchedFixture& f : fixtures) out.push_back(f.name);
    return out;
}

TEST(FixtureOrder, ByNumberKeepingEqualNumbersInTheirOrder) {
    // A and B share the number 3 and must stay in that order, which an unstable sort would not
    // promise. Ten comes after three, so the comparison is numeric and not by text, and -1 is
    // sorted like the rest.
    auto fixtures = numberedFixtures({{3, "A"}, {1, "one"}, {3, "B"}, {2, "two"}, {10, "ten"}, {-1, "minus"}});
    sortByFixtureNumber(fixtures);
    EXPECT_EQ(fixtureNames(fixtures), (std::vector<QString>{"minus", "one", "two", "A", "B", "ten"}));

    std::vector<PatchedFixture> none;
    sortByFixtureNumber(none);
    EXPECT_TRUE(none.empty());
    auto one = numberedFixtures({{7, "seven"}});
    sortByFixtureNumber(one);
    EXPECT_EQ(fixtureNames(one), (std::vector<QString>{"seven"}));
}

}  // namespace
}  // namespace lumora
