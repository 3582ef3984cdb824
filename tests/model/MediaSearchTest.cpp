/*
 * Checks which indexed media a set of search filters lets through, how numeric ranges are printed
 * and built, and the default ranking weights. Each test fills a facet with just the measures it
 * needs, sets one filter and asks whether the item is admitted. A filter left unset asks nothing,
 * while one that is set usually refuses an item lacking the measure; motion is the exception, with
 * rules that vary by kind. One test sets all filters together and then spoils the item in one way
 * at a time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/media/MediaSearch.h"

namespace lumora {
namespace {

using MediaKind = IndexedMedia::Kind;

// Measures not passed in stay absent, which the filters treat differently from a measure of 0.
MediaFacet facet(MediaKind kind, std::optional<qint64> w = std::nullopt, std::optional<qint64> h = std::nullopt) {
    MediaFacet f;
    f.sha = QString(64, u'a');
    f.kind = kind;
    f.width = w;
    f.height = h;
    return f;
}

// The shape comes from width divided by height, and 0.95 to 1.05 counts as square with both ends
// included: 1050/1000 is still square, 1051/1000 is landscape. A side that is missing, zero or
// negative gives no shape, so no orientation admits the item.
TEST(MediaSearchFilters, ShapeIsJudgedFromWidthAndHeightWithSquareInclusive) {
    struct Case {
        std::optional<qint64> w, h;
        MediaOrientation asked;
        bool admitted;
    };
    const Case cases[] = {
        {1920, 1080, MediaOrientation::landscape, true}, {1080, 1920, MediaOrientation::portrait, true},
        {1050, 1000, MediaOrientation::square, true},    {950, 1000, MediaOrientation::square, true},
        {1051, 1000, MediaOrientation::landscape, true}, {1051, 1000, MediaOrientation::square, false},
        {949, 1000, MediaOrientation::portrait, true},   {0, 1000, MediaOrientation::square, false},
        {1000, std::nullopt, MediaOrientation::square, false}, {1000, -5, MediaOrientation::portrait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w.value_or(-1) << "x" << c.h.value_or(-1));
        MediaSearchFilters f;
        f.orientation = c.asked;
        EXPECT_EQ(f.admits(facet(MediaKind::still, c.w, c.h)), c.admitted);
    }
    // An open aspect range still asks for a shape.
    MediaSearchFilters open;
    open.aspect = MediaRange{};
    EXPECT_FALSE(open.admits(facet(MediaKind::still, 0, 100)));
    EXPECT_FALSE(open.admits(facet(MediaKind::still, 100, std::nullopt)));
    EXPECT_TRUE(open.admits(facet(MediaKind::still, 100, 100)));
}

// A range without bounds still demands that the measure exists. A duration of 0 is a real measure
// and passes, whereas an absent one does not. Bounds are inclusive, so 0.35 passes a maximum of
// 0.35.
TEST(MediaSearchFilters, MeasuresMustExistToPass) {
    MediaSearchFilters anyLength;
    anyLength.duration = MediaRange{};
    MediaFacet still = facet(MediaKind::still);
    EXPECT_FALSE(anyLength.admits(still));
    still.duration = 0;
    EXPECT_TRUE(anyLength.admits(still));

    MediaSearchFilters anyBrightness;
    anyBrightness.brightness = MediaRange{std::nullopt, 0.35};
    MediaFacet dark = facet(MediaKind::video);
    EXPECT_FALSE(anyBrightness.admits(dark));
    dark.brightness = 0.35;
    EXPECT_TRUE(anyBrightness.admits(dark));
    dark.brightness = 0.36;
    EXPECT_FALSE(anyBrightness.admits(dark));
}

// A still without a motion measure acts as if it had 0, so it passes "at most 0.06" and fails "at
// least 0.12". An unmeasured video passes either range, so it is not hidden for lack of analysis.
// Audio is refused even with a measure in range. A still that does have a measure is judged by it.
TEST(MediaSearchFilters, MotionRulesDependOnTheKind) {
    struct Case {
        const char* name;
        MediaKind kind;
        std::optional<double> motion;
        MediaRange range;
        bool admitted;
    };
    const MediaRange slow{std::nullopt, 0.06}, fast{0.12, std::nullopt};
    const Case cases[] = {
        {"still without motion, slow", MediaKind::still, std::nullopt, slow, true},
        {"still without motion, fast", MediaKind::still, std::nullopt, fast, false},
        {"video without motion, fast", MediaKind::video, std::nullopt, fast, true},
        {"video without motion, slow", MediaKind::video, std::nullopt, slow, true},
        {"audio without motion", MediaKind::audio, std::nullopt, slow, false},
        {"audio with motion in range", MediaKind::audio, 0.01, slow, false},
        {"video in range", MediaKind::video, 0.2, fast, true},
        {"video out of range", MediaKind::video, 0.07, slow, false},
        {"still with a measure out of range", MediaKind::still, 0.5, slow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaSearchFilters f;
        f.motion = c.range;
        MediaFacet m = facet(c.kind);
        m.motion = c.motion;
        EXPECT_EQ(f.admits(m), c.admitted);
    }
}

// An empty set of kinds or sources behaves like an unset filter. Otherwise a single shared source
// is enough: {b, c} meets {a, b} through b.
TEST(MediaSearchFilters, EmptySetsAdmitAllAndSourcesNeedOneInCommon) {
    MediaFacet f = facet(MediaKind::audio);
    f.sources = {"b", "c"};
    MediaSearchFilters empties;
    empties.kinds = std::set<MediaKind>{};
    empties.sources = std::set<QString>{};
    EXPECT_TRUE(empties.admits(f));
    MediaSearchFilters ab;
    ab.sources = std::set<QString>{"a", "b"};
    EXPECT_TRUE(ab.admits(f));
    ab.sources = std::set<QString>{"a", "d"};
    EXPECT_FALSE(ab.admits(f));
    MediaSearchFilters videos;
    videos.kinds = std::set<MediaKind>{MediaKind::video};
    EXPECT_FALSE(videos.admits(f));

    MediaSearchFilters anyShare;
    // With a minimum share of 0, an item without any colours passes, because its share of 0
    // reaches the minimum. At 0.2 it needs matching swatches, and the blue weight of 0.5 supplies
    // them.
    anyShare.color = MediaColorTarget::fromNames({MediaColorName::blue}, 0);
    EXPECT_TRUE(anyShare.admits(f));
    anyShare.color->minShare = 0.2;
    EXPECT_FALSE(anyShare.admits(f));
    f.colors = {{MediaRGB{0, 0, 1}, 0.5}, {MediaRGB{1, 0, 0}, 0.5}};
    EXPECT_TRUE(anyShare.admits(f));

    MediaSearchFilters loops;
    loops.loopsOnly = true;
    EXPECT_FALSE(loops.admits(f));
    f.loops = true;
    EXPECT_TRUE(loops.admits(f));
}

// Each test fails alone: an item failing an earlier test is refused whatever the later ones say.
TEST(MediaSearchFilters, AnItemMustPassEveryFilterThatIsSet) {
    MediaFacet f = facet(MediaKind::video, 1920, 1080);
    f.duration = 20;
    f.loops = true;
    f.motion = 0.03;
    f.brightness = 0.2;
    f.sources = {"folder-1"};
    f.colors = {{MediaRGB{0, 0, 1}, 1}};
    // The values sit inside every filter, for example 1920/1080 = 1.78 within 1.7 to 1.8, so the
    // untouched item passes and a later refusal comes from the change made.
    MediaSearchFilters all;
    all.kinds = std::set<MediaKind>{MediaKind::video};
    all.orientation = MediaOrientation::landscape;
    all.aspect = MediaRange{1.7, 1.8};
    all.duration = MediaRange{std::nullopt, 30};
    all.color = MediaColorTarget::fromNames({MediaColorName::blue}, 0.2);
    all.sources = std::set<QString>{"folder-1"};
    all.loopsOnly = true;
    all.motion = MediaRange{std::nullopt, 0.06};
    all.brightness = MediaRange{std::nullopt, 0.35};
    EXPECT_TRUE(all.admits(f));
    // The aspect row gives 1440/1080 = 1.33, which is still landscape, so only the aspect range
    // can refuse it.
    const std::vector<std::pair<const char*, std::function<void(MediaFacet&)>>> breaks{
        {"kind", [](MediaFacet& m) { m.kind = MediaKind::still; }},
        {"shape", [](MediaFacet& m) { m.height = 1920; }},
        {"aspect", [](MediaFacet& m) { m.width = 1440; }},
        {"length", [](MediaFacet& m) { m.duration = 31; }},
        {"colour", [](MediaFacet& m) { m.colors = {{MediaRGB{1, 0, 0}, 1}}; }},
        {"source", [](MediaFacet& m) { m.sources = {"library"}; }},
        {"loops", [](MediaFacet& m) { m.loops = false; }},
        {"motion", [](MediaFacet& m) { m.motion = 0.5; }},
        {"brightness", [](MediaFacet& m) { m.brightness = 0.9; }},
    };
    for (const auto& [name, change] : breaks) {
        SCOPED_TRACE(name);
        // Each change works on a fresh copy, so earlier breakages do not add up.
        MediaFacet broken = f;
        change(broken);
        EXPECT_FALSE(all.admits(broken));
    }
}

// The two digits are significant digits, so 1.2266 prints as 1.2 while 0.06 keeps both decimals. A
// whole number as large as 1e300 does not fit an integer and is printed with an exponent; infinity
// prints as inf.
TEST(MediaRange, TextWritesWholeNumbersPlainAndOthersWithTwoDigits) {
    struct Case {
        MediaRange range;
        const char* text;
    };
    const double huge = 1e300;
    const Case cases[] = {
        {{}, "any"},
        {{std::nullopt, 30}, "≤ 30"},
        {{10, std::nullopt}, "≥ 10"},
        {{1.2266, 1.44}, "1.2–1.4"},
        {{std::nullopt, 0.06}, "≤ 0.06"},
        {{15, 45}, "15–45"},
        {{-2, 0}, "-2–0"},
        {{std::nullopt, huge}, "≤ 1e+300"},
        {{std::nullopt, std::numeric_limits<double>::infinity()}, "≤ inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.range.text(), QString::fromUtf8(c.text));
    }
}

// The upper bound is the ratio plus the tolerance, but the lower bound starts from the smaller of
// the ratio and 16:9. For 3.0 the plain lower bound would be 2.7 and shut out 16:9 media at 1.78;
// starting from 16:9 makes it 1.6. A ratio below 16:9 gets an even band, 0.45 to 0.55 for 0.5.
TEST(MediaRange, AroundAWideRatioKeepsSixteenByNineIn) {
    const MediaRange hd = MediaRange::around(16.0 / 9.0, 0.1);
    EXPECT_DOUBLE_EQ(*hd.min, 0.9 * 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(*hd.max, 1.1 * 16.0 / 9.0);
    const MediaRange wide = MediaRange::around(3.0, 0.1);
    EXPECT_DOUBLE_EQ(*wide.min, 0.9 * 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(*wide.max, 3.3);
    const MediaRange tall = MediaRange::around(0.5, 0.1);
    EXPECT_DOUBLE_EQ(*tall.min, 0.45);
    EXPECT_DOUBLE_EQ(*tall.max, 0.55);
}

TEST(MediaSearchWeights, DefaultsAreTheOnesEverySearchUses) {
    const MediaSearchWeights w;
    // The values are given by position, so reordering the fields breaks this check just as
    // changing a default does.
    EXPECT_EQ(w, (MediaSearchWeights{1.0, 1.0, 0.5, 1.0, 60.0, 0.3, 100}));
    EXPECT_EQ(rawText(MediaMatchReason::Kind::color), "color");
    EXPECT_EQ(rawText(MediaMatchReason::Kind::look), "look");
}

}  // namespace
}  // namespace lumora
