#include "model/geometry/TracingImage.h"

#include <cmath>
#include <limits>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

class TracingImageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Letter-size pages (612 by 792 points) with a black square on each.
    QString writePdf(const QString& name, int pages) const {
        QPdfWriter writer(path(name));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);  // paint in points
        QPainter painter(&writer);
        for (int i = 0; i < pages; ++i) {
            if (i > 0) writer.newPage();
            painter.fillRect(QRect(100, 100, 500, 500), Qt::black);
        }
        painter.end();
        return path(name);
    }

    // A PDF written by hand, for what the writer does not offer: one page with these attributes, or none.
    QString writeRawPdf(const QString& name, const std::optional<QByteArray>& pageAttributes) const {
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"};
        if (pageAttributes) {
            objects[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
            objects.append("<< /Type /Page /Parent 2 0 R " + *pageAttributes + " >>");
        }
        QByteArray pdf = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        for (qsizetype i = 0; i < objects.size(); ++i) {
            offsets.append(pdf.size());
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const qsizetype xref = pdf.size();
        pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets) pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
               QByteArray::number(xref) + "\n%%EOF\n";
        return writeFile(name, pdf);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    QString writePicture(const QString& name, QSize size, const char* format) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path(name), format));
        return path(name);
    }
};

TracingImage withSize(int w, int h) {
    TracingImage t;
    t.image = QImage(w, h, QImage::Format_RGB32);
    return t;
}

}  // namespace

TEST_F(TracingImageTest, RendersAPdfPageWithItsLongSideAt3200Pixels) {
    const auto loaded = TracingImage::load(writePdf("plan.pdf", 2), 1);
    EXPECT_TRUE(loaded.isPDF);
    EXPECT_EQ(loaded.pageCount, 2);
    EXPECT_EQ(loaded.image.size(), QSize(2473, 3200));
    EXPECT_EQ(loaded.image.pixelColor(5, 5), QColor(Qt::white));  // painted on opaque white paper
    const QPoint inSquare(300 * 3200 / 792, 300 * 3200 / 792);
    EXPECT_LT(loaded.image.pixelColor(inSquare).lightness(), 20);

    const auto turned = TracingImage::load(writeRawPdf("turned.pdf", "/MediaBox [0 0 612 792] /Rotate 90"), 0);
    EXPECT_EQ(turned.image.size(), QSize(3200, 2473));
}

TEST_F(TracingImageTest, LoadErrorsSayWhatWentWrong) {
    const QString twoPages = writePdf("plan.pdf", 2);
    struct Case {
        const char* what;
        QString file;
        int page;
        TracingImage::LoadError::Kind kind;
        QString message;
    } cases[] = {
        {"page past the end", twoPages, 2, TracingImage::LoadError::Kind::noPage, "“plan.pdf” has no page 3."},
        {"negative page", twoPages, -1, TracingImage::LoadError::Kind::noPage, "“plan.pdf” has no page 0."},
        {"plain text", writeFile("notes.txt", "walls here"), 0, TracingImage::LoadError::Kind::unreadable,
         "“notes.txt” isn’t a picture or a PDF that can be read."},
        {"broken PDF", writeFile("broken.pdf", "%PDF-1.4 nothing else"), 0, TracingImage::LoadError::Kind::unreadable,
         "“broken.pdf” isn’t a picture or a PDF that can be read."},
        {"no pages", writeRawPdf("empty.pdf", std::nullopt), 0,
         TracingImage::LoadError::Kind::unreadable, "“empty.pdf” isn’t a picture or a PDF that can be read."},
        {"missing file", path("gone.png"), 0, TracingImage::LoadError::Kind::unreadable,
         "“gone.png” isn’t a picture or a PDF that can be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TracingImage::load(c.file, c.page);
            ADD_FAILURE() << "loaded";
        } catch (const TracingImage::LoadError& e) {
            EXPECT_EQ(e.kind, c.kind);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(TracingImageTest, KnowsPdfFilesByTheirFirstBytes) {
    QFile::copy(writePdf("plan.pdf", 1), path("scan"));
    QFile::copy(path("plan.pdf"), path("scan.png"));
    for (const char* name : {"scan", "scan.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TracingImage::isPDFFile(path(name)));
        EXPECT_TRUE(TracingImage::load(path(name), 0).isPDF);
    }
    EXPECT_FALSE(TracingImage::isPDFFile(writeFile("short", "%PDF")));
    EXPECT_FALSE(TracingImage::isPDFFile(path("nothing-here")));
    EXPECT_TRUE(TracingImage::fileTypes().contains("application/pdf"));
    EXPECT_TRUE(TracingImage::fileTypes().contains("image/png"));
}

TEST_F(TracingImageTest, PicturesAreCappedAt3200PixelsOnTheLongSide) {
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
        const auto loaded = TracingImage::load(writePicture(QStringLiteral("p.") + c.format, c.stored, c.format), 7);
        EXPECT_FALSE(loaded.isPDF);
        EXPECT_EQ(loaded.pageCount, 1);
        EXPECT_EQ(loaded.image.size(), c.loaded);
    }
}

TEST_F(TracingImageTest, OpenBuildsTheRecordAndShowPageReloads) {
    TracingImage t = TracingImage::open(writePdf("plan.pdf", 2));
    EXPECT_EQ(t.name, "plan.pdf");
    EXPECT_EQ(t.pdf, path("plan.pdf"));
    EXPECT_EQ(t.pageCount, 2);
    ASSERT_TRUE(t.negative);
    EXPECT_EQ(t.negative->size(), t.image.size());
    t.fit(0, 10, 0, 4);
    const TracingImage placed = t;
    t.showPage(1);
    EXPECT_EQ(t.page, 1);
    EXPECT_EQ(t.width, placed.width);
    EXPECT_THROW(t.showPage(5), TracingImage::LoadError);
    EXPECT_EQ(t.page, 1);

    const TracingImage picture = TracingImage::open(writePicture("p.png", {40, 20}, "png"), 3);
    EXPECT_FALSE(picture.pdf);
    EXPECT_EQ(picture.page, 0);
    EXPECT_EQ(picture.pageCount, 1);
}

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
    for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        t.zoom(bad, 1, 1);
        EXPECT_EQ(t.width, 1);
        EXPECT_EQ(t.center, (PlanPoint{3, 4}));
    }
    t.zoom(0.01, 1, 2);
    EXPECT_EQ(t.width, 0.05);
    EXPECT_NEAR(t.center.x, 1 + 0.05 * 2, 1e-12);
    EXPECT_NEAR(t.center.y, 2 + 0.05 * 2, 1e-12);
    t.zoom(4, 0, 0);
    EXPECT_NEAR(t.width, 0.2, 1e-12);
    EXPECT_NEAR(t.center.x, 4.4, 1e-12);
}
