/*
 * Works out what moves along when something is dragged on a stage with a mirror line. pairTwins
 * matches fixtures to each other's mirror images, mirrorMotions uses those pairs to give a motion
 * to the dragged fixtures and their undragged twins, and motionMove turns the anchor's move into
 * the move for one motion. trussTwin does the matching for members by their two ends. Nothing is
 * stored between calls, so the same line and tolerance must be passed throughout a drag.
 */
#include "ui/stage/view/MirrorTwins.h"

#include <cmath>

namespace lumora::MirrorTwins {

namespace {

double acrossOf(const MirrorLine& line, const Vec3& p) {
    return line.axis == MirrorLine::Axis::centerLine ? p.x : p.z;
}

// Sliding along the line looks the same from both sides, so along is its own opposite.
MirrorMotion opposite(MirrorMotion m) {
    switch (m) {
    case MirrorMotion::same: return MirrorMotion::mirrored;
    case MirrorMotion::mirrored: return MirrorMotion::same;
    case MirrorMotion::along: return MirrorMotion::along;
    }
    return m;
}

}  // namespace

MirrorSide sideOf(const MirrorLine& line, const Vec3& p, double tolerance) {
    const double d = acrossOf(line, p) - line.offset;
    return {std::abs(d) <= tolerance ? 0 : (d > 0 ? 1 : -1), d};
}

Vec3 mirrored(const MirrorLine& line, const Vec3& p) {
    Vec3 m = p;
    // With the line at 1, a point at 3 lands on 2 * 1 - 3 = -1.
    if (line.axis == MirrorLine::Axis::centerLine) m.x = 2 * line.offset - p.x;
    else m.z = 2 * line.offset - p.z;
    return m;
}

std::map<QUuid, QUuid> pairTwins(const Placed& fixtures, const MirrorLine& line, double tolerance) {
    std::map<QUuid, QUuid> twins;
    for (const auto& [id, position] : fixtures) {
        if (twins.count(id)) continue;
        if (std::abs(acrossOf(line, position) - line.offset) <= tolerance) continue;
        const Vec3 image = mirrored(line, position);
        std::optional<QUuid> best;
        double bestDistance = 0;
        for (const auto& [other, at] : fixtures) {
            // A fixture pairs only once, so list order matters: earlier fixtures choose first, and
            // on equal distances the earlier candidate stays.
            if (other == id || twins.count(other)) continue;
            const double d = (at - image).length();
            if (d > tolerance) continue;
            if (!best || d < bestDistance) {
                best = other;
                bestDistance = d;
            }
        }
        if (!best) continue;
        twins[id] = *best;
        twins[*best] = id;
    }
    return twins;
}

std::map<QUuid, MirrorMotion> mirrorMotions(const Placed& fixtures, const std::set<QUuid>& dragged, const QUuid& anchor,
                                            const MirrorLine& line, double tolerance) {
    std::map<QUuid, Vec3> positions;
    for (const auto& [id, p] : fixtures) positions.emplace(id, p);
    const std::map<QUuid, QUuid> twins = pairTwins(fixtures, line, tolerance);
    const auto anchorAt = positions.find(anchor);
    // An anchor that is on the line or has no position gives 0, which makes every motion below
    // along.
    const int s = anchorAt == positions.end() ? 0 : sideOf(line, anchorAt->second, tolerance).side;
    std::map<QUuid, MirrorMotion> motions;
    for (const QUuid& id : dragged) {
        const auto at = positions.find(id);
        if (at == positions.end()) continue;
        const double d = acrossOf(line, at->second) - line.offset;
        if (std::abs(d) <= tolerance || s == 0) motions[id] = MirrorMotion::along;
        else if ((d > 0 && s == 1) || (d < 0 && s == -1)) motions[id] = MirrorMotion::same;
        else motions[id] = MirrorMotion::mirrored;
    }
    // Runs after the first pass because it reads those motions. A twin that is itself dragged
    // keeps its own: with the anchor at x = 2 and its undragged twin at -2, the anchor gets same
    // and the twin mirrored.
    for (const QUuid& id : dragged) {
        const auto twin = twins.find(id);
        const auto motion = motions.find(id);
        if (twin == twins.end() || motion == motions.end() || dragged.count(twin->second)) continue;
        motions[twin->second] = opposite(motion->second);
    }
    return motions;
}

Vec3 motionMove(const MirrorLine& line, MirrorMotion motion, const Vec3& m) {
    const bool centre = line.axis == MirrorLine::Axis::centerLine;
    switch (motion) {
    case MirrorMotion::same: return m;
    // A move is a difference between points, so only its sign flips and the line's offset plays no
    // part.
    case MirrorMotion::mirrored: return centre ? Vec3{-m.x, m.y, m.z} : Vec3{m.x, m.y, -m.z};
    case MirrorMotion::along: return centre ? Vec3{0, m.y, m.z} : Vec3{m.x, m.y, 0};
    }
    return m;
}

TrussTwin trussTwin(const Truss& truss, const std::vector<Truss>& trusses, const MirrorLine& line, double tolerance) {
    const Vec3 s = truss.start, e = truss.end;
    const Vec3 s2 = mirrored(line, s), e2 = mirrored(line, e);
    const auto near = [tolerance](const Vec3& a, const Vec3& b) { return (a - b).length() <= tolerance; };
    // Ends may match in either order: a member from x = -2 to 2 across a centre line at 0 is its
    // own image with the ends swapped. This is tested first, so such a member never gets a twin.
    if ((near(s2, s) && near(e2, e)) || (near(s2, e) && near(e2, s))) return {std::nullopt, true};
    for (const Truss& t : trusses) {
        if (t.id == truss.id) continue;
        if ((near(s2, t.start) && near(e2, t.end)) || (near(s2, t.end) && near(e2, t.start))) return {t.id, false};
    }
    return {};
}

}  // namespace lumora::MirrorTwins
