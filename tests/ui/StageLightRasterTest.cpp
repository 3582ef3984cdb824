#include <cmath>

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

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
