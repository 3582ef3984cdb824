/*
 * Finds what lies under a view point by projecting stage geometry through the camera and comparing
 * in view points, so the fixed reaches feel the same at any zoom. Knobs, fixture points and
 * trusses go to the nearest candidate, while pills, fixture outlines and screens go by list order.
 * Each function handles one kind of item and keeps no state, which leaves the priority between
 * kinds to the caller. pickableScreenAt refines the answer of screenAt.
 */
#include "ui/stage/view/StageHits.h"

#include <cmath>

#include <QPainterPath>
#include <QPolygonF>

#include "model/geometry/StageGeometry.h"
#include "ui/stage/view/FixturePass.h"
#include "ui/stage/view/PracticalDrawing.h"
#include "ui/stage/view/ScreenPass.h"
#include "ui/stage/view/StageDrag.h"

namespace lumora::StageHits {

namespace {

double hitDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

}  // namespace

double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double l2 = d.x() * d.x() + d.y() * d.y();
    // A segment seen end-on shrinks to a point, and dividing by its length would fail.
    if (l2 <= 0) return hitDistance(p, a);
    // The clamp measures from the nearer end once the point lies past it: for (0, 0) to (10, 0),
    // the point (13, 4) is 5 away.
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / l2, 0.0, 1.0);
    return hitDistance(p, a + d * t);
}

std::optional<TurnHandle> knobAt(const std::vector<TurnHandle>& knobs, const StageCamera& camera, QPointF at) {
    std::optional<TurnHandle> best;
    double bestDistance = 0;
    for (const TurnHandle& k : knobs) {
        const auto p = camera.project(k.knob);
        if (!p) continue;
        const double d = hitDistance(*p, at);
        if (d > StageDrag::kKnobReach) continue;
        if (!best || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<QUuid> groupPillAt(const std::vector<QUuid>& groups, const std::vector<QRectF>& pills, QPointF at) {
    // Walking backwards lets the later pill win where two overlap, and the shorter list sets the
    // bound. The index is tested before it is lowered, so the unsigned count cannot wrap at zero.
    for (size_t i = std::min(groups.size(), pills.size()); i-- > 0;)
        if (pills[i].contains(at)) return groups[i];
    return std::nullopt;
}

std::optional<QUuid> fixtureAt(const ShowFile& show, const StageCamera& camera, QPointF at) {
    std::optional<QUuid> best;
    double bestDistance = 0;
    for (const PatchedFixture& f : show.fixtures) {
        const auto p = camera.project(f.position);
        if (!p) continue;
        const double d = hitDistance(*p, at);
        if (d >= StageDrag::kFixtureReach) continue;
        if (!best || d < bestDistance) {
            best = f.id;
            bestDistance = d;
        }
    }
    // A fixture point in reach beats every outline, even when the pointer is inside another
    // fixture's shape.
    if (best) return best;
    const double ceiling = ceilingHeight(show.stage);
    for (auto it = show.fixtures.rbegin(); it != show.fixtures.rend(); ++it) {
        const PatchedFixture& f = *it;
        const auto profile = show.profiles.find(f.profileID);
        // A fixture whose profile is not in the show is still tested, with no profile data.
        const FixtureProfile* known = profile == show.profiles.end() ? nullptr : &profile->second;
        if (f.practical) {
            PracticalDrawing drawing{f, *f.practical, known ? std::optional(known->physical) : std::nullopt, std::nullopt,
                                     camera, ceiling};
            // A set piece drawn as itself is hit by its own shape alone.
            if (drawing.isLegible()) {
                if (drawing.hitTest(at)) return f.id;
                // A miss on the drawn shape ends the test for this fixture, so its cell outline
                // cannot catch the pointer instead.
                continue;
            }
        }
        // Cells laid out where they sit: the outline drawn round them.
        if (const auto cells = placedCells(f, known, camera); cells && cells->outline.contains(at)) return f.id;
    }
    return std::nullopt;
}

std::optional<QUuid> trussAt(const ShowFile& show, const StageCamera& camera, QPointF at) {
    std::optional<QUuid> best;
    double bestDistance = 0;
    for (const Truss& t : show.trusses) {
        const auto a = camera.project(t.start), b = camera.project(t.end);
        if (!a || !b) continue;
        const double d = segmentDistance(at, *a, *b);
        double tolerance = StageDrag::kKnobReach;
        const auto [first, second] = t.axes();
        const Vec3 mid = (t.start + t.end) / 2;
        // The reach grows to the drawn half width or half height at the member's middle, whichever
        // shows larger. A 1 m member at 36 points per metre is hit within 18 points.
        for (const Vec3& off : {first * (t.size / 2), second * (t.height.value_or(t.size) / 2)})
            if (const auto q = camera.project(mid + off)) tolerance = std::max(tolerance, segmentDistance(*q, *a, *b));
        if (d >= tolerance) continue;
        if (!best || d < bestDistance) {
            best = t.id;
            bestDistance = d;
        }
    }
    return best;
}

std::set<QUuid> insideMarquee(const ShowFile& show, const StageCamera& camera, const QRectF& rect) {
    std::set<QUuid> inside;
    for (const PatchedFixture& f : show.fixtures) {
        const auto p = camera.project(f.position);
        if (!p) continue;
        // The rectangle must have its left edge before its right and its top before its bottom, as
        // marqueeRect ensures. One with no width or height takes in nothing.
        if (p->x() >= rect.left() && p->x() < rect.right() && p->y() >= rect.top() && p->y() < rect.bottom())
            inside.insert(f.id);
    }
    return inside;
}

QRectF marqueeRect(QPointF start, QPointF current) {
    // Taking the smaller coordinates and absolute sizes makes a drag in any direction valid: (50,
    // 40) to (20, 60) starts at (20, 40) and measures 30 × 20.
    return QRectF(QPointF(std::min(start.x(), current.x()), std::min(start.y(), current.y())),
                  QSizeF(std::abs(current.x() - start.x()), std::abs(current.y() - start.y())));
}

namespace {

// Whether the projected quadrilateral holds the point; false when it does not project.
bool quadHolds(const std::array<Vec3, 4>& corners, const StageCamera& camera, QPointF at) {
    const auto points = camera.projectPolygon({corners.begin(), corners.end()});
    if (!points || points->size() < 3) return false;
    return QPolygonF(QList<QPointF>(points->begin(), points->end())).containsPoint(at, Qt::WindingFill);
}

bool screenPieceHit(const ScreenPiece& piece, const StageCamera& camera, QPointF at) {
    const ScreenPlane& plane = piece.plane;
    if (quadHolds(plane.corners(plane.rect), camera, at)) return true;
    if (camera.mode() != StageCamera::Mode::top) return false;
    // Seen from above, an upright screen collapses to a line that encloses no points, so the line
    // at half its height gets a reach of its own.
    const double middle = plane.rect.y + plane.rect.height / 2;
    const auto a = camera.project(plane.point(plane.rect.x, middle));
    const auto b = camera.project(plane.point(plane.rect.x + plane.rect.width, middle));
    return a && b && segmentDistance(at, *a, *b) < 8;
}

}  // namespace

std::optional<ScreenHit> screenAt(const ScreenLayout& layout, const StageCamera& camera, QPointF at) {
    const std::vector<ScreenPiece> pieces = screenPieces(layout);
    for (bool own : {true, false})
        for (const ScreenPiece& piece : pieces) {
            // The first pass skips pieces with an empty own and the second skips the rest, so a
            // canvas cannot hide a separately placed area. Within a pass the first piece hit wins.
            if (piece.own.isEmpty() == own || !screenPieceHit(piece, camera, at)) continue;
            ScreenHit hit{layout.canvases[piece.canvas].id, std::nullopt};
            if (own) hit.area = piece.own;
            return hit;
        }
    return std::nullopt;
}

std::optional<ScreenHit> pickableScreenAt(const ScreenLayout& layout, const StageCamera& camera, QPointF at) {
    std::optional<ScreenHit> hit = screenAt(layout, camera, at);
    if (!hit || hit->area) return hit;
    const ScreenCanvas* canvas = layout.canvas(hit->canvas);
    if (!canvas || !canvas->placement) return hit;
    const ScreenPlane plane = canvas->placement->plane(canvas->size);
    for (const ScreenArea& a : canvas->areas)
        if (!a.placement && quadHolds(plane.corners(a.rect), camera, at)) {
            hit->area = a.id;
            break;
        }
    return hit;
}

}  // namespace lumora::StageHits
