/*
 * Maps pan and tilt degrees onto a graph and works out which part of a box a press takes and where
 * a drag puts the boxes. A frame is fitted first; grab() then measures in drawn points through
 * that frame, while moved() works purely in degrees. The drag is applied to the boxes as they
 * stood at its start, so each step needs the total drag so far, not the change since the last one.
 */
#include "ui/inspector/rules/PositionGraphMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/core/Numbers.h"

namespace lumora {

QPointF GraphFrame::point(double pan, double tilt) const {
    // Screen y grows downwards, so tilt is subtracted to draw higher tilts higher up.
    return {size.width() / 2 + (pan - centerPan) * scale, size.height() / 2 - (tilt - centerTilt) * scale};
}

QRectF GraphFrame::rect(const PanTiltBox& box) const {
    // Tilt is flipped on screen and a box may have its edges crossed, so the corners are sorted to
    // give a rectangle of positive size.
    const QPointF a = point(box.panMin, box.tiltMin), b = point(box.panMax, box.tiltMax);
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

GraphFrame GraphFrame::fit(const std::vector<PanTiltBox>& boxes, const std::vector<PanTilt>& points, QSizeF size) {
    std::vector<double> pans, tilts;
    for (const PanTiltBox& b : boxes) {
        pans.insert(pans.end(), {b.panMin, b.panMax});
        tilts.insert(tilts.end(), {b.tiltMin, b.tiltMax});
    }
    for (const PanTilt& p : points) {
        pans.push_back(p.pan);
        tilts.push_back(p.tilt);
    }
    // With no values the limits −20 and 20 give a centre of 0 and a span of 40.
    const auto lo = [](const std::vector<double>& v) { return v.empty() ? -20.0 : *std::min_element(v.begin(), v.end()); };
    const auto hi = [](const std::vector<double>& v) { return v.empty() ? 20.0 : *std::max_element(v.begin(), v.end()); };
    GraphFrame f;
    f.centerPan = (hi(pans) + lo(pans)) / 2;
    f.centerTilt = (hi(tilts) + lo(tilts)) / 2;
    // A span counts as at least 10 degrees, so a single point does not blow up the scale, and 1.3
    // leaves a margin: 40 degrees across 260 points gives 260 / 52 = 5 points per degree.
    const double across = size.width() / (std::max(hi(pans) - lo(pans), 10.0) * 1.3);
    const double up = size.height() / (std::max(hi(tilts) - lo(tilts), 10.0) * 1.3);
    // The smaller scale fits both axes; the floor keeps it above zero for an empty size.
    f.scale = std::max(std::min(across, up), 0.01);
    f.size = size;
    return f;
}

PositionGraph::Grab PositionGraph::grab(QPointF p, const Boxed& boxes, const GraphFrame& frame) {
    bool inside = false;
    std::optional<std::pair<std::vector<PanTiltBox::Edge>, double>> best;
    for (const auto& [id, box] : boxes) {
        const QRectF r = frame.rect(box);
        if (r.contains(p)) inside = true;
        // An edge can be taken from up to 7 points outside the box, so this test is wider than the
        // one for inside.
        if (!r.adjusted(-7, -7, 7, 7).contains(p)) continue;
        const double x0 = frame.point(box.panMin, 0).x(), x1 = frame.point(box.panMax, 0).x();
        const double y0 = frame.point(0, box.tiltMin).y(), y1 = frame.point(0, box.tiltMax).y();
        std::vector<PanTiltBox::Edge> edges;
        double score = 0;
        if (const double d = std::min(std::abs(p.x() - x0), std::abs(p.x() - x1)); d < 7) {
            // On a tie the lower edge wins, as for a box with no width.
            edges.push_back(std::abs(p.x() - x1) < std::abs(p.x() - x0) ? PanTiltBox::Edge::panMax : PanTiltBox::Edge::panMin);
            score += d;
        }
        if (const double d = std::min(std::abs(p.y() - y0), std::abs(p.y() - y1)); d < 7) {
            edges.push_back(std::abs(p.y() - y1) < std::abs(p.y() - y0) ? PanTiltBox::Edge::tiltMax : PanTiltBox::Edge::tiltMin);
            score += d;
        }
        if (edges.empty()) continue;
        // Two edges, a corner, beat one however close that one is; with equal counts the smaller
        // summed distance wins, and a full tie keeps the earlier box.
        if (!best || edges.size() > best->first.size() || (edges.size() == best->first.size() && score < best->second))
            best = std::pair(edges, score);
    }
    if (best) return Grab{Grab::Kind::edges, best->first};
    return Grab{inside ? Grab::Kind::whole : Grab::Kind::nothing, {}};
}

std::optional<std::map<QUuid, PanTiltBox>> PositionGraph::moved(const Grab& grab,
                                                                const std::map<QUuid, PanTiltBox>& start, double dPan,
                                                                double dTilt, const Reach& reach) {
    if (grab.kind == Grab::Kind::nothing || !std::isfinite(dPan) || !std::isfinite(dTilt)) return std::nullopt;
    const auto reachOf = [&](const QUuid& id) {
        const auto found = reach.find(id);
        return found == reach.end() ? PanTilt{360, 180} : found->second;
    };
    std::map<QUuid, PanTiltBox> out = start;
    if (grab.kind == Grab::Kind::whole) {
        for (const auto& [id, b] : start) {
            const PanTilt r = reachOf(id);
            // Each box narrows the one shared shift, so the boxes keep their spacing and stop
            // together. With a reach of 180, a box from 100 to 150 cuts a drag of 50 to 30 for all
            // of them. Crossed edges are allowed for by taking their minimum and maximum.
            dPan = std::min(std::max(dPan, -r.pan - std::min(b.panMin, b.panMax)), r.pan - std::max(b.panMin, b.panMax));
            dTilt = std::min(std::max(dTilt, -r.tilt - std::min(b.tiltMin, b.tiltMax)), r.tilt - std::max(b.tiltMin, b.tiltMax));
        }
        for (auto& [id, b] : out) {
            b.panMin += dPan;
            b.panMax += dPan;
            b.tiltMin += dTilt;
            b.tiltMax += dTilt;
        }
        return out;
    }
    for (auto& [id, b] : out) {
        const PanTilt r = reachOf(id);
        const PanTiltBox& s = start.at(id);
        // Each box is held to its own reach here, so boxes may shift by different amounts. An edge
        // may be dragged past its opposite; nothing swaps them back.
        for (PanTiltBox::Edge e : grab.edges) switch (e) {
            case PanTiltBox::Edge::panMin: b.panMin = num::clamp(s.panMin + dPan, -r.pan, r.pan); break;
            case PanTiltBox::Edge::panMax: b.panMax = num::clamp(s.panMax + dPan, -r.pan, r.pan); break;
            case PanTiltBox::Edge::tiltMin: b.tiltMin = num::clamp(s.tiltMin + dTilt, -r.tilt, r.tilt); break;
            case PanTiltBox::Edge::tiltMax: b.tiltMax = num::clamp(s.tiltMax + dTilt, -r.tilt, r.tilt); break;
            }
    }
    return out;
}

QString PositionGraph::rangeText(const std::vector<double>& degrees) {
    if (degrees.empty()) return QStringLiteral("—");
    const auto [lo, hi] = std::minmax_element(degrees.begin(), degrees.end());
    return QStringLiteral("%1…%2°").arg(num::clampToInt(std::round(*lo), -100000, 100000))
        .arg(num::clampToInt(std::round(*hi), -100000, 100000));
}

std::vector<PanTilt> PositionGraph::path(PositionPattern pattern, const PanTiltBox& box) {
    std::vector<PanTilt> points;
    points.reserve(241);
    for (int i = 0; i <= 240; ++i) {
        const PatternPoint p = patternPoint(pattern, num::fraction(i / 240.0));
        // Pattern coordinates of −1 and 1 land on the box's two edges: for pan from −30 to 50, x =
        // 0 gives 10.
        points.push_back({box.panMin + (p.x + 1) / 2 * (box.panMax - box.panMin),
                          box.tiltMin + (p.y + 1) / 2 * (box.tiltMax - box.tiltMin)});
    }
    return points;
}

}  // namespace lumora
