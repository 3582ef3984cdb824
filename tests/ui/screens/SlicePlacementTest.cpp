/*
 * Checks how a slice's canvas is placed in an output picture: SlicePlacement::of turns a slice, a
 * canvas size and an output size into rectangles and scale factors, which are compared with values
 * worked out by hand.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "ui/screens/SlicePlacement.h"

using namespace lumora;

namespace {

ScreenCanvas placementCanvas(qint64 w, qint64 h) {
    ScreenCanvas c;
    c.id = "wall";
    c.size = {w, h};
    return c;
}

void expectRect(const ScreenRect& got, const ScreenRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.width, want.width, 1e-9);
    EXPECT_NEAR(got.height, want.height, 1e-9);
}

}  // namespace

TEST(SlicePlacement, PlacesTheCanvasByItsFit) {
    struct Case {
        const char* name;
        ScreenFit fit;
        ScreenRect placed;
    };
    // The 2304 x 768 wall into a 1080p output.
    const Case cases[] = {
        {"fit letterboxes", ScreenFit::fit, {0, 220, 1920, 640}},
        {"fill crops at the sides", ScreenFit::fill, {-660, 0, 3240, 1080}},
        {"stretch takes the picture", ScreenFit::stretch, {0, 0, 1920, 1080}},
        {"none keeps its pixels, centred", ScreenFit::none, {-192, 156, 2304, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlicePlacement p = SlicePlacement::of(ScreenSlice{.canvas = "wall", .fit = c.fit},
                                                    placementCanvas(2304, 768), {1920, 1080});
        expectRect(p.src, {0, 0, 2304, 768});
        expectRect(p.dst, {0, 0, 1920, 1080});
        expectRect(p.placed, c.placed);
    }
}

TEST(SlicePlacement, TakesItsRectanglesAndMapsCanvasPoints) {
    ScreenSlice slice{.canvas = "wall", .from = ScreenRect{100, 0, 200, 100}, .to = ScreenRect{0, 0, 960, 1080},
                      .fit = ScreenFit::stretch};
    const SlicePlacement p = SlicePlacement::of(slice, placementCanvas(2304, 768), {1920, 1080});
    expectRect(p.placed, {0, 0, 960, 1080});
    EXPECT_DOUBLE_EQ(p.fx, 4.8);
    EXPECT_DOUBLE_EQ(p.fy, 10.8);
    // The source origin comes off before scaling: x is (150 - 100) * 4.8 = 240.
    expectRect(p.map({150, 50, 10, 10}), {240, 540, 48, 108});
}

TEST(SlicePlacement, ASourceWithNoSizeTakesTheDestinationWhole) {
    // A zero width must not end up as a divisor, or fx would not be finite.
    const SlicePlacement p = SlicePlacement::of(ScreenSlice{.canvas = "wall"}, placementCanvas(0, 768), {1920, 1080});
    expectRect(p.placed, {0, 0, 1920, 1080});
    EXPECT_TRUE(std::isfinite(p.fx));
}

TEST(SlicePlacement, ScaleAndAspectOfThePicture) {
    EXPECT_DOUBLE_EQ(pictureScale(192, 108, {1920, 1080}), 0.1);
    // The smaller of the two ratios wins: 44 / 1080 is below 100 / 1920.
    EXPECT_DOUBLE_EQ(pictureScale(100, 44, {1920, 1080}), 44.0 / 1080);
    EXPECT_DOUBLE_EQ(pictureAspect({2304, 768}), 3.0);
    // With no height to divide by, the aspect falls back to 16:9.
    EXPECT_DOUBLE_EQ(pictureAspect({1920, 0}), 16.0 / 9.0);
}
