/*
 * Checks how on-screen text settings are read from JSON and written back. Reading is forgiving key
 * by key: a bad value falls back, is clamped or is left unset without spoiling its neighbours.
 * Most cases go through a helper that parses a literal, and the last test feeds the writer's
 * result straight to the reader.
 */
#include "model/screens/ScreenText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace lumora;

namespace {
// Text that does not parse becomes an empty object in Qt, so a slip in a test's JSON shows up as
// defaults and not as an error.
ScreenText readText(const char* text) { return screenTextFromJson(QJsonDocument::fromJson(text).object()); }
}  // namespace

TEST(ScreenTextJson, EmptyObjectReadsDefaultsAndWritesTwelveKeys) {
    const ScreenText t = readText("{}");
    EXPECT_EQ(t, ScreenText{});
    EXPECT_TRUE(t.lines.isEmpty());
    EXPECT_EQ(t.color, (ScreenColor{1, 1, 1, 1}));
    // Qt returns the keys sorted. Optional settings such as the font, outline and steps are not
    // written while unset.
    EXPECT_EQ(toJson(t).toObject().keys(), (QStringList{"align", "color", "lineHeight", "lines", "live", "padding", "shadow",
                                                        "shrinkToFit", "size", "vertical", "weight", "wrap"}));
}

TEST(ScreenTextJson, EachKeyFallsBackOnItsOwn) {
    const ScreenText t = readText(R"({"lines": ["a", 3], "color": {}, "align": "justify", "vertical": 2, "lineHeight": 0.3,
        "shadow": "no", "wrap": "yes", "outline": 4, "size": -5, "font": "Inter"})");
    // One element that is not text discards the whole list, not just that element.
    EXPECT_TRUE(t.lines.isEmpty());
    // An empty colour object reads as opaque black, whereas a missing colour key gives white.
    EXPECT_EQ(t.color, (ScreenColor{0, 0, 0, 1}));
    EXPECT_EQ(t.align, ScreenText::Align::center);
    EXPECT_EQ(t.vertical, ScreenText::Vertical::middle);
    // Line height is raised to its minimum of 0.5, yet the size of -5 further down is kept as
    // given.
    EXPECT_EQ(t.lineHeight, 0.5);
    EXPECT_TRUE(t.shadow);
    EXPECT_FALSE(t.wrap);
    EXPECT_EQ(t.outline, std::nullopt);
    EXPECT_EQ(t.size, -5);
    EXPECT_EQ(t.font, "Inter");
    EXPECT_EQ(readText(R"({"lineHeight": 0.8})").lineHeight, 0.8);
}

TEST(ScreenTextJson, ShadowOutlineAndSteps) {
    EXPECT_EQ(readText(R"({"shadowStyle": {}})").shadowStyle, ScreenTextShadow{});
    // Blur is held to at most 1 and distance to at least 0.
    EXPECT_EQ(readText(R"({"shadowStyle": {"blur": 3, "distance": -1, "color": {}}})").shadowStyle,
              (ScreenTextShadow{{0, 0, 0, 1}, 1, 0}));
    EXPECT_EQ(readText(R"({"outline": {}})").outline, ScreenTextOutline{});
    EXPECT_EQ(readText(R"({"outline": {"width": 0.9}})").outline->width, 0.5);

    const ScreenTextStep full{0.5, {1, 0, 0, 1}};
    // The first step has no position and is dropped; the second remains.
    EXPECT_EQ(readText(R"({"steps": [{"color": {"r": 1}}, {"at": 0.5, "color": {"r": 1}}]})").steps,
              std::vector<ScreenTextStep>{full});
    // When no usable step is left, the result is unset and not an empty list.
    EXPECT_EQ(readText(R"({"steps": [{"color": {"r": 1}}]})").steps, std::nullopt);
    EXPECT_EQ(readText(R"({"steps": []})").steps, std::nullopt);
}

TEST(ScreenTextJson, RoundTrips) {
    ScreenText t;
    t.lines = {"Amazing grace", "how sweet"};
    t.font = "Inter";
    t.align = ScreenText::Align::trailing;
    t.vertical = ScreenText::Vertical::bottom;
    t.box = ScreenColor{0, 0, 0, 0.5};
    t.overColor = ScreenColor{1, 1, 0, 1};
    t.outline = ScreenTextOutline{};
    t.letterSpacing = 0.1;
    t.shadowStyle = ScreenTextShadow{};
    t.boxPadding = 12;
    t.boxCorner = 4;
    t.tabular = true;
    t.steps = std::vector<ScreenTextStep>{{0, {}}, {1, {1, 1, 1, 1}}};
    EXPECT_EQ(screenTextFromJson(toJson(t)), t);
    // A list that is set but empty is still written as an array, though reading it back gives
    // unset, so it is kept out of the round trip.
    t.steps = std::vector<ScreenTextStep>{};
    EXPECT_TRUE(toJson(t).toObject()["steps"].isArray());
}
