/*
 * Paints swatches into images in memory and reads the pixels back. drawnSwatch gives
 * BackdropSwatch::paint a 68 × 36 image, and the tests compare single pixels by colour distance or
 * count those that differ from the empty fill. Media get their picture through a lookup by hash,
 * which is a lambda in the painting tests and comes from a real store in the test of
 * showThumbnails. The last test lays out every case at two sizes on one sheet and saves it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include "UiTestSupport.h"
#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "ui/kit/PictureCache.h"
#include "ui/media/BackdropSwatch.h"

namespace lumora {
namespace {

// The swatch fills the image at one pixel per unit, so the points in the tests are swatch
// coordinates. The image is cleared first because a new QImage holds undefined pixels.
QImage drawnSwatch(const std::optional<Backdrop>& backdrop, const BackdropSwatch::Thumbnails& thumbnails = {}) {
    QImage out(68, 36, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    BackdropSwatch::paint(p, QRectF(0, 0, 68, 36), backdrop, thumbnails);
    return out;
}

Backdrop swatchBackdrop(ScreenMedia media) {
    Backdrop b;
    b.canvas = QStringLiteral("wall");
    b.media = std::move(media);
    return b;
}

// Adds up the differences in red, green and blue and ignores alpha. Red against blue gives 510,
// and black against the empty fill gives 28 + 38 + 51 = 117, both well above the limit of 40 used
// below.
int swatchDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Pixels that differ from the empty swatch's fill, away from its outline.
int swatchMarks(const QImage& image) {
    // Leaving out three pixels on each side keeps the outline from counting as a mark; on a 68 ×
    // 36 swatch 62 × 30 pixels remain. Differences up to 30 are ignored as too faint.
    int marks = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            if (swatchDistance(image.pixelColor(x, y), QColor(0x1C, 0x26, 0x33)) > 30) ++marks;
    return marks;
}

TEST(BackdropSwatch, FillsByTheKindOfMedia) {
    const ScreenColor red{1, 0, 0, 1};
    const ScreenColor blue{0, 0, 1, 1};
    struct Case {
        const char* what;
        std::optional<Backdrop> backdrop;
        QPoint at;
        QColor colour;
    };
    ScreenMedia noColour;
    noColour.kind = ScreenMedia::Kind::color;
    // Gradient points lie a pixel or two inside the edge, where the blend has hardly begun: at x =
    // 2 of 68 it is about 4% along, roughly 19 from pure red. The middle would be about 255 away,
    // so a reversed or turned gradient fails.
    const Case cases[] = {
        {"no backdrop: the empty swatch", std::nullopt, {34, 18}, QColor(0x1C, 0x26, 0x33)},
        {"a colour without one is black", swatchBackdrop(noColour), {34, 18}, Qt::black},
        {"a colour", swatchBackdrop(ScreenMedia::colorMedia(red)), {34, 18}, Qt::red},
        {"a gradient at 0 starts on the left", swatchBackdrop(ScreenMedia::gradientMedia({red, blue}, 0)), {2, 18}, Qt::red},
        {"and ends on the right", swatchBackdrop(ScreenMedia::gradientMedia({red, blue}, 0)), {65, 18}, Qt::blue},
        {"at 90 it starts at the top", swatchBackdrop(ScreenMedia::gradientMedia({red, blue}, 90)), {34, 1}, Qt::red},
        {"and ends at the bottom", swatchBackdrop(ScreenMedia::gradientMedia({red, blue}, 90)), {34, 34}, Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(swatchDistance(drawnSwatch(c.backdrop).pixelColor(c.at), c.colour), 40);
    }
}

TEST(BackdropSwatch, MediaShowsItsThumbnailFilledElseASymbol) {
    // At 4:1 the picture is much wider than the swatch. Fitted inside, it would be 68 × 17 and
    // leave the row at y = 3 bare; filling makes it 144 × 36 and crops the sides, so that row has
    // the picture's colour.
    QImage wide(200, 50, QImage::Format_RGB32);
    wide.fill(QColor(250, 200, 0));
    const auto thumbnails = [&](const QString& sha256) -> std::optional<QImage> {
        if (sha256 == QStringLiteral("kept")) return wide;
        return std::nullopt;
    };
    const QImage shown = drawnSwatch(swatchBackdrop(ScreenMedia::imageMedia(QStringLiteral("kept"))), thumbnails);
    EXPECT_EQ(shown.pixelColor(34, 18), QColor(250, 200, 0));
    EXPECT_EQ(shown.pixelColor(34, 3), QColor(250, 200, 0)) << "filled: a wide picture covers the whole height";

    // Has the same missing hash as the photo, so the two drawings can differ only through the kind
    // of medium.
    ScreenMedia deletedVideo = ScreenMedia::imageMedia(QStringLiteral("gone"));
    deletedVideo.kind = ScreenMedia::Kind::video;
    const QImage photo = drawnSwatch(swatchBackdrop(ScreenMedia::imageMedia(QStringLiteral("gone"))), thumbnails);
    const QImage film = drawnSwatch(swatchBackdrop(deletedVideo), thumbnails);
    const QImage input = drawnSwatch(swatchBackdrop(ScreenMedia::inputMedia(QStringLiteral("cam"))), thumbnails);
    // More than ten marks means a symbol was drawn on the fill. The comparisons below then require
    // the photo's symbol to differ from the film's, and the film's from the input's.
    EXPECT_GT(swatchMarks(photo), 10);
    EXPECT_GT(swatchMarks(film), 10);
    EXPECT_GT(swatchMarks(input), 10);
    EXPECT_NE(photo, film);
    EXPECT_NE(film, input);
}

TEST(BackdropSwatch, ShowThumbnailsAreOnlyForItemsInTheShow) {
    // Declared before the store, so the folder is removed only after the store is gone.
    QTemporaryDir temp;
    test::QuietStore quiet(temp.path() + QStringLiteral("/show.json"));
    ShowStore& store = *quiet.store;
    const QString kept(64, QLatin1Char('7'));
    const QString deleted(64, QLatin1Char('8'));
    // QImage::save does not create folders, so the path has to exist before the thumbnails are
    // written.
    QDir().mkpath(store.mediaFolder() + QStringLiteral("/Thumbnails"));
    QImage thumb(32, 18, QImage::Format_RGB32);
    thumb.fill(Qt::green);
    // Both hashes get a file, but only one gets an item in the show. What the lookup returns can
    // then depend only on the show's list.
    for (const QString& sha : {kept, deleted})
        ASSERT_TRUE(thumb.save(store.mediaFolder() + QStringLiteral("/Thumbnails/") + sha + QStringLiteral(".jpg")));
    MediaItem item;
    item.sha256 = kept;
    item.name = QStringLiteral("Green");
    item.fileName = kept + QStringLiteral(".png");
    store.addMediaIfNew(item);
    const BackdropSwatch::Thumbnails thumbnails = BackdropSwatch::showThumbnails(store);
    EXPECT_TRUE(thumbnails(kept));
    EXPECT_FALSE(thumbnails(deleted)) << "a deleted item's thumbnail is not shown, though its file is there";
}

TEST(BackdropSwatchSnapshot, EachKindAtBothSizes) {
    QImage wide(200, 112, QImage::Format_RGB32);
    wide.fill(QColor(40, 90, 160));
    // The painter is a temporary and ends with this statement, so the picture is complete and free
    // before it is drawn from.
    QPainter(&wide).fillRect(QRect(70, 30, 60, 52), QColor(250, 210, 120));
    const auto thumbnails = [&](const QString& sha256) -> std::optional<QImage> {
        if (sha256 == QStringLiteral("kept")) return wide;
        return std::nullopt;
    };
    ScreenMedia video = ScreenMedia::imageMedia(QStringLiteral("gone"));
    video.kind = ScreenMedia::Kind::video;
    const std::vector<std::optional<Backdrop>> kinds = {
        std::nullopt,
        swatchBackdrop(ScreenMedia::colorMedia(Backdrop::defaultColor)),
        swatchBackdrop(ScreenMedia::gradientMedia({{1, 0.4, 0.1, 1}, {0.3, 0.1, 0.6, 1}}, 0)),
        swatchBackdrop(ScreenMedia::gradientMedia({{1, 0.4, 0.1, 1}, {0.3, 0.1, 0.6, 1}}, 90)),
        swatchBackdrop(ScreenMedia::imageMedia(QStringLiteral("kept"))),
        swatchBackdrop(ScreenMedia::imageMedia(QStringLiteral("gone"))),
        swatchBackdrop(video),
        swatchBackdrop(ScreenMedia::inputMedia(QStringLiteral("cam"))),
    };
    // Eight columns of 74 units and a margin of 10 make 602 × 76 units, doubled to 1204 × 152
    // pixels. With the pixel ratio set to 2, everything after this is placed in units, not pixels.
    QImage sheet(2 * (10 + int(kinds.size()) * 74), 2 * 76, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(15, 23, 31));
    QPainter p(&sheet);
    for (size_t i = 0; i < kinds.size(); ++i) {
        // The small swatch covers y 10 to 28 and the large one 34 to 70, so they don't overlap; a
        // width of 64 leaves 10 units between columns.
        BackdropSwatch::paint(p, QRectF(10 + double(i) * 74, 10, 34, 18), kinds[i], thumbnails);
        BackdropSwatch::paint(p, QRectF(10 + double(i) * 74, 34, 64, 36), kinds[i], thumbnails);
    }
    p.end();
    QTemporaryDir temp;
    // Only the saving is checked. The sheet is there to be looked at and is not compared with a
    // stored picture.
    EXPECT_TRUE(sheet.save(uitest::keptPictures(temp) + QStringLiteral("/backdrop-swatches.png")));
}

}  // namespace
}  // namespace lumora
