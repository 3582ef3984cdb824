/*
 * Places label boxes greedily and measures the text that goes in them. A box once taken is not
 * moved, so the order of calls sets priority, and blocked areas have to be added before the labels
 * that should avoid them. Fonts and their metrics are kept in maps by point size for the life of
 * the program, shared by all callers.
 */
#include "ui/stage/view/LabelLayout.h"

#include <algorithm>
#include <limits>
#include <map>

#include <QFont>
#include <QFontMetricsF>

namespace lumora {

namespace {

// Overlaps are summed box by box, so ground shared by two of the others counts twice.
double coveredArea(const QRectF& box, const std::vector<QRectF>& others) {
    double area = 0;
    for (const QRectF& r : others) {
        const QRectF common = box.intersected(r);
        if (!common.isEmpty()) area += common.width() * common.height();
    }
    return area;
}

// QRectF's intersects needs a real overlap: boxes that only share an edge do not meet.
bool meetsAny(const QRectF& box, const std::vector<QRectF>& others) {
    return std::any_of(others.begin(), others.end(), [&](const QRectF& r) { return r.intersects(box); });
}

}  // namespace

bool LabelLayout::isFree(const QRectF& box) const { return !meetsAny(box, taken_) && !meetsAny(box, blocked_); }

std::optional<QRectF> LabelLayout::place(const std::vector<QRectF>& candidates) {
    for (const QRectF& c : candidates)
        if (isFree(c)) {
            taken_.push_back(c);
            return c;
        }
    return std::nullopt;
}

QRectF LabelLayout::placeAnyway(const std::vector<QRectF>& candidates) {
    // With no candidates the result is a null box and nothing is taken.
    if (candidates.empty()) return {};
    // `place` has already recorded this box, so it must not be pushed again.
    if (const auto free = place(candidates)) return *free;
    QRectF best = candidates.front();
    double least = std::numeric_limits<double>::infinity();
    for (const QRectF& c : candidates) {
        const double covered = coveredArea(c, taken_) + 0.5 * coveredArea(c, blocked_);
        // Strictly less, so the earlier candidate wins a tie. One covering 40 of taken and 20 of
        // blocked scores 50 and loses to one covering 90 of blocked alone, at 45.
        if (covered < least) {
            least = covered;
            best = c;
        }
    }
    taken_.push_back(best);
    return best;
}

const QFont& stageFont(double pointSize) {
    // Text is drawn and measured on the main thread only: the stage's helper threads sum light.
    static std::map<double, QFont> made;
    // Map entries stay put as others are added and none is erased, so the returned reference stays
    // valid.
    auto it = made.find(pointSize);
    if (it == made.end()) {
        QFont font;
        font.setPointSizeF(pointSize);
        font.setWeight(QFont::DemiBold);
        it = made.emplace(pointSize, font).first;
    }
    return it->second;
}

const QFontMetricsF& stageFontMetrics(double pointSize) {
    static std::map<double, QFontMetricsF> made;
    auto it = made.find(pointSize);
    // QFontMetricsF has no default constructor, which rules out `made[pointSize]`.
    if (it == made.end()) it = made.emplace(pointSize, QFontMetricsF(stageFont(pointSize))).first;
    return it->second;
}

QSizeF stageTextSize(const QString& text, double pointSize) {
    const QFontMetricsF& metrics = stageFontMetrics(pointSize);
    // The ink of digits and letters sits within ascent + descent; a little air keeps them apart.
    return {metrics.horizontalAdvance(text) + 2, metrics.ascent() + metrics.descent()};
}

QRectF stageTextBox(const QString& text, QPointF centre, double pointSize) {
    const QSizeF s = stageTextSize(text, pointSize);
    return {centre.x() - s.width() / 2, centre.y() - s.height() / 2, s.width(), s.height()};
}

}  // namespace lumora
