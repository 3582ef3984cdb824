/*
 * Exercises TracingImage from stored bytes to placement on the plan: telling PDFs from pictures,
 * decoding with a size cap, building the light negative, then fitting and zooming. Tests that need
 * real files share a fixture whose helpers write into a temporary directory and hand back the
 * path. The rest build images in memory. Fit and zoom change only the width and centre of the
 * trace, so blank images of the right size are enough for them.
 */
#include "model/geometry/TracingImage.h"

#include <cmath>
#include <limits>

#include <QFile>
#include <QPainter>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

class TracingImageTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, and QTemporaryDir deletes its contents
    // on destruction, so file names can be reused between tests.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // The local QFile closes on return, which flushes the bytes before the caller opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    // The format argument, not the extension in the name, decides the encoding.
    QString writePicture(const QString& name, QSize size, const char* format) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path(name), format));
        return path(name);
    }
};

// The pixels stay unset, so use this only where the size of the image matters. The width and
// centre keep their defaults.
TracingImage withSize(int w, int h) {
    TracingImage t;
    t.image = QImage(w, h, QImage::Format_RGB32);
    return t;
}

}  // namespace

TEST_F(TracingImageTest, UnreadablePicturesSayWhichFile) {
    // The cut-off PNG passes its length, 16, because a QByteArray built from a plain C string
    // would stop at the first zero byte, after the 8-byte signature.
    struct Case {
        const char* what;
        QString file;
    } cases[] = {
        {"plain text", writeFile("notes.txt", "walls here")},
        {"a cut-off picture", writeFile("cut.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16))},
        {"missing file", path("gone.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TracingImage::loadPicture(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const TracingImage::LoadError& e) {
            EXPECT_EQ(e.kind, TracingImage::LoadError::Kind::unreadable);
            // The message carries the file name without its directory, and a missing file reads
            // the same as a damaged one.
            EXPECT_EQ(e.message(), QStringLiteral("“%1” isn’t a picture or a PDF that can be read.").arg(QFileInfo(c.file).fileName()));
        }
    }
    // Page indexes count from zero but the message counts from one, so index 2 is shown as page 3.
    EXPECT_EQ(TracingImage::LoadError::noPage("plan.pdf", 2).message(), "“plan.pdf” has no page 3.");
}

TEST_F(TracingImageTest, KnowsPdfFilesByTheirNameOrFirstBytes) {
    writeFile("scan", "%PDF-1.4 whatever follows");
    // The copy has a misleading extension, so a PDF header has to win over the name.
    QFile::copy(path("scan"), path("scan.png"));
    for (const char* name : {"scan", "scan.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TracingImage::isPDFFile(path(name)));
        EXPECT_TRUE(TracingImage::isPDF(path(name)));
    }
    // With no bytes to look at, the .pdf extension alone decides.
    EXPECT_TRUE(TracingImage::isPDF(writeFile("empty.pdf", "")));
    EXPECT_FALSE(TracingImage::isPDFFile(writeFile("short", "%PDF")));
    // Reuses the file written on the line before, so the two checks must stay in this order.
    EXPECT_FALSE(TracingImage::isPDF(path("short")));
    EXPECT_FALSE(TracingImage::isPDFFile(path("nothing-here")));
    EXPECT_TRUE(TracingImage::fileTypes().contains("application/pdf"));
    EXPECT_TRUE(TracingImage::fileTypes().contains("image/png"));
}

TEST_F(TracingImageTest, PicturesAreCappedAt3200PixelsOnTheLongSide) {
    // Both sides shrink by one factor: 4000 to 3200 is 0.8, so 1000 becomes 800, and 6400 to 3200
    // is 0.5, so 1000 becomes 500.
    struct Case {
        QSize stored;
        const char* format;
        QSize loaded;
    } cases[] = {
        {{4000, 1000}, "png", {3200, 800}},
        {{1000, 6400}, "jpg", {500, 3200}},
        {{300, 200}, "png", {300, 200}},  // small pictures are not enlarged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The two png cases share the name p.png, so the last one overwrites the first.
        const QString file = writePicture(QStringLiteral("p.") + c.format, c.stored, c.format);
        const auto loaded = TracingImage::loadPicture(file);
        EXPECT_FALSE(loaded.isPDF);
        EXPECT_EQ(loaded.pageCount, 1);
        EXPECT_EQ(loaded.image.size(), c.loaded);
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        // Raw bytes must meet the same cap as a file. Here failure is an empty optional, where
        // loadPicture throws.
        const std::optional<QImage> dropped = TracingImage::pictureFromData(bytes.readAll());
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->size(), c.loaded);
    }
    EXPECT_FALSE(TracingImage::pictureFromData("not a picture"));
    EXPECT_FALSE(TracingImage::pictureFromData({}));
}

TEST(TracingImage, ANewTraceStartsFaintAndInverted) {
    QImage page(40, 20, QImage::Format_RGB32);
    page.fill(Qt::white);
    const TracingImage pdf = TracingImage::made(page, "plan.pdf", QStringLiteral("/plans/plan.pdf"), 3);
    EXPECT_EQ(pdf.name, "plan.pdf");
    EXPECT_EQ(pdf.pdf, QStringLiteral("/plans/plan.pdf"));
    EXPECT_EQ(pdf.page, 0);
    EXPECT_EQ(pdf.pageCount, 3);
    EXPECT_EQ(pdf.opacity, 0.45);
    EXPECT_TRUE(pdf.inverted);
    EXPECT_EQ(pdf.quarterTurns, 0);
    ASSERT_TRUE(pdf.negative);
    EXPECT_EQ(pdf.negative->size(), QSize(40, 20));

    // A picture has no address and one page, whatever it was told.
    const TracingImage picture = TracingImage::made(page, "p.png", std::nullopt, 3);
    EXPECT_FALSE(picture.pdf);
    EXPECT_EQ(picture.pageCount, 1);
}

// The result is white throughout, with darkness moved into alpha: black gives 255, white gives 0,
// and grey 128 gives 255 - 128 = 127, with a tolerance of 2 for rounding.
TEST(TracingImage, NegativeTurnsDarkLinesLightOnClear) {
    QImage source(4, 1, QImage::Format_ARGB32);
    source.setPixelColor(0, 0, Qt::black);
    source.setPixelColor(1, 0, Qt::white);
    source.setPixelColor(2, 0, QColor(128, 128, 128));
    source.setPixelColor(3, 0, Qt::transparent);  // shows the paper: white
    const auto negative = TracingImage::negativeOf(source);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->pixelColor(0, 0), QColor(255, 255, 255, 255));
    EXPECT_EQ(negative->pixelColor(1, 0).alpha(), 0);
    EXPECT_NEAR(negative->pixelColor(2, 0).alpha(), 127, 2);
    EXPECT_EQ(negative->pixelColor(2, 0).red(), 255);
    EXPECT_EQ(negative->pixelColor(3, 0).alpha(), 0);
    EXPECT_FALSE(TracingImage::negativeOf(QImage()));
}

TEST(TracingImage, FitsIntoThePlanArea) {
    // The width runs along the picture's own x axis, before turning, and the fit leaves a 4%
    // margin. Unturned, a 2:1 picture in a 10 by 4 area is limited by height: 4 × 2 × 0.96 = 7.68.
    // After a quarter turn that axis spans the 4, giving 4 × 0.96 = 3.84.
    struct Case {
        QSize pixels;
        int quarterTurns;
        double minX, maxX, minY, maxY;
        double width;
        PlanPoint center;
    } cases[] = {
        {{2000, 1000}, 0, 0, 10, 0, 4, 7.68, {5, 2}},
        {{2000, 1000}, 1, 0, 10, 0, 4, 3.84, {5, 2}},
        {{2000, 1000}, 2, 0, 10, 0, 40, 9.6, {5, 20}},
        {{2000, 1000}, 3, 0, 10, 0, 40, 9.6 * 2, {5, 20}},
        {{1, 1000}, 0, 0, 10, 0, 4, 0.05, {5, 2}},  // a sliver counts as one pixel wide
        {{2000, 1000}, 0, 3, 3, 1, 1, 0.48, {3, 1}},  // a point of an area counts as 0.5 by 0.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TracingImage t = withSize(c.pixels.width(), c.pixels.height());
        t.quarterTurns = c.quarterTurns;
        t.fit(c.minX, c.maxX, c.minY, c.maxY);
        EXPECT_NEAR(t.width, c.width, 1e-12);
        EXPECT_EQ(t.center, c.center);
    }
}

TEST(TracingImage, ZoomKeepsTheGivenPointPut) {
    TracingImage t = withSize(100, 100);
    t.center = {3, 4};
    // A factor that is zero, negative or not finite leaves the trace untouched.
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        t.zoom(bad, 1, 1);
        EXPECT_EQ(t.width, 1);
        EXPECT_EQ(t.center, (PlanPoint{3, 4}));
    }
    // The width stops at 0.05, and the centre must move by the ratio really reached, 0.05, not the
    // 0.01 asked for. Otherwise the fixed point would slide.
    t.zoom(0.01, 1, 2);
    EXPECT_EQ(t.width, 0.05);
    EXPECT_NEAR(t.center.x, 1 + 0.05 * 2, 1e-12);
    EXPECT_NEAR(t.center.y, 2 + 0.05 * 2, 1e-12);
    // Continues from the state above: the centre x of 1.1 times 4 is 4.4.
    t.zoom(4, 0, 0);
    EXPECT_NEAR(t.width, 0.2, 1e-12);
    EXPECT_NEAR(t.center.x, 4.4, 1e-12);
}
