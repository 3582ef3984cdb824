/*
 * Sorts the caller's list in place, using a stable sort because fixtures may share a number.
 */
#include "model/rig/FixtureOrder.h"

#include <algorithm>

namespace lumora {

void sortByFixtureNumber(std::vector<PatchedFixture>& fixtures) {
    std::stable_sort(fixtures.begin(), fixtures.end(),
                     [](const PatchedFixture& a, const PatchedFixture& b) { return a.number < b.number; });
}

}  // namespace lumora
