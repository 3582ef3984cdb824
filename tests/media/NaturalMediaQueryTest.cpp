/*
 * Checks the rules that turn an English sentence into media search filters without a model of the
 * language. Parsing yields three things that are tested apart: the filters, the phrases that tell
 * the user what was understood, and the rest, meaning the words no rule used. The large table
 * compares whole sentences against filters built by hand from empty ones, and later tests call
 * single rules directly. Known sources are passed in as a map from id to shown name, so the same
 * sentence can mean different things with different folders.
 */
#include <gtest/gtest.h>

#include "media/search/NaturalMediaQuery.h"

namespace lumora {
namespace {

using MediaKind = IndexedMedia::Kind;
using C = MediaColorName;
using Kinds = std::set<MediaKind>;
// An open end of a range: MediaRange{none, 30} has no lower bound.
constexpr auto none = std::nullopt;

// A sentence that should set no filter leaves the function empty, and the comparison then runs
// against default filters.
struct Case {
    const char* sentence;
    // The phrases come in a fixed order, not in that of the sentence: "slow blue loops" reads back
    // as video, loops, blue, slow.
    QStringList understood;
    std::function<void(MediaSearchFilters&)> expected = {};  // the filters from the empty ones
};

// Filters hold the ids on the left and the phrases show the names on the right. "MW Loops 2" is
// there because it contains a word that is also a filter and ends in a digit.
const std::map<QString, QString> knownSources{
    {"folder-w", "Worship"}, {"folder-b", "Backgrounds"}, {"folder-m", "MW Loops 2"}, {"library", "This show"}};

// The table also fixes where a word does not count. "still" sets a kind before "photos" but not
// alone or before "water", and ratios such as 1:20, 0:9 and 16:0 are ignored. A negation takes out
// the next colour, even across "too much", so "no red blue" leaves blue. It does not reach
// lengths: "not under 10 seconds" still gives at most 10.
TEST(NaturalMediaQuery, EverySentenceGivesItsFiltersAndPhrases) {
    const std::vector<Case> cases{
        {"slow blue loops", {"video", "loops", "blue", "slow"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video};
             f.loopsOnly = true;
             f.color = MediaColorTarget::fromNames({C::blue}, 0.2);
             f.motion = MediaRange{none, 0.06};
         }},
        {"calm 16:9 backgrounds under 30 seconds from my Worship folder",
         {"aspect 1.6–1.9", "length ≤ 30 s", "slow", "from Worship"}, [](auto& f) {
             // A ratio is widened by 8 percent to both sides. 16:9 is about 1.778, which gives
             // 1.636 to 1.92 and is shown rounded as 1.6–1.9.
             f.aspect = MediaRange{0.92 * 16 / 9, 1.08 * 16 / 9};
             f.duration = MediaRange{none, 30};
             f.motion = MediaRange{none, 0.06};
             f.sources = std::set<QString>{"folder-w"};
         }},
        {"Warm and cool", {"red or orange or yellow or blue or teal or purple"}, [](auto& f) {
             // "Warm" and "cool" each stand for three colours, and naming both merges them into
             // one target.
             f.color = MediaColorTarget::fromNames({C::red, C::orange, C::yellow, C::blue, C::teal, C::purple}, 0.2);
         }},
        {"no red blue", {"blue"}, [](auto& f) { f.color = MediaColorTarget::fromNames({C::blue}, 0.2); }},
        {"without too much red, blue", {"blue"}, [](auto& f) { f.color = MediaColorTarget::fromNames({C::blue}, 0.2); }},
        {"blue not", {"blue"}, [](auto& f) { f.color = MediaColorTarget::fromNames({C::blue}, 0.2); }},
        {"not too dark", {}},
        {"not under 10 seconds", {"length ≤ 10 s"}, [](auto& f) { f.duration = MediaRange{none, 10}; }},
        {"no slow motion", {"video", "slow"}, [](auto& f) {
             // Slow motion implies a video, so the phrase sets the kind too. "calm" in an earlier
             // case sets the same motion range and leaves the kind open.
             f.kinds = Kinds{MediaKind::video};
             f.motion = MediaRange{none, 0.06};
         }},
        {"fast slow-motion", {"video", "slow"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video};
             f.motion = MediaRange{none, 0.06};
         }},
        {"non-looping video", {"video"}, [](auto& f) { f.kinds = Kinds{MediaKind::video}; }},
        {"seamless", {"video", "loops"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video};
             f.loopsOnly = true;
         }},
        {"loop looping loops", {"video", "loops"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video};
             f.loopsOnly = true;
         }},
        {"still water", {}},
        {"still", {}},
        {"still photos", {"stills"}, [](auto& f) { f.kinds = Kinds{MediaKind::still}; }},
        {"sound and pictures and clips", {"video", "stills", "audio"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video, MediaKind::still, MediaKind::audio};
         }},
        {"ultra wide", {"ultra-wide"}, [](auto& f) {
             f.orientation = MediaOrientation::landscape;
             f.aspect = MediaRange{2, none};
         }},
        {"ultra-wide", {"ultra-wide"}, [](auto& f) {
             f.orientation = MediaOrientation::landscape;
             f.aspect = MediaRange{2, none};
         }},
        {"panorama then vertical", {"ultra-wide"}, [](auto& f) {
             f.orientation = MediaOrientation::portrait;
             f.aspect = MediaRange{2, none};
         }},
        {"tall or square", {"square"}, [](auto& f) { f.orientation = MediaOrientation::square; }},
        {"landscape 4:3", {"aspect 1.2–1.4"}, [](auto& f) { f.aspect = MediaRange{0.92 * 4 / 3, 1.08 * 4 / 3}; }},
        {"1920x1080", {"aspect 1.6–1.9"}, [](auto& f) { f.aspect = MediaRange{0.92 * 1920 / 1080, 1.08 * 1920 / 1080}; }},
        {"4 by 3", {"aspect 1.2–1.4"}, [](auto& f) { f.aspect = MediaRange{0.92 * 4 / 3, 1.08 * 4 / 3}; }},
        {"16 × 9", {"aspect 1.6–1.9"}, [](auto& f) { f.aspect = MediaRange{0.92 * 16 / 9, 1.08 * 16 / 9}; }},
        {"1:20", {}},
        {"0:9", {}},
        {"16:0", {}},
        {"under 2 minutes", {"length ≤ 120 s"}, [](auto& f) { f.duration = MediaRange{none, 120}; }},
        {"at least 10s", {"length ≥ 10 s"}, [](auto& f) { f.duration = MediaRange{10, none}; }},
        {"30-second", {"length 15–45 s"}, [](auto& f) { f.duration = MediaRange{15, 45}; }},
        {"short clips", {"video", "length ≤ 20 s"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video};
             // "short" has a fixed meaning of at most 20 seconds, as "longer" has one of at least
             // 60.
             f.duration = MediaRange{none, 20};
         }},
        {"longer", {"length ≥ 60 s"}, [](auto& f) { f.duration = MediaRange{60, none}; }},
        {"under 5 m", {"length ≤ 300 s"}, [](auto& f) { f.duration = MediaRange{none, 300}; }},
        {"a 5 min loop", {"video", "loops", "length 150–450 s"}, [](auto& f) {
             f.kinds = Kinds{MediaKind::video};
             f.loopsOnly = true;
             // A length without "under" or "at least" means around that length, from half to one
             // and a half times. 5 minutes are 300 seconds, hence 150 to 450, just as "30-second"
             // gives 15 to 45.
             f.duration = MediaRange{150, 450};
         }},
        {"under 1.5 minutes and over 10 seconds", {"length ≤ 90 s"}, [](auto& f) { f.duration = MediaRange{none, 90}; }},
        {"dim but bright", {"bright"}, [](auto& f) { f.brightness = MediaRange{0.6, none}; }},
        {"moody", {"dark"}, [](auto& f) { f.brightness = MediaRange{none, 0.35}; }},
        {"fast then gentle", {"slow"}, [](auto& f) { f.motion = MediaRange{none, 0.06}; }},
        {"from the backgrounds folder", {"from Backgrounds"}, [](auto& f) { f.sources = std::set<QString>{"folder-b"}; }},
        {"blue backgrounds", {"blue"}, [](auto& f) { f.color = MediaColorTarget::fromNames({C::blue}, 0.2); }},
        {"worship backgrounds", {}},
        {"worship library", {"from Worship"}, [](auto& f) { f.sources = std::set<QString>{"folder-w"}; }},
        {"anything mw loops 2 has", {"video", "loops", "from MW Loops 2"}, [](auto& f) {
             // The words of a source name are still read by the other rules, so "loops" inside the
             // name sets the kind and the loop filter as well.
             f.kinds = Kinds{MediaKind::video};
             f.loopsOnly = true;
             f.sources = std::set<QString>{"folder-m"};
         }},
        {"mw loops 20", {"video", "loops"}, [](auto& f) {
             // The name has to end where the word ends. "20" is not "2", so no source is taken,
             // but "loops" still counts.
             f.kinds = Kinds{MediaKind::video};
             f.loopsOnly = true;
         }},
        {"in worship or from backgrounds", {"from Backgrounds or Worship"}, [](auto& f) {
             // Several sources add up, and the phrase lists Backgrounds first although the
             // sentence names Worship first.
             f.sources = std::set<QString>{"folder-b", "folder-w"};
         }},
        {"", {}},
        {"   ", {}},
        {"the and of", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        const NaturalMediaQuery q = NaturalMediaQuery::parse(QString::fromUtf8(c.sentence), knownSources);
        EXPECT_EQ(q.understood, c.understood);
        // Starts from empty filters, so a filter that the parser sets without being asked fails
        // the case as well.
        MediaSearchFilters expected;
        if (c.expected) c.expected(expected);
        EXPECT_EQ(q.query.filters.kinds, expected.kinds);
        EXPECT_EQ(q.query.filters.orientation, expected.orientation);
        EXPECT_EQ(q.query.filters.color, expected.color);
        EXPECT_EQ(q.query.filters.sources, expected.sources);
        EXPECT_EQ(q.query.filters.loopsOnly, expected.loopsOnly);
        EXPECT_EQ(q.query.filters.motion, expected.motion);
        EXPECT_EQ(q.query.filters.brightness, expected.brightness);
        EXPECT_EQ(q.query.filters.duration.has_value(), expected.duration.has_value());
        // The check above does not stop the test, so both ranges must be present before they are
        // read.
        if (q.query.filters.duration && expected.duration) {
            EXPECT_EQ(q.query.filters.duration->min, expected.duration->min);
            EXPECT_EQ(q.query.filters.duration->max, expected.duration->max);
        }
        // Unlike the other checks this one ends the whole test on a mismatch, because the lines
        // below read through the parsed aspect. Cases after it are then not run.
        ASSERT_EQ(q.query.filters.aspect.has_value(), expected.aspect.has_value());
        if (expected.aspect) {
            EXPECT_EQ(q.query.filters.aspect->min.has_value(), expected.aspect->min.has_value());
            EXPECT_EQ(q.query.filters.aspect->max.has_value(), expected.aspect->max.has_value());
            if (expected.aspect->min) {
                // The bounds come from multiplying and dividing, and the last bits may depend on
                // the order of those steps, so a plain equality would be too strict.
                EXPECT_DOUBLE_EQ(*q.query.filters.aspect->min, *expected.aspect->min);
            }
            if (expected.aspect->max) {
                EXPECT_DOUBLE_EQ(*q.query.filters.aspect->max, *expected.aspect->max);
            }
        }
    }
}

// The sentence goes into the query text as typed, capitals included, and reading it changes
// neither the limit nor the weights. With no sources passed, an empty sentence must leave the
// filters equal to default ones.
TEST(NaturalMediaQuery, TheQueryKeepsTheSentenceAndTheDefaults) {
    const NaturalMediaQuery q = NaturalMediaQuery::parse("Slow BLUE Loops");
    EXPECT_EQ(q.query.text, "Slow BLUE Loops");
    EXPECT_EQ(q.query.limit, 50);
    EXPECT_FALSE(q.query.typeAhead);
    EXPECT_EQ(q.query.weights, MediaSearchWeights{});
    const NaturalMediaQuery empty = NaturalMediaQuery::parse("");
    EXPECT_EQ(empty.query.filters, MediaSearchFilters{});
    EXPECT_TRUE(empty.understood.isEmpty());
}

TEST(NaturalMediaQuery, TokensAndPatterns) {
    // A hyphen between letters stays inside the token, while a colon, a comma or a long dash cuts.
    // Letters stored as two UTF-16 units and digits of other scripts count as part of a word.
    EXPECT_EQ(NaturalMediaQuery::tokens("slow-motion, 16:9 café—𝒜x ٣"), (QStringList{"slow-motion", "16", "9", "café", "𝒜x", "٣"}));
    // The result is the whole match followed by its groups. A group that took no part is kept as
    // an empty string so that later groups keep their index. A pattern that does not compile gives
    // nullopt, the same as no match.
    EXPECT_EQ(NaturalMediaQuery::firstMatch("(a)|(b)", "xb"), (QStringList{"b", "", "b"}));
    EXPECT_EQ(NaturalMediaQuery::firstMatch("(", "("), std::nullopt);
    EXPECT_EQ(NaturalMediaQuery::firstMatch("z", "abc"), std::nullopt);
    // A number the pattern takes but that does not read as one falls through to the next rule.
    EXPECT_EQ(NaturalMediaQuery::durationRule(QString::fromUtf8("under ٣ seconds, short")), (MediaRange{none, 20}));
    // 400 nines exceed the largest double, about 1.8e308, so the number must be refused instead of
    // becoming an infinite bound.
    EXPECT_EQ(NaturalMediaQuery::durationRule("under " + QString(400, u'9') + " seconds"), std::nullopt);
    EXPECT_EQ(NaturalMediaQuery::aspectRule(QString(400, u'9') + ":1"), std::nullopt);
    // The rule returns the bare ratio, before the 8 percent are applied. 10:1 and 1:5 are
    // accepted, while 1:20, or 0.05, set no filter in the sentence table.
    EXPECT_EQ(NaturalMediaQuery::aspectRule("2.5:1"), 2.5);
    EXPECT_EQ(NaturalMediaQuery::aspectRule("10:1"), 10.0);
    EXPECT_EQ(NaturalMediaQuery::aspectRule("1:5"), 0.2);
}

// A source name comes from the user and may hold pattern characters, so it has to be matched
// literally: "a.b" must not take "axb". Blanks around the name are ignored, and a blank name
// matches nothing.
TEST(NaturalMediaQuery, SourceNamesAreLiteralsThatStandAlone) {
    struct SourceCase {
        const char* name;
        const char* sentence;
        bool taken;
    };
    // An ordinary word as a name needs a cue, such as "from" or "out of" before it or "folder" or
    // "collection" after it. Otherwise "blue backgrounds" would be narrowed to one folder. A
    // distinctive name such as "MW Loops 2" needs none.
    const SourceCase cases[] = {
        {"Backgrounds", "from the backgrounds folder", true},
        {"Backgrounds", "blue backgrounds", false},
        {"Backgrounds", "backgrounds collection", true},
        {"Backgrounds", "out of our backgrounds", true},
        {"MW Loops 2", "mw loops 2", true},
        {"MW Loops 2", "mw loops 22", false},
        {"C++ (old)", "from c++ (old)", true},
        {"a.b", "from axb", false},
        {"[x]", "from [x] now", true},
        {"  Worship\n", "from worship", true},
        {"   ", "from", false},
        {"Église", "dans église folder", true},
        {"Loops", "from loopsx", false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NaturalMediaQuery::sourceRule(QString::fromUtf8(c.name), QString::fromUtf8(c.sentence)), c.taken);
    }
    // A digit, a symbol, a hyphen or a capital inside a word makes a name distinctive. Plain words
    // do not, however many there are, and an accented first letter is no sign either.
    const std::pair<const char*, bool> names[] = {
        {"Worship", false}, {"worship loops", false}, {"MW Loops 2", true}, {"MotionWorship", true},
        {"Rock & Roll", true}, {"Sun-rise", true}, {"Élan Vital", false}, {"", false},
    };
    for (const auto& [name, distinctive] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NaturalMediaQuery::isDistinctiveName(QString::fromUtf8(name)), distinctive);
    }
}

// Words used by a rule are removed together with their helpers, so "from my Worship folder" goes
// as a whole and a negated colour goes with its "no". Repeats go too, as with both forms of slow
// motion. "long" is removed where it gives the length, but stays after "under 10 seconds", which
// has already given it.
TEST(NaturalMediaQuery, TheRestIsTheWordsNoRuleRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"short video clips", ""},
        {"Short Clips of fireworks", "of fireworks"},
        {"calm 16:9 backgrounds under 30 seconds from my Worship folder", "backgrounds"},
        {"no red blue sunsets", "sunsets"},
        {"not too dark candles", "candles"},
        {"ultra-wide orange non-looping waves", "waves"},
        {"still water", "still water"},
        {"still photos of the lake", "of the lake"},
        {"slow-motion rain in slow motion", "rain in"},
        {"a 5 min loop of MW Loops 2 waves", "a of waves"},
        {"long sunset", "sunset"},
        {"under 10 seconds long", "long"},
    };
    for (const auto& [sentence, rest] : cases) {
        SCOPED_TRACE(sentence);
        EXPECT_EQ(NaturalMediaQuery::parse(QString::fromUtf8(sentence), knownSources).rest, QString::fromUtf8(rest));
    }
}

// Guards against patterns that give up or take far too long on hostile-looking but legal text.
TEST(NaturalMediaQuery, AnyTextOfAnyLengthIsRead) {
    QString huge;
    // The pieces resemble the start of a ratio or a length without completing one, which makes a
    // pattern try and back out again and again. 20000 rounds of 29 characters make 580000.
    for (int i = 0; i < 20000; ++i) huge += QStringLiteral("1.1.1 xx 9999 :: under under ");
    // The single real word stands at the very end, so it is found just when the whole text was
    // read. The source name made of open brackets would not compile as a pattern.
    const NaturalMediaQuery q = NaturalMediaQuery::parse(huge + QString(100000, u'7') + " blue", {{"s", "(((("}});
    EXPECT_EQ(q.understood, QStringList{"blue"});
    // A control character, a direction override and a code point that is no character must not
    // hide the word after them.
    const NaturalMediaQuery control = NaturalMediaQuery::parse(QString::fromUtf8("\x01\u202e\uFFFF red"));
    EXPECT_EQ(control.understood, QStringList{"red"});
}

}  // namespace
}  // namespace lumora
