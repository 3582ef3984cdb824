/*
 * Covers how scenes are recognised by name when names repeat. A name is first normalised, then
 * paired with a count of how often it came earlier in the list, and that pair is the
 * SceneLineageKey. The tests follow the key through text, JSON and hashing, and end with
 * closestMatch, which looks for the best element when the exact key may be absent.
 */
#include <list>
#include <ostream>
#include <optional>
#include <unordered_set>

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "model/json/Json.h"
#include "model/scenes/SceneNames.h"

using namespace lumora;

namespace lumora {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the key's own namespace;
// elsewhere a failure would not print the key this way.
void PrintTo(const SceneLineageKey& k, std::ostream* os) { *os << '(' << k.name.toStdString() << ", " << k.occurrence << ')'; }
}  // namespace lumora

namespace {
using Key = SceneLineageKey;
}  // namespace

TEST(SceneNames, NumbersRepeatedNamesInListOrder) {
    // Counting happens after normalising and starts at 0 for each name, so "WORSHIP", the third of
    // its kind, gets 2 although other names stand between.
    const auto keys = SceneNames::lineageKeys({"Worship", "worship ", "Sermon", "WORSHIP", "\n Sermon\t"});
    const std::vector<Key> expected{{"worship", 0}, {"worship", 1}, {"sermon", 0}, {"worship", 2}, {"sermon", 1}};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(SceneNames::lineageKeys({}).empty());
}

TEST(SceneNames, NormalFormAndMatching) {
    // Only the ends are trimmed; the two spaces inside stay.
    EXPECT_EQ(SceneNames::normalized("  Walk  In\r\n"), "walk  in");
    // Blank names match nothing, not even one another, so unnamed scenes are not taken for the
    // same scene.
    struct Case { const char* a; const char* b; bool match; } cases[] = {
        {"   ", "", false},
        {"", "", false},
        {"Worship", "worship\n", true},
        {"Worship", "Worship 2", false},
        {" Welcome", "WELCOME ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b);
        EXPECT_EQ(SceneNames::matches(c.a, c.b), c.match);
    }
}

TEST(SceneNames, BaseNameCutsTheBracketedNote) {
    // The cut is at the first " - [", so several notes go together, while a dash without a bracket
    // belongs to the name.
    struct Case { const char* text; const char* base; } cases[] = {
        {"Build My Life - [Key of G]", "build my life"},
        {"\tGreat Are You Lord \t", "great are you lord"},
        {"Intro - [a] - [b]", "intro"},
        {"A - B", "a - b"},
        {"Line\n - [x]", "line\n"},  // line breaks are not trimmed
        {" - [only a note]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SceneNames::baseName(c.text), c.base);
    }
}

TEST(SceneLineageKey, MakerKeepsTheInvariants) {
    // The constructor normalises the name and holds the occurrence between 0 and the largest int:
    // -2 becomes 0, and 2 to the power 40 is capped instead of wrapping.
    EXPECT_EQ(Key(" Worship\n", -2), (Key{"worship", 0}));
    EXPECT_EQ(Key("x", qint64(1) << 40).occurrence, std::numeric_limits<int>::max());
    EXPECT_EQ(Key().name, "");
    EXPECT_EQ(Key().occurrence, 0);
}

TEST(SceneLineageKey, TextForm) {
    EXPECT_EQ(Key("worship", 0).description(), "worship");
    EXPECT_EQ(Key("worship", 2).description(), "worship #3");
    // The number shown is the occurrence plus one, so "#3" reads as 2. The last " #" splits the
    // text, and what follows must be a whole number of at least 1 that fits; otherwise the whole
    // text is the name, with occurrence 0.
    struct Case { const char* text; Key key; } cases[] = {
        {"Worship #3", {"worship", 2}},
        {"Worship #3 ", {"worship", 2}},
        {"worship", {"worship", 0}},
        {"Worship #0", {"worship #0", 0}},
        {"Worship #", {"worship #", 0}},
        {"Worship #-2", {"worship #-2", 0}},
        {"Worship #a", {"worship #a", 0}},
        {"Worship #+2", {"worship", 1}},
        {"Worship # 2", {"worship # 2", 0}},
        {"Song #1 #2", {"song #1", 1}},
        {"Worship #99999999999999999999", {"worship #99999999999999999999", 0}},
        {" #2", {"#2", 0}},  // trimmed first, so no " #" remains
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Key::fromText(c.text), c.key);
    }
    // "song #1" has a number sign in its own name, yet survives because its occurrence adds a
    // second one.
    for (const Key& k : {Key("worship", 0), Key("worship", 4), Key("song #1", 1)}) {
        SCOPED_TRACE(k.description().toStdString());
        EXPECT_EQ(Key::fromText(k.description()), k);
    }
}

TEST(SceneLineageKey, JsonReadsObjectsAndTextAndNothingElse) {
    // In an object each field falls back on its own: a name that is not text becomes empty, and an
    // occurrence of 1.5 becomes 0 while the name is kept.
    struct Case { QJsonValue json; Key key; } cases[] = {
        {QJsonObject{{"name", " Worship "}, {"occurrence", -2}}, {"worship", 0}},
        {QJsonObject{}, {"", 0}},
        {QJsonObject{{"name", 3}, {"occurrence", "2"}}, {"", 0}},
        {QJsonObject{{"name", "Welcome"}, {"occurrence", 1.5}}, {"welcome", 0}},
        {QJsonObject{{"name", QJsonValue::Null}, {"occurrence", 4}}, {"", 4}},
        {QJsonValue("Welcome #2"), {"welcome", 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.description().toStdString());
        EXPECT_EQ(sceneLineageKeyFromJson(c.json), c.key);
    }
    for (const QJsonValue& bad : {QJsonValue(3), QJsonValue(QJsonArray{}), QJsonValue(true), QJsonValue()})
        EXPECT_THROW(sceneLineageKeyFromJson(bad), JsonError);
    const Key k("welcome", 1);
    EXPECT_EQ(toJson(k), QJsonValue(QJsonObject{{"name", "welcome"}, {"occurrence", 1}}));
    EXPECT_EQ(sceneLineageKeyFromJson(toJson(k)), k);
}

TEST(SceneLineageKey, HashesByNameAndOccurrence) {
    const std::unordered_set<Key> set{{"a", 0}, {"a", 1}, {"a", 0}};
    EXPECT_EQ(set.size(), 2u);
    // The names are equal once normalised, so the keys are equal and must hash alike.
    EXPECT_EQ(qHash(Key("a", 1)), qHash(Key("A ", 1)));
}

TEST(SceneNames, ClosestMatchPrefersExactThenBelowThenAbove) {
    struct Element { int id; std::optional<Key> key; };
    // The return type is spelt out to hand back a reference; without it the lambda would return a
    // copy of the optional.
    auto keyOf = [](const Element& e) -> const std::optional<Key>& { return e.key; };
    // An exact occurrence wins, then the highest one below, then the lowest one above, and the
    // earlier element on a tie. For 3 among 0, 1, 1 and 5 the answer is the first 1, element 2. An
    // empty name finds nothing.
    struct Case { std::vector<Element> elements; Key wanted; int found; } cases[] = {
        {{{1, Key("w", 0)}, {2, Key("w", 3)}}, {"w", 2}, 1},
        {{{1, Key("w", 0)}, {2, Key("w", 3)}}, {"w", 5}, 2},
        {{{1, Key("w", 2)}, {2, Key("w", 4)}}, {"w", 1}, 1},
        {{{1, Key("w", 2)}, {2, Key("w", 2)}}, {"w", 2}, 1},
        {{{1, Key("w", 0)}, {2, Key("w", 1)}, {3, Key("w", 1)}, {4, Key("w", 5)}}, {"w", 3}, 2},
        {{{1, Key("w", 6)}, {2, Key("w", 4)}, {3, Key("w", 4)}}, {"w", 3}, 2},
        {{{1, Key("w", 0)}, {2, Key("w", 1)}, {3, Key("w", 2)}}, {"w", 1}, 2},
        {{{1, std::nullopt}, {2, Key("x", 0)}, {3, Key("w", 9)}}, {"w", 0}, 3},
        {{{1, Key("x", 0)}}, {"w", 0}, 0},
        {{{1, Key("", 0)}, {2, Key("", 1)}}, {"", 0}, 0},
        {{}, {"w", 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted.description().toStdString());
        const auto it = SceneNames::closestMatch(c.wanted, c.elements, keyOf);
        // No match gives the end iterator, shown as 0, so the ids in the table start at 1.
        EXPECT_EQ(it == c.elements.end() ? 0 : it->id, c.found);
    }
}

TEST(SceneNames, ClosestMatchTakesAnyRangeAndKeyGetter) {
    const std::list<Key> keys{{"w", 4}, {"w", 1}};
    // The key must be taken by reference: the pointer to a by-value parameter would dangle once
    // the lambda returned.
    const auto it = SceneNames::closestMatch(Key("w", 2), keys, [](const Key& k) { return &k; });
    ASSERT_NE(it, keys.end());
    EXPECT_EQ(it->occurrence, 1);
}
