/*
 * Gives each face of a truss its own coordinate frame and uses those frames to pick a face or move
 * a fixture along with an edited truss. The axes are given fixed signs, so a truss drawn from
 * either end has the same frames. A requested side is first turned into one the truss has, then
 * its frame is built from the axes, the size and the ends. Carrying a point reads its place in the
 * old frame and rebuilds it in the new one.
 */
#include "model/rig/MountFrame.h"

#include <cmath>
#include <limits>

#include "model/rig/Truss.h"

namespace lumora {
namespace {

// A level member runs across the stage when it moves at least as much in x as in z.
bool runsAcross(const Vec3& d) { return std::abs(d.x) >= std::abs(d.z); }

Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
    const double len = v.length();
    return len > 1e-9 ? v / len : fallback;
}

}  // namespace

std::pair<Vec3, Vec3> Truss::axes() const {
    const Vec3 d = direction();
    const bool vertical = isVertical(d);
    Vec3 u;
    if (vertical) {
        const Vec3 x{1, 0, 0};
        // Takes the part of +x that is at right angles to the upright, so a slightly leaning one
        // still gets a perpendicular axis.
        u = unitOr(x - d * x.dot(d), {0, -1, 0});
    } else {
        const double o = std::hypot(d.x, d.z);
        u = o > 1e-9 ? Vec3{-d.z / o, 0, d.x / o} : Vec3{0, -1, 0};
        // Downstage from an across member, stage left from a front-to-back one, whichever way it was drawn.
        if (runsAcross(d) ? u.z < 0 : u.x < 0) u = -u;
    }
    Vec3 v = d.cross(u);
    // The sign of the cross product depends on the drawing direction, so it is set here: downstage
    // for an upright, up for a level member.
    if (vertical ? v.z < 0 : v.y < 0) v = -v;
    return {u, v};
}

std::vector<MountSide> Truss::allowedSides() const {
    using enum MountSide;
    const Vec3 d = direction();
    if (isVertical(d)) return {downstage, upstage, stageLeft, stageRight, top};
    if (runsAcross(d)) return {bottom, downstage, upstage, top};
    return {bottom, stageLeft, stageRight, top};
}

MountSide Truss::validSide(MountSide side) const {
    using enum MountSide;
    const Vec3 d = direction();
    // Each replacement is a side that allowedSides lists for the same direction, so mountFrame
    // meets no side the member lacks.
    if (isVertical(d)) return side == bottom ? downstage : side;
    if (runsAcross(d)) return side == stageLeft ? downstage : side == stageRight ? upstage : side;
    return side == downstage ? stageLeft : side == upstage ? stageRight : side;
}

MountFrame Truss::mountFrame(MountSide requested) const {
    using enum MountSide;
    const MountSide side = validSide(requested);
    const Vec3 d = direction();
    const auto [u, v] = axes();
    const double len = length();
    const double halfSize = size / 2;
    // `height` replaces `size` only between top and bottom, or between downstage and upstage on an
    // upright. With size 0.3 and height 0.5, the top face of a level member is 0.25 from the
    // centre line and its downstage face 0.15.
    const double halfDepth = height ? *height / 2 : halfSize;

    MountFrame f;
    if (!isVertical(d)) {
        const bool across = runsAcross(d);
        f.along = (across ? d.x < 0 : d.z < 0) ? -d : d;
        f.alongLabel = QStringLiteral("Along");
        // On a level member `along` counts from the middle, since the origin below is the midpoint
        // pushed out to the face.
        f.range = MountFrame::Range{-len / 2, len / 2};
        double s = halfSize;
        switch (side) {
        case top:
        case bottom:
            f.out = side == top ? v : -v;
            f.outLabel = side == top ? QStringLiteral("Above") : QStringLiteral("Below");
            f.across = u;
            f.acrossLabel = across ? QStringLiteral("Downstage") : QStringLiteral("Stage left");
            s = halfDepth;
            break;
        case downstage:
        case stageLeft:
        case upstage:
        case stageRight:
            f.out = (side == downstage || side == stageLeft) ? u : -u;
            f.outLabel = QStringLiteral("Out");
            f.across = v;
            f.acrossLabel = QStringLiteral("Up");
            break;
        }
        f.origin = start + (end - start) / 2 + f.out * s;
        return f;
    }

    const Vec3 up = d.y < 0 ? -d : d;
    if (side == top) {
        // The end cap sits at the higher end and has no range, as its axes run across the member
        // rather than along it.
        f.origin = end.y >= start.y ? end : start;
        f.along = u;
        f.alongLabel = QStringLiteral("Stage left");
        f.out = up;
        f.outLabel = QStringLiteral("Above");
        f.across = v;
        f.acrossLabel = QStringLiteral("Downstage");
        return f;
    }
    f.along = up;
    f.alongLabel = QStringLiteral("Height");
    // On an upright `along` is the height above the lower end, so the range starts at 0.
    f.range = MountFrame::Range{0, len};
    f.outLabel = QStringLiteral("Out");
    double s = halfSize;
    if (side == downstage || side == upstage) {
        f.out = side == downstage ? v : -v;
        f.across = u;
        f.acrossLabel = QStringLiteral("Stage left");
        s = halfDepth;
    } else {
        f.out = side == stageLeft ? u : -u;
        f.across = v;
        f.acrossLabel = QStringLiteral("Downstage");
    }
    const Vec3 lower = end.y >= start.y ? start : end;
    f.origin = lower + f.out * s;
    return f;
}

MountSide Truss::side(const Vec3& facing) const {
    const std::vector<MountSide> sides = allowedSides();
    MountSide answer = sides.front();
    double best = -std::numeric_limits<double>::infinity();
    for (MountSide s : sides) {
        const MountFrame f = mountFrame(s);
        // The signed distance of the point in front of that face; the face it stands out from
        // furthest wins.
        const double score = (facing - f.origin).dot(f.out);
        // Near-ties keep the earlier side.
        if (score > best + 1e-6) {
            answer = s;
            best = score;
        }
    }
    return answer;
}

Vec3 Truss::carry(const Vec3& p, MountSide side, const Truss& edited) const {
    const MountFrame f1 = mountFrame(side);
    const MountFrame f2 = edited.mountFrame(side);
    const MountPlace at = f1.place(p);
    // Something well behind the face (a yoke out from an upright, say) stays put when the line did not move.
    if (at.out < -0.02 && edited.start == start && edited.end == end) return p;

    double along = 0;
    const bool lengthChanged = std::abs(length() - edited.length()) > 1e-9;
    const bool parallel = std::abs(std::abs(direction().dot(edited.direction())) - 1) <= 1e-9;
    const Vec3 editedMid = edited.start + (edited.end - edited.start) / 2;
    // Stretched or shortened on its own line: the fixture keeps its spot in the room. If a member
    // from x = 0 to 4 grows to 6, a fixture at x = 3 goes from +1 off the old middle to 0 off the
    // new one.
    if (lengthChanged && parallel && distance(editedMid) <= 1e-6) {
        along = (f1.origin + f1.along * at.along - f2.origin).dot(f2.along);
    } else {
        const auto middle = [](const MountFrame& f) { return f.range ? (f.range->lower + f.range->upper) / 2 : 0.0; };
        // Otherwise the distance from the middle is kept. On an upright that also moved and grew
        // from 4 to 6, height 3 is 1 above the middle and becomes 4.
        along = at.along - middle(f1) + middle(f2);
    }
    return f2.point({along, at.out, at.across});
}

}  // namespace lumora
