/*
 * Checks how looks, sources and info values of the screens model are read from JSON and written
 * back. Reading forgives: a wrong type or an unknown word falls back or is dropped, and JsonError
 * is expected just for a look that is not an object. The round-trip checks feed a written value to
 * the same reader, so writer and reader have to agree on keys and on what absence means.
 */
#include "model/screens/ScreenLook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/screens/ScreenInfo.h"
#include "support/Expect.h"

using namespace lumora;

namespace {

ScreenLook readLook(const char* text) { return screenLookFromJson(test::jsonObject(text)); }

}  // namespace

TEST(ScreenLookJson, TheEmptyObjectAndItsKeys) {
    const ScreenLook look = readLook("{}");
    EXPECT_EQ(look, ScreenLook{});
    EXPECT_EQ(look.source, ScreenSource::kestrune);
    // These three keys are written even when they hold defaults, while name and idle stay out
    // until they are set.
    EXPECT_EQ(test::keysOf(toJson(look)), (QStringList{"fade", "layers", "source"}));
    EXPECT_THROW(screenLookFromJson(QJsonArray()), JsonError);
}

// The word match is case-sensitive, so "Lumora" ends as kestrune. A fade below zero becomes 0, and
// the string "2" is not converted but also gives 0.
TEST(ScreenLookJson, SourceNameAndFade) {
    struct Case {
        const char* text;
        ScreenSource source;
        std::optional<QString> name;
        double fade;
    } cases[] = {
        {R"({"source": "lumora", "name": "Welcome", "fade": 2.5})", ScreenSource::lumora, "Welcome", 2.5},
        {R"({"source": "Lumora", "fade": -2})", ScreenSource::kestrune, std::nullopt, 0},
        {R"({"source": 3, "name": 4, "fade": "2"})", ScreenSource::kestrune, std::nullopt, 0},
        {R"({"source": null, "name": null, "fade": null})", ScreenSource::kestrune, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScreenLook look = readLook(c.text);
        EXPECT_EQ(look.source, c.source);
        EXPECT_EQ(look.name, c.name);
        EXPECT_EQ(look.fade, c.fade);
    }
}

// Six layers go in and three come out: the second has no id, the third an unknown media kind and
// the fourth a number as its asset, and each of these costs the whole layer. Faults in the
// remaining keys cost just that key, so a, d and e survive with fallbacks.
TEST(ScreenLookJson, LayersReadOneByOne) {
    const ScreenLook look = readLook(R"({"layers": [
        {"id": "a", "canvas": "wall", "media": {"kind": "color"}, "opacity": 1.5, "blend": "overlay", "fit": "cover"},
        {"canvas": "wall", "media": {"kind": "color"}},
        {"id": "b", "canvas": "wall", "media": {"kind": "hologram"}},
        {"id": "c", "canvas": "wall", "media": {"kind": "image", "asset": 4}},
        {"id": "d", "canvas": "wall", "media": {"kind": "color"}, "opacity": -0.3, "role": "chorus",
         "effects": [{"kind": "sparkle"}, {"kind": "hue", "amount": 30}, {"kind": "blur"}], "window": 3},
        {"id": "e", "canvas": "wall", "media": {"kind": "color"}, "effects": "hue", "transform": {}, "window": {"fade": -1}}
    ]})");
    // Stops the test on a wrong count, because the indexing below would otherwise run past the
    // end.
    ASSERT_EQ(look.layers.size(), 3u);
    const ScreenLayer& a = look.layers[0];
    EXPECT_EQ(a.id, "a");
    EXPECT_EQ(a.opacity, 1);
    EXPECT_EQ(a.blend, ScreenLayer::Blend::normal);
    EXPECT_EQ(a.fit, ScreenFit::fit);
    const ScreenLayer& d = look.layers[1];
    EXPECT_EQ(d.id, "d");
    EXPECT_EQ(d.opacity, 0);
    EXPECT_EQ(d.role, std::nullopt);
    EXPECT_EQ(d.window, std::nullopt);
    // A missing fit reads as fill, whereas the unknown word "cover" in layer a reads as fit, so
    // the two fallbacks must stay apart.
    EXPECT_EQ(d.fit, ScreenFit::fill);
    ASSERT_EQ(d.effects.size(), 2u);
    EXPECT_EQ(d.effects[0], (ScreenEffect{ScreenEffect::Kind::hue, 30, std::nullopt, std::nullopt}));
    // The blur came without an amount and gets 0, not the starting amount that
    // ScreenEffect::defaults would give it.
    EXPECT_EQ(d.effects[1].amount, 0);
    const ScreenLayer& e = look.layers[2];
    EXPECT_TRUE(e.effects.empty());
    EXPECT_EQ(e.transform, ScreenTransform{});
    EXPECT_EQ(test::keysOf(toJson(*e.transform)).size(), 8);
    EXPECT_EQ(e.window, (ScreenWindow{std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(e.opacity, 1);
}

// An unknown word costs just its own entry, but a value that is no string, such as the 3, discards
// the whole map. A map left with no entries reads as nullopt, so an empty map and an absent one
// read alike.
TEST(ScreenLookJson, IdleKeepsOnlyTheIdleWords) {
    struct Case {
        const char* text;
        std::optional<std::map<QString, ScreenIdle>> idle;
    } cases[] = {
        {R"({"idle": {"A": "black", "B": "sparkle"}})", std::map<QString, ScreenIdle>{{"A", ScreenIdle::black}}},
        {R"({"idle": {"A": "backdrop", "B": "black"}})", std::map<QString, ScreenIdle>{{"A", ScreenIdle::backdrop}, {"B", ScreenIdle::black}}},
        {R"({"idle": {"B": "sparkle"}})", std::nullopt},
        {R"({"idle": {"A": "black", "B": 3}})", std::nullopt},
        {R"({"idle": ["black"]})", std::nullopt},
        {R"({"idle": {}})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readLook(c.text).idle, c.idle);
    }
}

TEST(ScreenLookJson, WritesOptionalKeysOnlyWhenPresentAndRoundTrips) {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = QStringLiteral("Sunday");
    look.fade = 1.5;
    look.idle = std::map<QString, ScreenIdle>{{"clean-feed", ScreenIdle::black}};
    ScreenLayer layer;
    layer.id = "wall";
    layer.canvas = "wall";
    layer.area = QStringLiteral("main");
    layer.media = ScreenMedia::imageMedia("ab");
    layer.effects = {ScreenEffect::defaults(ScreenEffect::Kind::beatPulse)};
    layer.role = ScreenLayer::Role::surround;
    layer.window = ScreenWindow{1, std::nullopt, 0.5};
    look.layers = {layer};
    const QJsonValue written = toJson(look);
    EXPECT_EQ(test::keysOf(written), (QStringList{"fade", "idle", "layers", "name", "source"}));
    EXPECT_EQ(written.toObject()["idle"].toObject()["clean-feed"], "black");
    EXPECT_EQ(screenLookFromJson(written), look);
    EXPECT_EQ(test::keysOf(toJson(ScreenMedia::imageMedia("ab"))), (QStringList{"asset", "kind"}));

    // The copy is independent of look, so the two end up 0.00000001 apart in one layer. Equality
    // compares opacity exactly, with no tolerance.
    ScreenLook other = look;
    other.layers[0].opacity = 0.50000001;
    look.layers[0].opacity = 0.5;
    EXPECT_NE(look, other);
}

TEST(ScreenSourceJson, OnlyTheExactWordIsTheConsole) {
    EXPECT_EQ(screenSourceFromJson(QJsonValue("lumora")), ScreenSource::lumora);
    for (const QJsonValue& v : {QJsonValue("LUMORA"), QJsonValue(""), QJsonValue(1), QJsonValue(QJsonValue::Null), QJsonValue("kestrune")})
        EXPECT_EQ(screenSourceFromJson(v), ScreenSource::kestrune);
}

// The JSON type decides, not the content: the string "12" stays text. An object counts as a moment
// when its "at" is a number, and its other keys are ignored; with "at" as a string it becomes
// empty text, like null and arrays.
TEST(ScreenInfoJson, ValuesReadByTheirJsonType) {
    using V = ScreenInfoValue;
    struct Case {
        QJsonValue json;
        V value;
    } cases[] = {
        {QJsonValue("12"), V::ofText("12")},
        {QJsonValue(12), V::ofNumber(12)},
        {QJsonValue(true), V::ofText("yes")},
        {QJsonValue(false), V::ofText("no")},
        {QJsonObject{{"at", 5}, {"other", 1}}, V::ofMoment(5)},
        {QJsonObject{{"at", "5"}}, V::ofText("")},
        {QJsonValue(QJsonValue::Null), V::ofText("")},
        {QJsonArray{1}, V::ofText("")},
    };
    for (const Case& c : cases) {
        // A QJsonDocument holds an array or an object at its top, so the value is wrapped in an
        // array to print it.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.json}).toJson().toStdString());
        EXPECT_EQ(screenInfoValueFromJson(c.json), c.value);
    }
    EXPECT_EQ(toJson(V::ofMoment(5)), (QJsonObject{{"at", 5}}));
    EXPECT_EQ(toJson(V::ofNumber(5)), QJsonValue(5));
    EXPECT_EQ(screenInfoValueFromJson(toJson(V::ofMoment(5))), V::ofMoment(5));
    // Both hold 5, so the kind has to take part in equality; in JSON it shows as {"at": 5} against
    // a bare 5.
    EXPECT_NE(V::ofMoment(5), V::ofNumber(5));
}

TEST(ScreenInfoJson, UpdatesKeepEveryKey) {
    EXPECT_EQ(screenInfoUpdateFromJson(QJsonObject()), (ScreenInfoUpdate{"unknown", {}, false}));
    const ScreenInfoUpdate read =
        screenInfoUpdateFromJson(test::jsonObject(R"({"source": "lumora", "values": {"lumora.look": "Opening", "n": 3}, "replace": true})"));
    EXPECT_EQ(read, (ScreenInfoUpdate{"lumora", {{"lumora.look", ScreenInfoValue::ofText("Opening")}, {"n", ScreenInfoValue::ofNumber(3)}}, true}));
    EXPECT_EQ(screenInfoUpdateFromJson(test::jsonObject(R"({"values": [1]})")).values.size(), 0u);
    const QJsonObject empty = toJson(ScreenInfoUpdate{"lumora", {}, true}).toObject();
    EXPECT_EQ(empty.keys(), (QStringList{"replace", "source", "values"}));
    EXPECT_EQ(empty["values"], QJsonObject());
    EXPECT_EQ(screenInfoUpdateFromJson(toJson(read)), read);
}
