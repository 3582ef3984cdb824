/*
 * Holds a convex polygon as a set of edges, each giving a pixel centre's signed distance, positive
 * inside, so coverage follows from the nearest edge. The of function rejects outlines that are not
 * convex, orients the rest and works out edges and bounds. After that, row finds the pixels of a
 * line that are touched or wholly covered, and share gives one pixel's coverage. Both use the same
 * half-pixel threshold, so they must change together.
 */
#include "ui/stage/view/ConvexCover.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

double cross(QPointF a, QPointF b) { return a.x() * b.y() - a.y() * b.x(); }

bool near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()) <= 1e-9; }

// atan2 within 2e-6 of the library's, for finite arguments (an 11th-degree fit of atan on 0 … 1).
double closeAtan2(double y, double x) {
    const double ax = std::abs(x), ay = std::abs(y);
    if (ax == 0 && ay == 0) return std::atan2(y, x);  // the signed zeros' own answers
    // Folds the angle into 0 … 45° for the fit, then mirrors it back. For y = 2, x = −1 the ratio
    // is 0.5 and r about 0.464, then 1.107, then 2.034.
    const double a = std::min(ax, ay) / std::max(ax, ay), a2 = a * a;
    double r = a * (0.99997726 + a2 * (-0.33262347 + a2 * (0.19354346 + a2 * (-0.11643287 + a2 * (0.05265332 + a2 * -0.01172120)))));
    if (ay > ax) r = M_PI / 2 - r;
    if (x < 0) r = M_PI - r;
    return std::signbit(y) ? -r : r;
}

}  // namespace

// A convex outline turns one way and makes exactly one full turn. The sum matters as well as the
// sign: a five-pointed star turns one way at each corner but adds up to 4π.
bool turnsOnceOneWay(const std::vector<QPointF>& corners) {
    if (corners.size() < 3) return false;
    const auto turnAt = [&](size_t i, double& turn, double& dot) {
        const QPointF& a = corners[i];
        const QPointF& b = corners[(i + 1) % corners.size()];
        const QPointF& c = corners[(i + 2) % corners.size()];
        turn = cross(b - a, c - b);
        dot = QPointF::dotProduct(b - a, c - b);
    };
    int sign = 0;
    double turned = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        double turn = 0, dot = 0;
        turnAt(i, turn, dot);
        // Straight corners have no sign to compare. A line doubling back also has no cross
        // product, but its negative dot adds half a turn, which the sum picks up.
        if (std::abs(turn) > 1e-9) {
            const int s = turn > 0 ? 1 : -1;
            if (sign != 0 && s != sign) return false;
            sign = s;
        }
        turned += closeAtan2(turn, dot);
    }
    if (sign == 0) return false;
    // The close sum is within 2e-6 a corner of atan2's; where that cannot tell on which side of the
    // bound atan2's sum falls, the corners are summed again with atan2 itself.
    constexpr double kBound = 1e-3;
    const double off = std::abs(std::abs(turned) - 2 * M_PI);
    const double slack = 2.5e-6 * double(corners.size());
    if (off + slack <= kBound) return true;
    if (off - slack > kBound) return false;
    turned = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        double turn = 0, dot = 0;
        turnAt(i, turn, dot);
        turned += std::atan2(turn, dot);
    }
    return std::abs(std::abs(turned) - 2 * M_PI) <= kBound;
}

std::optional<ConvexCover> ConvexCover::of(const std::vector<QPointF>& corners, double grow) {
    std::vector<QPointF> p;
    p.reserve(corners.size());
    for (const QPointF& c : corners) {
        // No value means the outline cannot be held as a cover; one without area gives a valid
        // cover of nothing instead.
        if (!std::isfinite(c.x()) || !std::isfinite(c.y())) return std::nullopt;
        if (p.empty() || !near(c, p.back())) p.push_back(c);
    }
    while (p.size() > 1 && near(p.front(), p.back())) p.pop_back();
    double area = 0;
    // Sums to twice the signed area; the sign tells which way the outline runs.
    for (size_t i = 0; i < p.size(); ++i) area += cross(p[i], p[(i + 1) % p.size()]);
    ConvexCover cover;
    if (p.size() < 3 || std::abs(area) < 1e-12) {
        // Nothing: an edge that every pixel lies outside.
        cover.edges_.push_back({0, 0, -1e9});
        return cover;
    }
    if (!turnsOnceOneWay(p)) return std::nullopt;
    if (area < 0) std::reverse(p.begin(), p.end());

    double left = p[0].x(), right = left, top = p[0].y(), bottom = top;
    std::vector<QPointF> normals;
    for (size_t i = 0; i < p.size(); ++i) {
        // With unit normals the distance is in pixels, and grow moves each edge outwards. The edge
        // from (0, 0) to (10, 0) gives the point (5, 3) a distance of 3 + grow.
        const QPointF a = p[i], d = p[(i + 1) % p.size()] - a;
        const double length = std::hypot(d.x(), d.y());
        if (length <= 1e-9) continue;
        // Inside lies to the left of each edge of an anticlockwise polygon.
        cover.edges_.push_back({-d.y() / length, d.x() / length, (d.y() * a.x() - d.x() * a.y()) / length + grow});
        normals.emplace_back(-d.y() / length, d.x() / length);
        left = std::min(left, a.x());
        right = std::max(right, a.x());
        top = std::min(top, a.y());
        bottom = std::max(bottom, a.y());
    }
    for (size_t i = 0; i < normals.size(); ++i) {
        const double along = QPointF::dotProduct(normals[i], normals[(i + 1) % normals.size()]);
        // How far a grown corner moves per unit of grow, one over the cosine of half its turn:
        // 1.414 for a right angle. The 1e-12 stops a near reversal from dividing by zero.
        cover.sharpest_ = std::max(cover.sharpest_, 1 / std::sqrt(std::max((1 + along) / 2, 1e-12)));
    }
    // Growing a right-angled corner by 10 moves it 14.14, and one pixel is added for the soft
    // edge. A negative grow does not shrink the box.
    const double reach = std::max(grow, 0.0) * cover.sharpest_ + 1;
    // Keeps the conversions to int below within range.
    const double limit = 1e8;
    if (std::max({std::abs(left), std::abs(right), std::abs(top), std::abs(bottom), reach}) > limit) return std::nullopt;
    cover.bounds_ = QRect(QPoint(int(std::floor(left - reach)), int(std::floor(top - reach))),
                          QPoint(int(std::ceil(right + reach)), int(std::ceil(bottom + reach))));
    return cover;
}

ConvexCover& ConvexCover::intersect(const ConvexCover& other) {
    // A point is inside both shapes when it is inside all edges of both, so pooling the edges is
    // the whole intersection.
    edges_.insert(edges_.end(), other.edges_.begin(), other.edges_.end());
    bounds_ &= other.bounds_;
    sharpest_ = std::max(sharpest_, other.sharpest_);
    return *this;
}

ConvexCover::Row ConvexCover::row(int y, const QRect& part) const {
    const QRect box = bounds_ & part;
    // A span from 1 to 0 is empty, first being past last.
    Row none{1, 0, 1, 0};
    if (y < box.top() || y > box.bottom()) return none;
    const double cy = y + 0.5;
    // Where each edge leaves some share (distance above −½) and a whole one (above ½); x is a
    // pixel's centre.
    double from = box.left() + 0.5, until = box.right() + 0.5, fullFrom = from, fullUntil = until;
    for (const Edge& e : edges_) {
        const double k = e.b * cy + e.c;
        // A level edge has one distance along the whole row: it empties the row, rules out full
        // pixels or changes nothing.
        if (std::abs(e.a) < 1e-12) {
            if (k <= -0.5) return none;
            // Later edges can only raise fullFrom and lower fullUntil, so the full span stays
            // empty.
            if (k < 0.5) fullFrom = 1, fullUntil = 0;
            continue;
        }
        // For an edge at x = 10 with its inside to the right, some is 9.5 and full is 10.5, so
        // pixel 10 is the first whole one.
        const double some = (-0.5 - k) / e.a, full = (0.5 - k) / e.a;
        if (e.a > 0) {
            from = std::max(from, some);
            fullFrom = std::max(fullFrom, full);
        } else {
            until = std::min(until, some);
            fullUntil = std::min(fullUntil, full);
        }
    }
    if (from > until) return none;
    Row r;
    // The touched span is rounded outwards and may include a pixel of share 0; the full span is
    // rounded inwards, so a partly covered pixel does not enter it.
    r.first = std::max(box.left(), int(std::floor(from - 0.5)));
    r.last = std::min(box.right(), int(std::ceil(until - 0.5)));
    r.fullFirst = std::max(r.first, int(std::ceil(fullFrom - 0.5)));
    r.fullLast = std::min(r.last, int(std::floor(fullUntil - 0.5)));
    return r;
}

double ConvexCover::share(int x, int y) const {
    double d = 1e9;
    const double cx = x + 0.5, cy = y + 0.5;
    for (const Edge& e : edges_) d = std::min(d, e.a * cx + e.b * cy + e.c);
    // A pixel centred on an edge gets 0.5, and one 0.2 inside gets 0.7. Only the nearest edge
    // counts, even at a corner.
    return std::clamp(d + 0.5, 0.0, 1.0);
}

}  // namespace lumora
