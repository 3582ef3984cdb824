/*
 * Checks the building blocks of a layer: media, effects, the layer itself and the crops of its
 * transform. Media reading is strict and throws JsonError on a wrongly typed key, playback aside,
 * while an effect throws over its kind. Inside a layer list such a throw from the media costs the
 * layer, and one from an effect costs that effect alone. The crop tests work on plain values:
 * clampedCrops cleans a transform, cropTransform stores new edges and cropEdges reads them back
 * within the same limits.
 */
#include "model/screens/ScreenMedia.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/screens/ScreenEffect.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreensLenient.h"

#include "support/Expect.h"

using namespace lumora;

namespace {
}  // namespace

// A wrong type throws rather than falling back, so damaged media cannot pass for usable media. One
// bad entry in colors is enough, and so is a missing kind.
TEST(ScreenMediaJson, WrongTypesMakeTheMediaUnreadable) {
    const char* bad[] = {
        R"({"kind": "hologram"})", R"({})", R"({"kind": "image", "asset": 4})", R"({"kind": "gradient", "colors": {}})",
        R"({"kind": "text", "text": "hello"})", R"({"kind": "color", "color": [1, 0, 0]})",
        R"({"kind": "gradient", "colors": [{"r": 1}, 3]})", R"({"kind": "video", "trim": 2})"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(screenMediaFromJson(test::jsonObject(text)), JsonError);
    }
    EXPECT_THROW(screenMediaFromJson(QJsonValue("color")), JsonError);
}

// An explicit null asset counts as absent, where a number in its place would throw. Playback has
// two outcomes to keep apart: absent stays nullopt, while an unknown word or a wrong type becomes
// loop.
TEST(ScreenMediaJson, NullsAreAbsentAndPlaybackFallsBackToLoop) {
    const ScreenMedia m = screenMediaFromJson(test::jsonObject(R"({"kind": "video", "asset": null, "playback": "bounce"})"));
    EXPECT_EQ(m.asset, std::nullopt);
    EXPECT_EQ(m.playback, ScreenMedia::Playback::loop);
    EXPECT_EQ(screenMediaFromJson(test::jsonObject(R"({"kind": "video", "playback": 3})")).playback, ScreenMedia::Playback::loop);
    EXPECT_EQ(screenMediaFromJson(test::jsonObject(R"({"kind": "video"})")).playback, std::nullopt);
    EXPECT_EQ(screenMediaFromJson(test::jsonObject(R"({"kind": "video", "playback": "holdLast"})")).playback, ScreenMedia::Playback::holdLast);
}

TEST(ScreenMediaJson, BuildersWriteOnlyTheirKeysAndEverythingRoundTrips) {
    // QJsonObject::keys() returns the keys sorted, so the expected lists are alphabetical whatever
    // order the writer inserts them in.
    EXPECT_EQ(toJson(ScreenMedia::imageMedia("abc")).toObject().keys(), (QStringList{"asset", "kind"}));
    EXPECT_EQ(toJson(ScreenMedia::imageMedia("abc")).toObject()["kind"], "image");
    EXPECT_EQ(toJson(ScreenMedia::colorMedia({})).toObject().keys(), (QStringList{"color", "kind"}));
    EXPECT_EQ(toJson(ScreenMedia::inputMedia("cam")).toObject().keys(), (QStringList{"input", "kind"}));
    EXPECT_EQ(toJson(ScreenMedia::gradientMedia({{}, {}}, 45)).toObject().keys(), (QStringList{"angle", "colors", "kind"}));

    // Sets keys of several kinds on one video. The round trip passes because writing goes by which
    // fields are set, not by kind, and the differing numbers within the trim and the first color
    // would reveal swapped fields.
    ScreenMedia full;
    full.kind = ScreenMedia::Kind::video;
    full.color = ScreenColor{0.1, 0.2, 0.3, 0.4};
    full.colors = std::vector<ScreenColor>{{1, 0, 0, 1}, {0, 0, 1, 0.5}};
    full.angle = 30;
    full.asset = "abc";
    full.playback = ScreenMedia::Playback::once;
    full.play = ScreenVideoPlay{"t1", true, ScreenVideoSound{-12, true}};
    full.trim = ScreenVideoTrim{1, 5, 0.5, 0.25};
    full.input = "cam";
    full.text = ScreenText{};
    full.canvas = "main";
    EXPECT_EQ(screenMediaFromJson(toJson(full)), full);
}

TEST(ScreenEffectJson, KindIsRequiredAndTheRestForgiving) {
    EXPECT_THROW(screenEffectFromJson(test::jsonObject(R"({"kind": "sparkle", "amount": 1})")), JsonError);
    EXPECT_THROW(screenEffectFromJson(test::jsonObject(R"({"amount": 1})")), JsonError);
    // Unlike in media, a wrong type here leaves the rest readable: amount becomes 0, and color and
    // beats become nullopt.
    EXPECT_EQ(screenEffectFromJson(test::jsonObject(R"({"kind": "tint", "amount": "x", "color": 3, "beats": "2"})")),
              (ScreenEffect{ScreenEffect::Kind::tint, 0, std::nullopt, std::nullopt}));
    for (auto kind : {ScreenEffect::Kind::tint, ScreenEffect::Kind::beatPulse}) {
        const ScreenEffect e = ScreenEffect::defaults(kind);
        EXPECT_EQ(screenEffectFromJson(toJson(e)), e);
    }
}

// Amounts do not share one scale: hue starts at 30, saturation at -0.3 and blur at 12. Of the
// kinds listed, tint alone has a color, and beats are set for exactly those that isBeat accepts, 1
// for beatPulse and 4 for beatFlash.
TEST(ScreenEffect, DefaultsPerKind) {
    using K = ScreenEffect::Kind;
    struct Case { K kind; double amount; std::optional<ScreenColor> color; std::optional<double> beats; bool beat; } cases[] = {
        {K::hue, 30, {}, {}, false},          {K::saturation, -0.3, {}, {}, false}, {K::brightness, -0.3, {}, {}, false},
        {K::tint, 0.4, ScreenColor{1, 0.6, 0.2, 1}, {}, false}, {K::blur, 12, {}, {}, false},
        {K::beatPulse, 0.4, {}, 1, true},    {K::beatFlash, 0.6, {}, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(ScreenEffect::defaults(c.kind), (ScreenEffect{c.kind, c.amount, c.color, c.beats}));
        EXPECT_EQ(ScreenEffect::isBeat(c.kind), c.beat);
    }
}

TEST(ScreenLayerJson, RequiredKeysAndForgivingRest) {
    const QJsonObject look = test::jsonObject(R"({"layers": [
        {"id": "a", "canvas": "main", "media": {"kind": "color"}, "opacity": 1.5, "blend": "burn", "fit": "cover", "role": "hero"},
        {"canvas": "main", "media": {"kind": "color"}},
        {"id": "c", "canvas": "main", "media": {"kind": "image", "asset": 3}},
        {"id": "d", "canvas": "main", "media": {"kind": "color"}, "opacity": -0.3, "window": 4, "transform": {},
         "effects": [{"kind": "sparkle"}, {"kind": "hue", "amount": 30}]},
        {"id": "e", "canvas": "main", "media": {"kind": "color"}, "effects": "hue", "window": {"fade": -1}}]})");
    // Has to exist before the decode call: it is not passed in, yet dropped() is expected to be
    // filled afterwards.
    json::ReadReport report;
    const auto layers = decodeLenientList(look, "layers", screenLayerFromJson);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].opacity, 1);
    EXPECT_EQ(layers[0].blend, ScreenLayer::Blend::normal);
    EXPECT_EQ(layers[0].fit, ScreenFit::fit);  // present but no fit word
    EXPECT_EQ(layers[0].role, std::nullopt);
    EXPECT_EQ(layers[1].id, "d");
    EXPECT_EQ(layers[1].opacity, 0);
    EXPECT_EQ(layers[1].fit, ScreenFit::fill);  // missing
    EXPECT_EQ(layers[1].window, std::nullopt);
    EXPECT_EQ(layers[1].transform, ScreenTransform{});
    EXPECT_EQ(layers[1].effects, (std::vector<ScreenEffect>{{ScreenEffect::Kind::hue, 30, {}, {}}}));
    EXPECT_TRUE(layers[2].effects.empty());
    EXPECT_EQ(layers[2].window, (ScreenWindow{std::nullopt, std::nullopt, 0}));
    EXPECT_FALSE(report.dropped().empty());
}

TEST(ScreenLayerJson, RoundTripsAndWritesOptionalKeysOnlyWhenPresent) {
    ScreenLayer l;
    l.id = "x";
    l.canvas = "main";
    l.media = ScreenMedia::colorMedia({});
    // Effects are written even when empty, while area, transform, role and window appear just when
    // set.
    EXPECT_EQ(toJson(l).toObject().keys(), (QStringList{"blend", "canvas", "effects", "fit", "id", "media", "opacity"}));
    EXPECT_EQ(toJson(ScreenTransform{}).toObject().size(), 8);
    l.area = "left";
    l.transform = ScreenTransform{1, 2, 3, 4, 0.1, 0.2, 0.3, 0.4};
    l.effects = {ScreenEffect::defaults(ScreenEffect::Kind::blur)};
    l.role = ScreenLayer::Role::lowerThird;
    l.window = ScreenWindow{1, 2, 0.5};
    EXPECT_EQ(screenLayerFromJson(toJson(l)), l);
}

// Negative and not-a-number crops become 0. If two opposite edges then add up to more than 1 -
// keep, both shrink by the same factor: 0.6 + 0.6 = 1.2 against 0.9 gives 0.75, hence 0.45 each. A
// keep of 1.5 leaves nothing to crop, so the edges become 0.
TEST(ScreenTransform, CleansCropsKeepingAShare) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { double left, right, keep, wantLeft, wantRight; } cases[] = {
        {0.6, 0.6, 0.1, 0.45, 0.45}, {0.3, 0.2, 0.1, 0.3, 0.2}, {-0.2, nan, 0.1, 0, 0}, {0.3, 0.2, 1.5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        ScreenTransform t;
        t.cropLeft = c.left;
        t.cropRight = c.right;
        t.cropTop = 0.5;
        const ScreenTransform cleaned = t.clampedCrops(c.keep);
        EXPECT_NEAR(cleaned.cropLeft, c.wantLeft, 1e-12);
        EXPECT_NEAR(cleaned.cropRight, c.wantRight, 1e-12);
        // The vertical pair is judged apart from the horizontal one: 0.5 with no bottom crop fits
        // under 0.9 and stays even where left and right shrink.
        EXPECT_EQ(cleaned.cropTop, c.keep > 1 ? 0 : 0.5);
    }
}

// Each edge is first held to 0.5, and after that each opposite pair to a sum of 0.9. Top 0.6 and
// bottom 0.45 become 0.5 and 0.45, and their 0.95 is scaled by 0.9 / 0.95. The given edges replace
// the base's crop, so its top 0.3 is gone; a result equal to the identity is returned as nullopt.
TEST(ScreenTransform, CropTransformSetsClampedEdgesAndGivesNoneForTheIdentity) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ScreenTransform scaled;
    scaled.scale = 2;
    scaled.offsetX = 0.25;
    scaled.cropTop = 0.3;
    struct Case {
        const char* what;
        std::optional<ScreenTransform> base;
        CropEdges edges;
        std::optional<ScreenTransform> want;
    } cases[] = {
        {"no transform, no crop", std::nullopt, {}, std::nullopt},
        {"no transform, left 0.6", std::nullopt, {0.6, 0, 0, 0}, ScreenTransform{0, 0, 1, 0, 0.5, 0, 0, 0}},
        {"left and right 0.5", std::nullopt, {0.5, 0, 0.5, 0}, ScreenTransform{0, 0, 1, 0, 0.45, 0, 0.45, 0}},
        {"top 0.6 and bottom 0.45", std::nullopt, {0, 0.6, 0, 0.45}, ScreenTransform{0, 0, 1, 0, 0, 0.5 * 0.9 / 0.95, 0, 0.45 * 0.9 / 0.95}},
        {"not a number, or below 0", std::nullopt, {nan, -0.2, INFINITY, 0.1}, ScreenTransform{0, 0, 1, 0, 0, 0, 0, 0.1}},
        {"a scaled transform cleared of its crop stays", scaled, {}, ScreenTransform{0.25, 0, 2, 0, 0, 0, 0, 0}},
        {"a scaled transform takes the new crop", scaled, {0, 0, 0.2, 0}, ScreenTransform{0.25, 0, 2, 0, 0, 0, 0.2, 0}},
        {"an identity base with no crop", ScreenTransform(), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<ScreenTransform> got = cropTransform(c.base, c.edges);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        // Compared field by field with a tolerance, since the scaled crops carry rounding that
        // exact equality could reject.
        const double gotFields[] = {got->offsetX, got->offsetY, got->scale, got->rotation,
                                    got->cropLeft, got->cropTop, got->cropRight, got->cropBottom};
        const double wantFields[] = {c.want->offsetX, c.want->offsetY, c.want->scale, c.want->rotation,
                                     c.want->cropLeft, c.want->cropTop, c.want->cropRight, c.want->cropBottom};
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(gotFields[i], wantFields[i], 1e-12) << "field " << i;
    }
}

TEST(ScreenTransform, CropEdgesReadsTheCropsBackWithinTheLimits) {
    EXPECT_EQ(cropEdges(std::nullopt), CropEdges());
    const CropEdges stored = cropEdges(ScreenTransform{1, 2, 3, 4, 0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(stored, (CropEdges{0.1, 0.2, 0.3, 0.4}));
    // The order of the limits shows here: 0.9 is cut to 0.5, then 0.5 + 0.5 is scaled to 0.45
    // each. Scaling 0.9 and 0.5 directly would give about 0.58 and 0.32.
    const CropEdges wild = cropEdges(ScreenTransform{0, 0, 1, 0, 0.9, std::nan(""), 0.5, -1});
    EXPECT_NEAR(wild.left, 0.45, 1e-12);
    EXPECT_NEAR(wild.right, 0.45, 1e-12);
    EXPECT_EQ(wild.top, 0);
    EXPECT_EQ(wild.bottom, 0);
    // There and back: what cropTransform keeps reads back unchanged.
    const CropEdges edges{0.05, 0.5, 0.25, 0.5};
    // Left and right add up to 0.3 and stay; top and bottom add up to 1 and come down to 0.45
    // each.
    EXPECT_EQ(cropEdges(cropTransform(std::nullopt, edges)), cropEdges(ScreenTransform{0, 0, 1, 0, 0.05, 0.45, 0.25, 0.45}));
}
