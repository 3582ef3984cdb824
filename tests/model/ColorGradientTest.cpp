/*
 * Checks how a gradient turns a position or an index into a colour, and how its settings are
 * stored. The three colour functions take a list of stops: color blends, bandColor picks a solid
 * band and alternateColor goes by index. Each gives white for an empty list. The later tests cover
 * the names of directions and styles, then GradientFill, which joins stops, direction and style
 * into one record with strict JSON reading.
 */
#include "model/look/ColorGradient.h"

#include <cmath>
#include <limits>

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/look/GradientFill.h"

#include "support/Expect.h"

using namespace lumora;
using ColorGradient::Direction;
using ColorGradient::Style;

namespace {
constexpr RGB red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};


}  // namespace

TEST(ColorGradientColor, ReadsTheStopsWithAndWithoutWrapping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<RGB> stops{red, green, blue};
    // Without wrapping, three stops sit at 0, 0.5 and 1, and positions outside are held to the
    // ends. With wrapping they sit a third apart and the last blends back to the first, so 5/6 is
    // halfway from blue to red. 1.25 and -0.75 both wrap to 0.25, three quarters of the way from
    // red to green. A tiny negative position can round up to exactly 1 when wrapped, which must
    // still read as the first stop.
    struct Case { double at; bool wraps; RGB expected; } cases[] = {
        {0, false, red}, {0.5, false, green}, {0.75, false, {0, 0.5, 0.5}}, {1, false, blue},
        {1.7, false, blue}, {-3, false, red}, {nan, false, red},
        {0, true, red}, {1.0 / 3, true, green}, {2.0 / 3, true, blue}, {5.0 / 6, true, {0.5, 0, 0.5}},
        {1.0, true, red}, {1.25, true, {0.25, 0.75, 0}}, {-0.75, true, {0.25, 0.75, 0}},
        {nan, true, red}, {inf, true, red}, {-1e-20, true, red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << (c.wraps ? " wrapping" : ""));
        // Thirds have no exact double value, so the blended colours are compared with a tolerance.
        test::expectNear(ColorGradient::color(stops, c.at, c.wraps), c.expected, 1e-12);
    }
}

TEST(ColorGradientColor, OneStopIsEverywhereAndNoStopsAreWhite) {
    for (bool wraps : {false, true}) {
        for (double at : {-1.0, 0.0, 0.4, 1.0, 7.5}) {
            EXPECT_EQ(ColorGradient::color({green}, at, wraps), green);
            EXPECT_EQ(ColorGradient::color({}, at, wraps), white);
        }
    }
}

TEST(ColorGradientStyles, BandsAndAlternation) {
    const std::vector<RGB> three{red, green, blue};
    // The position times the number of stops, rounded down, picks the band: 0.33 gives 0.99 and
    // band 0, 0.34 gives 1.02 and band 1. Position 1 would give 3, one past the end, so it is held
    // to the last band.
    struct Case { double at; RGB expected; } bands[] = {
        {0.33, red}, {0.34, green}, {1.0, blue}, {2.0, blue}, {-1, red}, {std::nan(""), red}};
    for (const auto& c : bands) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(ColorGradient::bandColor(three, c.at), c.expected);
    }
    EXPECT_EQ(ColorGradient::bandColor({}, 0.5), white);

    const std::vector<RGB> two{red, blue};
    const RGB expected[] = {red, blue, red, blue, red};
    // The index wraps round the two stops, so index 4 is red again.
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(ColorGradient::alternateColor(two, k), expected[k]) << k;
    EXPECT_EQ(ColorGradient::alternateColor({}, 3), white);
}

TEST(ColorGradientNames, CaseNamesAndLabels) {
    // The name is what JSON holds and must match exactly, capitals included. The label is separate
    // display text and can differ freely, as "Fixture order" does for selectionOrder.
    struct Case { Direction d; const char* name; const char* label; } cases[] = {
        {Direction::leftToRight, "leftToRight", "Left → right"},
        {Direction::frontToBack, "frontToBack", "Front → back"},
        {Direction::bottomToTop, "bottomToTop", "Bottom → top"},
        {Direction::centerOut, "centerOut", "Center out"},
        {Direction::middleOut, "middleOut", "Middle of each out"},
        {Direction::around, "around", "Around each"},
        {Direction::selectionOrder, "selectionOrder", "Fixture order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toJson(c.d).toString(), c.name);
        EXPECT_EQ(gradientDirectionFromJson(QString::fromUtf8(c.name)), c.d);
        EXPECT_EQ(ColorGradient::label(c.d), QString::fromUtf8(c.label));
    }
    for (auto s : {Style::blend, Style::bands, Style::alternate}) EXPECT_EQ(gradientStyleFromJson(toJson(s)), s);
    for (const char* bad : {"Blend", "stripes", ""}) EXPECT_THROW(gradientStyleFromJson(QString(bad)), JsonError) << bad;
    EXPECT_THROW(gradientDirectionFromJson(QString("LeftToRight")), JsonError);
    EXPECT_THROW(gradientDirectionFromJson(QJsonValue(2)), JsonError);
}

TEST(GradientFillRecord, DefaultsAndEquality) {
    const GradientFill fill;
    EXPECT_EQ(fill.stops, (std::vector<RGB>{{1, 0, 0.5}, {0.2, 0, 1}}));
    EXPECT_EQ(fill.direction, Direction::leftToRight);
    EXPECT_EQ(fill.style, Style::blend);

    GradientFill other = fill;
    EXPECT_EQ(qHash(other), qHash(fill));
    other.stops[1].g = 0.1;
    EXPECT_NE(other, fill);
    // Starting again from the original leaves one difference per comparison, so each field is
    // shown to count by itself.
    other = fill;
    other.style = Style::bands;
    EXPECT_NE(other, fill);
    other = fill;
    other.stops.pop_back();
    EXPECT_NE(other, fill);
}

TEST(GradientFillJson, WritesAllKeysAndRequiresThem) {
    GradientFill fill;
    fill.stops = {red, {0.25, 0.5, 0.75}};
    fill.direction = Direction::around;
    fill.style = Style::alternate;
    const QJsonObject written = toJson(fill).toObject();
    EXPECT_EQ(written, test::jsonObject(R"({"stops": [{"r": 1, "g": 0, "b": 0}, {"r": 0.25, "g": 0.5, "b": 0.75}],
                                 "direction": "around", "style": "alternate"})"));
    EXPECT_EQ(gradientFillFromJson(written), fill);
    // An empty stop list is valid and the unknown key is ignored, while each of the three known
    // keys must be present.
    EXPECT_EQ(gradientFillFromJson(test::jsonObject(R"({"stops": [], "direction": "around", "style": "bands", "x": 1})")).stops.size(), 0u);

    const char* bad[] = {
        R"({"stops": [], "direction": "around"})",
        R"({"stops": [], "style": "blend"})",
        R"({"direction": "around", "style": "blend"})",
        R"({"stops": [{"r": 1, "g": 0}], "direction": "around", "style": "blend"})",
        R"({"stops": [], "direction": "sideways", "style": "blend"})",
        R"({"stops": {}, "direction": "around", "style": "blend"})",
    };
    for (const char* text : bad) EXPECT_THROW(gradientFillFromJson(test::jsonObject(text)), JsonError) << text;
    EXPECT_THROW(gradientFillFromJson(QJsonValue("fill")), JsonError);
}
