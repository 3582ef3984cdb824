#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/kit/PictureCache.h"

using namespace lumora;

namespace {

// A 10 × 10 picture: 400 bytes decoded.
QString writePicture(const QTemporaryDir& dir, const QString& name) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

}  // namespace

TEST(PictureCache, KeepsUpToItsBytesDroppingTheLeastRecentlyUsed) {
    QTemporaryDir dir;
    const QString a = writePicture(dir, "a.png"), b = writePicture(dir, "b.png"), c = writePicture(dir, "c.png");
    PictureCache cache(1000);  // two of them
    ASSERT_TRUE(cache.picture(a));
    ASSERT_TRUE(cache.picture(b));
    EXPECT_EQ(cache.bytes(), 800u);
    ASSERT_TRUE(cache.picture(a));  // a used again: b is now the oldest
    ASSERT_TRUE(cache.picture(c));
    EXPECT_TRUE(cache.holds(a));
    EXPECT_FALSE(cache.holds(b));
    EXPECT_TRUE(cache.holds(c));
    EXPECT_EQ(cache.bytes(), 800u);

    // A kept picture is answered from memory even after its file went.
    QFile::remove(a);
    EXPECT_TRUE(cache.picture(a));

    // One picture larger than the whole cache is shown but not kept.
    PictureCache small(100);
    EXPECT_TRUE(small.picture(c));
    EXPECT_FALSE(small.holds(c));
    EXPECT_EQ(small.bytes(), 0u);
}

TEST(PictureCache, AFailureIsRememberedUntilForgotten) {
    QTemporaryDir dir;
    const QString late = dir.filePath("late.png");
    PictureCache cache(1 << 20);
    EXPECT_FALSE(cache.picture(late));
    writePicture(dir, "late.png");
    EXPECT_FALSE(cache.picture(late));  // not read again on every redraw
    cache.forgetFailures();
    EXPECT_TRUE(cache.picture(late));
}

TEST(PictureCache, KeepsPicturesInTheFormThePainterDraws) {
    QTemporaryDir dir;
    QImage opaque(16, 9, QImage::Format_RGB32);
    opaque.fill(QColor(40, 120, 200));
    const QString jpeg = dir.filePath("thumb.jpg");
    ASSERT_TRUE(opaque.save(jpeg, "JPG", 80));
    QImage clear(16, 9, QImage::Format_ARGB32);
    clear.fill(QColor(255, 0, 0, 128));
    const QString png = dir.filePath("clear.png");
    ASSERT_TRUE(clear.save(png, "PNG"));
    PictureCache cache(1 << 20);
    const auto thumb = cache.picture(jpeg);
    const auto glass = cache.picture(png);
    ASSERT_TRUE(thumb && glass);
    EXPECT_EQ(thumb->format(), QImage::Format_RGB32);
    EXPECT_EQ(glass->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_NEAR(glass->pixelColor(3, 3).alpha(), 128, 1);
}
