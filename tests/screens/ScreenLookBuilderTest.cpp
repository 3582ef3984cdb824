/*
 * Turns a look's backdrops into screen layers, sample points and an idle map, and pins the choices
 * made on the way. A backdrop finds its place by canvas id and optional area id, its media item by
 * hash, and an output by the "output:" prefix on its canvas. The look can be given a media lookup
 * and then knows an item's trim, while the engine's layers do without. The helpers set what
 * decides a case and leave other fields at their defaults.
 */
#include "screens/ScreenLookBuilder.h"

#include <gtest/gtest.h>

#include "ScreenWall.h"
#include "engine/EngineRigs.h"
#include "model/json/Json.h"
#include "model/show/ShowFile.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// What makes an output filled here is that it has a feed at all; otherwise the optional stays
// empty.
ScreenOutput filledOutput(const char* id, bool filled) {
    ScreenOutput o;
    o.id = QString::fromUtf8(id);
    if (filled) o.feed = ScreenFeed{{}, true, ScreenFit::fit};
    return o;
}

Backdrop idleOn(const char* canvas, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.area = std::move(area);
    return b;
}

const QString hashA = QString(64, u'a');
// Sixteen different digits repeated to the 64 of a SHA-256 in hex, so a layer id that keeps the
// first 16 shows exactly one round of them.
const QString hashB = QStringLiteral("0123456789abcdef").repeated(4);

Backdrop onTarget(const char* canvas, ScreenMedia media, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = QString::fromUtf8(canvas);
    b.area = std::move(area);
    b.media = std::move(media);
    return b;
}

ScreenMedia videoMedia(const QString& hash) {
    ScreenMedia m;
    m.kind = ScreenMedia::Kind::video;
    m.asset = hash;
    return m;
}

MediaItem itemOf(const QString& hash, const char* name) {
    MediaItem item;
    item.sha256 = hash;
    item.name = QString::fromUtf8(name);
    return item;
}

// The areas get ids and keep their default rectangles; the tests here compare ids and order, not
// positions.
ScreenCanvas canvasOf(const char* id, std::vector<const char*> areas, bool backdrop = true) {
    ScreenCanvas c;
    c.id = QString::fromUtf8(id);
    c.backdrop = backdrop;
    for (const char* a : areas) {
        ScreenArea area;
        area.id = QString::fromUtf8(a);
        c.areas.push_back(area);
    }
    return c;
}

std::vector<QString> layerIDs(const std::vector<ScreenLayer>& layers) {
    std::vector<QString> ids;
    for (const ScreenLayer& l : layers) ids.push_back(l.id);
    return ids;
}

}  // namespace

TEST(ScreenLookBuilder, LayerIDsSayWhereTheBackdropSitsAndWhatItShows) {
    ScreenMedia gradient = ScreenMedia::gradientMedia({{0, 0, 0, 1}, {1, 1, 1, 1}}, 90);
    ScreenMedia text;
    text.kind = ScreenMedia::Kind::text;
    // The id is built from canvas, optional area, kind and, where there is one, the asset or
    // input. A long hash is cut to 16 characters, while "abc" stays whole. Colours and gradients
    // add nothing, so changing just the colour keeps the layer's id.
    struct Case {
        Backdrop backdrop;
        const char* id;
    } cases[] = {
        {onTarget("main", ScreenMedia::colorMedia({1, 0, 0, 1})), "lumora:main:color"},
        {onTarget("wall", videoMedia(hashB), "left"), "lumora:wall/left:video:0123456789abcdef"},
        {onTarget("wall", ScreenMedia::imageMedia("abc")), "lumora:wall:image:abc"},
        {onTarget("wall", ScreenMedia::inputMedia("cam 1"), "top"), "lumora:wall/top:input:cam 1"},
        {onTarget("wall", gradient), "lumora:wall:gradient"},
        {onTarget("wall", text), "lumora:wall:text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ScreenLookBuilder::layerID(c.backdrop), QString::fromUtf8(c.id));
    }
}

TEST(ScreenLookBuilder, ALayerTakesTheMediaItemsTrimAndCropButNothingElse) {
    const ScreenVideoTrim cut{2, 10, 0.5, 0};
    Backdrop video = onTarget("wall", videoMedia(hashA));
    video.media.trim = ScreenVideoTrim{1, 3, 0, 0};  // the backdrop's own: never sent
    MediaItem trimmed = itemOf(hashA, "trimmed");
    trimmed.trim = cut;
    MediaItem plain = itemOf(hashA, "plain");
    // A trim that is set but equal to the default one is sent as no trim at all.
    plain.trim = ScreenVideoTrim();
    MediaItem cropped = itemOf(hashA, "cropped");
    // The left and right edges would together remove 1.2 of the width. The layer gets 0.45 for
    // each, which leaves a tenth of the picture; the 0.1 at the bottom passes unchanged.
    cropped.crop = CropEdges{0.6, 0, 0.6, 0.1};
    MediaItem barred = itemOf(hashA, "barred");
    // Bars that were found are not a crop: with no crop on the item, the layer gets no transform.
    barred.bars = FoundBars{{0, 0.1, 0, 0.1}, hashA, false};
    const ScreenTransform croppedTransform{0, 0, 1, 0, 0.45, 0, 0.45, 0.1};
    struct Case {
        const char* what;
        Backdrop backdrop;
        const MediaItem* item;
        std::optional<ScreenVideoTrim> trim;
        std::optional<ScreenTransform> transform;
    } cases[] = {
        {"a video with no item", video, nullptr, std::nullopt, std::nullopt},
        {"a video with a trimmed item", video, &trimmed, cut, std::nullopt},
        {"a video whose item's trim is the plain one", video, &plain, std::nullopt, std::nullopt},
        {"a video whose item has no trim", video, &barred, std::nullopt, std::nullopt},
        {"a video with a cropped item", video, &cropped, std::nullopt, croppedTransform},
        {"a picture with a cropped item", onTarget("wall", ScreenMedia::imageMedia(hashA)), &cropped, std::nullopt, croppedTransform},
        {"a picture with found bars but no crop", onTarget("wall", ScreenMedia::imageMedia(hashA)), &barred, std::nullopt, std::nullopt},
        {"a colour given a cropped item", onTarget("wall", ScreenMedia::colorMedia({1, 1, 1, 1})), &cropped, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScreenLayer l = ScreenLookBuilder::layer(c.backdrop, c.item);
        EXPECT_EQ(l.media.trim, c.trim);
        // Has to stop on a mismatch, because the block below dereferences the layer's transform.
        ASSERT_EQ(l.transform.has_value(), c.transform.has_value());
        if (c.transform) {
            EXPECT_NEAR(l.transform->cropLeft, c.transform->cropLeft, 1e-12);
            EXPECT_NEAR(l.transform->cropRight, c.transform->cropRight, 1e-12);
            EXPECT_NEAR(l.transform->cropBottom, c.transform->cropBottom, 1e-12);
            EXPECT_EQ(l.transform->scale, 1);
        }
    }

    Backdrop styled = onTarget("wall", ScreenMedia::colorMedia({0, 1, 0, 1}), "left");
    styled.opacity = 0.4;
    styled.blend = ScreenLayer::Blend::screen;
    styled.fit = ScreenFit::stretch;
    styled.effects = {{ScreenEffect::Kind::hue, 30.0, std::nullopt, std::nullopt}};
    ScreenLayer want;
    want.id = "lumora:wall/left:color";
    want.canvas = "wall";
    want.area = "left";
    want.media = styled.media;
    want.opacity = 0.4;
    want.blend = ScreenLayer::Blend::screen;
    want.fit = ScreenFit::stretch;
    want.effects = styled.effects;
    // Comparing whole layers also catches a field that want leaves at its default and the builder
    // sets.
    EXPECT_EQ(ScreenLookBuilder::layer(styled, nullptr), want);
}

TEST(ScreenLookBuilder, ALookHasPerBackdropCanvasItsWholeLayerThenItsAreasInTheirOrder) {
    const auto colour = [](double r) { return ScreenMedia::colorMedia({r, 0, 0, 1}); };
    const std::vector<ScreenCanvas> canvases{canvasOf("main", {"left", "right"}), canvasOf("side", {}, false),
                                             canvasOf("empty", {}), canvasOf("wall", {})};
    // The red value tells the backdrops apart. The first one for a target wins, so 0.2 beats 0.3
    // and 0.4 beats 0.6. Layers follow the canvas list, the whole canvas first and then its areas
    // in layout order: 0.2, 0.4, 0.1, then 0.8 for the wall, although 0.1 was listed first.
    const std::vector<Backdrop> backdrops{
        onTarget("main", colour(0.1), QString("right")),
        onTarget("main", colour(0.2)),
        onTarget("main", colour(0.3)),  // a second for the whole canvas
        onTarget("main", colour(0.4), QString("left")),
        onTarget("main", colour(0.5), QString("middle")),  // no such area
        onTarget("main", colour(0.6), QString("left")),    // the left area's second
        onTarget("side", colour(0.7)),                     // takes no backdrops
        onTarget("output:clean", colour(0)),               // only for the idle map
        onTarget("wall", colour(0.8)),
        onTarget("gone", colour(0.9)),
    };
    const std::vector<ScreenLayer> layers = ScreenLookBuilder::look(backdrops, canvases, nullptr);
    EXPECT_EQ(layerIDs(layers), (std::vector<QString>{"lumora:main:color", "lumora:main/left:color", "lumora:main/right:color", "lumora:wall:color"}));
    std::vector<double> reds;
    for (const ScreenLayer& l : layers) reds.push_back(l.media.color->r);
    EXPECT_EQ(reds, (std::vector<double>{0.2, 0.4, 0.1, 0.8}));

    EXPECT_TRUE(ScreenLookBuilder::look({}, canvases, nullptr).empty());
    EXPECT_TRUE(ScreenLookBuilder::look(backdrops, {}, nullptr).empty());
    // With no lookup in either call, the engine's layers are the same as the look's.
    EXPECT_EQ(ScreenLookBuilder().engineLayers(backdrops, canvases), layers);
}

TEST(ScreenLookBuilder, TheMediaLookupPrefersTheShowsItemToAHeldOldVersion) {
    ShowFile show = ShowFile::empty();
    MediaItem trimmed = itemOf(hashA, "show");
    trimmed.kind = MediaItem::Kind::video;
    trimmed.trim = ScreenVideoTrim{4, std::nullopt, 0, 0};
    // hashA is both held and in the show under different names, so the name tells which one the
    // lookup returned; hashB is only held and must still be found.
    show.heldMedia = {MediaHold{itemOf(hashA, "held"), hashB, {}}, MediaHold{itemOf(hashB, "held only"), hashA, {}}};
    show.media = {trimmed};
    const ScreenMediaLookup lookup(show);
    ASSERT_NE(lookup.find(hashA), nullptr);
    EXPECT_EQ(lookup.find(hashA)->name, "show");
    ASSERT_NE(lookup.find(hashB), nullptr);
    EXPECT_EQ(lookup.find(hashB)->name, "held only");
    EXPECT_EQ(lookup.find(QString(64, u'c')), nullptr);

    // The look finds the item through the lookup; the engine's layers go without.
    const std::vector<ScreenCanvas> canvases{canvasOf("wall", {})};
    const std::vector<Backdrop> backdrops{onTarget("wall", videoMedia(hashA))};
    EXPECT_EQ(ScreenLookBuilder::look(backdrops, canvases, &lookup).at(0).media.trim, trimmed.trim);
    EXPECT_EQ(ScreenLookBuilder().engineLayers(backdrops, canvases).at(0).media.trim, std::nullopt);
    // An asset the lookup doesn't know still makes a layer; it just has no trim.
    const std::vector<Backdrop> unknown{onTarget("wall", videoMedia(QString(64, u'c')))};
    EXPECT_EQ(ScreenLookBuilder::look(unknown, canvases, &lookup).at(0).media.trim, std::nullopt);
}

TEST(ScreenLookBuilder, OnlyFixturesThatTakeAScreensColourSampleIt) {
    const ScreenLayout layout = wallLayout();
    const std::map<QString, FixtureProfile> profiles{{"bar", barProfile()}, {"par", parProfile()}};
    std::vector<PatchedFixture> fixtures;
    // One entry per fixture: unset and false both mean no sampling, so fixtures 3 and 4 remain, a
    // par and a bar.
    const std::optional<bool> choices[] = {std::nullopt, false, true, true};
    for (int n = 1; n <= 4; ++n) {
        PatchedFixture f = patched(n, n == 4 ? "bar" : "par", 1, 1 + 20 * n);
        f.position = {-1.0 + n * 0.3, 3, -3.8};
        f.colorFromScreen = choices[n - 1];
        fixtures.push_back(f);
    }
    fixtures[3].position = {0, 3, -3.8};
    const std::vector<ScreenSamplePoint> points = ScreenLookBuilder::samplePoints(layout.canvases, fixtures, profiles);
    ASSERT_FALSE(points.empty());
    // A prefix is compared because a cell's point id is the fixture id with # and the cell number
    // behind it.
    for (const ScreenSamplePoint& p : points) EXPECT_TRUE(p.id.startsWith(json::uuidText(idOf(3))) || p.id.startsWith(json::uuidText(idOf(4)))) << p.id.toStdString();
    EXPECT_EQ(points.front().radius, 8);

    // One point per fixture without looking at profiles, so the bar appears here as a whole too.
    const std::map<QUuid, ScreenSamplePoint> whole = ScreenLookBuilder::enginePoints(layout.canvases, fixtures);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole.at(idOf(3)).id, json::uuidText(idOf(3)));
    EXPECT_EQ(whole.at(idOf(4)).id, json::uuidText(idOf(4)));

    // Keyed by fixture and then by cell number, the same number that ends the point's id. The par
    // has no entry at all rather than an empty one.
    const auto cells = ScreenLookBuilder::engineCellPoints(layout.canvases, fixtures, profiles);
    ASSERT_EQ(cells.size(), 1u) << "only the bar has cells";
    ASSERT_EQ(cells.at(idOf(4)).size(), 3u);
    for (const auto& [cell, p] : cells.at(idOf(4))) EXPECT_EQ(p.id, json::uuidText(idOf(4)) + "#" + QString::number(cell));
}

TEST(ScreenLookBuilder, IdleMapsTheOutputsThatGoBlackBetweenVideos) {
    const std::vector<ScreenOutput> outputs{filledOutput("clean", true), filledOutput("wall", false), filledOutput("stream", true)};
    using Idle = std::map<QString, ScreenIdle>;
    struct Case {
        const char* name;
        std::vector<Backdrop> backdrops;
        // No match gives an empty optional, not an empty map. The prefix is cut off to find the
        // output, so "clean" alone is an ordinary canvas, and an output without a feed or a
        // backdrop with an area adds nothing. A repeated output yields one key.
        std::optional<Idle> idle;
    } cases[] = {
        {"no output-keyed backdrops", {idleOn("wall"), idleOn("clean")}, std::nullopt},
        {"a filled output", {idleOn("output:clean"), idleOn("output:stream")}, Idle{{"clean", ScreenIdle::black}, {"stream", ScreenIdle::black}}},
        {"an output no video fills", {idleOn("output:wall")}, std::nullopt},
        {"a deleted output", {idleOn("output:gone")}, std::nullopt},
        {"with an area it is an ordinary backdrop", {idleOn("output:clean", "a")}, std::nullopt},
        {"twice for one output", {idleOn("output:clean"), idleOn("output:clean")}, Idle{{"clean", ScreenIdle::black}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScreenLookBuilder::idle(outputs, c.backdrops), c.idle);
    }
}
