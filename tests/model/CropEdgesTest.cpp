/*
 * Checks a crop held as shares of the picture cut from the left, top, right and bottom, in that
 * order. CropEdges turns those shares into words, whole pixels, a kept rectangle or an aspect
 * ratio once it is given a picture size. FoundBars carries detected bars and decides whether to
 * offer them, given the crop in use.
 */
#include "model/screens/CropEdges.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(CropEdges, DescriptionsInPixelsAndShares) {
    // Pixels need both sizes, 0.1 of 1080 being 108; otherwise shares are shown as percentages,
    // with one decimal below ten. Opposite edges that nearly match are described together using
    // the first one's value: 0.1 and 0.1015 both read 108 px.
    struct Case {
        CropEdges crop;
        qint64 width, height;
        const char* text;
    } cases[] = {
        {{}, 1920, 1080, "None"},
        {{0, 0.1, 0, 0.1}, 1920, 1080, "Top and bottom 108 px"},
        {{0, 0.1, 0, 0.05}, 1920, 1080, "Top 108 px, bottom 54 px"},
        {{0.125, 0.1, 0.125, 0.1}, 1920, 1080, "Top and bottom 108 px, sides 240 px"},
        {{0, 0, 0.05, 0}, 1920, 1080, "Right 96 px"},
        {{0, 0.1, 0, 0.1015}, 1920, 1080, "Top and bottom 108 px"},
        {{0, 0.025, 0, 0.025}, 0, 0, "Top and bottom 2.5%"},
        {{0.125, 0, 0, 0}, 0, 0, "Left 13%"},
        {{0.125, 0, 0, 0}, 1920, 0, "Left 13%"},
        {{0.01, 0, 0.3, 0}, 0, 0, "Left 1.0%, right 30%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.crop.description(c.width, c.height), QString::fromUtf8(c.text));
    }
}

TEST(CropEdges, PixelsSnapsAndShapes) {
    EXPECT_DOUBLE_EQ(CropEdges({0.1234, 0, 0, 0}).snapped(100, 100).left, 0.12);
    // A zero width leaves no pixel grid to snap to, so the crop comes back unchanged.
    EXPECT_EQ(CropEdges({0.1234, 0, 0, 0}).snapped(0, 100), CropEdges({0.1234, 0, 0, 0}));
    EXPECT_EQ(CropEdges({0.0025, 0.5, 0, 0.25}).pixels(200, 3), (CropEdges::Pixels{1, 2, 0, 1}))
        << "halves round away from zero";
    // Cutting an eighth from the top and the bottom keeps 810 of 1080 rows.
    EXPECT_DOUBLE_EQ(*CropEdges({0, 0.125, 0, 0.125}).aspect(1920, 1080), 1920.0 / 810);
    EXPECT_FALSE(CropEdges{}.aspect(1920, 0));
    // The edges come off both sides: 100 less 25 and 25 leaves 50 wide, and 50 less 5 and 10
    // leaves 35 high.
    const QRectF r = CropEdges({0.25, 0.1, 0.25, 0.2}).rect(100, 50);
    EXPECT_EQ(r, QRectF(25, 5, 50, 35));
    EXPECT_FALSE(CropEdges{}.nonEmpty());
    EXPECT_EQ(CropEdges({0, 0, 0, 0.2}).nonEmpty(), CropEdges({0, 0, 0, 0.2}));
    EXPECT_DOUBLE_EQ(CropEdges({0.1, 0.2, 0.3, 0.4}).keptWidth(), 0.6);
    EXPECT_DOUBLE_EQ(CropEdges({0.1, 0.2, 0.3, 0.4}).keptHeight(), 0.4);
}

TEST(FoundBars, OfferedOnlyWhenTheCropDiffers) {
    const CropEdges bars{0, 0.1, 0, 0.1};
    // Bars are offered when they exist, were not dismissed and differ enough from the crop: a top
    // edge 0.003 off is close enough, 0.005 is not.
    struct Case {
        const char* name;
        FoundBars found;
        std::optional<CropEdges> crop;
        bool offered;
    } cases[] = {
        {"no crop yet", {bars, "h", false}, std::nullopt, true},
        {"already within 0.004", {bars, "h", false}, CropEdges{0, 0.103, 0, 0.1}, false},
        {"0.005 off", {bars, "h", false}, CropEdges{0, 0.105, 0, 0.1}, true},
        {"dismissed", {bars, "h", true}, std::nullopt, false},
        {"empty bars", {{}, "h", false}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found.shouldOffer(c.crop), c.offered);
    }
    EXPECT_FALSE(FoundBars{}.hasBars());
    // Dismissing stops the offer but does not remove the bars.
    EXPECT_TRUE((FoundBars{bars, "h", true}.hasBars()));
}
