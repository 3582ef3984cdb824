#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QRect>

namespace lumora {

// Whether the corners turn one way only (straight runs allowed) and once round: a convex polygon.
bool turnsOnceOneWay(const std::vector<QPointF>& corners);

// The pixels a convex polygon covers, grown outwards by `grow` pixels (its edges moved, corners
// mitred), with antialiased edges: a pixel's share is its centre's distance inside the nearest
// edge plus one half, clamped to 0…1.
class ConvexCover {
public:
    // None when the corners are not a convex polygon of finite points; repeated corners are
    // passed over.
    static std::optional<ConvexCover> of(const std::vector<QPointF>& corners, double grow = 0);

    // The pixels both cover.
    ConvexCover& intersect(const ConvexCover& other);

    // A row's pixels that may be covered (`first`…`last`, none when first > last) and those wholly
    // covered (`fullFirst`…`fullLast`), within `part`.
    struct Row {
        int first, last, fullFirst, fullLast;
    };
    Row row(int y, const QRect& part) const;
    // The share of pixel (x, y).
    double share(int x, int y) const;
    // The pixels it may touch.
    QRect bounds() const { return bounds_; }
    // The sharpest corner's mitre length in widths (1 / sin(half the angle)).
    double sharpestMitre() const { return sharpest_; }

private:
    struct Edge {
        double a, b, c;  // distance inside, in pixels: a·x + b·y + c (plus the growth)
    };
    std::vector<Edge> edges_;
    QRect bounds_;
    double sharpest_ = 1;
};

}  // namespace lumora
