/*
 * Checks how names and typed searches become comparable words, from cutting and stemming up to the
 * full-text match expression. A search text is parsed into words, phrases and prefixes, and that
 * parsed form is the input for the expression builder. The tables are run entry by entry, with the
 * input traced so that a failure names its case.
 */
#include <gtest/gtest.h>

#include "media/index/MediaTokens.h"

namespace lumora {
namespace {

// A run of capitals gives its last letter to the word that follows, so "LEDWall" is cut into "led"
// and "wall". A number keeps a joined "k" or "p", even across a space as in "4 K", but "60fps"
// falls into two words.
TEST(MediaTokens, WordsCutRunsCaseStepsAndJoinUnits) {
    struct Case {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"Sunday_Worship-Loop2", {"sunday", "worship", "loop", "2"}},
        {"LEDWall fooBar", {"led", "wall", "foo", "bar"}},
        {"4K Intro 1080p 60fps", {"4k", "intro", "1080p", "60", "fps"}},
        {"4 K", {"4k"}},
        {"rock'n'roll", {"rock", "n", "roll"}},
        {"--- !", {}},
        {"Crème brûlée", {"crème", "brûlée"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaTokens::words(QString::fromUtf8(c.text)), c.tokens);
    }
}

// After "ing" or "ed" is cut, a doubled last letter is reduced: "running" goes through "runn" to
// "run", and "seeing" through "see" to "se". "falling" and "missed" show that ll and ss stay
// doubled.
TEST(MediaTokens, StemsFollowTheFirstRuleThatMatches) {
    struct Case {
        const char* word;
        const char* stem;
    } cases[] = {
        {"Churches", "church"}, {"boxes", "box"},   {"stories", "story"}, {"running", "run"},     {"falling", "fall"},
        {"stopped", "stop"},    {"missed", "miss"}, {"colors", "color"},  {"glass", "glass"},     {"virus", "virus"},
        {"analysis", "analysis"}, {"seeing", "se"}, {"dog", "dog"},       {"4k", "4k"},           {"shades", "shade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(MediaTokens::stem(c.word), c.stem);
    }
}

// With typingAhead the last word becomes a prefix until a space ends it. The final flag is true
// where a star or a closed pair of straight quotes took effect. A quoted single word joins the
// plain words, ahead of them, and a star keeps "the" although it is otherwise dropped.
TEST(MediaQueryText, ParsesWordsPhrasesAndPrefixes) {
    struct Case {
        const char* text;
        bool typingAhead;
        MediaQueryText query;
    } cases[] = {
        {R"(red "stage wash" loop*)", false, {{"red"}, {{"stage", "wash"}}, {"loop"}, true}},
        {"the sunrise", true, {{}, {}, {"sunrise"}, false}},
        {"the sunrise ", true, {{"sunrise"}, {}, {}, false}},
        {R"(red "cross" blue)", false, {{"cross", "red", "blue"}, {}, {}, true}},
        {R"("open stage)", false, {{"open", "stage"}, {}, {}, false}},
        {"a the of", false, {}},
        {R"("")", false, {}},
        {"the*", false, {{}, {}, {"the"}, true}},
        {"“stage wash”", false, {{"stage", "wash"}, {}, {}, false}},
        {"red red RED", false, {{"red"}, {}, {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MediaQueryText::parse(QString::fromUtf8(c.text), c.typingAhead), c.query);
    }
}

// Phrases are each required, while words and prefixes share one OR group. Quoting keeps typed text
// from acting as an operator, and a quote inside a term is doubled. An empty query has no
// expression.
TEST(MediaQueryText, MatchExpressionsQuoteEveryTerm) {
    EXPECT_EQ(mediaMatchExpression({{"red", "blue"}, {{"stage", "wash"}}, {"loo"}, false}),
              R"("stage wash" AND ("red" OR "blue" OR "loo"*))");
    EXPECT_EQ(mediaMatchExpression({{"red"}, {}, {}, false}), R"("red")");
    EXPECT_EQ(mediaMatchExpression({{}, {{"a", "b"}, {"c", "d"}}, {}, false}), R"("a b" AND "c d")");
    EXPECT_EQ(mediaMatchExpression({}), std::nullopt);
    EXPECT_EQ(mediaMatchExpression({{R"(say"hi)"}, {}, {}, false}), R"("say""hi")");
}

}  // namespace
}  // namespace lumora
