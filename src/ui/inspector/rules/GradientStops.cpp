/*
 * Edits a gradient's list of colours together with the index of the picked one, and turns the list
 * into positions for drawing. Each edit first limits the incoming index to the list, then changes
 * the stops and sets the index so that it points at a stop of the new list. Marker places and drop
 * slots are inverse calculations over the same inset bar, so a marker dropped where it stands
 * keeps its slot.
 */
#include "ui/inspector/rules/GradientStops.h"

#include <algorithm>
#include <cmath>

namespace lumora::inspector {

int GradientStops::picked(int active, const GradientFill& fill) {
    const int n = int(fill.stops.size());
    // An empty list also gives 0, so a caller must check for stops before using the result as an
    // index.
    return std::max(0, std::min(active, n - 1));
}

void GradientStops::reverse(GradientFill& fill, int& active) {
    const int n = int(fill.stops.size());
    const int p = picked(active, fill);
    if (n >= 2) std::reverse(fill.stops.begin(), fill.stops.end());
    // The picked colour moves to the mirrored place: of 4 stops, index 1 becomes 2. The outer max
    // keeps an empty list at 0 instead of −1.
    active = std::max(0, (n - 1) - p);
}

void GradientStops::removePicked(GradientFill& fill, int& active) {
    if (!canRemove(fill)) return;
    const int p = picked(active, fill);
    // The stop before the removed one is picked next; when the first goes, its successor takes
    // over index 0.
    active = p == 0 ? 0 : p - 1;
    fill.stops.erase(fill.stops.begin() + p);
}

void GradientStops::addAfterPicked(GradientFill& fill, int& active) {
    // An empty list passes canAdd but has no stop to copy.
    if (!canAdd(fill) || fill.stops.empty()) return;
    const int p = picked(active, fill);
    const RGB copy = fill.stops[size_t(p)];
    fill.stops.insert(fill.stops.begin() + p + 1, copy);
    active = p + 1;
}

bool GradientStops::canRemove(const GradientFill& fill) { return fill.stops.size() >= 3; }
bool GradientStops::canAdd(const GradientFill& fill) { return fill.stops.size() <= 5; }

double GradientStops::markerX(int i, int n, double width) {
    if (n <= 1) return width / 2;
    // The end markers sit 7 inside the bar: with 5 stops on a width of 214 they are at 7, 57, 107,
    // 157 and 207.
    return 7 + i * (width - 14) / (n - 1);
}

int GradientStops::slotAt(double x, int n, double width) {
    if (n <= 1) return 0;
    // On that same bar x = 130 gives 2.46 and slot 2, x = 133 gives 2.52 and slot 3. The divisor
    // is kept at 1 or more for bars of 14 or narrower.
    const double along = (x - 7) / std::max(width - 14, 1.0) * (n - 1);
    return std::clamp(int(std::lround(along)), 0, n - 1);
}

void GradientStops::moveStop(GradientFill& fill, int& active, int from, int to) {
    const int n = int(fill.stops.size());
    if (from < 0 || from >= n) return;
    to = std::clamp(to, 0, n - 1);
    const RGB moved = fill.stops[size_t(from)];
    fill.stops.erase(fill.stops.begin() + from);
    // `to` counts places in the finished list, since the stop is already out: moving 0 to 2 in A B
    // C D gives B C A D. The highest value, n − 1, is then the end of the shortened list, a valid
    // place to insert.
    fill.stops.insert(fill.stops.begin() + to, moved);
    active = to;
}

std::vector<std::pair<double, RGB>> GradientStops::swatch(const GradientFill& fill) {
    const auto& c = fill.stops;
    const size_t n = c.size();
    std::vector<std::pair<double, RGB>> out;
    if (n == 0) return {{0, RGB{1, 1, 1}}, {1, RGB{1, 1, 1}}};
    if (n == 1) return {{0, c[0]}, {1, c[0]}};
    if (fill.style == ColorGradient::Style::blend) {
        // Three stops land at 0, 0.5 and 1.
        for (size_t i = 0; i < n; ++i) out.emplace_back(double(i) / double(n - 1), c[i]);
        return out;
    }
    for (size_t i = 0; i < n; ++i) {
        // Each colour is put at both ends of its band, which makes the edge hard: two stops give A
        // at 0 and 0.5, then B at 0.5 and 1.
        out.emplace_back(double(i) / double(n), c[i]);
        out.emplace_back(double(i + 1) / double(n), c[i]);
    }
    return out;
}

QString GradientStops::directionText(ColorGradient::Direction d) {
    switch (d) {
    case ColorGradient::Direction::leftToRight: return QStringLiteral("Left → right");
    case ColorGradient::Direction::frontToBack: return QStringLiteral("Front → back");
    case ColorGradient::Direction::bottomToTop: return QStringLiteral("Bottom → top");
    case ColorGradient::Direction::centerOut: return QStringLiteral("Center out");
    case ColorGradient::Direction::middleOut: return QStringLiteral("Middle of each out");
    case ColorGradient::Direction::around: return QStringLiteral("Around each");
    case ColorGradient::Direction::selectionOrder: return QStringLiteral("Fixture order");
    }
    return {};
}

QString GradientStops::styleText(ColorGradient::Style s) {
    switch (s) {
    case ColorGradient::Style::blend: return QStringLiteral("Blend");
    case ColorGradient::Style::bands: return QStringLiteral("Bands");
    case ColorGradient::Style::alternate: return QStringLiteral("Take turns");
    }
    return {};
}

}  // namespace lumora::inspector
