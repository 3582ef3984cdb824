/*
 * Pins the arithmetic and wording behind placing a canvas in the room, calling plain functions
 * with values and reading the results, with no window or store. A bare stage of a given width and
 * depth feeds the default placement, and that placement in turn feeds the explanation sentence.
 * Typed numbers and the columns row are tried separately.
 */
#include <limits>

#include <gtest/gtest.h>

#include "ui/screens/editor/PlacementSection.h"

using namespace lumora;

namespace {

namespace PR = PlacementRules;

Stage placementStage(double width, double depth) {
    Stage s;
    s.width = width;
    s.depth = depth;
    return s;
}

}  // namespace

TEST(PlacementRules, TheDefaultStandsAtTheBackOfTheStage) {
    struct Case {
        const char* name;
        ScreenSize size;
        double stageWidth;
        ScreenPlacement placement;
    };
    // On a 12 m stage the width is 60% of it, 7.2 m, so the height is 7.2 * 1080 / 1920 = 4.05 m
    // and the center sits at 0.6 + 2.025 = 2.625. On 20 m, 60% would be 12, so 9 holds. With depth
    // 8 the back is at -4, and z stands 0.15 in front.
    const Case cases[] = {
        {"1080p on 12 x 8 m", {1920, 1080}, 12, {{0, 2.625, -3.85}, 7.2, 0}},
        {"at most 9 m wide", {1920, 1080}, 20, {{0, 0.6 + 9 * 1080.0 / 1920 / 2, -3.85}, 9, 0}},
        {"a canvas with no width sits at 0.6 m", {0, 1080}, 12, {{0, 0.6, -3.85}, 7.2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenPlacement p = PR::defaultPlacement(c.size, placementStage(c.stageWidth, 8));
        EXPECT_NEAR(p.width, c.placement.width, 1e-9);
        EXPECT_NEAR(p.center.x, c.placement.center.x, 1e-9);
        EXPECT_NEAR(p.center.y, c.placement.center.y, 1e-9);
        EXPECT_NEAR(p.center.z, c.placement.center.z, 1e-9);
        EXPECT_EQ(p.yaw, 0);
    }
    const ScreenPlacement wide = PR::backOfStage(14, {1920, 1080}, placementStage(12, 8));
    EXPECT_EQ(wide.width, 14);  // no 9 m limit
}

TEST(PlacementRules, FacesKeepsTheRemainderWithItsSign) {
    // Whole turns drop out, as in 540 - 360 = 180, but nothing is folded into a half-turn range:
    // -200 stays -200.
    const std::pair<double, std::optional<double>> cases[] = {
        {540, 180}, {-200, -200}, {370, 10}, {-370, -10}, {-90, -90},
        {std::numeric_limits<double>::infinity(), std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto& [typed, yaw] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(PR::yaw(typed), yaw);
    }
    EXPECT_EQ(PR::centreValue(1e9), 1000);
    EXPECT_EQ(PR::centreValue(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(PlacementRules, TheGuessedHeightSentenceLastsUntilTheSpotIsMeasured) {
    const Stage stage = placementStage(12, 8);
    const ScreenSize size{1920, 1080};
    ScreenPlacement p = PR::defaultPlacement(size, stage);
    const QString axes =
        "Meters from center stage on the deck: x to the audience\u2019s right, y up, z toward the audience.";
    EXPECT_EQ(PR::explanation(p, size, stage, LengthUnit::metric),
              axes + " Its height (its bottom 0.6 m above the deck) and how far upstage it is (against the back of the "
                     "stage) are guesses until they\u2019re measured.");
    // One centimetre off the guessed height is enough to count as measured, and it drops the
    // upstage guess too.
    p.center.y += 0.01;
    EXPECT_EQ(PR::explanation(p, size, stage, LengthUnit::metric), axes);
    EXPECT_TRUE(PR::explanation(PR::defaultPlacement(size, stage), size, stage, LengthUnit::imperial).startsWith("Feet "));
    EXPECT_EQ(PR::heightText(0, LengthUnit::metric), "0.0 m");
}

TEST(PlacementRules, TheColumnsRowShowsForWideOrColumnedOrPlacedAreas) {
    ScreenCanvas c;
    c.size = {1000, 600};
    EXPECT_FALSE(PR::columnsRow(c).shown());
    // 1200 x 600 is 2:1 and offers angling; 1000 x 600, about 1.67:1, doesn't.
    c.size = {1200, 600};
    EXPECT_TRUE(PR::columnsRow(c).angle);
    EXPECT_FALSE(PR::columnsRow(c).flat);
    c.size = {1000, 600};
    ScreenArea placed;
    placed.id = "side";
    placed.rect = {0, 0, 10, 10};
    placed.placement = ScreenAreaPlacement{};
    c.areas = {placed};
    const PR::ColumnsRow row = PR::columnsRow(c);
    EXPECT_TRUE(row.carry);
    EXPECT_FALSE(row.angle);
}
