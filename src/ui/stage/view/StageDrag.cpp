/*
 * Converts pointer positions into stage moves in metres and angles in degrees, either by
 * projecting stage points into the view or by sending the view ray onto a plane. For a move drag,
 * stageMove takes the raw move from axisMove and passes it to roundedMove, which applies the Shift
 * lock, the length step and the grid. Moves run from the press to the current position, so
 * rounding does not build up between changes. No state is kept here: a caller must hand the
 * returned shiftLock back in the next MoveInput for the lock to last.
 */
#include "ui/stage/view/StageDrag.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/geometry/StageGeometry.h"
#include "model/screens/ScreenPlane.h"

namespace lumora::StageDrag {

namespace {

// Searches for the strongest axis replace their pick only on a strictly greater value, so this
// order settles ties.
constexpr StageAxis kAxisOrder[] = {StageAxis::across, StageAxis::height, StageAxis::depth};

Vec3 viewDirection(const StageCamera& camera) {
    const Vec3 f = camera.basis().forward;
    return f.length() <= 1e-9 ? Vec3{0, -1, 0} : f / f.length();
}

double pointDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Projects one metre of the axis and measures the pointer's travel along that line. If a metre
// shows as (50, 0) points, a travel of (100, 30) gives 5000 / 2500 = 2 m.
Vec3 singleAxisMove(const StageCamera& camera, StageAxis axis, QPointF delta, const Vec3& anchor) {
    const Vec3 e = axisVector(axis);
    const auto p0 = camera.project(anchor), p1 = camera.project(anchor + e);
    if (!p0 || !p1) return {};
    QPointF s = *p1 - *p0;
    // Under 2 points per metre the axis runs almost along the line of sight. Vertical travel then
    // stands in, at the scale of a metre across, with upward positive.
    if (s.x() * s.x() + s.y() * s.y() < 4) {
        const auto across = camera.project(anchor + Vec3{1, 0, 0});
        if (!across) return {};
        const double l = pointDistance(*p0, *across);
        if (l == 0) return {};
        s = QPointF(0, -l);
    }
    const double s2 = s.x() * s.x() + s.y() * s.y();
    if (s2 == 0) return {};
    return e * ((delta.x() * s.x() + delta.y() * s.y()) / s2);
}

double unsignedZero(double v) { return v == 0 ? 0.0 : v; }

}  // namespace

Vec3 axisVector(StageAxis axis) {
    switch (axis) {
    case StageAxis::across: return {1, 0, 0};
    case StageAxis::height: return {0, 1, 0};
    case StageAxis::depth: return {0, 0, 1};
    }
    return {};
}

std::optional<Vec3> planeHit(const StageCamera& camera, QPointF at, const Vec3& point, const Vec3& normal) {
    const StageCamera::Ray r = camera.viewRay(at);
    const double denominator = normal.dot(r.direction);
    // A grazing ray would turn a tiny pointer step into a huge jump on the plane.
    if (std::abs(denominator) <= 0.05) return std::nullopt;
    const double t = normal.dot(point - r.origin) / denominator;
    if (!(t > 0)) return std::nullopt;
    return r.origin + r.direction * t;
}

std::optional<double> planAngle(const StageCamera& camera, QPointF at, const Vec3& pivot, double minimumRadius) {
    const auto p = camera.project(pivot);
    if (!p) return std::nullopt;
    if (pointDistance(at, *p) < minimumRadius) return std::nullopt;
    const auto hit = planeHit(camera, at, pivot, {0, 1, 0});
    if (!hit) return std::nullopt;
    const double dx = hit->x - pivot.x, dz = hit->z - pivot.z;
    if (std::hypot(dx, dz) <= 1e-6) return std::nullopt;
    // Zero degrees points toward +z and 90 toward +x.
    return std::atan2(dx, dz) * 180 / M_PI;
}

std::optional<double> swingAngle(const StageCamera& camera, QPointF at, const Vec3& pivot, const Vec3& axis,
                                 const Vec3& arm, double length, double current) {
    std::optional<double> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (int u = -180; u < 180; ++u) {
        const double r = u * M_PI / 180;
        const Vec3 turned = arm * std::cos(r) + axis.cross(arm) * std::sin(r) + axis * (axis.dot(arm) * (1 - std::cos(r)));
        const auto p = camera.project(pivot + turned * length);
        if (!p) continue;
        // Tips leaning toward and away from the viewer can project to the same spot, and the
        // penalty keeps the drag on its present side. With current at 40, equally near tips at 30
        // and 150 add 1 and 11 points, so 30 wins.
        const double score = pointDistance(*p, at) + 0.1 * std::abs(wrapDegrees(u - current));
        if (!std::isfinite(score)) continue;
        if (!best || score < bestScore) {
            best = u;
            bestScore = score;
        }
    }
    return best;
}

Vec3 axisMove(const StageCamera& camera, const std::set<StageAxis>& axes, QPointF from, QPointF to, const Vec3& anchor) {
    const QPointF delta = to - from;
    if (axes.size() == 1) return singleAxisMove(camera, *axes.begin(), delta, anchor);
    Vec3 n;
    if (axes.size() == 2) {
        for (StageAxis a : kAxisOrder)
            if (!axes.count(a)) {
                // The missing axis is the plane's normal, so the drag slides within the two
                // allowed axes.
                n = axisVector(a);
                break;
            }
    } else {
        // Otherwise the plane facing the view most squarely is used, where the rays graze least.
        const Vec3 u = viewDirection(camera);
        double best = -1;
        for (StageAxis a : kAxisOrder) {
            const double d = std::abs(axisVector(a).dot(u));
            if (d > best) {
                best = d;
                n = axisVector(a);
            }
        }
    }
    const auto h0 = planeHit(camera, from, anchor, n), h1 = planeHit(camera, to, anchor, n);
    if (h0 && h1) {
        Vec3 move = *h1 - *h0;
        for (StageAxis a : kAxisOrder)
            if (!axes.count(a)) move -= axisVector(a) * move.dot(axisVector(a));
        return move;
    }
    // When either ray misses the plane, each allowed axis is measured alone in the view and the
    // parts are added.
    Vec3 sum;
    for (StageAxis a : kAxisOrder)
        if (axes.count(a)) sum += singleAxisMove(camera, a, delta, anchor);
    return sum;
}

double roundTo(double value, double step) {
    if (!(step > 0)) return value;
    return unsignedZero(step * std::round(value / step));
}

MoveResult roundedMove(const Vec3& raw, const MoveInput& in) {
    MoveResult out;
    Vec3 m = raw;
    if (in.shift && in.axes.size() >= 2) {
        StageAxis a = in.shiftLock.value_or(StageAxis::across);
        if (!in.shiftLock) {
            double best = -1;
            for (StageAxis c : kAxisOrder) {
                if (!in.axes.count(c)) continue;
                const double d = std::abs(axisVector(c).dot(raw));
                if (d > best) {
                    best = d;
                    a = c;
                }
            }
            // Until the move is long enough, the strongest axis is chosen afresh at each change. A
            // raw move of (0.3, 0, 0.2) locks across, and a later (0.3, 0, 0.9) with that lock
            // handed back still yields only 0.3 across.
            if (raw.length() > kShiftLockLength) out.shiftLock = a;
        } else {
            out.shiftLock = in.shiftLock;
        }
        m = axisVector(a) * axisVector(a).dot(raw);
    }
    Vec3 r{roundTo(m.x, in.lengthStep), roundTo(m.y, in.lengthStep), roundTo(m.z, in.lengthStep)};
    const double g = in.aids.gridStep;
    // Without the travel test, a press on an off-grid item would already shift it.
    if (in.aids.snapsGrid && g > 1e-6 && pointDistance(in.current, in.start) > kClickTravel) {
        const std::set<StageAxis> snapAxes = out.shiftLock ? std::set<StageAxis>{*out.shiftLock} : in.axes;
        // The resulting position lands on the grid, not the move: from 1.3 with a move of 0.4 and
        // a grid of 0.5, 1.7 goes to 1.5 and the move becomes 0.2.
        if (snapAxes.count(StageAxis::across)) r.x = unsignedZero(roundTo(in.reference.x + m.x, g) - in.reference.x);
        if (snapAxes.count(StageAxis::depth)) r.z = unsignedZero(roundTo(in.reference.z + m.z, g) - in.reference.z);
    }
    out.move = r;
    return out;
}

MoveResult stageMove(const StageCamera& camera, const MoveInput& in) {
    return roundedMove(axisMove(camera, in.axes, in.start, in.current, in.reference), in);
}

double wrapDegrees(double a) {
    // The remainder keeps its sign and stays under a full turn, so one correction is enough: 270
    // becomes −90 and −540 becomes 180.
    a = std::fmod(a, 360);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

double turnStep(double degrees, bool shift) {
    return unsignedZero(shift ? 15 * std::round(degrees / 15) : std::round(degrees));
}

Vec3 screenDragCentre(const ScreenCanvas& canvas, const Vec3& origin, const Vec3& move, const Stage& stage) {
    const double width = canvas.placement ? canvas.placement->width : 0;
    // Half the height follows from the canvas's proportions: 4 m wide at 1920 × 1080 gives 1.125
    // m. Without a placement or a pixel width it is 0, and the centre itself stops at the floor.
    const double half = canvas.size.width > 0 ? width * double(canvas.size.height) / double(canvas.size.width) / 2 : 0;
    const double z = origin.z + move.z;
    return {origin.x + move.x, std::max(origin.y + move.y, floorHeight(stage, z) + half), z};
}

Vec3 areaDragCentre(const ScreenArea& area, const ScreenAreaPlacement& placement, const Vec3& origin, const Vec3& move,
                    const Stage& stage) {
    const ScreenRotation turn = ScreenPlane::rotation(placement.yaw, placement.pitch, placement.roll);
    const ScreenPlane plane{area.rect, placement.center, turn.across, turn.up, placement.width, placement.height};
    // Only the drop from the centre to the lowest turned corner is used, so it holds wherever the
    // drag takes the area.
    double lowest = placement.center.y;
    for (const Vec3& corner : plane.corners(area.rect)) lowest = std::min(lowest, corner.y);
    const double below = placement.center.y - lowest;
    const double z = origin.z + move.z;
    return {origin.x + move.x, std::max(origin.y + move.y, floorHeight(stage, z) + below), z};
}

}  // namespace lumora::StageDrag
