#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "ui/stage/view/ConvexCover.h"
#include "ui/stage/view/LightRaster.h"
#include "ui/stage/view/StageScene.h"

using namespace lumora;

namespace {

QImage blankLight() {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The share of pixels that differ by more than 3 in some channel, and the mean difference of all
// channels.
std::pair<double, double> differenceOf(const QImage& a, const QImage& b) {
    int off = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            int most = 0;
            for (int shift : {0, 8, 16, 24}) {
                const int d = std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF));
                most = std::max(most, d);
                sum += d;
            }
            off += most > 3 ? 1 : 0;
        }
    const double pixels = a.width() * a.height();
    return {off / pixels, sum / (pixels * 4)};
}

// `brush` added over `shape` as the stage's light layer adds it with Qt.
QImage addedByQt(const std::vector<QPointF>& shape, const QBrush& brush) {
    QImage image = blankLight();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.fillPath(closedPath(shape), brush);
    return image;
}

// The largest difference of any channel, 5 pixels in from the picture's edges.
int worstInside(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 5; y < a.height() - 5; ++y)
        for (int x = 5; x < a.width() - 5; ++x)
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int(a.pixel(x, y) >> shift & 0xFF) - int(b.pixel(x, y) >> shift & 0xFF)));
    return worst;
}

}  // namespace

TEST(StageLightRaster, FillsAsQPainterAddsLight) {
    std::vector<QPointF> ellipse;
    for (int k = 0; k < 24; ++k) ellipse.emplace_back(80 + 70 * std::cos(k * M_PI / 12), 60 + 40 * std::sin(k * M_PI / 12));
    const std::vector<std::pair<const char*, std::vector<QPointF>>> shapes = {
        {"shaft", {{70.3, 2.2}, {150.6, 118.9}, {20.1, 110.4}}},
        {"pool", ellipse},
        {"sliver", {{5, 100}, {155, 96.5}, {155, 97.5}}},
        {"past the edges", {{-40, -30}, {200, 10}, {90, 170}}},
    };
    QLinearGradient shaft(QPointF(70, 2), QPointF(90, 115));
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) shaft.setColorAt(t, lightColor({0.3, 0.6, 1}, 0.5 * (1 - 0.75 * t)));
    QRadialGradient pool(QPointF(80, 60), 70);
    pool.setColorAt(0, lightColor({1, 0.2, 0.6}, 0.85));
    pool.setColorAt(0.5, lightColor({1, 0.2, 0.6}, 0.35));
    pool.setColorAt(1, lightColor({1, 0.2, 0.6}, 0.05));
    const std::vector<std::pair<const char*, QBrush>> brushes = {
        {"solid", QBrush(lightColor({1, 0.8, 0.5}, 0.6))}, {"linear", QBrush(shaft)}, {"radial", QBrush(pool)}};
    for (const auto& [shapeName, corners] : shapes)
        for (const auto& [brushName, brush] : brushes) {
            SCOPED_TRACE(std::string(shapeName) + ", " + brushName);
            // Twice over a grey ground, so that the sum and its saturation are compared too.
            QImage byQt = blankLight(), byRaster = blankLight();
            byQt.fill(QColor(90, 90, 90, 255));
            byRaster.fill(QColor(90, 90, 90, 255));
            {
                QPainter p(&byQt);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.setCompositionMode(QPainter::CompositionMode_Plus);
                p.fillPath(closedPath(corners), brush);
                p.fillPath(closedPath(corners), brush);
            }
            ASSERT_TRUE(LightRaster::addConvex(byRaster, corners, brush));
            ASSERT_TRUE(LightRaster::addConvex(byRaster, corners, brush));
            // Inside the shape they agree; along its edges the coverage may step by one of eight
            // sample lines where Qt measures the area exactly.
            const auto [off, mean] = differenceOf(byQt, byRaster);
            EXPECT_LT(off, 0.03);
            EXPECT_LT(mean, 0.5);
        }
}

TEST(StageLightRaster, DrawsAtAScaleAndTakesOnlyWhatItCan) {
    // Half size: the same shape given in full-size points lands on the same pixels.
    const std::vector<QPointF> big = {{20, 20}, {300, 20}, {300, 220}, {20, 220}};
    QImage half = blankLight();
    ASSERT_TRUE(LightRaster::addConvex(half, big, QBrush(lightColor({1, 1, 1}, 1)), 0.5));
    EXPECT_EQ(qAlpha(half.pixel(80, 60)), 255);
    EXPECT_EQ(qAlpha(half.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(half.pixel(155, 115)), 0);
    EXPECT_EQ(qAlpha(half.pixel(10, 60)), 255);  // the edge at 10 is whole: its pixel starts there

    QPainterPath curved;
    curved.addEllipse(QPointF(50, 50), 20, 10);
    EXPECT_FALSE(convexCorners(curved).has_value());
    const std::vector<QPointF> dart = {{0, 0}, {40, 20}, {0, 40}, {10, 20}};
    EXPECT_FALSE(convexCorners(closedPath(dart)).has_value());
    EXPECT_EQ(convexCorners(closedPath(big))->size(), 4u);
    QRadialGradient offCentre(QPointF(50, 50), 30, QPointF(40, 50));
    EXPECT_FALSE(LightRaster::takes(QBrush(offCentre)));
    EXPECT_FALSE(LightRaster::takes(QBrush(Qt::Dense4Pattern)));
    QImage other(10, 10, QImage::Format_RGB32);
    EXPECT_FALSE(LightRaster::addConvex(other, big, QBrush(Qt::white)));
    // Points that are not numbers draw nothing and do not fail.
    QImage untouched = blankLight();
    EXPECT_TRUE(LightRaster::addConvex(untouched, {{0, 0}, {NAN, 5}, {9, 9}}, QBrush(Qt::white)));
    EXPECT_EQ(qAlpha(untouched.pixel(3, 3)), 0);
}

// Each pixel takes the share of its square the shape covers, measured exactly: edges at a quarter,
// rows cut by the top, slivers narrower than a pixel, corners inside a row.
TEST(StageLightRaster, CoversEachPixelByItsShareOfTheShape) {
    struct Case {
        const char* name;
        std::vector<QPointF> corners;
        QPoint pixel;
        double share;
    };
    const std::vector<Case> cases = {
        {"left edge a quarter in", {{10.25, 2}, {40, 2}, {40, 30}, {10.25, 30}}, {10, 10}, 0.75},
        {"right edge a quarter in", {{10.25, 2}, {40.25, 2}, {40.25, 30}, {10.25, 30}}, {40, 10}, 0.25},
        {"inside", {{10.25, 2}, {40.25, 2}, {40.25, 30}, {10.25, 30}}, {25, 10}, 1},
        {"top row cut in half", {{2, 5.5}, {60, 5.5}, {60, 30}, {2, 30}}, {30, 5}, 0.5},
        {"bottom row cut at a quarter", {{2, 5}, {60, 5}, {60, 30.25}, {2, 30.25}}, {30, 30}, 0.25},
        {"one row a quarter high", {{2, 5.5}, {60, 5.5}, {60, 5.75}, {2, 5.75}}, {30, 5}, 0.25},
        {"upright sliver", {{3.25, 2}, {3.5, 2}, {3.5, 30}, {3.25, 30}}, {3, 10}, 0.25},
        {"diagonal through the centre", {{0, 0}, {40, 0}, {0, 40}}, {19, 20}, 0.5},
        {"beyond the diagonal", {{0, 0}, {40, 0}, {0, 40}}, {20, 20}, 0},
        {"triangle within a pixel", {{5.1, 5.1}, {5.9, 5.1}, {5.1, 5.9}}, {5, 5}, 0.32},
        {"diamond's corner inside a row", {{30, 10}, {40.5, 20.5}, {30, 31}, {19.5, 20.5}}, {40, 20}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = blankLight();
        ASSERT_TRUE(LightRaster::addConvex(image, c.corners, QBrush(Qt::white)));
        EXPECT_NEAR(qAlpha(image.pixel(c.pixel)), c.share * 255, 1.5);
    }
}

// The coverage summed over the picture is the shape's area: nothing is counted twice or lost where
// sides bend within a row or the shape is narrower than a pixel.
TEST(StageLightRaster, AddsAsMuchLightAsTheShapeHasArea) {
    std::vector<QPointF> pool, flat;
    for (int k = 0; k < 48; ++k) {
        pool.emplace_back(80.3 + 55 * std::cos(k * M_PI / 24), 60.1 + 37 * std::sin(k * M_PI / 24));
        flat.emplace_back(80 + 70 * std::cos(k * M_PI / 24), 60.4 + 2.2 * std::sin(k * M_PI / 24));
    }
    const std::vector<std::pair<const char*, std::vector<QPointF>>> shapes = {
        {"pool", pool},
        {"flat pool", flat},
        {"shaft", {{70.3, 2.2}, {150.6, 118.9}, {20.1, 110.4}}},
        {"needle", {{10.2, 10.7}, {150.9, 11.1}, {10.2, 11.0}}},
        {"tilted square", {{60, 20.3}, {100.7, 60}, {60, 100.9}, {19.8, 60}}},
    };
    for (const auto& [name, corners] : shapes) {
        SCOPED_TRACE(name);
        double area = 0;
        for (size_t i = 0; i < corners.size(); ++i) {
            const QPointF& p = corners[i];
            const QPointF& q = corners[(i + 1) % corners.size()];
            area += p.x() * q.y() - q.x() * p.y();
        }
        area = std::abs(area) / 2;
        QImage image = blankLight();
        ASSERT_TRUE(LightRaster::addConvex(image, corners, QBrush(Qt::white)));
        double sum = 0, pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                sum += a / 255.0;
                pixels += a > 0 ? 1 : 0;
            }
        // Each pixel's share is rounded to a 256th.
        EXPECT_NEAR(sum, area, 0.005 * area + pixels / 256.0);
    }
}

// Linear gradients are stepped along runs of pixels between stops; across a stop, the pad at either
// end and any direction they match Qt's own fill inside the shape.
TEST(StageLightRaster, LinearGradientsMatchQtAcrossStopsAndPads) {
    struct Case {
        const char* name;
        QPointF start, end;
    };
    const std::vector<Case> cases = {
        {"across, padded both sides", {50, 0}, {90, 0}},
        {"across, steep", {60, 0}, {68, 0}},
        {"across, right to left", {150, 0}, {10, 0}},
        {"down the shape", {0, 5}, {0, 115}},
        {"diagonal", {10, 10}, {140, 100}},
        {"almost upright", {80, 5}, {82, 115}},
    };
    const std::vector<QPointF> box = {{3.5, 3.5}, {156.5, 3.5}, {156.5, 116.5}, {3.5, 116.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLinearGradient g(c.start, c.end);
        g.setColorAt(0, lightColor({0.3, 0.6, 1}, 0.9));
        g.setColorAt(0.25, lightColor({0.3, 0.6, 1}, 0.2));
        g.setColorAt(0.5, lightColor({0.3, 0.6, 1}, 0.7));
        g.setColorAt(1, lightColor({0.3, 0.6, 1}, 0.05));
        QImage byRaster = blankLight();
        ASSERT_TRUE(LightRaster::addConvex(byRaster, box, QBrush(g)));
        const int worst = worstInside(addedByQt(box, QBrush(g)), byRaster);
        // Qt reads a finer table than the filler's 256 entries.
        EXPECT_LE(worst, 3);
    }
}

// Radial gradients read by distance match Qt's fill near the centre, across a stop and past the rim.
TEST(StageLightRaster, RadialGradientsMatchQtNearTheCentreStopsAndRim) {
    struct Case {
        const char* name;
        QPointF centre;
        double radius;
    };
    const std::vector<Case> cases = {
        {"pool inside the shape", {80, 60}, 50},
        {"small, the rim within the shape", {40.3, 30.7}, 9},
        {"wide, centre off the shape", {-60, 200}, 260},
        {"centre on a pixel corner", {80, 60}, 120},
    };
    const std::vector<QPointF> box = {{3.5, 3.5}, {156.5, 3.5}, {156.5, 116.5}, {3.5, 116.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRadialGradient g(c.centre, c.radius);
        g.setColorAt(0, lightColor({1, 0.2, 0.6}, 0.85));
        g.setColorAt(0.5, lightColor({1, 0.2, 0.6}, 0.35));
        g.setColorAt(1, lightColor({1, 0.2, 0.6}, 0.05));
        QImage byRaster = blankLight();
        ASSERT_TRUE(LightRaster::addConvex(byRaster, box, QBrush(g)));
        const int worst = worstInside(addedByQt(box, QBrush(g)), byRaster);
        EXPECT_LE(worst, 3);
    }
}

// The light filler's shapes and the enlargement work pixel by pixel: a picture drawn in tiles is
// the picture drawn in one.
TEST(StageLightRaster, LightAddedInTilesIsTheLightAddedWhole) {
    std::vector<QPointF> pool;
    for (int k = 0; k < 24; ++k) pool.emplace_back(90 + 70 * std::cos(k * M_PI / 12), 60 + 40 * std::sin(k * M_PI / 12));
    QLinearGradient shaft(QPointF(70, 2), QPointF(90, 115));
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) shaft.setColorAt(t, lightColor({0.3, 0.6, 1}, 0.9 * (1 - 0.75 * t)));
    QRadialGradient glow(QPointF(90, 60), 70);
    glow.setColorAt(0, lightColor({1, 0.2, 0.6}, 0.85));
    glow.setColorAt(0.5, lightColor({1, 0.2, 0.6}, 0.35));
    glow.setColorAt(1, lightColor({1, 0.2, 0.6}, 0.05));
    const std::vector<std::pair<std::vector<QPointF>, QBrush>> shapes = {
        {{{70.3, 2.2}, {170.6, 118.9}, {20.1, 110.4}}, shaft},
        {pool, glow},
        {{{5, 100}, {175, 96.5}, {175, 97.5}}, QBrush(lightColor({1, 1, 1}, 0.7))},
        {{{-40, -30}, {220, 10}, {90, 170}}, shaft},
    };
    QImage whole(180, 120, QImage::Format_ARGB32_Premultiplied), tiled = whole;
    whole.fill(Qt::transparent);
    tiled.fill(Qt::transparent);
    const std::vector<QRect> tiles = {{0, 0, 37, 50}, {37, 0, 143, 50}, {0, 50, 101, 1}, {0, 51, 101, 69}, {101, 50, 79, 70}};
    for (const auto& [corners, brush] : shapes) {
        const std::optional<LightShape> shape = LightShape::make(corners, brush);
        ASSERT_TRUE(shape);
        shape->addTo(whole, whole.rect());
        for (const QRect& tile : tiles) shape->addTo(tiled, tile);
    }
    EXPECT_EQ(tiled, whole);

    for (int factor : {2, 3, 4}) {
        SCOPED_TRACE(factor);
        QImage big(whole.size() * factor, QImage::Format_RGB32), bigTiled(whole.size() * factor, QImage::Format_RGB32);
        big.fill(QColor(5, 9, 13));
        bigTiled.fill(QColor(5, 9, 13));
        LightRaster::addEnlarged(big, whole, factor, big.rect());
        for (const QRect& tile : tiles)
            LightRaster::addEnlarged(bigTiled, whole, factor, QRect(tile.topLeft() * factor, tile.size() * factor));
        EXPECT_EQ(bigTiled, big);
    }
}

// Doubled, each picture pixel gets the four light pixels round it in weights of 1 and 3 each way,
// summed in sixteenths and rounded once, held within the light at its edges, and added held at
// 255: every part, at any column, by whichever loops the processor takes.
TEST(StageLightRaster, DoublingIsTheBilinearSumOfFourPixels) {
    QImage light(61, 23, QImage::Format_ARGB32_Premultiplied);
    uint32_t seed = 12345;
    for (int y = 0; y < light.height(); ++y)
        for (int x = 0; x < light.width(); ++x) {
            seed = seed * 1103515245 + 12345;
            const uint32_t a = seed >> 24;
            // Dark stretches, which are passed over, beside lit ones.
            const bool dark = (x / 7 + y / 3) % 4 == 0;
            light.setPixel(x, y, dark ? 0 : qPremultiply(qRgba(int(seed >> 8 & 0xFF), int(seed >> 16 & 0xFF), int(a), int(a))));
        }
    const QSize size = light.size() * 2;
    QImage ground(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) ground.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, 200));
    const auto tap = [](int i, int size) {
        const int lower = i % 2 == 0 ? i / 2 - 1 : i / 2;
        const int upperWeight = i % 2 == 0 ? 3 : 1;
        return std::tuple{std::clamp(lower, 0, size - 1), std::clamp(lower + 1, 0, size - 1), upperWeight};
    };
    for (const QRect part : {QRect(QPoint(0, 0), size), QRect(3, 1, 77, 40), QRect(17, 9, 9, 5), QRect(100, 20, 22, 26)}) {
        SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " " << part.width() << "×" << part.height());
        QImage doubled = ground;
        LightRaster::addEnlarged(doubled, light, 2, part);
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                uint32_t expected = ground.pixel(x, y);
                if (part.contains(x, y)) {
                    const auto [top, bottom, down] = tap(y, light.height());
                    const auto [leftX, rightX, across] = tap(x, light.width());
                    uint32_t out = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        const auto c = [&](int px, int py) { return int(light.pixel(px, py) >> shift & 0xFF); };
                        const int row0 = (4 - across) * c(leftX, top) + across * c(rightX, top);
                        const int row1 = (4 - across) * c(leftX, bottom) + across * c(rightX, bottom);
                        const int add = ((4 - down) * row0 + down * row1 + 8) >> 4;
                        out |= uint32_t(std::min(255, int(expected >> shift & 0xFF) + add)) << shift;
                    }
                    expected = out;
                }
                wrong += doubled.pixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The enlargement is the bilinear filter Qt scales with, added as Qt's Plus mode adds.
TEST(StageLightRaster, LightEnlargesAsQtScalesIt) {
    QImage light(90, 60, QImage::Format_ARGB32_Premultiplied);
    light.fill(Qt::transparent);
    QRadialGradient glow(QPointF(45, 30), 28);
    glow.setColorAt(0, lightColor({1, 0.6, 0.2}, 0.9));
    glow.setColorAt(1, lightColor({1, 0.6, 0.2}, 0));
    {
        QPainter p(&light);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(5, 5, 30, 12), lightColor({0.2, 0.4, 1}, 0.8));
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.fillRect(light.rect(), glow);
    }
    for (int factor : {2, 3, 4}) {
        SCOPED_TRACE(factor);
        const QSize size = light.size() * factor;
        QImage ours(size, QImage::Format_RGB32), qt(size, QImage::Format_RGB32);
        ours.fill(QColor(5, 9, 13));
        qt.fill(QColor(5, 9, 13));
        LightRaster::addEnlarged(ours, light, factor, ours.rect());
        {
            QPainter p(&qt);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setCompositionMode(QPainter::CompositionMode_Plus);
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), light);
        }
        EXPECT_LE(worstInside(ours, qt), 3);
    }
}

// Light that rounds to nothing everywhere touches no pixel, and a shape that is not one adds nothing.
TEST(StageLightRaster, FaintOrBrokenShapesTouchNothing) {
    const std::vector<QPointF> triangle{{10, 10}, {150, 20}, {60, 110}};
    QLinearGradient faint(QPointF(10, 10), QPointF(60, 110));
    faint.setColorAt(0, lightColor({1, 1, 1}, 0.001));
    faint.setColorAt(1, lightColor({1, 1, 1}, 0));
    struct Case {
        const char* name;
        std::vector<QPointF> corners;
        QBrush brush;
    };
    const Case cases[] = {
        {"a clear colour", triangle, QBrush(lightColor({1, 1, 1}, 0))},
        {"a gradient fainter than a step", triangle, faint},
        {"two corners", {{10, 10}, {150, 20}}, QBrush(lightColor({1, 1, 1}, 1))},
        {"a corner that is not a number", {{10, 10}, {NAN, 20}, {60, 110}}, QBrush(lightColor({1, 1, 1}, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LightShape> shape = LightShape::make(c.corners, c.brush);
        ASSERT_TRUE(shape);
        EXPECT_TRUE(shape->bounds().isEmpty());
        QImage picture = blankLight();
        shape->addTo(picture, picture.rect());
        EXPECT_EQ(picture, blankLight());
    }
    // A brush the filler does not take is left to the caller.
    EXPECT_FALSE(LightShape::make(triangle, QBrush(Qt::red, Qt::Dense4Pattern)));
}

TEST(StageLightRaster, CornersKeptByAPathAreThePathsOwn) {
    // Where pathKeepsCorners holds, a shaft's corners stand for its path: they must be the ones
    // convexCorners reads back from closedPath. Where it does not, the path is made and read.
    struct Case {
        const char* name;
        std::vector<QPointF> points;
        bool kept;
    };
    const Case cases[] = {
        {"a plain triangle", {{0, 0}, {40, 0}, {20, 30}}, true},
        {"a beam-sized fan", {{512.25, 80.5}, {700.125, 400}, {300.75, 420.5}, {260, 300}}, true},
        {"two points", {{0, 0}, {40, 0}}, false},
        {"a point twice", {{0, 0}, {40, 0}, {40, 0}, {20, 30}}, false},
        {"the last back at the first", {{0, 0}, {40, 0}, {20, 30}, {0, 0}}, false},
        {"a point a hair from the one before", {{0, 0}, {40, 0}, {40 + 1e-13, 0}, {20, 30}}, false},
        {"a point that is not a number", {{0, 0}, {NAN, 0}, {20, 30}}, false},
        {"a point far past any view", {{0, 0}, {1e200, 0}, {20, 30}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pathKeepsCorners(c.points), c.kept);
        if (!c.kept) continue;
        const auto read = convexCorners(closedPath(c.points));
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->size(), c.points.size());
        for (size_t i = 0; i < read->size(); ++i) {
            EXPECT_EQ((*read)[i].x(), c.points[i].x());
            EXPECT_EQ((*read)[i].y(), c.points[i].y());
        }
    }
}

TEST(StageLightRaster, AGradientsTableIsItsStopsOwnHoweverOftenItComes) {
    // Tables are kept for stops that come again; each drawing must still be the one its own stops
    // and place give. A thread of its own starts with nothing kept: it draws as a table made afresh.
    struct Light {
        QPointF from, to;
        QColor near, far;
    };
    const std::vector<QPointF> shape = {{10, 10}, {150, 20}, {140, 110}, {20, 100}};
    const auto draw = [&](const Light& l) {
        QLinearGradient g(l.from, l.to);
        g.setColorAt(0, l.near);
        g.setColorAt(0.5, l.near.lighter(120));
        g.setColorAt(1, l.far);
        QImage image = blankLight();
        EXPECT_TRUE(LightRaster::addConvex(image, shape, QBrush(g), 1));
        return image;
    };
    const auto afresh = [&](const Light& l) {
        QImage image;
        std::thread([&] { image = draw(l); }).join();
        return image;
    };
    const QColor amber = lightColor({1, 0.6, 0.1}, 0.7);
    QColor amberAHair = amber;
    amberAHair.setBlueF(amber.blueF() + 1.0f / 65535);
    std::vector<Light> lights = {
        {{0, 0}, {160, 120}, amber, lightColor({0.2, 0.3, 1}, 0.1)},
        {{0, 0}, {160, 120}, amberAHair, lightColor({0.2, 0.3, 1}, 0.1)},  // one channel a step apart
        {{160, 0}, {0, 120}, amber, lightColor({0.2, 0.3, 1}, 0.1)},      // the first's stops, placed anew
    };
    // Enough others that the first's table is let go, then the first again.
    for (int i = 0; i < 12; ++i) lights.push_back({{0, 0}, {160, 0}, lightColor({0.1 * i, 1, 0.5}, 0.5), amber});
    lights.push_back(lights[0]);
    lights.push_back(lights[1]);
    for (size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draw(lights[i]), afresh(lights[i]));
    }
    EXPECT_NE(draw(lights[0]), draw(lights[2]));
}

TEST(StageLightRaster, ATurnOnceOneWayIsTheWholeTurnOfItsCorners) {
    // The corners' turns summed with atan2 itself, to within a thousandth of a whole turn.
    const auto byAtan2 = [](const std::vector<QPointF>& p) {
        if (p.size() < 3) return false;
        int sign = 0;
        double turned = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const QPointF u = p[(i + 1) % p.size()] - p[i], v = p[(i + 2) % p.size()] - p[(i + 1) % p.size()];
            const double turn = u.x() * v.y() - u.y() * v.x();
            if (std::abs(turn) > 1e-9) {
                if (sign != 0 && (turn > 0 ? 1 : -1) != sign) return false;
                sign = turn > 0 ? 1 : -1;
            }
            turned += std::atan2(turn, QPointF::dotProduct(u, v));
        }
        return sign != 0 && std::abs(std::abs(turned) - 2 * M_PI) <= 1e-3;
    };
    std::vector<std::pair<std::string, std::vector<QPointF>>> cases = {
        {"a square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"a square the other way", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"a dart", {{0, 0}, {40, 20}, {0, 40}, {10, 20}}},
        {"a star that winds twice", {}},
        {"a corner given twice", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"a line there and back", {{0, 0}, {10, 0}, {20, 0}}},
        {"one point thrice", {{5, 5}, {5, 5}, {5, 5}}},
        {"a point not a number", {{0, 0}, {NAN, 0}, {10, 10}, {0, 10}}},
    };
    for (int k = 0; k < 5; ++k)
        cases[3].second.push_back({100 * std::cos(4 * M_PI * k / 5), 100 * std::sin(4 * M_PI * k / 5)});
    // A beam's circle of corners.
    std::vector<QPointF> circle;
    for (int k = 0; k < 24; ++k) circle.push_back({500 + 300 * std::cos(2 * M_PI * k / 24), 300 + 200 * std::sin(2 * M_PI * k / 24)});
    cases.push_back({"a beam's circle", circle});
    // A nearly straight corner given twice loses its turn from the sum: about the thousandth the
    // sum may miss by, so the close and the exact sums both have their say.
    for (double angle : {0.0009, 0.000999, 0.0009999999, 0.001, 0.0010000001, 0.001001, 0.0011}) {
        const std::vector<QPointF> p = {{0, 0}, {100, 0}, {100, 0}, {100 + 100 * std::cos(angle), 100 * std::sin(angle)}, {100, 300}};
        cases.push_back({"a corner of " + std::to_string(angle) + " given twice", p});
    }
    for (const auto& [name, corners] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(turnsOnceOneWay(corners), byAtan2(corners));
    }
    EXPECT_TRUE(turnsOnceOneWay(circle));
    EXPECT_FALSE(turnsOnceOneWay(cases[3].second));
    EXPECT_TRUE(turnsOnceOneWay(cases[cases.size() - 7].second));
    EXPECT_FALSE(turnsOnceOneWay(cases.back().second));
}
