/*
 * Interprets presses on a hand-drawn plan outline, completes half an outline by reflection, tests
 * whether one outline lies in another, and turns a pair of outlines plus typed lengths into a
 * Stage. An outline is a list of corners with a closed flag; the first corner is not repeated, so
 * code that walks edges wraps from the last corner to corner 0 itself. press() changes nothing: it
 * returns a decision for the caller to carry out, for instance with insertCorner(). Sizes flow
 * from bounding boxes through resolved() to stage(), which leaves the drawn points unscaled.
 */
#include "model/geometry/PlanShape.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/StageGeometry.h"

namespace lumora {

std::optional<MirrorLine::Axis> MirrorLine::axisFromRaw(const QString& raw) {
    if (raw == QLatin1String("centerLine")) return Axis::centerLine;
    if (raw == QLatin1String("acrossStage")) return Axis::acrossStage;
    return std::nullopt;
}

// Reflects one coordinate as 2 · offset − value: with the line at 1, x = 3 becomes −1, and
// reflecting again gives 3 back.
PlanPoint MirrorLine::mirrored(const PlanPoint& p) const {
    if (axis == Axis::centerLine) return {2 * offset - p.x, p.y};
    return {p.x, 2 * offset - p.y};
}

double MirrorLine::distance(const PlanPoint& p) const {
    return std::abs((axis == Axis::centerLine ? p.x : p.y) - offset);
}

std::vector<PlanPoint> MirrorLine::mirrorPoints(const std::vector<PlanPoint>& points, bool closed,
                                                double tolerance) const {
    if (closed || points.empty()) return points;
    std::vector<PlanPoint> out = points;
    const size_t last = points.size() - 1;
    // Walks backwards so that the image carries on from the last corner and ends beside the first.
    // With the line at x = 0, the corners (0,0), (4,0), (4,6), (0,6) gain (−4,6) and then (−4,0),
    // six in all.
    for (size_t i = points.size(); i-- > 0;) {
        const bool end = i == 0 || i == last;
        // The end corners are shared by both halves when they touch the line, so an image would
        // double them. Inner corners are mirrored even when they lie on the line.
        if (end && distance(points[i]) <= tolerance) continue;
        out.push_back(mirrored(points[i]));
    }
    return out;
}

bool PlanShape::closeMirrored(const MirrorLine& line, double tolerance) {
    if (closed) return false;
    std::vector<PlanPoint> full = line.mirrorPoints(points, closed, tolerance);
    if (full.size() <= 2) return false;
    const std::optional<PlanBounds> box = PlanBounds::of(full);
    // The negated tests also refuse an extent that is not a number. All refusals come before
    // points is replaced, so a false result leaves the shape as it was.
    if (!box || !(box->maxX - box->minX > 1e-6) || !(box->maxY - box->minY > 1e-6)) return false;
    points = std::move(full);
    closed = true;
    return true;
}

namespace {

double planShapeDistance(const PlanPoint& a, const PlanPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of segment a→b nearest to p; none for a segment too short to have a direction.
std::optional<PlanPoint> planShapeFoot(const PlanPoint& p, const PlanPoint& a, const PlanPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 <= 1e-12) return std::nullopt;
    // Clamping keeps the foot on the segment: for a = (0,0), b = (4,0) and p = (6,3), t is 24 / 16
    // = 1.5, cut to 1, and the foot is b itself.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return PlanPoint{a.x + t * dx, a.y + t * dy};
}

bool planShapeHasExtent(const std::vector<PlanPoint>& points) {
    const std::optional<PlanBounds> box = PlanBounds::of(points);
    return box && box->maxX - box->minX > 1e-6 && box->maxY - box->minY > 1e-6;
}

}  // namespace

PlanShape PlanShape::fromOutline(const std::vector<Vec3>& outline) {
    PlanShape shape;
    shape.points.reserve(outline.size());
    for (const Vec3& v : outline) shape.points.push_back({v.x, v.z});
    shape.closed = outline.size() > 2;
    return shape;
}

bool PlanShape::isReady() const { return closed && points.size() >= 3 && planShapeHasExtent(points); }

// Corners are tried before edges because a press near a corner is also near the edges that meet
// there; the other order would insert a point instead of moving the corner.
PlanShape::Press PlanShape::press(const PlanPoint& at, double tolerance, bool removing) const {
    const std::optional<int> corner = nearestCorner(at, tolerance);
    if (removing) {
        if (corner) return Remove{*corner};
        return Nothing{};
    }
    if (!corner) {
        if (!closed) return Add{};
        if (const std::optional<EdgePoint> edge = nearestEdgePoint(at, tolerance)) return Insert{edge->after, edge->point};
        return Nothing{};
    }
    // The first corner of an open outline closes it once there are three corners. With one or two
    // it is moved like the others.
    if (!closed && *corner == 0 && points.size() > 2) return Close{};
    return Move{*corner};
}

std::optional<int> PlanShape::nearestCorner(const PlanPoint& to, double within) const {
    std::optional<int> best;
    double bestDistance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = planShapeDistance(points[i], to);
        if (!(d <= within)) continue;
        if (!best || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

std::optional<PlanShape::EdgePoint> PlanShape::nearestEdgePoint(const PlanPoint& to, double within) const {
    const size_t n = points.size();
    if (n < 2) return std::nullopt;
    // An open outline has no edge from the last corner back to the first, so it has one edge fewer
    // than corners.
    const size_t edges = closed ? n : n - 1;
    std::optional<EdgePoint> best;
    double bestDistance = 0;
    for (size_t i = 0; i < edges; ++i) {
        const std::optional<PlanPoint> foot = planShapeFoot(to, points[i], points[(i + 1) % n]);
        if (!foot) continue;
        const double d = planShapeDistance(*foot, to);
        if (!(d <= within)) continue;
        if (!best || d < bestDistance) {
            best = EdgePoint{int(i), *foot};
            bestDistance = d;
        }
    }
    return best;
}

int PlanShape::insertCorner(int after, const PlanPoint& at) {
    // An insert on the closing edge has after = n − 1 and lands at index n, the end of the list,
    // which is still between the last corner and corner 0. Values out of range are pulled to the
    // nearest end.
    const int index = std::clamp(after + 1, 0, int(points.size()));
    points.insert(points.begin() + index, at);
    return index;
}

bool PlanShape::encloses(const PlanShape& inner) const {
    const std::optional<PlanBounds> box = PlanBounds::of(points);
    // The slack grows with the outline: a room of 18 by 20 lets a corner stand 0.2 outside a wall.
    const double tolerance = box ? 0.01 * std::max(box->maxX - box->minX, box->maxY - box->minY) : 0;
    const size_t n = points.size();
    for (const PlanPoint& p : inner.points) {
        bool inside = false;
        for (size_t i = 0, j = n ? n - 1 : 0; i < n; j = i++) {
            const PlanPoint& a = points[j];
            const PlanPoint& b = points[i];
            // Even-odd test: a ray towards larger x flips the flag at each edge it crosses. The
            // first comparison also rules out edges with equal y, so the division never has a zero
            // divisor.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        if (inside) continue;
        bool nearWall = false;
        for (size_t i = 0; n >= 2 && i < n && !nearWall; ++i) {
            const std::optional<PlanPoint> foot = planShapeFoot(p, points[i], points[(i + 1) % n]);
            nearWall = foot && planShapeDistance(*foot, p) <= tolerance;
        }
        if (!nearWall) return false;
    }
    return true;
}

PlanSizes::Resolved PlanSizes::resolved(const PlanShape& room, const PlanShape& deck) const {
    const std::optional<PlanBounds> roomBox = PlanBounds::of(room.points);
    const std::optional<PlanBounds> deckBox = PlanBounds::of(deck.points);
    Resolved r;
    r.roomWidth = roomWidth.value_or(roomBox ? roomBox->maxX - roomBox->minX : 18);
    r.roomLength = roomLength.value_or(roomBox ? roomBox->maxY - roomBox->minY : 20);
    double sx = 1;
    double sy = 1;
    if (roomBox) {
        const double w = roomBox->maxX - roomBox->minX;
        const double d = roomBox->maxY - roomBox->minY;
        // A room drawn 10 wide and typed as 20 gives sx = 2, so an untyped deck drawn 4 wide
        // resolves to 8. A box with almost no extent keeps the scale 1 rather than dividing by
        // nearly zero.
        if (w > 1e-9) sx = r.roomWidth / w;
        if (d > 1e-9) sy = r.roomLength / d;
    }
    r.stageWidth = stageWidth.value_or(deckBox ? (deckBox->maxX - deckBox->minX) * sx : 12);
    r.stageDepth = stageDepth.value_or(deckBox ? (deckBox->maxY - deckBox->minY) * sy : 8);
    return r;
}

Stage PlanSizes::stage(const PlanShape& room, const PlanShape& deck, const Stage& base) const {
    const Resolved r = resolved(room, deck);
    // Starting from the base keeps whatever is not set below, such as the trim height, the rake
    // and the pit depth.
    Stage s = base;
    s.width = std::max(r.stageWidth, 0.5);
    s.depth = std::max(r.stageDepth, 0.5);
    s.roomWidth = std::max(r.roomWidth, 0.5);
    s.roomLength = std::max(r.roomLength, 0.5);
    s.room = Stage::Room::drawn;
    // The points go in as drawn; Stage::drawingScale() later derives the scale from them and the
    // room sizes set above.
    s.roomDrawing = room.points;
    s.deckDrawing = deck.points;
    // Keeps the box room's sizes so that switching back finds them.
    if (base.room == Stage::Room::box) s.otherSizes = StageSizes{base.width, base.depth, base.roomWidth};
    return s;
}

}  // namespace lumora
