#include "model/geometry/PlanShape.h"

#include <cmath>

#include "model/geometry/StageGeometry.h"

namespace lumora {

std::optional<MirrorLine::Axis> MirrorLine::axisFromRaw(const QString& raw) {
    if (raw == QLatin1String("centerLine")) return Axis::centerLine;
    if (raw == QLatin1String("acrossStage")) return Axis::acrossStage;
    return std::nullopt;
}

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
    for (size_t i = points.size(); i-- > 0;) {
        const bool end = i == 0 || i == last;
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
    if (!box || !(box->maxX - box->minX > 1e-6) || !(box->maxY - box->minY > 1e-6)) return false;
    points = std::move(full);
    closed = true;
    return true;
}

}  // namespace lumora
