/*
 * Edits a plan outline so that corners on either side of a line stay mirror images. Everything
 * works on the outline's point list by index, and since inserting or erasing shifts indices,
 * insertions and merges hand back corrected ones. A grip holds the twin and side found at one
 * moment; moveCorner takes both as arguments, and finishPress uses the grip to merge a pair that
 * has met on the line. The closing step is also where removal, closing and undo recording happen.
 */
#include "model/geometry/MirroredOutline.h"

#include <cmath>

namespace lumora::MirroredOutline {

namespace {

// The coordinate compared with line.offset: x for the centre line, y for the other axis.
double acrossLine(const MirrorLine& line, const PlanPoint& p) { return line.axis == MirrorLine::Axis::centerLine ? p.x : p.y; }

void setAcross(const MirrorLine& line, PlanPoint& p, double v) {
    (line.axis == MirrorLine::Axis::centerLine ? p.x : p.y) = v;
}

double planGap(const PlanPoint& a, const PlanPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool inside(const PlanShape& s, int i) { return i >= 0 && size_t(i) < s.points.size(); }

}  // namespace

// The tolerance is inclusive. With offset 0 and tolerance 0.001, a coordinate of 0.0008 counts as
// on the line and 0.002 as side 1.
int sideOf(const MirrorLine& line, const PlanPoint& p, double tolerance) {
    const double d = acrossLine(line, p) - line.offset;
    return std::abs(d) <= tolerance ? 0 : (d > 0 ? 1 : -1);
}

std::optional<int> twin(const MirrorLine& line, int corner, const std::vector<PlanPoint>& corners, double tolerance) {
    if (corner < 0 || size_t(corner) >= corners.size()) return std::nullopt;
    const PlanPoint& p = corners[size_t(corner)];
    // A corner on the line is its own image, so it has no twin.
    if (std::abs(acrossLine(line, p) - line.offset) <= tolerance) return std::nullopt;
    const PlanPoint m = line.mirrored(p);
    std::optional<int> best;
    double bestGap = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        if (int(i) == corner) continue;
        const double g = planGap(corners[i], m);
        if (g > tolerance) continue;
        if (!best || g < bestGap) {
            best = int(i);
            bestGap = g;
        }
    }
    return best;
}

// Twin and side use the same tolerance, so a corner on the line gets side 0 and no twin together.
// An index out of range gives the same pair.
MirrorGrip grip(const MirrorLine& line, int corner, const std::vector<PlanPoint>& corners) {
    MirrorGrip g;
    g.corner = corner;
    g.twin = twin(line, corner, corners, kTolerance);
    if (corner >= 0 && size_t(corner) < corners.size()) g.side = sideOf(line, corners[size_t(corner)], kTolerance);
    return g;
}

void moveCorner(PlanShape& shape, int corner, PlanPoint to, std::optional<int> twinIndex, int side, const MirrorLine& line) {
    if (!inside(shape, corner)) return;
    // `side` is the side the corner was gripped on, so a negative product means it has been pulled
    // across. With offset 0, side 1 and a target at -0.3, the corner stops at 0, and its twin's
    // mirrored position falls on the same spot.
    if (side == 0 || side * (acrossLine(line, to) - line.offset) < 0) setAcross(line, to, line.offset);
    shape.points[size_t(corner)] = to;
    if (twinIndex && inside(shape, *twinIndex)) shape.points[size_t(*twinIndex)] = line.mirrored(to);
}

int mergeTwinOnLine(PlanShape& shape, const MirrorGrip& g, const MirrorLine& line, double tolerance) {
    if (!g.twin || g.side == 0 || !inside(shape, g.corner) || !inside(shape, *g.twin)) return g.corner;
    const PlanPoint& pressed = shape.points[size_t(g.corner)];
    const PlanPoint& other = shape.points[size_t(*g.twin)];
    if (std::abs(acrossLine(line, pressed) - line.offset) > tolerance || planGap(pressed, other) > tolerance) return g.corner;
    // A closed outline keeps at least three corners, so a triangle is left unmerged.
    if (shape.closed && shape.points.size() <= 3) return g.corner;
    // The two references above must not be used after this erase. Erasing a twin that comes
    // earlier moves the corner down by one: corner 5 with twin 2 becomes 4.
    shape.points.erase(shape.points.begin() + *g.twin);
    return *g.twin < g.corner ? g.corner - 1 : g.corner;
}

std::optional<Inserted> insertMirrored(PlanShape& shape, int after, PlanPoint point, const MirrorLine& line,
                                       double onLineTolerance, double twinTolerance) {
    const int n = int(shape.points.size());
    if (!inside(shape, after) || n < 2) return std::nullopt;
    const int at = after + 1;
    // Wraps to corner 0 after the last one, while `at` then equals the size and the insertion
    // appends.
    const int next = (after + 1) % n;
    if (std::abs(acrossLine(line, point) - line.offset) <= onLineTolerance) {
        // A point near the line is put exactly on it and goes in alone, being its own image.
        setAcross(line, point, line.offset);
        shape.points.insert(shape.points.begin() + at, point);
        return Inserted{at, std::nullopt, 0};
    }
    const int side = acrossLine(line, point) - line.offset > 0 ? 1 : -1;
    const PlanPoint image = line.mirrored(point);
    const PlanPoint& from = shape.points[size_t(after)];
    const PlanPoint& to = shape.points[size_t(next)];
    if (planGap(line.mirrored(from), to) <= twinTolerance) {
        // The edge crosses the line: both go into it, in drawing order.
        const int fromSide = sideOf(line, from, onLineTolerance);
        // The point comes first when it shares the side of the edge's start. From -2 to 2 with a
        // point at 1, the order must be -2, -1, 1, 2, so the image goes first.
        const bool pointFirst = fromSide != 0 && fromSide == side;
        // Both insertions use the same index, so the second one ends up in front of the first.
        shape.points.insert(shape.points.begin() + at, pointFirst ? image : point);
        shape.points.insert(shape.points.begin() + at, pointFirst ? point : image);
        return pointFirst ? Inserted{at, at + 1, side} : Inserted{at + 1, at, side};
    }
    // An end on the line serves as its own twin, so edges that touch the line also find their
    // mirrored edge.
    const auto endTwin = [&](int i) -> std::optional<int> {
        if (sideOf(line, shape.points[size_t(i)], twinTolerance) == 0) return i;
        return twin(line, i, shape.points, twinTolerance);
    };
    std::optional<int> a = endTwin(after), b = endTwin(next);
    shape.points.insert(shape.points.begin() + at, point);
    if (!a || !b) return Inserted{at, std::nullopt, side};
    // The twins were looked up before the point went in, so those at or after it have moved up by
    // one.
    if (*a >= at) ++*a;
    if (*b >= at) ++*b;
    // The image goes in only where the two twins are adjacent. In a rectangle with twins 0 and 1,
    // 2 and 3, a point on edge 1 to 2 turns twins 0 and 3 into 0 and 4 of five, and the image is
    // appended as 5.
    const int size = int(shape.points.size());
    const int lo = std::min(*a, *b), hi = std::max(*a, *b);
    int where = -1;
    if (hi == lo + 1) where = hi;
    else if (lo == 0 && hi == size - 1) where = size;  // the last and the first: after the last
    if (where < 0) return Inserted{at, std::nullopt, side};
    shape.points.insert(shape.points.begin() + where, image);
    // An image placed at or before the new corner pushes that corner up by one.
    const int corner = where <= at ? at + 1 : at;
    return Inserted{corner, where, side};
}

bool removeMirrored(PlanShape& shape, int corner, const MirrorLine& line, double tolerance) {
    if (!inside(shape, corner)) return false;
    const std::optional<int> t = twin(line, corner, shape.points, tolerance);
    // Counted before anything changes, so a refusal leaves the outline whole: a closed one of four
    // corners cannot lose a pair.
    const size_t gone = t ? 2 : 1;
    if (shape.closed && shape.points.size() - gone < 3) return false;
    const int hi = t ? std::max(corner, *t) : corner;
    const int lo = t ? std::min(corner, *t) : corner;
    // The higher index goes first, so that the lower one still names the right corner.
    shape.points.erase(shape.points.begin() + hi);
    if (t) shape.points.erase(shape.points.begin() + lo);
    if (shape.points.size() <= 2) shape.closed = false;
    return true;
}

std::pair<std::optional<PlanPoint>, std::optional<PlanPoint>> neighbours(const PlanShape& shape, int corner) {
    const int n = int(shape.points.size());
    // An index past the end stands for a corner yet to be appended: the last corner precedes it
    // and nothing follows.
    if (corner >= n) return {n ? std::optional(shape.points.back()) : std::nullopt, std::nullopt};
    if (corner < 0) return {};
    std::optional<PlanPoint> prev, next;
    if (corner > 0) prev = shape.points[size_t(corner - 1)];
    else if (shape.closed && n > 1) prev = shape.points.back();
    if (corner < n - 1) next = shape.points[size_t(corner + 1)];
    else if (shape.closed && n > 1) next = shape.points.front();
    return {prev, next};
}

void finishPress(PlanShape& shape, const PlanPress& press, bool mirrors, const MirrorLine& line,
                 const std::function<void()>& record) {
    switch (press.what) {
    case PlanPress::What::move:
    case PlanPress::What::insert:
        // The returned index is not needed, as the press is over.
        if (mirrors && press.grip) mergeTwinOnLine(shape, *press.grip, line, kTolerance);
        return;
    case PlanPress::What::remove:
        if (record) record();
        if (mirrors) {
            removeMirrored(shape, press.corner, line, kTolerance);
        } else if (!(shape.closed && shape.points.size() < 4) && inside(shape, press.corner)) {
            shape.points.erase(shape.points.begin() + press.corner);
            if (shape.points.size() <= 2) shape.closed = false;
        }
        return;
    case PlanPress::What::add:
        // Adding a corner on the line completes an open half by itself once it has three corners.
        if (mirrors && !shape.closed && shape.points.size() >= 3 && sideOf(line, shape.points.back(), kTolerance) == 0)
            shape.closeMirrored(line, kTolerance);
        return;
    case PlanPress::What::close:
        if (record) record();
        if (!mirrors) {
            if (shape.points.size() > 2) shape.closed = true;
        } else if (!shape.closed) {
            shape.closeMirrored(line, kTolerance);
        }
        return;
    case PlanPress::What::nothing: return;
    }
}

}  // namespace lumora::MirroredOutline
