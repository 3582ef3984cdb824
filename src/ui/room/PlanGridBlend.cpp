/*
 * Draws the grid straight into the picture's pixels, without a painter. The lines across and down
 * are first turned into one coverage value per pixel column and per pixel row. The picture is then
 * walked row by row, and each pixel is mixed towards the line colour by the two values that meet
 * there.
 */
#include "ui/room/PlanGridBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumora {

namespace {

// The share of each pixel along one axis that the lines centred at `at` (in pixels) cover.
std::vector<float> gridCoverage(const std::vector<double>& at, double scale, double halfWidth, int pixels) {
    // At scale 2 with a half width of 0.5, a line at 10 runs from 19.5 to 20.5, so pixels 19 and
    // 20 get 0.5 each.
    std::vector<float> cover(size_t(std::max(pixels, 0)), 0.0f);
    for (double point : at) {
        const double from = point * scale - halfWidth, to = point * scale + halfWidth;
        // The finite test has to come before the casts to int below, which are undefined for NaN
        // or infinity.
        if (!std::isfinite(from) || !std::isfinite(to) || to <= 0 || from >= pixels) continue;
        const int first = std::max(0, int(std::floor(from)));
        const int last = std::min(pixels - 1, int(std::ceil(to)) - 1);
        for (int i = first; i <= last; ++i) cover[size_t(i)] += float(std::min(to, i + 1.0) - std::max(from, double(i)));
    }
    // Lines closer together than their width add up past 1, which would overshoot the colour.
    for (float& c : cover) c = std::min(c, 1.0f);
    return cover;
}

}  // namespace

void blendPlanGrid(QImage& picture, const PlanGridLines& grid, double width, const QColor& colour) {
    if (picture.isNull() || !(width > 0)) return;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32)
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    const double scale = picture.devicePixelRatio();
    const double half = width * scale / 2;
    const std::vector<float> across = gridCoverage(grid.xs, scale, half, picture.width());
    const std::vector<float> down = gridCoverage(grid.ys, scale, half, picture.height());
    std::vector<int> columns;
    for (size_t x = 0; x < across.size(); ++x)
        if (across[x] > 0) columns.push_back(int(x));
    const float alpha = float(colour.alphaF());
    const float red = float(colour.redF()) * 255, green = float(colour.greenF()) * 255, blue = float(colour.blueF()) * 255;
    const auto blend = [&](QRgb* line, int x, float cover) {
        const float a = alpha * cover;
        const QRgb d = line[x];
        line[x] = qRgba(int(red * a + qRed(d) * (1 - a) + 0.5f), int(green * a + qGreen(d) * (1 - a) + 0.5f),
                        int(blue * a + qBlue(d) * (1 - a) + 0.5f), qAlpha(d));
    };
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const float row = down[size_t(y)];
        if (row > 0) {
            // A union, not a sum: 0.5 and 0.5 give 0.75.
            for (int x = 0; x < picture.width(); ++x) blend(line, x, across[size_t(x)] + row - across[size_t(x)] * row);
        } else {
            // Without a horizontal line on this row, the columns found above are the ones to
            // touch.
            for (int x : columns) blend(line, x, across[size_t(x)]);
        }
    }
}

}  // namespace lumora
