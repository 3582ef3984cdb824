/*
 * Holds the stage's own pixel routines to what QPainter draws. Blending has to match exactly:
 * laidPixel works out each expected pixel and random pictures from a fixed seed supply the input.
 * Smooth pictures, convex faces, outlines and glows may differ by a few levels, which
 * `differences` measures, and each of those comparisons also requires that something was drawn, so
 * two untouched grounds cannot pass as equal. StageScene tests run one scene through paintScene
 * and the same drawing through plain QPainter calls. One test covers the input drawSmoothPicture
 * turns down.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <gtest/gtest.h>

#include "ui/stage/view/PictureParts.h"
#include "ui/stage/view/SmoothPicture.h"
#include "ui/stage/view/StageScene.h"

namespace lumora::pixelwork {

// One pixel laid as Qt's SourceOver lays a premultiplied one: each channel of `to` times
// (255 − alpha)/255 rounded as Qt rounds it, then `over` added.
uint32_t laidPixel(uint32_t to, uint32_t over) {
    // Pixels are 32-bit words with alpha in the top byte and the colours already multiplied by it.
    const uint32_t alpha = over >> 24;
    if (alpha == 255) return over;
    if (over == 0) return to;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Takes one byte of `to` and weighs it by what `over` lets through. For 200 under an alpha
        // of 128 this is 200 × 127 = 25400.
        const uint32_t t = (to >> shift & 0xFF) * (255 - alpha);
        // Divides by 255 with rounding, using shifts alone: 25400 + 99 + 128 = 25627, shifted down
        // by 8 gives 100, where the exact value is 99.6.
        out |= ((t + (t >> 8) + 0x80) >> 8 & 0xFF) << shift;
    }
    // One addition covers all four bytes with no carry between them: what is left of `to` is at
    // most 255 − alpha, and a premultiplied colour is at most alpha. An `over` with a colour above
    // its alpha would spill into the next byte.
    return over + out;
}

// Takes the generator by reference, so successive calls give different pictures while the fixed
// seed repeats the same series on each run. The format has to be one with 32 bits a pixel, as the
// rows are written as whole words.
QImage randomPicture(std::mt19937& random, QImage::Format format, bool sparse) {
    QImage image(53, 17, format);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is drawn first because it caps the colours below: a premultiplied channel may
            // not exceed it.
            const uint32_t alpha = std::uniform_int_distribution<uint32_t>(0, 255)(random);
            uint32_t pixel = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= std::uniform_int_distribution<uint32_t>(0, alpha)(random) << shift;
            // An RGB32 pixel holds 255 in its top byte, and laidPixel works on that byte like on
            // the others.
            if (format == QImage::Format_RGB32) pixel |= 0xFF000000u;
            // Runs of clear pixels, whole opaque ones and partly covered ones side by side,
            if (sparse && (x / 9 + y) % 3 == 0) pixel = 0;
            // Comes after the clearing, so columns 5, 16, 27, 38 and 49 put single opaque pixels
            // inside clear runs too.
            if (sparse && x % 11 == 5) pixel |= 0xFF000000u;
            // and whole runs of opaque ones, which are laid as they are.
            if (sparse && y % 4 == 1 && x >= 16 && x < 40) pixel |= 0xFF000000u;
            row[x] = pixel;
        }
    }
    return image;
}

// A part laid on a picture lays each pixel as SourceOver does, and laid only within the reach of
// each row's paint it comes out the same.
TEST(StagePixelWork, BlendingAPartLaysEachPixelAsSourceOverDoes) {
    std::mt19937 random(7);
    // The whole picture, an inner part, a narrow full-height column, and one that reaches past the
    // right and bottom edges and has to be cut to the picture.
    const QRect parts[] = {QRect(0, 0, 53, 17), QRect(3, 2, 41, 9), QRect(13, 0, 7, 17), QRect(50, 5, 10, 40)};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const bool sparse : {false, true})
            for (const QRect& part : parts) {
                SCOPED_TRACE(testing::Message() << "format " << format << " sparse " << sparse << " part " << part.x()
                                                << "," << part.y() << " " << part.width() << "×" << part.height());
                const QImage under = randomPicture(random, format, false);
                QImage over = randomPicture(random, QImage::Format_ARGB32_Premultiplied, sparse);
                // Clear rows and clear ends of rows, which the rows' reaches pass over.
                if (sparse)
                    for (int y = 0; y < over.height(); ++y)
                        for (int x = 0; x < over.width(); ++x)
                            if ((y >= 4 && y <= 6) || x < 10 || x > 44 - y) over.setPixel(x, y, 0);
                // `under` is needed unchanged afterwards to work out each expected pixel, so the
                // blending has to write to these copies alone.
                QImage laid = under, laidInReach = under;
                blendPicturePart(laid, over, part);
                // The reaches tell the blend which stretch of each row holds paint. One too short
                // would drop pixels, and the comparison with `laid` would show it.
                blendPicturePart(laidInReach, over, part, rowReaches(over));
                EXPECT_EQ(laidInReach, laid);
                // Counted and checked once for each picture, so a broken blend gives one failure
                // and not one for each pixel.
                int wrong = 0;
                for (int y = 0; y < under.height(); ++y)
                    for (int x = 0; x < under.width(); ++x) {
                        const uint32_t was = reinterpret_cast<const uint32_t*>(under.constScanLine(y))[x];
                        const uint32_t on = reinterpret_cast<const uint32_t*>(over.constScanLine(y))[x];
                        // Pixels outside the part must keep their old value, so writing too far
                        // counts as wrong just as a bad blend does.
                        const uint32_t expected = part.contains(x, y) ? laidPixel(was, on) : was;
                        if (reinterpret_cast<const uint32_t*>(laid.constScanLine(y))[x] != expected) ++wrong;
                    }
                EXPECT_EQ(wrong, 0);
            }
}

// A smaller picture laid at a place: each of its pixels on the one under it, within the part and
// the picture, wherever it reaches past an edge.
TEST(StagePixelWork, LayingASmallPictureAtAPlaceLaysEachOfItsPixels) {
    std::mt19937 random(11);
    struct Case {
        QPoint at;
        QRect part;
    };
    // The small picture is 19 by 11. At (-6, -2) its last 13 columns and 9 rows remain; at (40,
    // 10) its first 13 columns and 7 rows do. At (60, 2) nothing remains, and the ground must come
    // out unchanged.
    const Case cases[] = {
        {QPoint(4, 3), QRect(0, 0, 53, 17)},     // within
        {QPoint(-6, -2), QRect(0, 0, 53, 17)},   // past the top left
        {QPoint(40, 10), QRect(0, 0, 53, 17)},   // past the bottom right
        {QPoint(10, 1), QRect(12, 4, 9, 5)},     // cut by the part
        {QPoint(60, 2), QRect(0, 0, 53, 17)},    // wholly outside
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "format " << format << " at " << c.at.x() << "," << c.at.y());
            const QImage under = randomPicture(random, format, false);
            const QImage over = randomPicture(random, QImage::Format_ARGB32_Premultiplied, true).copy(0, 0, 19, 11);
            QImage laid = under;
            blendPictureAt(laid, over, c.at, c.part);
            int wrong = 0;
            for (int y = 0; y < under.height(); ++y)
                for (int x = 0; x < under.width(); ++x) {
                    const uint32_t was = reinterpret_cast<const uint32_t*>(under.constScanLine(y))[x];
                    // The same pixel counted from the small picture's corner. It can be negative
                    // or too large, so `covered` is tested before any row of `over` is read.
                    const QPoint in = QPoint(x, y) - c.at;
                    const bool covered = c.part.contains(x, y) && over.rect().contains(in);
                    const uint32_t expected =
                        covered ? laidPixel(was, reinterpret_cast<const uint32_t*>(over.constScanLine(in.y()))[in.x()]) : was;
                    if (reinterpret_cast<const uint32_t*>(laid.constScanLine(y))[x] != expected) ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
}

// Cells painted as a scene paints them come out as cells each given their own pen and brush.
TEST(StagePixelWork, CellsPaintAsEachWithItsOwnPenAndBrush) {
    const QColor warm = QColor::fromRgbF(1, 0.5f, 0.1f, 0.8f), cold = QColor::fromRgbF(0.2f, 0.1f, 0.8f, 0.6f);
    // One colour throughout, a change at each cell, two runs, and close shades: between them they
    // cover neighbours that could share a pen and brush and neighbours that must not.
    const std::vector<std::vector<QColor>> colourings = {
        {warm, warm, warm, warm, warm, warm},
        {warm, cold, warm, cold, warm, cold},
        {warm, warm, warm, cold, cold, cold},
        {warm, warm.darker(), warm.lighter(), warm, cold, cold},
    };
    for (size_t c = 0; c < colourings.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "colouring " << c);
        StageScene scene;
        std::vector<QPolygonF> cells;
        for (int i = 0; i < 6; ++i) {
            // Each cell starts at the x where the one before it ends, 4.3, 14.0, 23.7 and so on.
            // The colours are translucent, so paint laid twice along a shared edge, or in another
            // order, changes the result.
            const double x = 4.3 + i * 9.7, skew = i * 0.8;
            cells.push_back(QPolygonF({QPointF(x, 3.2 + skew), QPointF(x + 9.7, 3.9 + skew), QPointF(x + 9.7, 27.4 - skew),
                                       QPointF(x, 26.1 - skew)}));
            scene.cell(cells.back(), colourings[c][size_t(i)], 0.6);
        }
        QImage painted(70, 32, QImage::Format_RGB32), expected(70, 32, QImage::Format_RGB32);
        painted.fill(QColor(20, 28, 36));
        expected.fill(QColor(20, 28, 36));
        {
            // The painter lives in its own block so that it has finished with the image before the
            // comparison.
            QPainter p(&painted);
            p.setRenderHint(QPainter::Antialiasing, true);
            paintScene(p, scene);
        }
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing, true);
            for (size_t i = 0; i < cells.size(); ++i) {
                // Each cell has an outline of its own colour as well as a fill; this pen spells
                // out the 0.6 outline that scene.cell was given above.
                QPen pen(colourings[c][i], 0.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                pen.setMiterLimit(10);
                p.setPen(pen);
                p.setBrush(colourings[c][i]);
                p.drawPolygon(cells[i]);
            }
        }
        // Equal to the last pixel, with no tolerance: sharing pens and brushes between cells may
        // save work but not change the picture.
        EXPECT_EQ(painted, expected);
    }
}

// A picture with smooth colour and alpha, as a thumbnail has: a bilinear sample of it depends
// little on how finely the weights are rounded.
QImage smoothPicture(QImage::Format format) {
    QImage image(40, 24, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha climbs from 120 to 237 across the 40 columns, and the colours stay within 44
            // to 235, so nothing wraps or clips.
            const int alpha = format == QImage::Format_RGB32 ? 255 : 120 + 3 * x;
            const int r = 40 + 5 * x, g = 30 + 8 * y, b = 200 - 4 * x;
            // Colours are multiplied by alpha before they are stored, as the premultiplied format
            // expects: a red of 40 at alpha 120 is written as 18. At alpha 255 they stay as they
            // are.
            image.setPixel(x, y, qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha));
        }
    return image;
}

// Red climbs by 7 a column and starts over after column 36, going from 252 to 3; green does the
// same down the rows in steps of 5.
QImage stripedGround(QImage::Format format) {
    QImage ground(120, 90, format);
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, 90, format == QImage::Format_RGB32 ? 255 : 200) |
                                      (format == QImage::Format_RGB32 ? 0xFF000000u : 0));
    return ground;
}

// Channel differences between two pictures of one size: the largest, and how many pixels differ by
// more than `small`.
std::pair<int, int> differences(const QImage& a, const QImage& b, int small) {
    // Both pictures must have the same size, as the loops follow `a`. A `small` of 0 makes the
    // second number the count of all pixels that differ, which the tests use to check that
    // something was drawn.
    int largest = 0, many = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            largest = std::max(largest, d);
            if (d > small) ++many;
        }
    return {largest, many};
}

// A picture drawn on the calling thread looks as QPainter draws it smooth: the same inside, within
// a few levels at the antialiased edges, and nothing outside the part.
TEST(StagePixelWork, SmoothPicturesDrawAsQPainterDrawsThem) {
    struct Case {
        const char* name;
        QTransform square;  // the unit square onto the ground's pixels
        QPolygonF within;
        QRect part;
        double opacity;
    };
    const QPolygonF slanted({QPointF(14.2, 20.5), QPointF(96.7, 9.3), QPointF(104.1, 70.8), QPointF(20.4, 80.2)});
    const QPolygonF cropped({QPointF(30.5, 12.25), QPointF(80.75, 12.25), QPointF(80.75, 75.5), QPointF(30.5, 75.5)});
    // The first square reaches from (10.3, 12.7) to (100.3, 72.7), so the 40 by 24 picture is
    // enlarged over two times; the second shrinks it to 23 by 14. The fractions keep the edges off
    // pixel borders. An empty outline means the picture is not cut, and the last part runs past
    // the 120 by 90 ground.
    const Case cases[] = {
        {"enlarged, no outline", QTransform(90, 0, 0, 60, 10.3, 12.7), {}, QRect(0, 0, 120, 90), 1},
        {"made smaller, faded", QTransform(23, 0, 0, 14, 40.5, 30.5), {}, QRect(0, 0, 120, 90), 0.6},
        {"turned and sheared", QTransform(70, 25, -20, 50, 30, 5), {}, QRect(0, 0, 120, 90), 1},
        {"within a face", QTransform(110, -8, 10, 75, 4, 14), slanted, QRect(0, 0, 120, 90), 0.6},
        {"cropped, in a part", QTransform(110, 0, 0, 75, 2, 6), cropped, QRect(37, 20, 31, 45), 1},
        {"a part past the edge", QTransform(100, 0, 0, 70, 5, 5), slanted, QRect(90, 60, 80, 80), 0.8},
    };
    for (const QImage::Format ground : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", ground " << ground << ", picture " << format);
                const QImage picture = smoothPicture(format);
                const QImage under = stripedGround(ground);
                QImage byQt = under;
                {
                    QPainter painter(&byQt);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                    // Set before the transform, so the part is read in the ground's pixels and not
                    // in units of the square.
                    painter.setClipRect(c.part);
                    if (!c.within.isEmpty()) {
                        QPainterPath outline;
                        outline.addPolygon(c.within);
                        outline.closeSubpath();
                        // Intersects, so the picture stays inside both the part and the outline.
                        // Replacing the clip would let it out of the part.
                        painter.setClipPath(outline, Qt::IntersectClip);
                    }
                    painter.setOpacity(c.opacity);
                    painter.setTransform(c.square);
                    painter.drawImage(QRectF(0, 0, 1, 1), picture);
                }
                // Has to be a copy of its own: drawSmoothPicture returns false for a picture that
                // shares its pixels with another, as the next test checks, and a plain assignment
                // would share them with `under`.
                QImage drawn = under.copy();
                ASSERT_TRUE(drawSmoothPicture(drawn, picture, c.square, c.within, c.opacity, c.part));
                // No tolerance outside the part, where even one level of change counts.
                int outside = 0;
                for (int y = 0; y < under.height(); ++y)
                    for (int x = 0; x < under.width(); ++x)
                        if (!c.part.contains(x, y) && drawn.pixel(x, y) != under.pixel(x, y)) ++outside;
                EXPECT_EQ(outside, 0);
                const auto [largest, many] = differences(drawn, byQt, 6);
                // Only the corners' pixels differ by more than a few levels, and none by much.
                EXPECT_LE(largest, 32);
                EXPECT_LE(many, 8);
                // Without this a routine that returned true and drew nothing could slip through
                // wherever Qt's result is close to the ground.
                EXPECT_GT(differences(drawn, under, 0).second, 0);
            }
}

TEST(StagePixelWork, SmoothPicturesLeaveWhatTheyCannotDrawToQPainter) {
    const QImage picture = smoothPicture(QImage::Format_RGB32);
    const QTransform square(50, 0, 0, 40, 10, 10);
    QImage ground = stripedGround(QImage::Format_RGB32);
    // A deep copy, which leaves `ground` the sole owner of its pixels. If it were shared, the
    // checks below could come out false for that reason and not for their own.
    const QImage before = ground.copy();
    // The corner at (30, 25) is a dent in the right side.
    const QPolygonF notConvex({QPointF(10, 10), QPointF(60, 10), QPointF(30, 25), QPointF(60, 50), QPointF(10, 50)});
    EXPECT_FALSE(drawSmoothPicture(ground, picture, square, notConvex, 1, ground.rect()));
    // The 0.01 in the third place makes this a perspective transform; the one after it flattens
    // the square to a single point.
    EXPECT_FALSE(drawSmoothPicture(ground, picture, QTransform(50, 0, 0.01, 0, 40, 0, 10, 10, 1), {}, 1, ground.rect()));
    EXPECT_FALSE(drawSmoothPicture(ground, picture, QTransform(0, 0, 0, 0, 5, 5), {}, 1, ground.rect()));
    // The same picture, but with colours not multiplied by alpha.
    EXPECT_FALSE(drawSmoothPicture(ground, picture.convertToFormat(QImage::Format_ARGB32), square, {}, 1, ground.rect()));
    {
        // Holds a second reference to the ground's pixels for the length of this block. It has to
        // be gone before the calls below, which expect true.
        const QImage shared = ground;
        EXPECT_FALSE(drawSmoothPicture(ground, picture, square, {}, 1, ground.rect()));
    }
    // A refusal must come before the first pixel is written, so that the caller can still draw the
    // whole picture with QPainter.
    EXPECT_EQ(ground, before);
    // Nothing to draw is drawn, and is done.
    const QPolygonF line({QPointF(10, 10), QPointF(60, 10), QPointF(110, 10)});
    // Three corners on one line enclose no area, and an opacity of 0 shows nothing. True here
    // means the work is finished, so a caller has no need to turn to QPainter.
    EXPECT_TRUE(drawSmoothPicture(ground, picture, square, line, 1, ground.rect()));
    EXPECT_TRUE(drawSmoothPicture(ground, picture, square, {}, 0, ground.rect()));
    EXPECT_EQ(ground, before);
}

// A scene's picture painted through a painter that scales to a sharper picture and clips to a part
// lands where QPainter would put it.
TEST(StagePixelWork, ScenePicturesFollowThePaintersScaleAndPart) {
    const QImage picture = smoothPicture(QImage::Format_RGB32);
    QPainterPath face;
    face.addPolygon(QPolygonF({QPointF(8, 6), QPointF(50, 4), QPointF(52, 40), QPointF(9, 41)}));
    face.closeSubpath();
    StageScene scene;
    scene.image(picture, QTransform(48, 2, 1, 38, 5, 4), face, 0.7);
    const QRect part(20, 10, 70, 60);
    // Paints on a fresh ground each time, with the same hint, clip and scale, so the two results
    // differ solely in who lays the picture.
    const auto painted = [&](bool byScene) {
        QImage image = stripedGround(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Comes before the scaling, so the part counts the image's own pixels while the face and
        // the square are doubled.
        painter.setClipRect(part);
        painter.scale(2, 2);
        if (byScene) {
            paintScene(painter, scene);
        } else {
            painter.setClipPath(face, Qt::IntersectClip);
            painter.setOpacity(0.7);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The `true` multiplies this onto the scale already set. The square's corner at (5, 4)
            // therefore lands at pixel (10, 8); without it the scale of 2 would be lost.
            painter.setTransform(QTransform(48, 2, 1, 38, 5, 4), true);
            painter.drawImage(QRectF(0, 0, 1, 1), picture);
        }
        return image;
    };
    const QImage byScene = painted(true), byQt = painted(false);
    const auto [largest, many] = differences(byScene, byQt, 6);
    EXPECT_LE(largest, 32);
    EXPECT_LE(many, 8);
    // At least a thousand changed pixels, so a scene that dropped the picture or clipped it all
    // away fails.
    EXPECT_GT(differences(byScene, stripedGround(QImage::Format_ARGB32_Premultiplied), 0).second, 1000);
}


// Convex faces and their outlines painted by a scene look as QPainter paints them, and what is not
// convex is painted by QPainter itself.
TEST(StagePixelWork, ConvexFacesAndOutlinesPaintAsQPainterPaintsThem) {
    const auto closed = [](const QPolygonF& corners) {
        QPainterPath path;
        path.addPolygon(corners);
        path.closeSubpath();
        return path;
    };
    const QPainterPath face = closed({QPointF(12.3, 8.6), QPointF(96.2, 14.1), QPointF(90.7, 70.4), QPointF(15.1, 66.8)});
    // The corner at (110, 40) measures about 19 degrees, which makes its mitre roughly 6 times the
    // line's width. That is under the limit of 10, so the tip stays pointed and the scene has to
    // draw it so.
    const QPainterPath sharp = closed({QPointF(10, 10), QPointF(110, 40), QPointF(10, 44)});
    // The corner at (60, 30) dips into the top edge, which sends this shape down the QPainter
    // path.
    const QPainterPath notConvex =
        closed({QPointF(10, 10), QPointF(60, 30), QPointF(110, 10), QPointF(110, 80), QPointF(10, 80)});
    struct Case {
        const char* name;
        QPainterPath path;
        bool outline;
        double width;
        QColor color;
        double scale;
    };
    const Case cases[] = {
        {"a faint face", face, false, 1, QColor(34, 211, 238, 18), 1},
        {"an opaque face, twice as sharp", face, false, 1, QColor(28, 38, 51), 2},
        {"a 1.2 outline", face, true, 1.2, QColor(106, 124, 142), 1},
        {"a 2.5 outline, twice as sharp", face, true, 2.5, QColor(34, 211, 238, 200), 2},
        {"an outline with a sharp corner", sharp, true, 2, QColor(250, 180, 40), 1},
        {"a face that is not convex", notConvex, false, 1, QColor(250, 180, 40, 120), 1},
        {"its outline", notConvex, true, 1.2, QColor(250, 180, 40), 1},
    };
    const QRect part(5, 5, 200, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageScene scene;
        if (c.outline) scene.stroke(c.path, c.color, c.width);
        else scene.fill(c.path, c.color);
        const auto painted = [&](bool byScene) {
            // Doubled to 240 by 180 so that the cases at scale 2 still fit: the face's right
            // corner at 96.2 lands at 192.4.
            QImage image = stripedGround(QImage::Format_RGB32).scaled(240, 180);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // Cuts in image pixels, as it is set before the scale.
            painter.setClipRect(part);
            painter.scale(c.scale, c.scale);
            if (byScene) {
                paintScene(painter, scene);
            } else if (c.outline) {
                QPen pen(c.color, c.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                // Has to match what a scene's stroke uses. Qt's default limit of 2 would cut the
                // sharp corner short.
                pen.setMiterLimit(10);
                painter.strokePath(c.path, pen);
            } else {
                painter.fillPath(c.path, c.color);
            }
            return image;
        };
        const QImage byScene = painted(true), byQt = painted(false);
        // Edge pixels may be rounded differently: up to 12 of them may be more than 8 levels
        // apart, and none more than 48.
        const auto [largest, many] = differences(byScene, byQt, 8);
        EXPECT_LE(largest, 48);
        EXPECT_LE(many, 12);
        // Compared with a ground made anew; even the faint face, at an alpha of 18, has to change
        // over a hundred pixels.
        EXPECT_GT(differences(byScene, stripedGround(QImage::Format_RGB32).scaled(240, 180), 0).second, 100);
    }
}

TEST(StagePixelWork, GlowsPaintAsQPainterPaintsThem) {
    struct Case {
        const char* name;
        QPointF centre;
        double radius;
        QColor colour;
        double scale;
        QImage::Format format;
    };
    // The last glow spans x -22 to 38 and y -18 to 42, so the part, which starts at 5, cuts it on
    // the left and at the top. At scale 2 the halo becomes a disc with a radius of 36 pixels.
    const Case cases[] = {
        {"a haze cloud", QPointF(60.3, 50.7), 31.2, QColor(255, 255, 255, 41), 1, QImage::Format_RGB32},
        {"a bright halo, twice as sharp", QPointF(40.5, 30.2), 18, QColor(255, 120, 30, 200), 2, QImage::Format_RGB32},
        {"a halo on a layer", QPointF(70, 44.4), 25.5, QColor(40, 200, 255, 102), 1, QImage::Format_ARGB32_Premultiplied},
        {"a glow the part cuts", QPointF(8, 12), 30, QColor(255, 255, 255, 255), 1, QImage::Format_RGB32},
    };
    const QRect part(5, 5, 200, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRadialGradient glow(c.centre, c.radius);
        glow.setColorAt(0, c.colour);
        // The same colour at alpha 0, so the glow thins out to nothing at the radius, just where
        // the disc that carries it ends. A colour left over there would show as a rim.
        QColor clear = c.colour;
        clear.setAlpha(0);
        glow.setColorAt(1, clear);
        QPainterPath disc;
        disc.addEllipse(c.centre, c.radius, c.radius);
        StageScene scene;
        scene.fill(disc, glow);
        // The ground takes the case's format, so the halo on a layer is blended onto pixels that
        // are themselves translucent.
        const QImage ground = c.format == QImage::Format_RGB32
                                  ? stripedGround(QImage::Format_RGB32).scaled(240, 180)
                                  : stripedGround(QImage::Format_ARGB32_Premultiplied).scaled(240, 180);
        const auto painted = [&](bool byScene) {
            // A copy, so that `ground` stays clean for the second painting and for the last check.
            QImage image = ground.copy();
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setClipRect(part);
            painter.scale(c.scale, c.scale);
            if (byScene) paintScene(painter, scene);
            else painter.fillPath(disc, glow);
            return image;
        };
        const QImage byScene = painted(true), byQt = painted(false);
        const auto [largest, many] = differences(byScene, byQt, 3);
        EXPECT_LE(largest, 4);
        // `many` counts pixels more than 3 levels apart, so zero holds the whole glow, rim
        // included, to 3 levels. Faces and pictures are allowed a few stray edge pixels; a glow
        // has faded out by its edge and gets none.
        EXPECT_EQ(many, 0);
        EXPECT_GT(differences(byScene, ground, 0).second, 100);
    }
}

}  // namespace lumora::pixelwork
