/*
 * Works out what the canvas draws over the plan as plain values, with no painting and no state
 * kept between calls. Plan positions go through the PlanMap and come back in canvas coordinates,
 * and an empty optional means there is nothing to draw. The rubber band and the drag guides share
 * `planAngleMark`, with the step from `planAngleStep`. The band snaps with the same `snapCorner`
 * as the canvas does on a press, so it ends where a click would put the corner.
 */
#include "ui/room/PlanCanvasMarks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry/MirroredOutline.h"

namespace lumora {

namespace {

// Brings an angle into the range from minus to plus half a turn. An angle of -3 measured from pi
// is -6.14 and becomes 0.14, the short way round.
double wrappedAngle(double a) {
    while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
    while (a < -std::numbers::pi) a += 2 * std::numbers::pi;
    return a;
}

}  // namespace

// `places` counts for metres only; feet and inches ignore it.
QString planLengthText(double metres, LengthUnit units, int places) {
    if (units == LengthUnit::imperial) return feetAndInches(metres);
    return lengthNumber(metres, places) + QStringLiteral(" m");
}

std::optional<QString> planGridText(const DrawingSettings& aids, LengthUnit units) {
    if (!aids.snapsGrid) return std::nullopt;
    return QStringLiteral("Grid ") + gridStepLabel(aids.gridStep, units);
}

std::optional<QString> planSizeText(const PlanShape& shape, LengthUnit units) {
    if (shape.points.size() < 2) return std::nullopt;
    // The bounds are read without a check, which the test for two corners above makes possible.
    const PlanBounds b = *PlanBounds::of(shape.points);
    return QStringLiteral("As drawn: ") + planLengthText(b.maxX - b.minX, units) + QStringLiteral(" × ") +
           planLengthText(b.maxY - b.minY, units);
}

// Shift wins over the settings and gives 45 degrees even with angle snapping off. A step of zero
// or less counts as off.
std::optional<double> planAngleStep(const DrawingSettings& aids, bool shift) {
    if (shift) return 45.0;
    if (aids.snapsAngle && aids.angleStep > 0) return aids.angleStep;
    return std::nullopt;
}

std::optional<PlanAngleMark> planAngleMark(const PlanMap& map, const PlanPoint& a, const PlanPoint& b,
                                           std::optional<double> step) {
    // Written as a negated comparison so that a NaN step is turned away too.
    if (!step || !(*step > 0)) return std::nullopt;
    // Two points that coincide have no direction, and a line off the step gets no mark.
    if (std::hypot(b.x - a.x, b.y - a.y) <= 1e-6 || !isOnAngleStep(a, b, *step)) return std::nullopt;
    const QPointF va = map.point(a), vb = map.point(b);
    const double l = std::hypot(vb.x() - va.x(), vb.y() - va.y());
    if (!(l > 24)) return std::nullopt;
    const double theta = std::atan2(vb.y() - va.y(), vb.x() - va.x());
    // The small tolerance keeps an upright line on the forward side when rounding puts its end a
    // hair to the left.
    const bool forward = vb.x() >= va.x() - 1e-6;
    const double base = forward ? 0 : std::numbers::pi;
    // Measured from the nearer horizontal direction, so the label stays between 0 and 90. A line
    // at -135 degrees starts from 180, gives -315, wraps to 45 and reads 45°.
    const double phi = wrappedAngle(theta - base);
    PlanAngleMark mark;
    mark.origin = va;
    mark.degrees = int(std::round(std::abs(phi) * 180 / std::numbers::pi));
    // The arc takes at most half the line: 15 for a line of 30 pixels, 22 from 44 pixels on.
    const double r = std::min(l / 2, 22.0);
    mark.reference = QLineF(va, va + QPointF((forward ? 1 : -1) * (r + 8), 0));
    if (mark.degrees > 0) {
        // Seventeen points make sixteen steps from the reference line to the line itself. The sign
        // of `phi` turns the sweep to the right side.
        for (int k = 0; k <= 16; ++k) {
            const double at = base + k * phi / 16;
            mark.arc.push_back(va + QPointF(r * std::cos(at), r * std::sin(at)));
        }
    }
    const double middle = base + phi / 2;
    mark.labelCentre = va + QPointF((r + 13) * std::cos(middle), (r + 13) * std::sin(middle));
    return mark;
}

std::optional<PlanRubberBand> planRubberBand(const PlanMap& map, const PlanShape& shape, std::optional<QPointF> hover,
                                             bool dragging, const DrawingSettings& aids, bool shift, LengthUnit units) {
    if (shape.closed || shape.points.empty() || !hover || dragging) return std::nullopt;
    const PlanPoint last = shape.points.back();
    PlanRubberBand band;
    band.to = snapCorner(map.plan(*hover), last, std::nullopt, aids, map.metres(planGrabPoints), shift);
    const QPointF from = map.point(last), to = map.point(band.to);
    band.segments.emplace_back(from, to);
    if (aids.mirrors) band.segments.emplace_back(map.point(aids.line.mirrored(last)), map.point(aids.line.mirrored(band.to)));
    // Measured between plan points, so the text gives real length whatever the scale.
    band.length = planLengthText(std::hypot(band.to.x - last.x, band.to.y - last.y), units);
    band.lengthAt = to + QPointF(10, -10);
    band.angle = planAngleMark(map, last, band.to, planAngleStep(aids, shift));
    return band;
}

std::vector<PlanAngleMark> planDragGuides(const PlanMap& map, const PlanShape& shape, int dragged,
                                          std::optional<int> twin, std::optional<double> step) {
    std::vector<PlanAngleMark> marks;
    if (dragged < 0 || size_t(dragged) >= shape.points.size()) return marks;
    const PlanPoint corner = shape.points[size_t(dragged)];
    std::optional<PlanPoint> twinAt;
    if (twin && *twin >= 0 && size_t(*twin) < shape.points.size()) twinAt = shape.points[size_t(*twin)];
    const auto [prev, next] = MirroredOutline::neighbours(shape, dragged);
    for (const std::optional<PlanPoint>& n : {prev, next}) {
        // The twin moves with the dragged corner, so the line between the two gets no guide. It is
        // told apart by position, as neighbours carry no index.
        if (!n || (twinAt && *n == *twinAt)) continue;
        // The neighbour goes first, so the angle is drawn at the resting corner and not under the
        // pointer.
        if (auto mark = planAngleMark(map, *n, corner, step)) marks.push_back(*mark);
    }
    return marks;
}

std::vector<PlanHandle> planHandles(const PlanMap& map, const PlanShape& shape, std::optional<QPointF> hover,
                                    std::optional<int> dragged, std::optional<int> twin) {
    std::vector<PlanHandle> handles;
    const std::vector<QPointF> pts = map.points(shape.points);
    bool closeHint = false;
    // Closing needs three corners, so with fewer the first handle does not grow when the pointer
    // is near.
    if (!shape.closed && pts.size() >= 3 && hover) {
        closeHint = std::hypot(hover->x() - pts[0].x(), hover->y() - pts[0].y()) <= planGrabPoints;
    }
    for (size_t i = 0; i < pts.size(); ++i) {
        PlanHandle h;
        h.at = pts[i];
        h.radius = i == 0 && closeHint ? 7 : 4.5;
        h.white = (dragged && int(i) == *dragged) || (twin && int(i) == *twin);
        h.ring = i == 0 && !shape.closed;
        handles.push_back(h);
    }
    return handles;
}

std::optional<PlanMirrorMark> planMirrorMark(const PlanMap& map, const DrawingSettings& aids) {
    if (!aids.mirrors) return std::nullopt;
    PlanMirrorMark mark;
    // The offset stands in for both coordinates because only one is read: y for a line across the
    // canvas, x for an upright one.
    const QPointF on = map.point(PlanPoint{aids.line.offset, aids.line.offset});
    if (aids.line.axis == MirrorLine::Axis::acrossStage) {
        mark.line = QLineF(0, on.y(), map.size.width(), on.y());
        mark.label = QStringLiteral("CENTER STAGE");
        mark.labelAt = QPointF(12, on.y() - 9);
    } else {
        // Stops 26 short of the top and bottom, clear of the titles the canvas centres 14 from
        // those edges.
        mark.line = QLineF(on.x(), 26, on.x(), map.size.height() - 26);
        mark.label = QStringLiteral("CENTER LINE");
        mark.labelAt = QPointF(on.x() + 6, 34);
    }
    return mark;
}

PlanTraceFrame planTraceFrame(const PlanMap& map, const PlanPoint& centre, double width, QSize pixels, int quarterTurns) {
    const double s = map.scale();
    const double w = width * s;
    // The height follows the picture's proportions: 10 m wide at 400 by 300 pixels is 7.5 m high,
    // or 200 by 150 on the canvas at a scale of 20. One quarter turn makes the footprint 150 by
    // 200. The lower bound of 1 keeps an empty picture from dividing by zero.
    const double h = width * (double(pixels.height()) / std::max(pixels.width(), 1)) * s;
    // Compared with zero rather than one, because the remainder of a negative odd turn is -1.
    const bool odd = quarterTurns % 2 != 0;
    return {map.point(centre), QSizeF(w, h), odd ? QSizeF(h, w) : QSizeF(w, h)};
}

}  // namespace lumora
