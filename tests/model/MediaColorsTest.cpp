/*
 * Checks colours from text input through to palette matching: parsing and printing hex, naming a
 * colour, its hue and lightness, and how far a set of weighted swatches meets a target. Most tests
 * walk a table of rows and set a trace first, so a failure tells which row broke. The pieces build
 * on each other, since swatches carry the weights that a target adds up and the hex text settles
 * the order of equal swatches.
 */
#include <gtest/gtest.h>

#include <QJsonObject>

#include "model/json/Json.h"
#include "model/media/MediaColors.h"

namespace lumora {
namespace {

// A channel is scaled by 255 and then rounded, so 0.5 gives 127.5, which becomes 128 and prints as
// 80.
TEST(MediaRGB, HexTextRoundsHalvesAwayFromZero) {
    EXPECT_EQ((MediaRGB{0.5, 0.5, 0.5}).hex(), "#808080");
    EXPECT_EQ((MediaRGB{1, 0, 0}).hex(), "#ff0000");
}

// Text is trimmed, takes either case and may lack the #. Three digits are doubled, so F0A reads as
// ff00aa, whose last channel is 170/255 = 2/3. In objects each channel is clamped to 0..1, and a
// missing or non-numeric one reads as 0.
TEST(MediaRGB, ReadsHexTextsAndObjects) {
    struct Case {
        QJsonValue json;
        std::optional<MediaRGB> color;
    } cases[] = {
        {QJsonValue(" #F0A "), MediaRGB{1, 0, 2.0 / 3}},
        {QJsonValue("ff00aa"), MediaRGB{1, 0, 2.0 / 3}},
        {QJsonValue("#ff00a"), std::nullopt},
        {QJsonValue("red"), std::nullopt},
        {QJsonValue(3), std::nullopt},
        {QJsonObject{{"r", 2}, {"g", -1}}, MediaRGB{1, 0, 0}},
        {QJsonObject{{"r", "x"}, {"g", 0.5}, {"b", 0.25}}, MediaRGB{0, 0.5, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toVariant().toString().toStdString());
        if (c.color) {
            const MediaRGB got = mediaRGBFromJson(c.json);
            EXPECT_NEAR(got.r, c.color->r, 1e-12);
            EXPECT_NEAR(got.g, c.color->g, 1e-12);
            EXPECT_NEAR(got.b, c.color->b, 1e-12);
        } else {
            EXPECT_THROW(mediaRGBFromJson(c.json), JsonError);
        }
    }
}

// Each name is asked on its own, so a colour can carry two names, like the orange that is also
// brown, or none, like the pale pink.
TEST(MediaColorName, NamesAreTestsNotAPartition) {
    using N = MediaColorName;
    struct Case {
        MediaRGB color;
        std::vector<N> names;
    } cases[] = {
        {{0.1, 0.1, 0.1}, {N::black}},
        {{0.9, 0.9, 0.9}, {N::white}},
        {{0.5, 0.5, 0.5}, {N::gray}},
        {{0.5, 0.3, 0.1}, {N::orange, N::brown}},
        {{0.95, 0.8, 0.8}, {}},
        {{1, 0, 0}, {N::red}},
        {{0, 0, 1}, {N::blue}},
        {{0, 0.5, 0.5}, {N::teal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color.hex().toStdString());
        std::vector<N> got;
        for (const N n : allMediaColorNames)
            if (contains(n, c.color)) got.push_back(n);
        // The matches arrive in the order of allMediaColorNames, so the expected names are sorted
        // by enum value to compare equal.
        std::vector<N> want = c.names;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(mediaColorNameFromText("teal"), N::teal);
    EXPECT_EQ(mediaColorNameFromText("Teal"), std::nullopt);
    EXPECT_EQ(rawText(N::gray), "gray");
}

TEST(MediaRGB, HueTiesTakeTheRedFormulaFirst) {
    EXPECT_DOUBLE_EQ((MediaRGB{1, 1, 0}).hsv().h, 60);
    EXPECT_DOUBLE_EQ((MediaRGB{0, 1, 1}).hsv().h, 180);
    // The red formula gives 60 * (0 - 0.5) / 1 = -30 here, which has to wrap round to 330.
    EXPECT_DOUBLE_EQ((MediaRGB{1, 0, 0.5}).hsv().h, 330);
    EXPECT_NEAR((MediaRGB{1, 1, 1}).lab().l, 100, 0.01);
    EXPECT_NEAR((MediaRGB{1, 0, 0}).distance(MediaRGB{1, 0, 0}), 0, 1e-12);
}

TEST(MediaColorTarget, MatchSumsMatchingWeightsCappedAtOne) {
    const std::vector<MediaSwatch> swatches{{{1, 0, 0}, 0.6}, {{0, 0, 1}, 0.5}};
    // Both swatches match and 0.6 + 0.5 = 1.1, which is capped at 1.
    EXPECT_DOUBLE_EQ(MediaColorTarget::fromNames({MediaColorName::red, MediaColorName::blue}, 0.2).match(swatches), 1);
    EXPECT_DOUBLE_EQ(MediaColorTarget::fromNames({MediaColorName::red}, 0.2).match(swatches), 0.6);
    // A tolerance of 0 still accepts the identical colour.
    EXPECT_DOUBLE_EQ(MediaColorTarget::near({1, 1, 1}, 0, 0.2).match({{{1, 1, 1}, 0.4}}), 0.4);
    EXPECT_DOUBLE_EQ(MediaColorTarget{}.match(swatches), 0);
    EXPECT_DOUBLE_EQ(MediaColorTarget::fromNames({MediaColorName::red}, 0.2).match({}), 0);
    const MediaColorTarget both{{MediaColorName::red, MediaColorName::blue}, MediaRGB{0, 0, 1}, 25, 0.2};
    EXPECT_EQ(both.text(), "red or blue or near #0000ff");
    EXPECT_EQ(MediaColorTarget{}.text(), "");
}

TEST(MediaSwatches, ExtractionIsFixedAndDropsTinyShares) {
    const auto one = extractSwatches({{0.2, 0.4, 0.6}}, 5, 12);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (MediaSwatch{{0.2, 0.4, 0.6}, 1}));

    const auto same = extractSwatches(std::vector<MediaRGB>(100, MediaRGB{1, 0, 0}), 5, 12);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_DOUBLE_EQ(same[0].weight, 1);

    // One yellow pixel in 60 is a share of about 1.7 percent, too small to become a swatch.
    std::vector<MediaRGB> mostlyBlue(59, MediaRGB{0, 0, 1});
    mostlyBlue.push_back({1, 1, 0});
    for (const MediaSwatch& s : extractSwatches(mostlyBlue, 5, 12)) EXPECT_NE(s.color.hex(), "#ffff00");

    std::vector<MediaRGB> halves(50, MediaRGB{1, 0, 0});
    halves.insert(halves.end(), 50, MediaRGB{0, 0, 1});
    const auto split = extractSwatches(halves, 5, 12);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].color.hex(), "#0000ff");  // equal weights: by hex text
    EXPECT_EQ(split[1].color.hex(), "#ff0000");
    EXPECT_EQ(extractSwatches(halves, 5, 12), split);
    EXPECT_TRUE(extractSwatches({}, 5, 12).empty());
    EXPECT_TRUE(extractSwatches(halves, 0, 12).empty());
}

}  // namespace
}  // namespace lumora
