/*
 * Checks how panel filters and plain sentences become media queries, and how results, targets and
 * colours are put into words. The tests walk tables of cases, with a trace naming the case that
 * failed. The sentence tests hand the search a fake index through its searcher function; the fake
 * records the queries in order, so the first is the sentence as read and the last is the most
 * relaxed. The texts lean on one another: relaxed steps and fit reasons quote the ratio texts that
 * the first test pins down.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "media/search/BackdropSearch.h"

using namespace lumora;
namespace bs = lumora::BackdropSearch;

namespace {

using Kind = IndexedMedia::Kind;
using C = MediaColorName;
constexpr auto unset = std::nullopt;

IndexedMedia sized(qint64 width, qint64 height, bool loops = false) {
    IndexedMedia m;
    m.sha256 = QString(64, u'a');
    m.width = width;
    m.height = height;
    m.loops = loops;
    return m;
}

// Answers only queries the test allows, and remembers every query it was asked.
struct FakeIndex {
    std::function<bool(const MediaSearchFilters&)> finds;
    std::vector<MediaSearchQuery> asked;

    bs::Searcher searcher() {
        // The lambda holds this, so the FakeIndex has to outlive the searcher and stay in place
        // while it is in use.
        return [this](const MediaSearchQuery& q) {
            // Recorded before the answer is decided, so refused queries count too and the number
            // of entries is the number of attempts.
            asked.push_back(q);
            if (!finds || !finds(q.filters)) return std::vector<MediaSearchResult>{};
            return std::vector<MediaSearchResult>{{sized(1920, 1080), 1, {}}};
        };
    }
};

ScreenLayout wallAndSide() {
    ScreenCanvas wall;
    wall.id = "wall";
    wall.name = "Video wall";
    wall.size = {1920, 1080};
    ScreenArea side;
    side.id = "side";
    side.name = "Side";
    side.rect = {0, 0, 480, 1080};
    ScreenArea placed;
    placed.id = "placed";
    placed.name = "Placed";
    placed.rect = {0, 0, 100, 100};
    // The rect is square, but this placement is 3 wide and 1 high and the target test expects 3.0,
    // so a placement decides over the rect.
    placed.placement = ScreenAreaPlacement{{0, 3, -4}, 3, 1, 0, 0, 0};
    ScreenArea flat;
    flat.id = "flat";
    flat.name = "Flat";
    flat.rect = {0, 0, 100, 0};
    wall.areas = {side, placed, flat};
    ScreenCanvas empty;
    empty.id = "empty";
    empty.name = "Empty";
    empty.size = {100, 0};
    ScreenLayout l;
    l.canvases = {wall, empty};
    return l;
}

}  // namespace

TEST(BackdropSearch, AspectTextsNameCommonRatiosAndRoundTheRest) {
    struct Case {
        double ratio;
        const char* text;
    };
    // 1.78 is near enough to 16:9 to take its name; 1.7 is not and is rounded to one decimal.
    // Ratios below 1 are turned over: 0.8 becomes 1 / 0.8 = 1.25 and reads 1:1.3. Zero, negative,
    // infinite and NaN ratios read as a question mark.
    const std::vector<Case> cases{
        {1.78, "16:9"},  {16.0 / 9, "16:9"}, {9.0 / 16, "9:16"}, {4.0 / 3, "4:3"},   {0.75, "3:4"},
        {1.6, "16:10"},  {21.0 / 9, "21:9"}, {1.7, "1.7:1"},     {1.0, "1:1"},       {2.0, "2:1"},
        {0.5, "1:2"},    {0.8, "1:1.3"},     {3.0, "3:1"},       {1.85, "1.9:1"},    {0.0, "?"},
        {-1.0, "?"},     {std::numeric_limits<double>::infinity(), "?"},              {std::nan(""), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(bs::aspectText(c.ratio), QString::fromUtf8(c.text));
    }
}

TEST(BackdropSearch, PanelFiltersBecomeMediaFilters) {
    struct Case {
        const char* name;
        bs::Filters filters;
        std::optional<double> aspect;
        std::vector<RGB> look;
        std::function<void(MediaSearchFilters&)> expected;
    };
    using F = bs::Filters;
    const std::set<Kind> both{Kind::video, Kind::still};
    // The range starts at 0.9 times the screen's aspect or 16:9, whichever is less, and ends at
    // 1.1 times the screen's aspect. The shape filter is absent when there is no aspect or the
    // panel doesn't ask for it, as in the still case on a square screen.
    const std::vector<Case> cases{
        {"fresh panel, no target", F{}, unset, {}, [&](auto& f) { f.kinds = both; }},
        {"fresh panel on 16:9", F{}, 16.0 / 9, {}, [&](auto& f) {
             f.kinds = both;
             f.aspect = MediaRange{0.9 * (16.0 / 9), 1.1 * (16.0 / 9)};
         }},
        {"wide screen still takes 16:9", F{}, 3.0, {}, [&](auto& f) {
             f.kinds = both;
             // On a 3:1 screen this gives 1.6 to 3.3, so an ordinary 16:9 picture at 1.78 still
             // gets in.
             f.aspect = MediaRange{0.9 * (16.0 / 9), 1.1 * 3.0};
         }},
        {"square screen", F{}, 1.0, {}, [&](auto& f) {
             f.kinds = both;
             f.aspect = MediaRange{0.9, 1.1};
         }},
        {"shape not asked for", F{F::Kind::still, false}, 1.0, {}, [&](auto& f) { f.kinds = std::set{Kind::still}; }},
        {"long videos", F{F::Kind::video, true, F::Length::longClip}, unset, {}, [&](auto& f) {
             f.kinds = std::set{Kind::video};
             f.duration = MediaRange{60, unset};
         }},
        {"short", F{F::Kind::any, true, F::Length::shortClip}, unset, {}, [&](auto& f) {
             f.kinds = both;
             f.duration = MediaRange{unset, 15};
         }},
        {"medium", F{F::Kind::any, true, F::Length::medium}, unset, {}, [&](auto& f) {
             f.kinds = both;
             f.duration = MediaRange{15, 60};
         }},
        {"named colour, source and loops", F{F::Kind::any, true, F::Length::any, F::Colour::of(C::teal), true, "folder-1"}, unset, {},
         [&](auto& f) {
             f.kinds = both;
             f.color = MediaColorTarget{{C::teal}, unset, 25, 0.2};
             f.loopsOnly = true;
             f.sources = std::set<QString>{"folder-1"};
         }},
        {"look colour without colours", F{F::Kind::any, true, F::Length::any, F::Colour::look()}, unset, {},
         [&](auto& f) { f.kinds = both; }},
        {"look colour, dark orange", F{F::Kind::any, true, F::Length::any, F::Colour::look()}, unset, {{0.5, 0.25, 0}},
         [&](auto& f) {
             f.kinds = both;
             f.color = MediaColorTarget{{C::orange, C::brown}, MediaRGB{0.5, 0.25, 0}, 30, 0.2};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the fields it expects on a default object, so the comparison also fails
        // when a filter turns up that the case didn't name.
        MediaSearchFilters expected;
        c.expected(expected);
        EXPECT_EQ(bs::mediaFilters(c.filters, c.aspect, c.look), expected);
    }
}

TEST(BackdropSearch, LookColoursEarnEveryNameTheyFitInNameOrder) {
    struct Case {
        RGB color;
        std::vector<C> names;
    };
    // A colour can earn two names: full orange is orange alone, while the same hue at half
    // brightness is brown as well. The case with 2, -1 and NaN has to become usable channel values
    // before its hue can come out as red.
    const std::vector<Case> cases{
        {{1, 0, 0}, {C::red}},
        {{1, 0, 0.2}, {C::red}},              // hue 348
        {{1, 0.5, 0}, {C::orange}},           // bright: not brown
        {{0.5, 0.25, 0}, {C::orange, C::brown}},
        {{1, 1, 0}, {C::yellow}},
        {{0, 1, 0}, {C::green}},
        {{0, 1, 1}, {C::teal}},
        {{0, 0, 1}, {C::blue}},
        {{0.6, 0, 1}, {C::purple}},
        {{1, 0, 1}, {C::pink}},
        {{0.1, 0.1, 0.1}, {C::black}},
        {{1, 1, 1}, {C::white}},
        {{0.5, 0.5, 0.5}, {C::gray}},
        {{2, -1, std::nan("")}, {C::red}},   // clamped first
        {{0.9, 0.85, 0.82}, {C::white}},     // pale: S 0.09
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::asprintf("%g %g %g", c.color.r, c.color.g, c.color.b).toStdString());
        const auto target = bs::lookColorTarget({c.color}, 0.3);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->names, c.names);
        EXPECT_EQ(target->tolerance, 30);
        EXPECT_EQ(target->minShare, 0.3);
    }
    // The third colour is another blue and adds no second name. The RGB kept is that of the first
    // colour, not an average.
    const auto two = bs::lookColorTarget({{0, 0, 1}, {1, 0, 0}, {0, 0, 0.9}}, 0.2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->names, (std::vector<C>{C::blue, C::red}));
    EXPECT_EQ(two->rgb, (MediaRGB{0, 0, 1}));
    EXPECT_FALSE(bs::lookColorTarget({}, 0.2));
}

TEST(BackdropSearch, SentenceSearchFitsTheScreenAndRelaxesInOrder) {
    struct Case {
        const char* name;
        const char* sentence;
        std::optional<double> aspect;
        std::function<bool(const MediaSearchFilters&)> finds;
        QStringList relaxed;
        QStringList understood;
        bool found;
    };
    // Refuses until both are gone. Colour goes before length, so the search asks three times: as
    // read, without colour, then also without length.
    const auto noColourOrLength = [](const MediaSearchFilters& f) { return !f.color && !f.duration; };
    // Steps run in a fixed order: brightness, motion, colour, length, loops, source, shape. A step
    // that removes nothing is neither asked nor reported, so "slow blue loops" starts at motion.
    // The understood list keeps what was read even when a step drops it later. A length of 5 min
    // is 300 s and is widened to between half and one and a half times that, 150–450 s.
    const std::vector<Case> cases{
        {"found at once", "blue", unset, [](auto&) { return true; }, {}, {"blue"}, true},
        {"colour and length dropped", "blue under 30 seconds", 16.0 / 9, noColourOrLength, {"colour", "length"},
         {"length ≤ 30 s", "blue"}, true},
        {"steps that change nothing are passed over", "slow blue loops", unset, [](auto& f) { return !f.loopsOnly; },
         {"motion", "colour", "loops"}, {"video", "loops", "blue", "slow"}, true},
        {"the screen's shape is the last step", "blue", 16.0 / 9, [](auto& f) { return !f.aspect; },
         {"colour", "the screen's shape (16:9)"}, {"blue"}, true},
        {"plain shape without a screen", "ultra wide blue", unset, [](auto& f) { return !f.aspect && !f.orientation; },
         {"colour", "shape"}, {"blue", "ultra-wide"}, true},
        {"nothing at all: every step taken", "bright slow blue 5 min loop from the backgrounds folder", 2.0,
         [](auto&) { return false; },
         {"brightness", "motion", "colour", "length", "loops", "source", "the screen's shape (2:1)"},
         {"video", "loops", "length 150–450 s", "blue", "slow", "bright", "from Backgrounds"}, false},
        {"the screen's shape wins over the sentence's", "portrait blue", 16.0 / 9, [](auto&) { return true; }, {}, {"blue"}, true},
    };
    const std::map<QString, QString> sources{{"folder-b", "Backgrounds"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeIndex index;
        index.finds = c.finds;
        const bs::Answer a = bs::searchForAPI(QString::fromUtf8(c.sentence), c.aspect, 7, sources, index.searcher());
        EXPECT_EQ(a.relaxed, c.relaxed);
        EXPECT_EQ(a.understood, c.understood);
        EXPECT_EQ(a.results.empty(), !c.found);
        ASSERT_FALSE(index.asked.empty());
        // One query for the sentence as read plus one for each reported step, so the case that
        // takes all seven steps asks eight times.
        EXPECT_EQ(index.asked.size(), size_t(c.relaxed.size()) + 1);
        EXPECT_EQ(a.query, index.asked.back());
        // The kinds check below falls back to a set holding audio, so a query without a kinds
        // filter fails just like one that asks for sound.
        for (const MediaSearchQuery& q : index.asked) {
            EXPECT_EQ(q.limit, 7);
            // Sound never comes up, and kinds are never dropped.
            EXPECT_EQ(q.filters.kinds.value_or(std::set<Kind>{Kind::audio}).count(Kind::audio), 0u);
        }
        // A known screen decides the shape, so the first query has its range and no orientation,
        // even for "portrait blue" on a 16:9 screen.
        if (c.aspect) {
            EXPECT_EQ(index.asked.front().filters.aspect, bs::screenRange(*c.aspect));
            EXPECT_FALSE(index.asked.front().filters.orientation);
        }
    }
}

TEST(BackdropSearch, SentenceKindsKeepPicturesOnly) {
    struct Case {
        const char* sentence;
        std::set<Kind> kinds;
    };
    // Sound is struck from what the sentence asked for. If that leaves nothing, both picture kinds
    // are used, so "sound" alone gives the same set as "anything".
    const std::vector<Case> cases{
        {"anything", {Kind::video, Kind::still}},
        {"sound", {Kind::video, Kind::still}},
        {"sound and pictures", {Kind::still}},
        {"clips", {Kind::video}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        FakeIndex index;
        bs::searchForAPI(c.sentence, unset, 5, {}, index.searcher());
        ASSERT_EQ(index.asked.size(), 1u);
        EXPECT_EQ(index.asked[0].filters.kinds, c.kinds);
    }
    // The cast picks the overload that takes an indexer. With a null one the search finds nothing
    // but still walks its steps, which is why colour is reported as relaxed.
    const bs::Answer noIndex = bs::searchForAPI("blue", unset, 5, {}, static_cast<const MediaIndexer*>(nullptr));
    EXPECT_TRUE(noIndex.results.empty());
    EXPECT_EQ(noIndex.relaxed, QStringList{"colour"});
}

TEST(BackdropSearch, ReasonTextsInOrder) {
    using R = MediaMatchReason;
    struct Case {
        const char* name;
        std::vector<R> reasons;
        IndexedMedia item;
        MediaSearchFilters filters;
        std::optional<QString> colourWords;
        std::optional<double> aspect;
        QStringList texts;
    };
    MediaSearchFilters loops;
    loops.loopsOnly = true;
    const auto range = [](double a) {
        MediaSearchFilters f;
        f.aspect = bs::screenRange(a);
        return f;
    };
    // With no upper bound, a 2:1 item passes for a 16:10 screen and gets the wording for cropping
    // at the sides. The closed range of a 16:9 screen gives the same item no reason at all.
    MediaSearchFilters onlyMin;
    onlyMin.aspect = MediaRange{1.5, unset};
    // Missing scores read as 0.00 and 0%. A fit reason needs a size and a ratio inside the range,
    // and quotes the item's ratio when its text differs from the screen's. Without a screen aspect
    // the middle of the range stands in, with the item's ratio for an open bound: 1600 by 1000 is
    // 1.6, and the middle of 1.5 and 1.6 is 1.55, which reads 1.6:1 while the item reads 16:10.
    const std::vector<Case> cases{
        {"each kind of reason",
         {{R::Kind::words, {"cross", "light"}, unset}, {R::Kind::labels, {"stained_glass", "person"}, unset},
          {R::Kind::meaning, {}, 0.456}, {R::Kind::meaning, {}, unset}, {R::Kind::color, {"blue", "teal"}, 0.42},
          {R::Kind::look, {}, unset}},
         sized(0, 0), {}, unset, unset,
         {"words: cross, light", "seen in it: stained glass, person", "close in meaning (0.46)", "close in meaning (0.00)",
          "blue, teal: 42% of the picture", "looks alike"}},
        {"the panel's colour words", {{R::Kind::color, {"blue"}, 0.42}, {R::Kind::color, {"red"}, unset}}, sized(0, 0), {},
         "the look's colours", unset, {"the look's colours: 42% of the picture", "the look's colours: 0% of the picture"}},
        {"same text", {}, sized(1920, 1080), range(16.0 / 9), unset, 16.0 / 9, {"suits a 16:9 screen"}},
        {"close", {}, sized(1850, 1000), range(16.0 / 9), unset, 16.0 / 9, {"suits a 16:9 screen (it's 1.9:1)"}},
        {"wider screen", {}, sized(1920, 1080), range(3.0), unset, 3.0, {"fills a 3:1 screen (it's 16:9, cropped top and bottom)"}},
        {"wider item", {}, sized(2000, 1000), range(16.0 / 9), unset, 16.0 / 9, {}},
        {"wider item inside an open range", {}, sized(2000, 1000), onlyMin, unset, 1.6,
         {"fills a 16:10 screen (it's 2:1, cropped at the sides)"}},
        {"middle of the range without an aspect", {}, sized(1000, 1000), range(1.0), unset, unset, {"suits a 1:1 screen"}},
        {"an open bound counts as the item", {}, sized(1600, 1000), onlyMin, unset, unset, {"suits a 1.6:1 screen (it's 16:10)"}},
        {"outside the range", {}, sized(1000, 1000), range(16.0 / 9), unset, 16.0 / 9, {}},
        {"no size", {}, sized(0, 1080), range(16.0 / 9), unset, 16.0 / 9, {}},
        {"loops asked and looping", {}, sized(1, 1, true), loops, unset, unset, {"loops"}},
        {"loops asked, not looping", {}, sized(1, 1, false), loops, unset, unset, {}},
        {"loops not asked", {}, sized(1, 1, true), {}, unset, unset, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaSearchResult r{c.item, 1, c.reasons};
        EXPECT_EQ(bs::reasons(r, c.filters, c.colourWords, c.aspect), c.texts);
    }
}

TEST(BackdropSearch, TargetsAreTitledAndShapedFromTheLayout) {
    struct Case {
        BackdropTarget target;
        const char* title;
        std::optional<double> aspect;
    };
    // An area that isn't in the layout shows its id in place of a name, and a missing canvas shows
    // the raw ids joined by a slash. Neither has an aspect, and nor does anything of height 0.
    const std::vector<Case> cases{
        {{"wall", unset}, "Video wall", 16.0 / 9},
        {{"wall", "side"}, "Video wall · Side", 480.0 / 1080},
        {{"wall", "placed"}, "Video wall · Placed", 3.0},
        {{"wall", "flat"}, "Video wall · Flat", unset},
        {{"wall", "gone"}, "Video wall · gone", unset},
        {{"empty", unset}, "Empty", unset},
        {{"missing", "side"}, "missing/side", unset},
        {{"missing", unset}, "missing", unset},
    };
    const ScreenLayout layout = wallAndSide();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(bs::title(c.target, layout), QString::fromUtf8(c.title));
        EXPECT_EQ(bs::aspect(c.target, layout), c.aspect);
    }
}

TEST(BackdropSearch, FilterNamesReadOnlyTheirOwnTexts) {
    using F = bs::Filters;
    for (F::Kind k : {F::Kind::any, F::Kind::video, F::Kind::still}) EXPECT_EQ(bs::kindFromText(bs::rawText(k)), k);
    for (F::Length l : {F::Length::any, F::Length::shortClip, F::Length::medium, F::Length::longClip})
        EXPECT_EQ(bs::lengthFromText(bs::rawText(l)), l);
    // The text is not the enumerator's name. Reading is exact, so a capital letter or a longer
    // word gives no value.
    EXPECT_EQ(bs::rawText(F::Length::shortClip), "short");
    EXPECT_FALSE(bs::kindFromText("Video"));
    EXPECT_FALSE(bs::lengthFromText("longer"));
    EXPECT_EQ(F::Colour::look(), F::Colour::look());
    EXPECT_NE(F::Colour::look(), F::Colour::of(C::black));
}
