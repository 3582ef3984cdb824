/*
 * Works out what a drag over a canvas's picture does to its areas, and how areas are hatched and
 * labelled. begin() chooses resize, move or draw from the press point, update() works out the
 * rectangle anew from the state at the press, and end() turns it into an add, a commit or nothing.
 * Mouse points are in shown pixels and area rectangles in canvas pixels, with s as the factor from
 * canvas to shown. The canvas is only read: a drag's state lives in the Drag, and begin() also
 * changes the selection passed to it.
 */
#include "ui/screens/editor/CanvasAreasRules.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

double areasRound(double v) { return std::round(v); }  // std::round takes halves away from zero

QRectF areasShown(const ScreenRect& r, double s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

ScreenRect areasRounded(double x, double y, double w, double h) {
    return {areasRound(x), areasRound(y), areasRound(w), areasRound(h)};
}

// The moved edge's position: the nearest candidate edge within t, the near edge winning ties.
double areasEdgeSnap(double x, double width, const std::vector<double>& candidates, double t) {
    std::optional<double> best;
    // Starting at t with strict comparisons leaves out an edge exactly t away.
    double bestDistance = t;
    for (double c : candidates) {
        const double near = std::abs(c - x);
        if (near < bestDistance) {
            bestDistance = near;
            best = c;
        }
        const double far = std::abs(c - (x + width));
        if (far < bestDistance) {
            bestDistance = far;
            // The far edge meets the candidate, but the result is the near edge. With x 205, width
            // 100 and a candidate at 300, the far edge is 5 off and x becomes 200.
            best = c - width;
        }
    }
    return best.value_or(x);
}

}  // namespace

double CanvasAreasRules::scale(double w, double h, const ScreenSize& canvas) {
    // The smaller ratio lets the whole canvas fit: 960 by 540 for a canvas of 1920 by 1200 gives
    // 0.45, not 0.5. Sides count as at least 1, so an empty canvas doesn't divide by zero.
    return std::min(w / std::max(1.0, double(canvas.width)), h / std::max(1.0, double(canvas.height)));
}

std::vector<double> CanvasAreasRules::candidates(const ScreenCanvas& canvas, bool horizontal, const QString& leaving) {
    std::vector<double> out{0, double(horizontal ? canvas.size.width : canvas.size.height)};
    for (const ScreenArea& a : canvas.areas) {
        // The dragged area's old edges would otherwise hold it where it was. An empty id leaves no
        // area out.
        if (!leaving.isEmpty() && a.id == leaving) continue;
        out.push_back(horizontal ? a.rect.x : a.rect.y);
        out.push_back(horizontal ? a.rect.x + a.rect.width : a.rect.y + a.rect.height);
    }
    return out;
}

double CanvasAreasRules::snapped(double v, const std::vector<double>& candidates, double s) {
    // Six shown pixels in canvas pixels, so the pull feels the same at any scale. At 0.5 it is 12:
    // with an edge at 1000, 1011 snaps to 1000 while 1012.4 just rounds to 1012.
    const double t = 6 / std::max(s, 0.000001);
    const double* nearest = nullptr;
    for (const double& c : candidates)
        if (!nearest || std::abs(c - v) < std::abs(*nearest - v)) nearest = &c;
    return nearest && std::abs(*nearest - v) < t ? *nearest : areasRound(v);
}

CanvasAreasRules::Drag CanvasAreasRules::begin(const ScreenCanvas& canvas, std::optional<QString>& selected, QPointF p,
                                               double s) {
    const double W = double(canvas.size.width);
    const double H = double(canvas.size.height);
    const double safe = std::max(s, 0.000001);
    // A press outside the picture starts a drawing on the canvas's edge. The inner max keeps
    // clamp's upper bound from falling below its lower one.
    const QPointF P(std::clamp(p.x() / safe, 0.0, std::max(W, 0.0)), std::clamp(p.y() / safe, 0.0, std::max(H, 0.0)));
    Drag drag;
    drag.start = p;
    // The selected area's corners are tried before any area's body, so they can be grabbed even
    // where another area overlaps them.
    if (selected) {
        if (const ScreenArea* a = canvas.area(*selected)) {
            const QRectF r = areasShown(a->rect, s);
            // Numbered clockwise from the top left. update() tells from these numbers which sides
            // move.
            const QPointF corners[] = {r.topLeft(), QPointF(r.right(), r.top()), QPointF(r.right(), r.bottom()),
                                       QPointF(r.left(), r.bottom())};
            for (int i = 0; i < 4; ++i) {
                if (std::hypot(corners[i].x() - p.x(), corners[i].y() - p.y()) < 8) {
                    drag.kind = Drag::Kind::resize;
                    drag.id = a->id;
                    drag.original = a->rect;
                    drag.corner = i;
                    return drag;
                }
            }
        }
    }
    // Goes from the last area to the first, so the later of two overlapping areas is picked.
    for (auto it = canvas.areas.rbegin(); it != canvas.areas.rend(); ++it) {
        const QRectF r = areasShown(it->rect, s);
        // The right and bottom edges don't count, so a point on the edge two neighbours share hits
        // just one.
        if (p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height()) {
            selected = it->id;
            drag.kind = Drag::Kind::move;
            drag.id = it->id;
            drag.original = it->rect;
            return drag;
        }
    }
    selected.reset();
    drag.kind = Drag::Kind::draw;
    drag.origin = QPointF(areasRound(P.x()), areasRound(P.y()));
    return drag;
}

void CanvasAreasRules::update(Drag& drag, const ScreenCanvas& canvas, QPointF q, double s) {
    // Written as a negation so that NaN is turned away too. The drag then keeps the rectangle it
    // had.
    if (!(s > 0)) return;
    const double W = std::max(0.0, double(canvas.size.width));
    const double H = std::max(0.0, double(canvas.size.height));
    // Measured from the press, not from the last call, so rounding and snapping don't add up over
    // a drag.
    const double dx = (q.x() - drag.start.x()) / s;
    const double dy = (q.y() - drag.start.y()) / s;
    const std::vector<double> xs = candidates(canvas, true, drag.kind == Drag::Kind::draw ? QString() : drag.id);
    const std::vector<double> ys = candidates(canvas, false, drag.kind == Drag::Kind::draw ? QString() : drag.id);
    switch (drag.kind) {
    case Drag::Kind::draw: {
        const double px = snapped(std::clamp(drag.origin.x() + dx, 0.0, W), xs, s);
        const double py = snapped(std::clamp(drag.origin.y() + dy, 0.0, H), ys, s);
        // The smaller end becomes the corner, so drawing works in any direction: from 300 back to
        // 120 gives x 120 and width 180.
        drag.rect = areasRounded(std::min(px, drag.origin.x()), std::min(py, drag.origin.y()),
                                 std::abs(px - drag.origin.x()), std::abs(py - drag.origin.y()));
        break;
    }
    case Drag::Kind::resize: {
        const ScreenRect& o = drag.original;
        double L = o.x, T = o.y, R = o.x + o.width, B = o.y + o.height;
        const bool movesLeft = drag.corner == 0 || drag.corner == 3;
        const bool movesTop = drag.corner == 0 || drag.corner == 1;
        if (movesLeft) L = snapped(std::clamp(L + dx, 0.0, W), xs, s);
        else R = snapped(std::clamp(R + dx, 0.0, W), xs, s);
        if (movesTop) T = snapped(std::clamp(T + dy, 0.0, H), ys, s);
        else B = snapped(std::clamp(B + dy, 0.0, H), ys, s);
        // A side may be pulled past its opposite: a left side taken to 500 with the right at 400
        // gives x 400 and width 100.
        drag.rect = areasRounded(std::min(L, R), std::min(T, B), std::abs(R - L), std::abs(B - T));
        break;
    }
    case Drag::Kind::move: {
        const ScreenRect& o = drag.original;
        const double t = 6 / std::max(s, 0.000001);
        // The furthest an area can go and still lie wholly inside. One wider than the canvas is
        // held at 0.
        const double mostX = std::max(0.0, W - o.width);
        const double mostY = std::max(0.0, H - o.height);
        double x = std::clamp(o.x + dx, 0.0, mostX);
        double y = std::clamp(o.y + dy, 0.0, mostY);
        // The second clamp holds the snapped position to the same range as before.
        x = areasRound(std::clamp(areasEdgeSnap(x, o.width, xs, t), 0.0, mostX));
        y = areasRound(std::clamp(areasEdgeSnap(y, o.height, ys, t), 0.0, mostY));
        // The size is passed on unrounded, so a move never alters it.
        drag.rect = ScreenRect{x, y, o.width, o.height};
        break;
    }
    }
}

CanvasAreasRules::Ending CanvasAreasRules::end(const Drag& drag, QPointF t) {
    // A travel of 3 or less counts as a click. The rectangle is missing when update() never got to
    // set one.
    if (!(std::hypot(t.x(), t.y()) > 3) || !drag.rect) return {};
    if (drag.kind == Drag::Kind::draw) {
        if (drag.rect->width < 4 || drag.rect->height < 4) return {};
        return {Ending::Kind::add, QString(), *drag.rect};
    }
    return {Ending::Kind::commit, drag.id, *drag.rect};
}

std::vector<QLineF> CanvasAreasRules::hatch(const QRectF& area, const QRectF& picture) {
    std::vector<QLineF> lines;
    const QRectF r = area.intersected(picture);
    if (!(r.width() > 0 && r.height() > 0)) return lines;
    // The line of offset k holds the points with (x - minX) + (y - minY) = k; only those that cross
    // the clipped part are made, each cut to it.
    const double x0 = area.left();
    const double y0 = area.top();
    const double w = area.width();
    const double h = area.height();
    const double lowest = (r.left() - x0) + (r.top() - y0);
    const double highest = (r.right() - x0) + (r.bottom() - y0);
    // Starts at a multiple of 9 counted from the area's own corner, so the lines stay put on the
    // area however much of it is visible. With lowest at 40 it starts at 36, a line that misses
    // the part and is skipped below.
    for (double k = std::max(0.0, std::floor(lowest / 9) * 9); k < w + h && k <= highest; k += 9) {
        if (int(lines.size()) >= kMostHatchLines) break;
        const double top = std::max(r.top(), y0 + x0 + k - r.right());
        const double bottom = std::min(r.bottom(), y0 + x0 + k - r.left());
        if (top > bottom) continue;
        lines.emplace_back(QPointF(x0 + k - (top - y0), top), QPointF(x0 + k - (bottom - y0), bottom));
    }
    return lines;
}

std::optional<QString> CanvasAreasRules::label(const ScreenArea& area, const QRectF& shown) {
    // A box must be over 40 wide and 18 high as shown to get a label, and over 90 wide for the
    // longer one.
    if (!(shown.width() > 40 && shown.height() > 18)) return std::nullopt;
    if (area.placement && shown.width() > 90) return area.name + QStringLiteral(" \u00B7 own place");
    return area.name;
}

}  // namespace lumora
