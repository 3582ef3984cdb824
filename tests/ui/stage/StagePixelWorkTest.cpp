#include <cstdint>
#include <random>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <gtest/gtest.h>

#include "ui/stage/view/PictureParts.h"
#include "ui/stage/view/StageScene.h"

namespace lumora::pixelwork {

// One pixel laid as Qt's SourceOver lays a premultiplied one: each channel of `to` times
// (255 − alpha)/255 rounded as Qt rounds it, then `over` added.
uint32_t laidPixel(uint32_t to, uint32_t over) {
    const uint32_t alpha = over >> 24;
    if (alpha == 255) return over;
    if (over == 0) return to;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t t = (to >> shift & 0xFF) * (255 - alpha);
        out |= ((t + (t >> 8) + 0x80) >> 8 & 0xFF) << shift;
    }
    return over + out;
}

QImage randomPicture(std::mt19937& random, QImage::Format format, bool sparse) {
    QImage image(53, 17, format);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t alpha = std::uniform_int_distribution<uint32_t>(0, 255)(random);
            uint32_t pixel = alpha << 24;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= std::uniform_int_distribution<uint32_t>(0, alpha)(random) << shift;
            if (format == QImage::Format_RGB32) pixel |= 0xFF000000u;
            // Runs of clear pixels, whole opaque ones and partly covered ones side by side.
            if (sparse && (x / 9 + y) % 3 == 0) pixel = 0;
            if (sparse && x % 11 == 5) pixel |= 0xFF000000u;
            row[x] = pixel;
        }
    }
    return image;
}

TEST(StagePixelWork, BlendingAPartLaysEachPixelAsSourceOverDoes) {
    std::mt19937 random(7);
    const QRect parts[] = {QRect(0, 0, 53, 17), QRect(3, 2, 41, 9), QRect(13, 0, 7, 17), QRect(50, 5, 10, 40)};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const bool sparse : {false, true})
            for (const QRect& part : parts) {
                SCOPED_TRACE(testing::Message() << "format " << format << " sparse " << sparse << " part " << part.x()
                                                << "," << part.y() << " " << part.width() << "×" << part.height());
                const QImage under = randomPicture(random, format, false);
                const QImage over = randomPicture(random, QImage::Format_ARGB32_Premultiplied, sparse);
                QImage laid = under;
                blendPicturePart(laid, over, part);
                int wrong = 0;
                for (int y = 0; y < under.height(); ++y)
                    for (int x = 0; x < under.width(); ++x) {
                        const uint32_t was = reinterpret_cast<const uint32_t*>(under.constScanLine(y))[x];
                        const uint32_t on = reinterpret_cast<const uint32_t*>(over.constScanLine(y))[x];
                        const uint32_t expected = part.contains(x, y) ? laidPixel(was, on) : was;
                        if (reinterpret_cast<const uint32_t*>(laid.constScanLine(y))[x] != expected) ++wrong;
                    }
                EXPECT_EQ(wrong, 0);
            }
}

// Cells painted as a scene paints them come out as cells each given their own pen and brush.
TEST(StagePixelWork, CellsPaintAsEachWithItsOwnPenAndBrush) {
    const QColor warm = QColor::fromRgbF(1, 0.5f, 0.1f, 0.8f), cold = QColor::fromRgbF(0.2f, 0.1f, 0.8f, 0.6f);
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
            const double x = 4.3 + i * 9.7, skew = i * 0.8;
            cells.push_back(QPolygonF({QPointF(x, 3.2 + skew), QPointF(x + 9.7, 3.9 + skew), QPointF(x + 9.7, 27.4 - skew),
                                       QPointF(x, 26.1 - skew)}));
            scene.cell(cells.back(), colourings[c][size_t(i)], 0.6);
        }
        QImage painted(70, 32, QImage::Format_RGB32), expected(70, 32, QImage::Format_RGB32);
        painted.fill(QColor(20, 28, 36));
        expected.fill(QColor(20, 28, 36));
        {
            QPainter p(&painted);
            p.setRenderHint(QPainter::Antialiasing, true);
            paintScene(p, scene);
        }
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing, true);
            for (size_t i = 0; i < cells.size(); ++i) {
                QPen pen(colourings[c][i], 0.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
                pen.setMiterLimit(10);
                p.setPen(pen);
                p.setBrush(colourings[c][i]);
                p.drawPolygon(cells[i]);
            }
        }
        EXPECT_EQ(painted, expected);
    }
}

}  // namespace lumora::pixelwork
