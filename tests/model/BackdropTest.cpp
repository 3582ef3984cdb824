/*
 * Checks how backdrops and their targets are read from and written to JSON, and how a list of
 * backdrops is searched, changed and compared. The reading tests paste extra keys onto one minimal
 * backdrop, so each row differs from the defaults only by what it adds. Where problems are
 * counted, a json::ReadReport is declared before the read and is not passed to it, so it has to be
 * in scope while the reader runs. The list tests use the red component to tell backdrops apart.
 */
#include "model/screens/Backdrop.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "model/screens/ScreensLenient.h"

using namespace lumora;

namespace {
// Text that does not parse gives an empty object here, so a typo in a literal shows up as missing
// keys, not as a parse error.
QJsonObject parse(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// The extra text goes in after the media object and before the closing brace, so it must be empty
// or begin with a comma.
Backdrop readBackdrop(const QByteArray& extra) {
    return backdropFromJson(parse(R"({"canvas": "main", "media": {"kind": "color", "color": {"r": 1}})" + extra + "}"));
}

// Fields not set here keep the defaults of Backdrop, so two results with the same arguments
// compare equal.
Backdrop colourBackdrop(const QString& canvas, std::optional<QString> area, double r) {
    Backdrop b;
    b.canvas = canvas;
    b.area = std::move(area);
    b.media = ScreenMedia::colorMedia({r, 0, 0, 1});
    return b;
}
}  // namespace

// The colour gives only r; the missing green and blue read as 0 and the missing alpha as 1.
TEST(BackdropJson, AMinimalBackdropTakesItsDefaults) {
    const Backdrop b = readBackdrop("");
    EXPECT_EQ(b.canvas, "main");
    EXPECT_EQ(b.area, std::nullopt);
    EXPECT_EQ(b.media, ScreenMedia::colorMedia({1, 0, 0, 1}));
    EXPECT_EQ(b.opacity, 1);
    EXPECT_EQ(b.blend, ScreenLayer::Blend::normal);
    EXPECT_EQ(b.fit, ScreenFit::fill);
    EXPECT_TRUE(b.effects.empty());
    EXPECT_EQ(b.follow, std::nullopt);
}

// Opacity is clamped to 0..1, so 1.5 becomes 1 and -0.2 becomes 0, and each clamp counts as one
// report. A wrong type or unknown word falls back to the default and is reported too. A null
// counts as an absent key and leaves no report.
TEST(BackdropJson, BadValuesTakeDefaultsOrAreClampedAndReported) {
    struct Case { const char* extra; double opacity; ScreenLayer::Blend blend; ScreenFit fit; size_t reported; } cases[] = {
        {R"(, "opacity": 1.5)", 1, ScreenLayer::Blend::normal, ScreenFit::fill, 1},
        {R"(, "opacity": -0.2)", 0, ScreenLayer::Blend::normal, ScreenFit::fill, 1},
        {R"(, "opacity": "half")", 1, ScreenLayer::Blend::normal, ScreenFit::fill, 1},
        {R"(, "opacity": 0.25, "blend": "screen", "fit": "none")", 0.25, ScreenLayer::Blend::screen, ScreenFit::none, 0},
        {R"(, "blend": "overlay")", 1, ScreenLayer::Blend::normal, ScreenFit::fill, 1},
        {R"(, "fit": 3)", 1, ScreenLayer::Blend::normal, ScreenFit::fill, 1},
        {R"(, "blend": null, "fit": null, "area": null)", 1, ScreenLayer::Blend::normal, ScreenFit::fill, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        // A new report for each row keeps the counts apart; it must exist before the backdrop is
        // read.
        json::ReadReport report;
        const Backdrop b = readBackdrop(c.extra);
        EXPECT_EQ(b.opacity, c.opacity);
        EXPECT_EQ(b.blend, c.blend);
        EXPECT_EQ(b.fit, c.fit);
        EXPECT_EQ(report.dropped().size(), c.reported);
    }
}

// One bad element does not cost the others: the hue effect stays, while the unknown kind and the
// bare number are dropped with one report each.
TEST(BackdropJson, EffectsAreReadElementByElement) {
    json::ReadReport report;
    EXPECT_EQ(readBackdrop(R"(, "effects": [{"kind": "hue", "amount": 30}, {"kind": "sparkle"}, 4])").effects,
              (std::vector<ScreenEffect>{{ScreenEffect::Kind::hue, 30, std::nullopt, std::nullopt}}));
    EXPECT_EQ(report.dropped().size(), 2u);
    // An object in place of the array reads as no effects. This read comes after the count, so it
    // cannot disturb the 2 expected above.
    EXPECT_TRUE(readBackdrop(R"(, "effects": {})").effects.empty());
}

// An object gives a follow even when it is empty, and each bad field falls back by itself: an
// unknown mode becomes color, a group that is no UUID becomes none, 7 is clamped to 1 and a
// missing amount is 0.5. Only a value that is not an object, such as the array in the last row,
// gives no follow.
TEST(BackdropJson, FollowReadsForgivingly) {
    const QUuid group = QUuid::createUuid();
    struct Case { QByteArray follow; std::optional<BackdropFollow> expected; } cases[] = {
        {"{}", BackdropFollow{}},
        {R"({"mode": "rainbow", "amount": 7})", BackdropFollow{BackdropFollow::Mode::color, std::nullopt, 1}},
        {R"({"mode": "tint", "group": "nope", "amount": 0.2})", BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.2}},
        {R"({"mode": "gradient", "group": ")" + json::uuidText(group).toLatin1() + "\"}",
         BackdropFollow{BackdropFollow::Mode::gradient, group, 0.5}},
        {"[]", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.follow.constData());
        EXPECT_EQ(readBackdrop(R"(, "follow": )" + c.follow).follow, c.expected);
    }
}

// Canvas and a readable media are the two things without a default. Of five entries, b has no
// media, c has an unknown kind and the fourth has no canvas, so three are reported and a and d
// stay in their order.
TEST(BackdropJson, WithoutCanvasOrMediaItIsDroppedFromItsList) {
    json::ReadReport report;
    const QJsonObject look = parse(R"({"backdrops": [
        {"canvas": "a", "media": {"kind": "image", "asset": "x"}},
        {"canvas": "b"},
        {"canvas": "c", "media": {"kind": "hologram"}},
        {"media": {"kind": "color"}},
        {"canvas": "d", "media": {"kind": "input", "input": "cam"}}]})");
    const auto backdrops = decodeLenientList(look, "backdrops", backdropFromJson);
    ASSERT_EQ(backdrops.size(), 2u);
    EXPECT_EQ(backdrops[0].canvas, "a");
    EXPECT_EQ(backdrops[1].canvas, "d");
    EXPECT_EQ(report.dropped().size(), 3u);
}

// Area and follow are left out when unset, but effects is written even when empty. QJsonObject
// returns its keys sorted, so the expected list is alphabetical whatever the order of writing.
TEST(BackdropJson, WritesOptionalKeysOnlyWhenPresentAndRoundTrips) {
    Backdrop plain = colourBackdrop("main", std::nullopt, 0.5);
    const QJsonObject written = toJson(plain).toObject();
    EXPECT_EQ(written.keys(), (QStringList{"blend", "canvas", "effects", "fit", "media", "opacity"}));
    EXPECT_EQ(written["effects"], QJsonArray());
    EXPECT_EQ(written["fit"], "fill");

    Backdrop full = colourBackdrop("main", "left", 0.2);
    full.opacity = 0.4;
    full.blend = ScreenLayer::Blend::multiply;
    full.fit = ScreenFit::stretch;
    full.effects = {ScreenEffect::defaults(ScreenEffect::Kind::tint), ScreenEffect::defaults(ScreenEffect::Kind::beatFlash)};
    full.follow = BackdropFollow{BackdropFollow::Mode::tint, QUuid::createUuid(), 0.3};
    // The JSON value goes straight back into the reader without passing through text, so the
    // doubles can be compared exactly.
    for (const Backdrop& b : {plain, full}) EXPECT_EQ(backdropFromJson(toJson(b)), b);
}

// An area of the wrong type reads as absent, but a missing canvas throws.
TEST(BackdropTargetJson, CanvasIsRequiredAndAreaOptional) {
    EXPECT_EQ(backdropTargetFromJson(parse(R"({"canvas": "main", "area": 4})")), (BackdropTarget{"main", std::nullopt}));
    EXPECT_THROW(backdropTargetFromJson(parse(R"({"area": "left"})")), JsonError);
    const BackdropTarget t{"main", "left"};
    EXPECT_EQ(backdropTargetFromJson(toJson(t)), t);
    EXPECT_EQ(toJson(BackdropTarget{"main", std::nullopt}).toObject().keys(), QStringList{"canvas"});
}

// Canvas names are compared as text first; within one canvas, no area sorts before any area.
// Checking both directions and each item against itself guards the strict order that sorting
// relies on.
TEST(BackdropTarget, OrdersByCanvasThenWholeCanvasFirst) {
    const BackdropTarget sorted[] = {{"main", std::nullopt}, {"main", "a"}, {"main", "left"}, {"output:1", std::nullopt}, {"side", std::nullopt}};
    for (size_t i = 0; i + 1 < std::size(sorted); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(sorted[i], sorted[i + 1]);
        EXPECT_GT(sorted[i + 1], sorted[i]);
        EXPECT_FALSE(sorted[i] < sorted[i]);
    }
}

// Both old entries for main/left give way to the new one, so three become two. The target argument
// wins over the canvas and area inside the new backdrop, which is why "elsewhere" does not appear
// in the result. Side was first but ends up last, because setting also sorts.
TEST(BackdropList, SettingKeepsOneBackdropPerTargetSorted) {
    std::vector<Backdrop> list = {colourBackdrop("side", std::nullopt, 0), colourBackdrop("main", "left", 0.1),
                                  colourBackdrop("main", "left", 0.2)};
    Backdrop::setting(list, colourBackdrop("elsewhere", std::nullopt, 0.9), {"main", "left"});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].target(), (BackdropTarget{"main", "left"}));
    EXPECT_EQ(list[0].media.color->r, 0.9);
    EXPECT_EQ(list[1].canvas, "side");

    // Removing leaves the rest in their order, unsorted.
    std::vector<Backdrop> unsorted = {colourBackdrop("z", std::nullopt, 0), colourBackdrop("m", std::nullopt, 0),
                                      colourBackdrop("a", std::nullopt, 0)};
    // Passing no backdrop removes the one at that target.
    Backdrop::setting(unsorted, std::nullopt, {"m", std::nullopt});
    ASSERT_EQ(unsorted.size(), 2u);
    EXPECT_EQ(unsorted[0].canvas, "z");
    // The result points into the vector itself, so it must not be kept across a change to the
    // list. The area has to match as well: the backdrop on the whole canvas is not found for an
    // area of it.
    EXPECT_EQ(Backdrop::find(unsorted, {"a", std::nullopt}), &unsorted[1]);
    EXPECT_EQ(Backdrop::find(unsorted, {"a", "area"}), nullptr);
}

// A target is listed when its backdrop was added, removed or differs in any compared field, here
// the follow and its amount. The untouched main canvas stays out, and the result is sorted:
// main/left comes first although it was appended last.
TEST(BackdropList, ChangedTargets) {
    const std::vector<Backdrop> a = {colourBackdrop("main", std::nullopt, 0.1), colourBackdrop("side", std::nullopt, 0.2)};
    EXPECT_TRUE(changedBackdropTargets(a, a).empty());

    std::vector<Backdrop> b = a;
    b[1].follow = BackdropFollow{};
    // Copied before the push below, so c lacks main/left and differs from b in two places.
    std::vector<Backdrop> c = b;
    c[1].follow->amount = 0.6;
    b.push_back(colourBackdrop("main", "left", 0));
    EXPECT_EQ(changedBackdropTargets(a, b), (std::vector<BackdropTarget>{{"main", "left"}, {"side", std::nullopt}}));
    EXPECT_EQ(changedBackdropTargets(c, b), (std::vector<BackdropTarget>{{"main", "left"}, {"side", std::nullopt}}));
}

// The media is still of kind color, yet its asset id counts as used. Ids must match in full.
TEST(BackdropList, UsesAssetWhateverTheKind) {
    Backdrop b = colourBackdrop("main", std::nullopt, 0);
    b.media.asset = "abc";
    EXPECT_TRUE(Backdrop::usesAsset({b}, "abc"));
    EXPECT_FALSE(Backdrop::usesAsset({b}, "abd"));
}

// Three stops pass unchanged and a single stop is doubled. A plain colour is given twice, and
// media without colours gives the default colour twice, so a caller can take at least two stops
// for granted.
TEST(Backdrop, GradientColoursAlwaysGiveTwoOrMoreStops) {
    const ScreenColor red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    Backdrop b;
    b.media = ScreenMedia::gradientMedia({red, green, blue}, 90);
    EXPECT_EQ(b.gradientColors(), (std::vector<ScreenColor>{red, green, blue}));
    b.media = ScreenMedia::gradientMedia({green}, 0);
    EXPECT_EQ(b.gradientColors(), (std::vector<ScreenColor>{green, green}));
    b.media = ScreenMedia::colorMedia(red);
    EXPECT_EQ(b.gradientColors(), (std::vector<ScreenColor>{red, red}));
    b.media = ScreenMedia::imageMedia("abc");
    EXPECT_EQ(b.gradientColors(), (std::vector<ScreenColor>{Backdrop::defaultColor, Backdrop::defaultColor}));
}
