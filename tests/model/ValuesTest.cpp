/*
 * Checks the small value types, RGB and Vec3, at their edges: hex text, colour temperature, hue
 * conversion, vector rotation and JSON. Colour channels run from 0 to 1 and hue is a fraction of a
 * full turn. Odd input either falls back to a fixed value or is refused, depending on the
 * function.
 */
#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"
#include "model/look/RGB.h"
#include "model/geometry/Vec3.h"

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

TEST(RgbHex, ClampsAndRoundsEachChannel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Halves round up: 0.5 × 255 = 127.5 becomes 128, or 80 in hex. NaN counts as 0.
    struct Case { RGB c; const char* hex; } cases[] = {
        {{1, 0.5, 0}, "#ff8000"}, {{1.2, -0.1, 0.2}, "#ff0033"}, {{nan, 0, 1}, "#0000ff"}, {{0, 0, 0}, "#000000"}};
    for (const auto& c : cases) EXPECT_EQ(c.c.hex(), c.hex);
}

TEST(RgbHex, ParsesOnlySixDigitsWithOneOptionalMark) {
    ASSERT_TRUE(RGB::fromHex(" #FF8000 "));
    EXPECT_EQ(*RGB::fromHex(" #FF8000 "), (RGB{1, 128 / 255.0, 0}));
    EXPECT_EQ(RGB::fromHex("\tff8000"), RGB::fromHex("#ff8000"));
    // A trailing newline is refused although outer spaces are trimmed. The plus sign is there
    // because number parsers often accept one, which would let five digits through.
    for (const char* bad : {"#ff800", "#ff80000", "##ff8000", "#f80", "#ff800g", "#ff8000\n", "", "#+f8000"})
        EXPECT_FALSE(RGB::fromHex(bad)) << bad;
}

TEST(RgbKelvin, FollowsTheBlackBodyCurve) {
    // 500 and 999 share a colour because low temperatures are held at a lower limit, as high ones
    // are at the top.
    struct Case { double k; RGB c; } cases[] = {
        {6600, {1, 1, 1}}, {2700, {1, 0.654, 0.343}}, {10000, {0.791, 0.855, 1}}, {500, {1, 0.266, 0}}, {999, {1, 0.266, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        test::expectNear(RGB::fromKelvin(c.k), c.c, 0.002);
    }
    EXPECT_EQ(RGB::fromKelvin(40000), RGB::fromKelvin(90000));
}

TEST(RgbHsv, WrapsHueAndRoundTrips) {
    EXPECT_EQ(RGB::fromHSV(1.0, 1, 1), RGB::fromHSV(0, 1, 1));
    EXPECT_EQ(RGB::fromHSV(-1.0, 1, 1), RGB::fromHSV(0, 1, 1));
    EXPECT_EQ(RGB::fromHSV(0.3, 0, 0.4), (RGB{0.4, 0.4, 0.4}));
    EXPECT_EQ((RGB{0.5, 0.5, 0.5}).hsv(), (RGB::HSV{0, 0, 0.5}));
    EXPECT_EQ((RGB{0, 0, 0}).hsv(), (RGB::HSV{0, 0, 0}));
    EXPECT_NEAR((RGB{0, 0, 1}).hsv().hue, 2.0 / 3, 1e-12);
    // Red is the largest channel, so the hue is (0 - 0.5) / 6 = -1/12, which wraps to 11/12.
    EXPECT_NEAR((RGB{1, 0, 0.5}).hsv().hue, 1 - 1.0 / 12, 1e-12);  // negative remainder wraps
    const RGB c{0.2, 0.7, 0.4};
    const auto h = c.hsv();
    test::expectNear(RGB::fromHSV(h.hue, h.saturation, h.value), c, 1e-12);
}

TEST(RgbHsv, AHueThatIsNotFiniteReadsAsRed) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double hue : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(hue);
        EXPECT_EQ(RGB::fromHSV(hue, 1, 1), (RGB{1, 0, 0}));
        // Only the hue is replaced, so saturation and value must still count.
        EXPECT_EQ(RGB::fromHSV(hue, 0.5, 0.8), RGB::fromHSV(0, 0.5, 0.8));
    }
}

TEST(Vec3Maths, PerpendicularAndRotation) {
    // A zero vector has no perpendicular, so it yields straight down. The y axis needs its own
    // case, since its cross product with itself would vanish.
    struct Case { Vec3 v, perp; } cases[] = {{{0, 0, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {0, 0, -1}}};
    for (const auto& c : cases) {
        const Vec3 p = c.v.perpendicular();
        EXPECT_NEAR(p.x, c.perp.x, 1e-12);
        EXPECT_NEAR(p.y, c.perp.y, 1e-12);
        EXPECT_NEAR(p.z, c.perp.z, 1e-12);
    }
    const Vec3 r = Vec3{1, 0, 0}.rotated({0, 1, 0}, M_PI / 2);  // x about y by 90° gives -z
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.z, -1, 1e-12);
}

TEST(ValuesJson, RequiresAllThreeKeysAndIgnoresOthers) {
    EXPECT_THROW(vec3FromJson(QJsonObject{{"x", 1}, {"y", 2}}), JsonError);
    // Text that looks like a number is not converted.
    EXPECT_THROW(vec3FromJson(QJsonObject{{"x", 1}, {"y", 2}, {"z", "3"}}), JsonError);
    EXPECT_EQ(rgbFromJson(QJsonObject{{"r", 1}, {"g", 0.5}, {"b", 0}, {"a", 1}}), (RGB{1, 0.5, 0}));
    EXPECT_EQ(vec3FromJson(toJson(Vec3{1, -2, 3.5})), (Vec3{1, -2, 3.5}));
    // Equality compares numbers, not bits, so the sign of zero makes no difference.
    EXPECT_EQ(Vec3{0.0}, Vec3{-0.0});
}
