/*
 * Checks how a look's backdrops are drawn on an output, pixel by pixel, and how the widgets around
 * that drawing follow the store. The drawing works in two steps: layers picks the backdrops an
 * output gets, then paint places them by the output's slices. The small builders share the canvas
 * id "wall", which ties canvas, slice and backdrop together. The fixture tests then edit the
 * store, in and out of blind, and read the rows and pictures again after the change.
 */
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/screens/LookOutputPictures.h"
#include "ui/screens/OutputIdleRows.h"
#include "ui/screens/editor/OutputPreview.h"

using namespace lumora;

namespace {

// A 160 x 90 canvas with one area on its right half, and a 160 x 90 output showing it whole.
ScreenCanvas lookCanvas(const char* id = "wall") {
    // The area covers x 80 to 160, so the tests probe x 20 for outside it and x 120 or 140 for
    // inside.
    ScreenCanvas c;
    c.id = id;
    c.name = "Wall";
    c.size = {160, 90};
    c.background = {0, 0, 0, 1};
    ScreenArea right;
    right.id = "right";
    right.name = "Right";
    right.rect = {80, 0, 80, 90};
    c.areas.push_back(right);
    return c;
}

// The name and the slice stay the same whatever id is passed. A caller that needs another name or
// canvas sets it afterwards.
ScreenOutput lookOutput(const char* id = "main", std::optional<ScreenFeed> feed = std::nullopt) {
    ScreenOutput o;
    o.id = id;
    o.name = "Main";
    o.size = {160, 90};
    o.slices.push_back(ScreenSlice{.canvas = "wall", .fit = ScreenFit::stretch});
    o.feed = std::move(feed);
    return o;
}

// Without an area the backdrop is for the whole canvas. The fit keeps its default, so a test about
// fitting has to set it.
Backdrop lookBackdrop(ScreenMedia media, std::optional<QString> area = std::nullopt, double opacity = 1) {
    Backdrop b;
    b.canvas = "wall";
    b.area = std::move(area);
    b.media = std::move(media);
    b.opacity = opacity;
    return b;
}

// The output drawn at its own pixel size on a white ground, so every pixel maps one to one.
QImage drawnLook(const ScreenOutput& output, const std::vector<Backdrop>& backdrops,
                 const std::vector<ScreenCanvas>& canvases, const LookThumbnails& thumbnails = {}) {
    // White is not a colour these tests expect, so a spot the drawing fails to cover shows up as a
    // mismatch.
    QImage image(int(output.size.width), int(output.size.height), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    LookOutputDrawing::paint(p, image.size(), output, LookOutputDrawing::layers(output, backdrops, canvases), canvases,
                             thumbnails);
    return image;
}

// Drops the alpha byte, so a pixel compares directly with a six-digit colour.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Two steps of slack per channel absorb rounding in blending and scaling.
bool near(QRgb got, QRgb want) {
    return std::abs(qRed(got) - qRed(want)) <= 2 && std::abs(qGreen(got) - qGreen(want)) <= 2 &&
           std::abs(qBlue(got) - qBlue(want)) <= 2;
}

}  // namespace

TEST(LookOutputDrawing, DrawsEachKindOfBackdrop) {
    const ScreenColor red{1, 0, 0, 1};
    struct Case {
        const char* name;
        std::vector<Backdrop> backdrops;
        QPoint where;
        QRgb want;
    };
    // Half of full red over black is 255 * 0.5 = 127.5, hence 0x80. The gradient is read just
    // inside its ends: the middle of row 1 is 1.5 / 90 of the way down, so about 4 of 255 has
    // moved from red to blue, and row 88 mirrors it.
    const Case cases[] = {
        {"a colour", {lookBackdrop(ScreenMedia::colorMedia(red))}, {20, 45}, 0xFF0000},
        {"half a colour on a black canvas", {lookBackdrop(ScreenMedia::colorMedia(red), std::nullopt, 0.5)}, {20, 45}, 0x800000},
        {"an area's backdrop only on its area", {lookBackdrop(ScreenMedia::colorMedia(red), QString("right"))}, {20, 45}, 0x000000},
        {"an area's backdrop on its area", {lookBackdrop(ScreenMedia::colorMedia(red), QString("right"))}, {120, 45}, 0xFF0000},
        {"a gone area's backdrop is not sent, so not drawn", {lookBackdrop(ScreenMedia::colorMedia(red), QString("gone"))}, {20, 45}, 0x000000},
        {"a live input", {lookBackdrop(ScreenMedia::inputMedia("cam"))}, {20, 45}, 0x141C24},
        {"words draw nothing", {lookBackdrop(ScreenMedia{.kind = ScreenMedia::Kind::text})}, {20, 45}, 0x000000},
        {"a picture not in the show", {lookBackdrop(ScreenMedia::imageMedia(QString(64, 'a')))}, {20, 45}, 0x24303D},
        {"a gradient at 90 degrees: red at the top",
         {lookBackdrop(ScreenMedia::gradientMedia({red, {0, 0, 1, 1}}, 90))}, {80, 1}, 0xFA0005},
        {"a gradient at 90 degrees: blue at the bottom",
         {lookBackdrop(ScreenMedia::gradientMedia({red, {0, 0, 1, 1}}, 90))}, {80, 88}, 0x0500FA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = drawnLook(lookOutput(), c.backdrops, {lookCanvas()});
        const QRgb got = at(image, c.where.x(), c.where.y());
        // The slack is 8 here, wider than in near, because the gradient's values depend on where
        // in a pixel it is sampled.
        EXPECT_TRUE(std::abs(qRed(got) - qRed(c.want)) <= 8 && std::abs(qGreen(got) - qGreen(c.want)) <= 8 &&
                    std::abs(qBlue(got) - qBlue(c.want)) <= 8)
            << std::hex << got;
    }
}

// The layer goes straight to paint, without layers choosing it. In the table above layers drops a
// backdrop for a missing area; a layer that does reach paint with such an area falls back to the
// whole canvas.
TEST(LookOutputDrawing, ALayerForAnAreaTheCanvasLacksCoversTheWholeCanvas) {
    ScreenLayer layer;
    layer.canvas = "wall";
    layer.area = QString("gone");
    layer.media = ScreenMedia::colorMedia({0, 1, 0, 1});
    QImage image(160, 90, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    LookOutputDrawing::paint(p, image.size(), lookOutput(), {layer}, {lookCanvas()}, {});
    p.end();
    EXPECT_TRUE(near(at(image, 20, 45), 0x00FF00));
    EXPECT_TRUE(near(at(image, 140, 45), 0x00FF00));
}

TEST(LookOutputDrawing, DrawsAPictureFromItsThumbnailByTheLayersFit) {
    // The thumbnail is 16:9 but is reported as a 90 x 90 picture, and the reported size must
    // decide the shape. Fitted, the square covers x 35 to 125, so x 20 stays black. Going by the
    // thumbnail's own shape would fill the output and turn x 20 green.
    QImage thumb(16, 9, QImage::Format_RGB32);
    thumb.fill(QColor(0, 200, 0));
    const QString sha(64, 'b');
    const LookThumbnails thumbnails = [&](const QString& hash) -> std::optional<LookThumbnail> {
        // An unknown hash gives no thumbnail, so a wrong lookup could not produce the green
        // expected below.
        if (hash != sha) return std::nullopt;
        return LookThumbnail{thumb, QSizeF(90, 90)};
    };
    Backdrop b = lookBackdrop(ScreenMedia::imageMedia(sha));
    b.fit = ScreenFit::fit;
    const QImage image = drawnLook(lookOutput(), {b}, {lookCanvas()}, thumbnails);
    // A square picture fitted into 160 x 90: pillarboxed, the canvas's black at the sides.
    EXPECT_TRUE(near(at(image, 80, 45), 0x00C800));
    EXPECT_TRUE(near(at(image, 20, 45), 0x000000));
}

TEST(LookOutputDrawing, LeavesTheBackdropOutWhereTheOutputSaysSo) {
    const std::vector<ScreenCanvas> canvases{lookCanvas()};
    const std::vector<Backdrop> red{lookBackdrop(ScreenMedia::colorMedia({1, 0, 0, 1}))};
    EXPECT_EQ(LookOutputDrawing::layers(lookOutput(), red, canvases).size(), 1u);
    // The feed lists the parts left out, so naming the backdrop there leaves no layer to draw.
    EXPECT_TRUE(LookOutputDrawing::layers(lookOutput("main", ScreenFeed{{ScreenPart::backdrop}, false}), red, canvases).empty());

    // Filled by video: black between videos only when the look keeps the output's black.
    const ScreenOutput filled = lookOutput("main", ScreenFeed{{}, true});
    EXPECT_EQ(LookOutputDrawing::layers(filled, red, canvases).size(), 1u);
    std::vector<Backdrop> withBlack = red;
    Backdrop black = lookBackdrop(ScreenMedia::colorMedia({0, 0, 0, 1}));
    // The black is kept as an ordinary backdrop whose canvas is "output:" and the output's id. It
    // needs no entry in the canvas list, and it takes away the red layer instead of adding one of
    // its own.
    black.canvas = "output:main";
    withBlack.push_back(black);
    EXPECT_TRUE(LookOutputDrawing::layers(filled, withBlack, canvases).empty());

    ScreenCanvas words = lookCanvas();
    // The canvas itself can refuse backdrops too. Red is still passed in, so blue at the probe
    // means that the canvas's own background was drawn.
    words.backdrop = false;
    words.background = {0, 0, 1, 1};
    const QImage image = drawnLook(lookOutput(), red, {words});
    EXPECT_TRUE(near(at(image, 20, 45), 0x0000FF));
}

TEST(LookOutputDrawing, PlacesCanvasesAsThePreviewDoes) {
    ScreenCanvas wall = lookCanvas();
    // The wall is wider in shape than the output, so fitting scales it by 1920 / 2304 = 5/6. Its
    // height becomes 640 and 1080 - 640 leaves 220 above and below.
    wall.size = {2304, 768};
    ScreenOutput out = lookOutput();
    out.size = {1920, 1080};
    out.slices = {ScreenSlice{.canvas = "wall", .fit = ScreenFit::fit}};
    // The image is a tenth of the output's size, so this also checks that paint scales to the size
    // it is given.
    QImage image(192, 108, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const std::vector<Backdrop> red{lookBackdrop(ScreenMedia::colorMedia({1, 0, 0, 1}))};
    LookOutputDrawing::paint(p, image.size(), out, LookOutputDrawing::layers(out, red, {wall}), {wall}, {});
    p.end();
    // (0, 220, 1920, 640) at a tenth: black bars above y 22 and below y 86.
    EXPECT_TRUE(near(at(image, 96, 10), 0x000000));
    EXPECT_TRUE(near(at(image, 96, 54), 0xFF0000));
    EXPECT_TRUE(near(at(image, 96, 97), 0x000000));
}

TEST(OutputPreview, DrawsTheFittedWallBetweenBlackBarsWithItsCaption) {
    ScreenCanvas wall = lookCanvas();
    wall.size = {2304, 768};
    wall.background = {0, 0, 1, 1};
    // Without areas nothing drawn for them can cover the background colour being sampled.
    wall.areas.clear();
    ScreenOutput out = lookOutput();
    out.size = {1920, 1080};
    out.frameRate = 59.94;
    struct Case {
        const char* name;
        std::vector<ScreenSlice> slices;
        // The colours wanted at y 10 and y 54. Fitted, the wall starts at y 22, so y 10 is in the
        // bar. Filled, it is scaled by 1080 / 768 to 3240 wide and cropped at the sides, so y 10
        // shows the wall.
        QRgb top, middle;
    };
    const Case cases[] = {
        {"fitted", {ScreenSlice{.canvas = "wall", .fit = ScreenFit::fit}}, 0x000000, 0x0000FF},
        {"filled", {ScreenSlice{.canvas = "wall", .fit = ScreenFit::fill}}, 0x0000FF, 0x0000FF},
        {"a missing canvas", {ScreenSlice{.canvas = "gone"}}, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        out.slices = c.slices;
        QImage image(192, 108, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        OutputPreview::paint(p, image.size(), out, {wall});
        p.end();
        EXPECT_TRUE(near(at(image, 150, 10), c.top)) << std::hex << at(image, 150, 10);
        EXPECT_TRUE(near(at(image, 150, 54), c.middle));
    }
    EXPECT_EQ(OutputPreview::caption(out), QStringLiteral("1920\u00D71080 \u00B7 59.94 fps"));
}

namespace {

// The store with the canvas and two outputs; `filled` is filled by video.
struct IdleRowsFixture : ::testing::Test {
    test::QuietStore quiet;
    ShowStore& store() { return *quiet.store; }
    // Runs before each test on a store of its own. "main" is filled by video with no part left
    // out, and "side" has no feed, so just one of the two calls for an idle row.
    void SetUp() override {
        ScreenOutput side = lookOutput("side");
        side.name = "Side";
        store().setScreens({lookCanvas()}, {lookOutput("main", ScreenFeed{{}, true}), side}, {});
    }
};

}  // namespace

TEST_F(IdleRowsFixture, ChoosesBlackBetweenVideosForTheLookBeingEdited) {
    OutputIdleRows rows(store());
    ASSERT_EQ(rows.rows().size(), 1u);
    const OutputIdleRows::Row row = rows.rows()[0];
    EXPECT_EQ(row.output, QStringLiteral("main"));
    EXPECT_EQ(row.menu->currentText(), QStringLiteral("The backdrop between videos"));
    EXPECT_EQ(row.widget->toolTip(), QStringLiteral("What Main shows while no video from Kestrune fills it: the backdrop, "
                                                    "or black. Saved with the look."));

    store().enterBlind();
    // The rows are asked for afresh after entering blind. The copy taken above holds pointers to
    // widgets that a rebuild may have replaced.
    ASSERT_EQ(rows.rows().size(), 1u);
    // Emits the signal a user's pick would send, with 1 for the black entry. Emitting it does not
    // move the menu's own selection, so the new text checked below has to come from the row
    // updating itself.
    rows.rows()[0].menu->activated(1);
    EXPECT_TRUE(ShowStore::blackBetweenVideos("main", store().blind()->backdrops));
    // While blind is open the choice belongs to the look being edited, and the live look keeps its
    // backdrop.
    EXPECT_FALSE(ShowStore::blackBetweenVideos("main", store().show().live.backdrops));
    EXPECT_EQ(rows.rows()[0].menu->currentText(), QStringLiteral("Black between videos"));
}

TEST_F(IdleRowsFixture, ABlackLeftOverIsListedUntilCleared) {
    OutputIdleRows rows(store());
    // The black is saved while "main" is still filled, and the feed is removed afterwards. This
    // order is what leaves a black behind with no video to use it.
    ASSERT_TRUE(store().setBlackBetweenVideos(true, "main"));
    ScreenOutput main = *store().show().screens.output("main");
    main.feed.reset();
    store().updateOutput(std::nullopt, main);
    ASSERT_EQ(rows.rows().size(), 1u);
    const OutputIdleRows::Row row = rows.rows()[0];
    EXPECT_FALSE(row.filled);
    EXPECT_EQ(row.widget->toolTip(),
              QStringLiteral("Saved while a video filled Main. No video fills it now, so it shows the backdrop; this "
                             "black comes back if one does again, unless it\u2019s cleared."));
    // Clearing removes the row, so the widget pointers in the local copy must not be used after
    // this click.
    row.clear->click();
    EXPECT_TRUE(rows.rows().empty());
    EXPECT_FALSE(rows.isShowing());
    EXPECT_FALSE(ShowStore::blackBetweenVideos("main", store().currentLook().backdrops));
}

TEST_F(IdleRowsFixture, LookPicturesShowOnlyInBlindAndOnlyEnabledOutputs) {
    LookOutputPictures pictures(store());
    EXPECT_FALSE(pictures.isShowing());
    store().enterBlind();
    EXPECT_TRUE(pictures.isShowing());
    EXPECT_EQ(pictures.views().size(), 2u);
    ScreenOutput side = *store().show().screens.output("side");
    side.enabled = false;
    // Blind is still open here, so the pictures have to follow a change to the outputs and not
    // just entering and leaving.
    store().updateOutput(std::nullopt, side);
    EXPECT_EQ(pictures.views().size(), 1u);
    store().discardBlind();
    EXPECT_FALSE(pictures.isShowing());
    // Leaving blind drops the views as well as hiding the widget, so none stays behind.
    EXPECT_TRUE(pictures.views().empty());
}
