// The grid blended by coverage against the antialiased stroke it stands in for, pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "model/geometry/PlanMap.h"
#include "ui/room/PlanGridBlend.h"

namespace lumora::plangridblend {

// Draws the same grid twice over the same plain dark picture, once with blendPlanGrid and once as
// a QPainter stroke, and limits how far any colour channel may differ. Grid lines are in logical
// coordinates; a picture is size × ratio pixels large, and its device pixel ratio maps those
// coordinates onto its pixels. The last test checks that positions or a width that can't be drawn
// leave the picture as it was.
QImage background(QSize size, qreal ratio) {
    QImage picture(size * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(0x08, 0x12, 0x1A));
    return picture;
}

// All the lines go into one path and one stroke, so the colour is blended once where they cross;
// stroking them one by one would blend it twice there.
QImage stroked(QSize size, qreal ratio, const PlanGridLines& grid, const QColor& colour) {
    QImage picture = background(size, ratio);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (double x : grid.xs) {
        path.moveTo(x, 0);
        path.lineTo(x, size.height());
    }
    for (double y : grid.ys) {
        path.moveTo(0, y);
        path.lineTo(size.width(), y);
    }
    p.strokePath(path, QPen(colour, 0.5));
    return picture;
}

// Walks a's size, so b must be at least as large; the caller asserts equal sizes first.
int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

PlanGridLines evenGrid(double from, double step, QSize size) {
    PlanGridLines grid;
    for (double x = from - step; x <= size.width() + step; x += step) grid.xs.push_back(x);
    for (double y = from - step; y <= size.height() + step; y += step) grid.ys.push_back(y);
    return grid;
}

TEST(PlanGridBlend, DrawsWhatTheAntialiasedStrokeDraws) {
    struct Case {
        const char* name;
        PlanGridLines grid;
        qreal ratio;
        int alpha;
    };
    const QSize size(160, 120);
    const Case cases[] = {
        {"snapping, lines between pixels", evenGrid(3.37, 8.6, size), 1, 22},
        {"lines on pixel edges", evenGrid(0, 10, size), 1, 22},
        {"lines on pixel centres", evenGrid(0.5, 12, size), 1, 10},
        {"a double-density screen", evenGrid(1.81, 9.3, size), 2, 22},
        {"a fractional ratio", evenGrid(2.2, 13.7, size), 1.5, 22},
        {"a line half off each edge", PlanGridLines{{0.1, 159.9}, {0.05, 119.95}}, 1, 22},
        {"no lines", PlanGridLines{}, 1, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor colour(255, 255, 255, c.alpha);
        // Each way alone: the rasteriser rounds its coverage to 1/256 steps and blends in integers.
        // Where lines cross it sums the two strokes' coverage in its own way, a shade either side of
        // the union's at these faint alphas: a dot of a few levels at each crossing.
        const PlanGridLines across{c.grid.xs, {}}, down{{}, c.grid.ys};
        for (const auto& [lines, tolerance] : {std::pair{across, 3}, std::pair{down, 3}, std::pair{c.grid, 16}}) {
            QImage blended = background(size, c.ratio);
            blendPlanGrid(blended, lines, 0.5, colour);
            const QImage expected = stroked(size, c.ratio, lines, colour);
            ASSERT_EQ(blended.size(), expected.size());
            EXPECT_LE(largestDifference(blended, expected), tolerance);
            if (!lines.xs.empty() || !lines.ys.empty()) {
                // White at alpha 22 over half a pixel lifts red by only about 11 levels, within
                // the tolerance of 16, so a blend that drew nothing could pass the check above.
                EXPECT_NE(blended, background(size, c.ratio));
            }
        }
    }
}

TEST(PlanGridBlend, LeavesPicturesAloneWhenNothingCanBeDrawn) {
    // None of these positions has a pixel; converting them to int would be undefined, so they must
    // be dropped first.
    const PlanGridLines grid{{std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}, {std::numeric_limits<double>::infinity()}};
    QImage picture = background(QSize(40, 30), 1);
    blendPlanGrid(picture, grid, 0.5, QColor(255, 255, 255, 22));
    EXPECT_EQ(picture, background(QSize(40, 30), 1));
    // The lines are good but the width is 0. A QPen of width 0 would still draw a hairline; the
    // blend must draw nothing.
    blendPlanGrid(picture, evenGrid(0, 5, QSize(40, 30)), 0, QColor(255, 255, 255, 22));
    EXPECT_EQ(picture, background(QSize(40, 30), 1));
}

}  // namespace lumora::plangridblend
