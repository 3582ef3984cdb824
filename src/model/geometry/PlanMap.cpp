/*
 * Maps plan metres to view points and back, and works out the grid drawn with them. Both
 * directions use the same scale and centres, so they undo each other, and the grid starts from the
 * mapped plan origin to stay aligned with the outline.
 */
#include "model/geometry/PlanMap.h"

#include <algorithm>
#include <cmath>

#include "model/geometry/Stage.h"

namespace lumora {

double PlanMap::scale() const {
    const double across = std::max(size.width() - 2 * margin, 1.0) / std::max(extent.maxX - extent.minX, 0.5);
    const double along = std::max(size.height() - 2 * margin, 1.0) / std::max(extent.maxY - extent.minY, 0.5);
    // The smaller scale fits both axes: 40 across and 20 along gives 20.
    return std::min(across, along);
}

QPointF PlanMap::point(const PlanPoint& p) const {
    const double s = scale();
    const double cx = (extent.minX + extent.maxX) / 2;
    const double cy = (extent.minY + extent.maxY) / 2;
    return {size.width() / 2 + (p.x - cx) * s, size.height() / 2 + (p.y - cy) * s};
}

PlanPoint PlanMap::plan(const QPointF& v) const {
    const double s = scale();
    const double cx = (extent.minX + extent.maxX) / 2;
    const double cy = (extent.minY + extent.maxY) / 2;
    return {cx + (v.x() - size.width() / 2) / s, cy + (v.y() - size.height() / 2) / s};
}

std::vector<QPointF> PlanMap::points(const std::vector<PlanPoint>& plan) const {
    std::vector<QPointF> out;
    out.reserve(plan.size());
    for (const PlanPoint& p : plan) out.push_back(point(p));
    return out;
}

double planGridStep(double scale, bool snapsGrid, double snapStep, bool imperial) {
    double step = snapsGrid && snapStep > 1e-6 ? snapStep : imperial ? 0.3048 : 1.0;
    // At 3 points per metre without snapping, 1 m doubles to 4 m, 12 points apart.
    const double closest = snapsGrid ? 8 : 10;
    // A bound on the doublings keeps a view of zero scale from looping for ever.
    for (int i = 0; i < 64 && step * scale < closest; ++i) step *= 2;
    return step;
}

PlanGridLines planGridLines(const PlanMap& map, double step) {
    PlanGridLines lines;
    const double s = map.scale();
    const double unit = s * step;
    // Written as a negation so that NaN is caught too.
    if (!(unit > 0) || !std::isfinite(unit)) return lines;
    const QPointF origin = map.point(PlanPoint{0, 0});
    const auto along = [unit](double from, double extent, std::vector<double>& out) {
        // Rounds outward to cover the view: origin 30, unit 50 and extent 120 give lines from -20
        // to 130.
        const double first = std::floor(-from / unit);
        const double last = std::ceil((extent - from) / unit);
        for (double i = first; i <= last; ++i) out.push_back(from + i * unit);
    };
    along(origin.x(), map.size.width(), lines.xs);
    along(origin.y(), map.size.height(), lines.ys);
    return lines;
}

}  // namespace lumora
