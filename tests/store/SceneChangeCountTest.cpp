/*
 * Checks how many changes a scene counts as having, with and without a map of owned attributes.
 */
#include <gtest/gtest.h>

#include "store/SceneChangeCount.h"

using namespace lumora;

TEST(SceneChangeCount, CountsOwnedGroupsEffectsAndBackdropsOnlyWithAnOwnedMap) {
    VazarIcene sub;
    sub.parentID = QUuid::createUuid();
    // Two fixtures with two attributes each make 4, and the effects and the one backdrop target
    // add 1 each, which gives 6.
    sub.owned = OwnedAttributes{{QUuid::createUuid(), {FixtureAttribute::intensity, FixtureAttribute::color}},
                                {QUuid::createUuid(), {FixtureAttribute::intensity, FixtureAttribute::color}}};
    sub.ownsEffects = true;
    sub.ownedBackdrops = {BackdropTarget{"main", std::nullopt}};
    EXPECT_EQ(changeCount(sub), 6);

    VazarIcene whole;
    whole.ownedBackdrops = {BackdropTarget{"main", std::nullopt}};
    EXPECT_EQ(changeCount(whole), 0) << "without a map, owned backdrops are not counted";
    whole.ownsEffects = true;
    EXPECT_EQ(changeCount(whole), 1);
}
