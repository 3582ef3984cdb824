/*
 * Works out the colour a screen shows at a point from its layers, then checks the gradient and
 * effect arithmetic on its own. Layers are listed bottom first and blended upward over black. The
 * source answers with a colour, with nothing when no layer covers the point, or with needsVistrel
 * when a picture still shows through. Layers, layout and points built by the helpers meet through
 * the canvas id, "wall" unless a case changes it.
 */
#include "screens/LocalScreenColorSource.h"

#include <gtest/gtest.h>

#include "model/screens/ScreenEffect.h"

using namespace lumora;

namespace {

ScreenLayer colourLayer(const char* id, ScreenColor c, double opacity = 1) {
    ScreenLayer l;
    l.id = QString::fromUtf8(id);
    l.canvas = QStringLiteral("wall");
    l.media = ScreenMedia::colorMedia(c);
    l.opacity = opacity;
    return l;
}

// A layer whose colour the source can't work out: where it shows, the reading is needsVistrel.
ScreenLayer pictureLayer() {
    ScreenLayer l;
    l.id = QStringLiteral("picture");
    l.canvas = QStringLiteral("wall");
    l.media = ScreenMedia::imageMedia(QStringLiteral("ab12"));
    return l;
}

ScreenLayer gradientLayer(std::vector<ScreenColor> stops, std::optional<double> angle = std::nullopt) {
    ScreenLayer l;
    l.id = QStringLiteral("gradient");
    l.canvas = QStringLiteral("wall");
    l.media.kind = ScreenMedia::Kind::gradient;
    l.media.colors = std::move(stops);
    l.media.angle = angle;
    return l;
}

// The canvas keeps its default size. The gradient test counts on that being 1920 by 1080, since it
// expects the middle of the ramp at x 960 and its end at x 1920 or y 1080. The second canvas takes
// no backdrops, so a point on it reads nothing.
ScreenLayout areaWall() {
    ScreenLayout layout;
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    ScreenArea left;
    left.id = QStringLiteral("left");
    left.rect = {0, 0, 100, 200};
    wall.areas = {left};
    ScreenCanvas words;
    words.id = QStringLiteral("words");
    words.backdrop = false;
    layout.canvases = {wall, words};
    return layout;
}

ScreenSamplePoint pointAt(double x, double y, const char* canvas = "wall") {
    ScreenSamplePoint p;
    p.id = QStringLiteral("p");
    p.canvas = QString::fromUtf8(canvas);
    p.x = x;
    p.y = y;
    return p;
}

constexpr ScreenColor redColour{1, 0, 0, 1};
constexpr ScreenColor whiteColour{1, 1, 1, 1};
constexpr ScreenColor blackColour{0, 0, 0, 1};

// ASSERT_EQ leaves just this helper, so the calling test goes on after a reading of another kind.
// Alpha is compared exactly because the blended result has to be opaque.
void expectColour(const ScreenColorReading& r, ScreenColor want) {
    ASSERT_EQ(r.kind, ScreenColorReading::Kind::color);
    EXPECT_NEAR(r.value.r, want.r, 1e-9);
    EXPECT_NEAR(r.value.g, want.g, 1e-9);
    EXPECT_NEAR(r.value.b, want.b, 1e-9);
    EXPECT_EQ(r.value.a, 1);
}

}  // namespace

TEST(LocalScreenColor, WhatCoversThePointDecidesTheReading) {
    using R = ScreenColorReading;
    ScreenLayer inLeft = colourLayer("left red", redColour);
    inLeft.area = QStringLiteral("left");
    // Names an area the wall doesn't have; such a layer is skipped rather than spread over the
    // whole canvas.
    ScreenLayer inMissingArea = colourLayer("nowhere", redColour);
    inMissingArea.area = QStringLiteral("gone");
    struct Case {
        const char* name;
        ScreenSamplePoint point;
        std::vector<ScreenLayer> layers;
        R want;
    } cases[] = {
        {"a canvas the layout lacks", pointAt(10, 10, "side"), {colourLayer("red", redColour)}, R::nothing()},
        {"a canvas without backdrops", pointAt(10, 10, "words"), {colourLayer("red", redColour)}, R::nothing()},
        {"no layers", pointAt(10, 10), {}, R::nothing()},
        {"a layer on another canvas only", pointAt(10, 10), {[] { auto l = colourLayer("x", redColour); l.canvas = "words"; return l; }()}, R::nothing()},
        {"an opaque red layer", pointAt(10, 10), {colourLayer("red", redColour)}, R::color(redColour)},
        {"red at half opacity over black", pointAt(10, 10), {colourLayer("red", redColour, 0.5)}, R::color({0.5, 0, 0, 1})},
        {"a picture on top", pointAt(10, 10), {colourLayer("red", redColour), pictureLayer()}, R::needsVistrel()},
        {"a picture under an opaque colour", pointAt(10, 10), {pictureLayer(), colourLayer("red", redColour)}, R::color(redColour)},
        {"a picture under a colour at half", pointAt(10, 10), {pictureLayer(), colourLayer("red", redColour, 0.5)}, R::needsVistrel()},
        {"the right and bottom edges of an area are inside", pointAt(100, 200), {inLeft}, R::color(redColour)},
        {"just past an area's edge", pointAt(100.01, 50), {inLeft}, R::nothing()},
        {"an area the canvas lacks is skipped", pointAt(10, 10), {inMissingArea}, R::nothing()},
    };
    const LocalScreenColorSource source;
    const ScreenLayout layout = areaWall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An opaque colour hides what lies under it, so a picture below it no longer matters, but
        // at half opacity it does. Half-opaque red alone gives 0.5 because it is mixed with black.
        // Area edges count as inside: x 100 hits the rectangle that ends at 100, x 100.01 misses
        // it.
        EXPECT_EQ(source.reading(c.point, c.layers, layout, 0), c.want);
    }
}

TEST(LocalScreenColor, BlendsEachChannelOverWhatLiesBelow) {
    const ScreenColor grey{0.5, 0.5, 0.5, 1};
    const ScreenColor dark{0.2, 0.4, 0.6, 1};
    // The blue channel, 0.6 over 0.5, shows the modes apart: add gives 1.1, held at 1; multiply
    // gives 0.5 times 0.6, which is 0.3; screen gives 1 minus 0.5 times 0.4, which is 0.8.
    struct Case {
        ScreenLayer::Blend blend;
        ScreenColor want;
    } cases[] = {
        {ScreenLayer::Blend::normal, dark},
        {ScreenLayer::Blend::add, {0.7, 0.9, 1, 1}},
        {ScreenLayer::Blend::multiply, {0.1, 0.2, 0.3, 1}},
        {ScreenLayer::Blend::screen, {0.6, 0.7, 0.8, 1}},
    };
    const LocalScreenColorSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.blend));
        ScreenLayer top = colourLayer("top", dark);
        top.blend = c.blend;
        expectColour(source.reading(pointAt(5, 5), {colourLayer("grey", grey), top}, areaWall(), 0), c.want);
    }
}

TEST(LocalScreenColor, GradientsRunAcrossTheLayersRectangle) {
    const LocalScreenColorSource source;
    const ScreenLayout layout = areaWall();
    // With no angle the ramp runs along x, so 480 of 1920 gives 0.25. At 90 degrees y takes over
    // and runs from 0 to 1080.
    struct Case {
        double x, y;
        std::optional<double> angle;
        double grey;
    } cases[] = {
        {960, 540, std::nullopt, 0.5}, {0, 540, std::nullopt, 0}, {1920, 540, std::nullopt, 1},
        {480, 0, std::nullopt, 0.25}, {960, 0, 90, 0}, {960, 1080, 90, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.y);
        expectColour(source.reading(pointAt(c.x, c.y), {gradientLayer({blackColour, whiteColour}, c.angle)}, layout, 0), {c.grey, c.grey, c.grey, 1});
    }
    // A gradient needs no minimum of stops: none at all reads as opaque black, a single one as its
    // own colour.
    expectColour(source.reading(pointAt(1, 1), {gradientLayer({})}, layout, 0), blackColour);
    expectColour(source.reading(pointAt(1, 1), {gradientLayer({redColour})}, layout, 0), redColour);
}

TEST(ScreenColor, SamplesAGradientOfEvenlySpreadStops) {
    // The stops sit at 0, 0.5 and 1. A t of 0.25 is halfway between the first two, and alpha is
    // mixed like the other channels, giving 0.5 for both red and alpha. Outside 0 to 1 the end
    // stops hold.
    const std::vector<ScreenColor> three{{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 1, 1}};
    struct Case {
        double t;
        ScreenColor want;
    } cases[] = {
        {-1, {0, 0, 0, 0}}, {0, {0, 0, 0, 0}}, {0.25, {0.5, 0, 0, 0.5}}, {0.5, {1, 0, 0, 1}}, {0.75, {1, 0.5, 0.5, 1}}, {1, {1, 1, 1, 1}}, {3, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(ScreenColor::sampleGradient(three, c.t), c.want);
    }
    EXPECT_EQ(ScreenColor::sampleGradient({}, 0.5), (ScreenColor{0, 0, 0, 1}));
    EXPECT_EQ(ScreenColor::sampleGradient({redColour}, 0.9), redColour);
}

TEST(ScreenEffect, ChangesAColourStepByStep) {
    using K = ScreenEffect::Kind;
    // The period comes before the colour here, while the braces fill ScreenEffect with the colour
    // first.
    const auto effect = [](K kind, double amount, std::optional<double> beats = std::nullopt,
                           std::optional<ScreenColor> color = std::nullopt) { return ScreenEffect{kind, amount, color, beats}; };
    const ScreenColor half{0.5, 0.5, 0.5, 0.3};
    // Hue worked through: 0.8, 0.4, 0.2 sits at 60 times 0.2 / 0.6 = 20 degrees; 30 more is 50, so
    // green becomes 0.2 + 0.6 times 50 / 60 = 0.7. Saturation moves away from a weighted grey: for
    // 0.6, 0.5, 0.4 that is 0.12756 + 0.3576 + 0.02888 = 0.51404, and doubling red's distance from
    // it gives 0.68596.
    struct Case {
        const char* name;
        // Each effect works on the result of the one before. Brightness -1 and then tint 1 ends
        // white; the other way round it would end black.
        std::vector<ScreenEffect> effects;
        ScreenColor from;
        // A flash fades over half a beat, or over the period if that is shorter, by the square of
        // what is left: at beat 0.25 half is left, so the colour moves 0.25 toward white. A pulse
        // rises from black as 1 minus the square of the phase still to go, so half a period gives
        // 0.75. With the period held up to 1/16, beat 0.03125 is also half a period.
        double beat;
        ScreenColor want;
    } cases[] = {
        {"hue 120 turns red green", {effect(K::hue, 120)}, redColour, 0, {0, 1, 0, 1}},
        {"hue 360 leaves red", {effect(K::hue, 360)}, redColour, 0, redColour},
        {"hue -120 turns red blue", {effect(K::hue, -120)}, redColour, 0, {0, 0, 1, 1}},
        {"hue keeps grey", {effect(K::hue, 90)}, half, 0, half},
        {"hue 120 carries any colour a third round", {effect(K::hue, 120)}, {0.8, 0.4, 0.2, 1}, 0, {0.2, 0.8, 0.4, 1}},
        {"hue 30 within a sixth", {effect(K::hue, 30)}, {0.8, 0.4, 0.2, 1}, 0, {0.8, 0.7, 0.2, 1}},
        {"hue from blue on top past red", {effect(K::hue, 120)}, {0.5, 0, 1, 1}, 0, {1, 0.5, 0, 1}},
        {"hue from green on top", {effect(K::hue, -60)}, {0, 1, 0.25, 1}, 0, {0.75, 1, 0, 1}},
        {"hue of a colour whose largest channel is 0 has no saturation", {effect(K::hue, 60)}, {0, -0.5, -1, 1}, 0, blackColour},
        {"hue 780 is hue 60", {effect(K::hue, 720 + 60)}, redColour, 0, {1, 1, 0, 1}},
        {"saturation -1 gives grey", {effect(K::saturation, -1)}, redColour, 0, {0.2126, 0.2126, 0.2126, 1}},
        {"saturation 1 doubles the distance, held to 0..1", {effect(K::saturation, 1)}, {0.6, 0.5, 0.4, 1}, 0, {0.68596, 0.48596, 0.28596, 1}},
        {"brightness -1 gives black", {effect(K::brightness, -1)}, redColour, 0, blackColour},
        {"brightness 1 doubles, held at 1", {effect(K::brightness, 1)}, {0.3, 0.6, 0, 1}, 0, {0.6, 1, 0, 1}},
        {"tint without a colour moves toward white", {effect(K::tint, 0.5)}, blackColour, 0, {0.5, 0.5, 0.5, 1}},
        {"tint toward its colour", {effect(K::tint, 0.25, std::nullopt, ScreenColor{0, 0, 1, 1})}, redColour, 0, {0.75, 0, 0.25, 1}},
        {"blur changes nothing", {effect(K::blur, 12)}, half, 0, half},
        {"beatFlash at beat 0 is white", {effect(K::beatFlash, 1)}, redColour, 0, whiteColour},
        {"beatFlash at beat 0.25 is a quarter of the way", {effect(K::beatFlash, 1)}, redColour, 0.25, {1, 0.25, 0.25, 1}},
        {"beatFlash from beat 0.5 changes nothing", {effect(K::beatFlash, 1)}, redColour, 0.5, redColour},
        {"beatFlash again on the next beat", {effect(K::beatFlash, 1)}, redColour, 1, whiteColour},
        {"beatFlash every 2 beats still fades over half a beat", {effect(K::beatFlash, 1, 2)}, redColour, 2.25, {1, 0.25, 0.25, 1}},
        {"beatFlash every quarter beat fades over all of it", {effect(K::beatFlash, 1, 0.25)}, redColour, 0.125, {1, 0.25, 0.25, 1}},
        {"beatFlash at half strength", {effect(K::beatFlash, 0.5)}, blackColour, 0, {0.5, 0.5, 0.5, 1}},
        {"beatPulse at beat 0 is black", {effect(K::beatPulse, 1)}, redColour, 0, blackColour},
        {"beatPulse at beat 0.5 keeps three quarters", {effect(K::beatPulse, 1)}, redColour, 0.5, {0.75, 0, 0, 1}},
        {"beatPulse over 2 beats at beat 1", {effect(K::beatPulse, 1, 2)}, redColour, 1, {0.75, 0, 0, 1}},
        {"a period below a sixteenth counts as one", {effect(K::beatPulse, 1, 0.001)}, redColour, 0.03125, {0.75, 0, 0, 1}},
        {"in order: brightness then tint", {effect(K::brightness, -1), effect(K::tint, 1)}, redColour, 0, whiteColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenColor got = ScreenEffect::apply(c.effects, c.from, c.beat);
        EXPECT_NEAR(got.r, c.want.r, 1e-9);
        EXPECT_NEAR(got.g, c.want.g, 1e-9);
        EXPECT_NEAR(got.b, c.want.b, 1e-9);
        // Alpha is checked against the input, since no effect here may change it; the 0.3 in half
        // would show one that did.
        EXPECT_EQ(got.a, c.from.a);
    }
}
