/*
 * Checks the demo set of busk mappings: loading it twice still leaves one set, its keys and faders
 * sit on fixed messages, and it aims at the group named "Washes" or, without one, at everything.
 */
#include <gtest/gtest.h>

#include "BuskRig.h"

namespace lumora::test {
namespace {

TEST(ShowStoreBuskDemo, LoadsOneSetOnTheWashes) {
    BuskRig rig;
    rig.store().loadBuskingDemo();
    rig.store().loadBuskingDemo();
    const auto& mappings = rig.store().show().buskMappings;
    // The set is 25 mappings long, so a second load that appended instead of replacing would give
    // 50.
    ASSERT_EQ(mappings.size(), 12u + 9u + 4u) << "loading twice leaves one set";
    EXPECT_EQ(mappings.front().message, BuskRig::note(48));
    EXPECT_EQ(mappings[11].message, BuskRig::note(59));
    EXPECT_EQ(mappings.front().target, rig.washes());
    const auto gradient = std::find_if(mappings.begin(), mappings.end(), [](const BuskMapping& m) {
        return std::holds_alternative<BuskAction::Gradient>(m.action.value);
    });
    ASSERT_NE(gradient, mappings.end());
    EXPECT_EQ(gradient->message, BuskRig::cc(16));
    EXPECT_EQ(mappings.back().message, BuskRig::cc(23, 1));
    EXPECT_EQ(rig.status(), "Amber on Washes");
    EXPECT_EQ(rig.store().lastMidi()->message, BuskRig::note(50));
}

TEST(ShowStoreBuskDemo, WithoutAWashesGroupEverything) {
    BuskRig rig;
    // The new name differs from "Washes" in its first letter's case alone, and that is enough for
    // the demo to miss the group.
    rig.store().changeShow([](ShowFile& show) { show.groups[0].name = "washes"; });
    rig.store().loadBuskingDemo();
    EXPECT_EQ(rig.store().show().buskMappings.front().target, BuskRig::all());
}

}  // namespace
}  // namespace lumora::test
