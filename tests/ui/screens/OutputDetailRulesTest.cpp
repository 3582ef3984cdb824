/*
 * Checks the rules behind the output editor's menus, ids and state pill by passing in values and
 * comparing what comes back. The menu rules turn rates and canvases into entries, the device and
 * id rules tidy what the user chose or typed, and the pill rule turns a health report into a face
 * and a tooltip. No store, link or widget is involved, so the tests can run in any order.
 */
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "ui/screens/editor/OutputDetailRules.h"

using namespace lumora;
namespace OutputRules = OutputDetailRules;

TEST(OutputDetailRules, FrameRatesReadAsWholeNumbersOrShortDecimals) {
    struct Case {
        double rate;
        const char* text;
    };
    // Whole rates lose their decimals, and the others keep up to three with no trailing zeros.
    const Case cases[] = {{24, "24 fps"}, {29.97, "29.97 fps"}, {23.976, "23.976 fps"}, {60, "60 fps"}, {48, "48 fps"},
                          {59.94, "59.94 fps"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(OutputRules::frameRateText(c.rate), c.text);
    }
}

TEST(OutputDetailRules, AnUnlistedFrameRateComesFirstInTheMenu) {
    const std::vector<double> eight{23.976, 24, 25, 29.97, 30, 50, 59.94, 60};
    EXPECT_EQ(OutputRules::frameRateEntries(29.97), eight);
    std::vector<double> with48 = eight;
    // An unlisted rate goes in front, not in numeric order: 48 comes before 23.976. A listed one
    // such as 29.97 leaves the menu unchanged.
    with48.insert(with48.begin(), 48);
    EXPECT_EQ(OutputRules::frameRateEntries(48), with48);
}

TEST(OutputDetailRules, SizesAreTheCommonOnesThenEachCanvasAfterASeparator) {
    const auto common = OutputRules::sizeEntries({});
    ASSERT_EQ(common.size(), 3u);
    EXPECT_EQ(common[0].label, "1920\u00D71080");
    EXPECT_EQ(common[1].label, "1280\u00D7720");
    EXPECT_EQ(common[2].label, "3840\u00D72160");
    for (const auto& e : common) EXPECT_FALSE(e.separatorBefore);
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Video wall";
    wall.size = {2304, 768};
    // Passing the same canvas twice gives two entries, 3 + 2 = 5, so equal ones are not merged.
    // The separator belongs to the first canvas entry alone, as it divides the groups and not the
    // entries.
    const auto withWall = OutputRules::sizeEntries({wall, wall});
    ASSERT_EQ(withWall.size(), 5u);
    EXPECT_EQ(withWall[3].label, "As Video wall (2304\u00D7768)");
    EXPECT_TRUE(withWall[3].separatorBefore);
    EXPECT_FALSE(withWall[4].separatorBefore);
    EXPECT_EQ(withWall[3].size, (ScreenSize{2304, 768}));

    // One canvas gives two slice entries, whole first and fitted second.
    const auto slices = OutputRules::sliceEntries({wall});
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].label, "Video wall: whole canvas 1:1");
    EXPECT_FALSE(slices[0].fitted);
    EXPECT_EQ(slices[1].label, "Video wall: fitted into 1080p");
    EXPECT_TRUE(slices[1].fitted);
}

TEST(OutputDetailRules, OnlyADeckLinkKeepsAPort) {
    using K = ScreenDevice::Kind;
    ScreenDevice d{K::display, QString("Left"), std::nullopt};
    // A device that arrives without a port gets 1, while a port already set, such as the 3 below,
    // is kept.
    d = OutputRules::withKind(d, K::deckLink);
    EXPECT_EQ(d.port, 1);
    d.port = 3;
    EXPECT_EQ(OutputRules::withKind(d, K::deckLink).port, 3);
    // Changing to a kind without ports forgets the number but keeps the name. Changing back
    // therefore starts at 1 again and not at the earlier 3.
    d = OutputRules::withKind(d, K::ndi);
    EXPECT_EQ(d.port, std::nullopt);
    EXPECT_EQ(d.name, "Left");
    EXPECT_EQ(OutputRules::withKind(d, K::deckLink).port, 1);
}

TEST(OutputDetailRules, NewIDsAreUniqueAmongTheOtherOutputsOnly) {
    ScreenLayout layout;
    layout.outputs.push_back(ScreenOutput{.id = "main"});
    layout.outputs.push_back(ScreenOutput{.id = "main-wall"});
    ScreenCanvas canvas;
    canvas.id = "side";
    layout.canvases.push_back(canvas);
    struct Case {
        const char* typed;
        const char* id;
    };
    // "Main Wall!" becomes main-wall, which another output has, so it gets -2. "MAIN" becomes this
    // output's own id and may stay. "!!!" leaves no usable character and falls back to screen.
    // "Side" matches a canvas, which does not count.
    const Case cases[] = {
        {"Main Wall!", "main-wall-2"}, {"MAIN", "main"}, {"!!!", "screen"}, {"Side", "side"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(OutputRules::newID(c.typed, layout, "main"), c.id);
    }
}

namespace lumora::outputstatepilltest {

using OutState = VistrelHealth::Output::State;

TEST(OutputDetailRules, TheStatePillShowsOnlyWhatAConnectedAppReportsOfThisOutput) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool connected;
        std::optional<VistrelHealth::Output> reported;
        std::optional<OutputDetailRules::StatePill> pill;
    };
    // The tooltip used when the report has no words of its own. Blank words count as none, as the
    // failed case with two spaces shows.
    const QString asReported = OutputDetailRules::kStateTip;
    // The rate is rounded to a whole number: 59.94 gives 60 and 24.5 gives 25, where rounding to
    // even would give 24. NaN and 1e300 have no integer to convert to, so the rate is left out and
    // the state still shows. From the detail just the escape character goes; the printable "[2J"
    // after it stays.
    const Case cases[] = {
        {"running with its rate", true, VistrelHealth::Output{"main", OutState::running, std::nullopt, 59.94},
         OutputDetailRules::StatePill{{StatusLevel::ok, "Running \u00B7 60 fps", std::nullopt}, asReported}},
        {"halves round away from zero", true, VistrelHealth::Output{"main", OutState::running, std::nullopt, 24.5},
         OutputDetailRules::StatePill{{StatusLevel::ok, "Running \u00B7 25 fps", std::nullopt}, asReported}},
        {"missing, with the app's words", true, VistrelHealth::Output{"main", OutState::missing, QString("no display"), std::nullopt},
         OutputDetailRules::StatePill{{StatusLevel::warning, "Missing", std::nullopt}, "no display"}},
        {"failed", true, VistrelHealth::Output{"main", OutState::failed, QString("  "), std::nullopt},
         OutputDetailRules::StatePill{{StatusLevel::alert, "Failed", std::nullopt}, asReported}},
        {"disabled reads Off, idle", true, VistrelHealth::Output{"main", OutState::disabled, std::nullopt, std::nullopt},
         OutputDetailRules::StatePill{{StatusLevel::idle, "Off", std::nullopt}, asReported}},
        {"a rate that is no number is left out", true, VistrelHealth::Output{"main", OutState::running, std::nullopt, nan},
         OutputDetailRules::StatePill{{StatusLevel::ok, "Running", std::nullopt}, asReported}},
        {"a rate out of range is left out", true, VistrelHealth::Output{"main", OutState::running, std::nullopt, 1e300},
         OutputDetailRules::StatePill{{StatusLevel::ok, "Running", std::nullopt}, asReported}},
        {"control characters go from the detail", true,
         VistrelHealth::Output{"main", OutState::failed, QString("lost\x1b[2J it"), std::nullopt},
         OutputDetailRules::StatePill{{StatusLevel::alert, "Failed", std::nullopt}, "lost[2J it"}},
        {"another output's report", true, VistrelHealth::Output{"side", OutState::running, std::nullopt, 60}, std::nullopt},
        {"not connected", false, VistrelHealth::Output{"main", OutState::running, std::nullopt, 60}, std::nullopt},
        {"no report", true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays empty for a case without a report, which is different from a report that lists
        // some other output. Both must give no pill.
        std::optional<VistrelHealth> health;
        if (c.reported) {
            health.emplace();
            health->outputs = {*c.reported};
        }
        EXPECT_EQ(OutputDetailRules::statePill(c.connected, health, "main"), c.pill);
    }
}

}  // namespace lumora::outputstatepilltest
