/*
 * Turns rig members into drawing commands for one camera view. buildMembers takes the members far
 * to near and appends one scene per member, so nearer members paint over farther ones; buildMember
 * picks the drawing by kind. Each drawing projects stage points through the camera and leaves out
 * what does not project. Beams, pipes and unistruts drop the faces turned away from the camera,
 * while box trusses are plain lines. Pipes and unistruts first measure their width on screen and
 * fall back to a line or a dot below 4 points.
 */
#include "ui/stage/view/MemberPass.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>

#include "ui/stage/view/StageCamera.h"

namespace lumora {

namespace {

const QColor kAccent = stageColor(0x22, 0xD3, 0xEE);

void buildBoxTruss(StageScene& scene, const Truss& t, const StageCamera& camera, bool lit) {
    const auto [s, u] = t.axes();
    const double h = t.size / 2;
    // Corners in order round the square section, so that c[k] and c[(k + 1) % 4] share a side;
    // another order would run lacing through the middle.
    const Vec3 c[4] = {(s + u) * h, (u - s) * h, (-s - u) * h, (s - u) * h};
    QPainterPath chords, lacing;
    for (const Vec3& ck : c) addStageSegment(chords, camera, t.start + ck, t.end + ck);
    if (const auto bays = trussBays(t.length(), t.size)) {
        const int n = *bays;
        const Vec3 along = t.end - t.start;
        const auto at = [&](const Vec3& ck, double f) { return t.start + along * f + ck; };
        for (int k = 0; k < 4; ++k) {
            const Vec3& a = c[k];
            const Vec3& b = c[(k + 1) % 4];
            for (int i = 0; i < n; ++i) {
                // Even bays cross from a to b and odd bays back from b to a, so the diagonals join
                // into one zigzag: with n = 4, a at 0 to b at 0.25, then b at 0.25 to a at 0.5.
                const double f0 = double(i) / n, f1 = double(i + 1) / n;
                const auto p = camera.project(i % 2 == 0 ? at(a, f0) : at(b, f0));
                const auto q = camera.project(i % 2 == 0 ? at(b, f1) : at(a, f1));
                // A diagonal with an end that does not project is dropped alone; the rest of the
                // lacing still shows.
                if (!p || !q) continue;
                lacing.moveTo(*p);
                lacing.lineTo(*q);
            }
        }
    }
    const QColor colour = lit ? kAccent : stageColor(140, 154, 168);
    // Lacing goes in before the chords, so the heavier chord lines lie on top where they meet.
    if (!lacing.isEmpty()) scene.stroke(lacing, withOpacity(colour, lit ? 0.7 : 0.32), 0.8);
    if (!chords.isEmpty()) scene.stroke(chords, withOpacity(colour, lit ? 1 : 0.7), 1.4);
}

void buildTimber(StageScene& scene, const Truss& t, const StageCamera& camera, bool lit) {
    const auto [s, u] = t.axes();
    const Vec3 A = s * (t.size / 2);
    const Vec3 B = u * (t.height.value_or(t.size) / 2);
    const Vec3 mid = (t.start + t.end) / 2;
    const QColor outline = lit ? kAccent : stageColor(0x8A, 0x6B, 0x49);
    const double outlineWidth = lit ? 1.8 : 0.9;
    struct Face {
        Vec3 a, b;
        QColor colour;
    };
    // In each face, a is the half-vector from the axis out to it, which doubles as its outward
    // normal, and b is the half-vector across it.
    const Face faces[4] = {{B, A, stageColor(0x6E, 0x50, 0x33, 0.94)},
                           {-B, A, stageColor(0x3B, 0x2A, 0x1A, 0.94)},
                           {A, B, stageColor(0x5A, 0x40, 0x28, 0.94)},
                           {-A, B, stageColor(0x5A, 0x40, 0x28, 0.94)}};
    // The box is convex, so its camera-facing faces do not overlap on screen and need no depth
    // order among themselves.
    for (const Face& f : faces) {
        if (!camera.faces(mid + f.a, f.a)) continue;
        const auto view = camera.projectPolygon(
            {t.start + f.a + f.b, t.end + f.a + f.b, t.end + f.a - f.b, t.start + f.a - f.b});
        if (!view) continue;
        const QPainterPath path = closedPath(*view, camera.size());
        scene.fill(path, f.colour);
        QPainterPath grain;
        // Fractions of b from the face's centre line; its edges are at -1 and 1, so the grain
        // stays inside them.
        for (double g : {-0.5, 0.05, 0.6}) addStageSegment(grain, camera, t.start + f.a + f.b * g, t.end + f.a + f.b * g);
        if (!grain.isEmpty()) scene.stroke(grain, stageColor(0, 0, 0, 0.22), 0.7);
        scene.stroke(path, outline, outlineWidth);
    }
    for (const Vec3& C : {t.start, t.end}) {
        if (!camera.faces(C, C - mid)) continue;
        const auto view = camera.projectPolygon({C + A + B, C - A + B, C - A - B, C + A - B});
        if (!view) continue;
        const QPainterPath path = closedPath(*view, camera.size());
        scene.fill(path, stageColor(0x80, 0x60, 0x3F, 0.94));
        scene.stroke(path, outline, outlineWidth);
    }
}

// The on-screen width of a section at a point: the larger projected span of its two half-vectors.
double sectionWidth(const StageCamera& camera, const Vec3& at, const Vec3& a, const Vec3& b) {
    // Stays 0 when neither span projects, which the callers then treat as a thin member.
    double w = 0;
    for (const Vec3& v : {a, b}) {
        const auto p = camera.project(at + v), q = camera.project(at - v);
        if (p && q) w = std::max(w, std::hypot(p->x() - q->x(), p->y() - q->y()));
    }
    return w;
}

void buildPipe(StageScene& scene, const Truss& t, const StageCamera& camera, bool lit) {
    const auto ends = camera.projectSegment(t.start, t.end);
    if (!ends) return;
    const auto [s, u] = t.axes();
    const double r = t.size / 2;
    // The wider end decides, so a pipe running away from the camera gets its full body as soon as
    // one end is 4 points across.
    const double w = std::max(sectionWidth(camera, t.start, s * r, u * r), sectionWidth(camera, t.end, s * r, u * r));
    const QColor shadow = stageColor(21, 24, 27), mid = stageColor(61, 68, 76), light = stageColor(180, 190, 200);
    const QColor thinBody = stageColor(91, 100, 110);
    const bool thin = w < 4;
    if (thin) {
        // Seen along its axis, a thin pipe would be a stroke of almost no length, so a dot takes
        // its place.
        if (const auto dot = endOnDot(ends->first, ends->second, w)) {
            QPainterPath p;
            p.addEllipse(*dot);
            scene.fill(p, lit ? kAccent : thinBody);
            scene.stroke(p, light, 0.8);
            return;
        }
    }
    QPainterPath core;
    core.moveTo(ends->first);
    core.lineTo(ends->second);
    // The centre stroke is kept between 3 and 4 wide: 3 for w = 1, 3.5 for w = 3.5, 4 for w = 20.
    // On a thick pipe it lies under the body, and is all that shows if the body does not project.
    scene.stroke(core, lit ? kAccent : thin ? thinBody : mid, std::max(3.0, std::min(4.0, w)));
    if (thin) {
        scene.stroke(core, light, 1);
        return;
    }
    // The body between the two silhouette edges, shaded across its width.
    const CameraBasis b = camera.basis();
    // The silhouette edges lie at right angles to both the pipe's axis and the view direction,
    // hence the cross product; the plan uses the vertical y axis as its view direction.
    Vec3 side = t.direction().cross(camera.mode() == StageCamera::Mode::top ? Vec3{0, 1, 0} : b.forward);
    // A pipe that runs along the view direction gives a product near zero, which cannot be
    // normalised, so the section axis s is used.
    side = side.length() > 1e-9 ? side / side.length() * r : s * r;
    const auto body = camera.projectPolygon({t.start + side, t.end + side, t.end - side, t.start - side});
    if (!body) return;
    const auto& q = *body;
    // The corners above are listed so that the first and last are the two sides of the start end,
    // which runs the gradient across the pipe and not along it.
    QLinearGradient shade(q.front(), q.back());
    shade.setColorAt(0, shadow);
    shade.setColorAt(0.28, light);
    shade.setColorAt(0.55, mid);
    shade.setColorAt(1, shadow);
    scene.fill(closedPath(q, camera.size()), shade);
    QPainterPath edges;
    addStageSegment(edges, camera, t.start + side, t.end + side);
    addStageSegment(edges, camera, t.start - side, t.end - side);
    scene.stroke(edges, lit ? kAccent : shadow, lit ? 1.8 : 0.8);
    // An open end that faces the camera: the tube's wall ring round its dark bore.
    const Vec3 centre = (t.start + t.end) / 2;
    for (const Vec3& c : {t.start, t.end}) {
        if (!camera.faces(c, c - centre)) continue;
        // The bore is painted over the outer disc, which leaves a visible wall of 0.15 r.
        const auto outer = ringPath(camera, c, r, s, u), inner = ringPath(camera, c, 0.85 * r, s, u);
        if (!outer || !inner) continue;
        scene.fill(*outer, stageColor(89, 98, 107));
        scene.fill(*inner, stageColor(10, 11, 13));
        scene.stroke(*outer, lit ? kAccent : shadow, lit ? 1.8 : 0.8);
    }
}

void buildUnistrut(StageScene& scene, const Truss& t, const StageCamera& camera, bool lit) {
    const auto ends = camera.projectSegment(t.start, t.end);
    if (!ends) return;
    const auto [side, up] = t.axes();
    const Vec3 s = side, u = up;
    // The channel opens along u on a vertical member and along -u on the others. From here on +B
    // is the open face and -B the slotted back; slots, lips and end profile all rely on this sign.
    const Vec3 open = Truss::isVertical(t.direction()) ? u : -u;
    const Vec3 A = s * (t.size / 2);
    const Vec3 B = open * (t.height.value_or(t.size) / 2);
    const double w = std::max(sectionWidth(camera, t.start, A, B), sectionWidth(camera, t.end, A, B));
    const QColor edge = lit ? kAccent : stageColor(100, 109, 115);
    const double edgeWidth = lit ? 1.8 : 0.8;
    const double viewLength = std::hypot(ends->second.x() - ends->first.x(), ends->second.y() - ends->first.y());
    const double pitch = slotPitch(t.length(), viewLength);
    if (w < 4) {
        if (const auto dot = endOnDot(ends->first, ends->second, w)) {
            QPainterPath p;
            p.addRect(*dot);
            scene.fill(p, lit ? kAccent : stageColor(169, 178, 184));
            scene.stroke(p, stageColor(100, 109, 115), 0.8);
            return;
        }
    }
    QPainterPath core;
    core.moveTo(ends->first);
    core.lineTo(ends->second);
    scene.stroke(core, lit ? kAccent : stageColor(169, 178, 184), std::max(3.0, std::min(4.0, w)));
    const Vec3 mid = (t.start + t.end) / 2;
    if (w < 4) {
        // r is the slot pitch on screen. A dash covers 0.5625 of it, the same share as a slot on
        // the full back (two halves of 0.28125). Qt counts dashes in pen widths, hence the
        // division by 1.2: r = 4 gives 2.25 on and 1.75 off, stored as 1.875 and about 1.46.
        const double r = pitch / std::max(t.length(), 1e-6) * viewLength;
        const double on = std::max(1.0, 0.5625 * r), off = std::max(1.0, r - on);
        scene.stroke(core, stageColor(38, 42, 46), 1.2).dash = {on / 1.2, off / 1.2};
        return;
    }
    if (camera.faces(mid - B, -B)) {
        const auto back = camera.projectPolygon({t.start - B + A, t.end - B + A, t.end - B - A, t.start - B - A});
        if (back) {
            scene.fill(closedPath(*back, camera.size()), stageColor(169, 178, 184));
            QPainterPath slotPaths;
            const Vec3 d = t.direction();
            // The margin of 50 is there because only a slot's centre is tested, and a slot centred
            // just outside may still reach into view.
            const QRectF seen(-50, -50, camera.size().width() + 100, camera.size().height() + 100);
            // The half-length grows with the pitch, so a coarser row keeps the same share of slot
            // to metal; the half-width is fixed in metres, whatever the member's size.
            const Vec3 l = d * (0.28125 * pitch), n = s * 0.00714375;
            for (double x : slotOffsets(t.length(), pitch)) {
                const Vec3 c = t.start + d * x - B;
                const auto centre = camera.project(c);
                // Slots off the screen add nothing but cost a projection each.
                if (!centre || !seen.contains(*centre)) continue;
                const auto slot = camera.projectPolygon({c - l - n, c + l - n, c + l + n, c - l + n});
                if (slot) slotPaths.addPath(closedPath(*slot));
            }
            if (!slotPaths.isEmpty()) scene.fill(slotPaths, stageColor(38, 42, 46));
            // Outlined after the slots, so that the edge stays on top of them.
            scene.stroke(closedPath(*back, camera.size()), edge, edgeWidth);
        }
    }
    for (const Vec3& f : {A, -A}) {
        if (!camera.faces(mid + f, f)) continue;
        const auto flange = camera.projectPolygon({t.start + f + B, t.end + f + B, t.end + f - B, t.start + f - B});
        if (!flange) continue;
        scene.fill(closedPath(*flange, camera.size()), stageColor(140, 149, 155));
        scene.stroke(closedPath(*flange, camera.size()), edge, edgeWidth);
    }
    if (camera.faces(mid + B, B)) {
        const auto face = camera.projectPolygon({t.start + B + A, t.end + B + A, t.end + B - A, t.start + B - A});
        if (face) {
            scene.fill(closedPath(*face, camera.size()), stageColor(20, 23, 26));
            // The lip strips are centred 0.385 of the size from the axis (0.77 of its half) and
            // reach 0.115 to each side. They cover 0.27 to 0.5 of the size, which matches the 0.23
            // lip in strutProfile; change the two together.
            for (const Vec3& g : {A * 0.77, A * -0.77}) {
                const Vec3 m = s * (0.115 * t.size);
                const auto lip = camera.projectPolygon({t.start + B + g + m, t.end + B + g + m, t.end + B + g - m, t.start + B + g - m});
                if (lip) scene.fill(closedPath(*lip, camera.size()), stageColor(157, 166, 172));
            }
            scene.stroke(closedPath(*face, camera.size()), edge, edgeWidth);
        }
    }
    // An end turned toward the camera shows the channel's C: walls round a dark cavity, lips turned in.
    const StrutProfile profile = strutProfile(t.size, t.height.value_or(t.size));
    // Places a profile rectangle on an end: x runs along s and y toward the opening, so the
    // profile need not know how the member lies. One corner that does not project drops the whole
    // rectangle.
    const auto planeRect = [&](const Vec3& c, const QRectF& r) -> std::optional<QPainterPath> {
        std::vector<QPointF> view;
        for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
            const auto v = camera.project(c + s * corner.x() + open * corner.y());
            if (!v) return std::nullopt;
            view.push_back(*v);
        }
        return closedPath(view, camera.size());
    };
    for (const Vec3& c : {t.start, t.end}) {
        if (!camera.faces(c, c - mid)) continue;
        const auto outline = planeRect(c, profile.outline), cavity = planeRect(c, profile.cavity);
        if (!outline || !cavity) continue;
        // Order matters: the solid outline, the dark cavity over it, then the lips that close part
        // of the mouth, and the edge last.
        scene.fill(*outline, stageColor(140, 149, 155));
        scene.fill(*cavity, stageColor(20, 23, 26));
        for (const QRectF& piece : {profile.firstLip, profile.firstReturn, profile.secondLip, profile.secondReturn})
            if (const auto lip = planeRect(c, piece)) scene.fill(*lip, stageColor(157, 166, 172));
        scene.stroke(*outline, edge, edgeWidth);
    }
}

}  // namespace

std::optional<QPainterPath> ringPath(const StageCamera& camera, const Vec3& centre, double radius, const Vec3& first,
                                     const Vec3& second) {
    std::vector<QPointF> points;
    points.reserve(24);
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * M_PI * i / 24;
        const auto p = camera.project(centre + (first * std::cos(a) + second * std::sin(a)) * radius);
        // One missing point gives up the whole ring, since a path through the others would cut its
        // curve short.
        if (!p) return std::nullopt;
        points.push_back(*p);
    }
    return closedPath(points, camera.size());
}

std::optional<int> trussBays(double length, double size) {
    // The negated comparison also turns away a NaN size, which size <= 1e-6 would let through.
    if (!(size > 1e-6) || !std::isfinite(size) || !std::isfinite(length)) return std::nullopt;
    const double n = std::round(length / size);
    // Clamped while still a double, because converting an out-of-range value to int is undefined.
    // A 3 m member with a 0.29 m section gives 10.34, so 10 bays; 0.1 m of it rounds to 0 and is
    // raised to 1.
    return int(std::clamp(n, 1.0, double(kMaxTrussBays)));
}

double slotPitch(double length, double viewLength) {
    if (!(length > 0) || !(viewLength > 0) || !std::isfinite(length) || !std::isfinite(viewLength)) return kSlotStep;
    // k is how many steps go into one pitch. A member of 5.08 m holds 100 steps; drawn 150 points
    // long, 400 / 150 = 2.67 rounds up to 3, which puts the slots 4.5 points apart, where 2 would
    // give only 3.
    const double k = std::ceil(4 * (length / kSlotStep) / viewLength);
    return std::max(k, 1.0) * kSlotStep;
}

std::vector<double> slotOffsets(double length, double pitch) {
    std::vector<double> out;
    if (!(length > 0) || !(pitch > 0) || !std::isfinite(length)) return out;
    // The row is centred on the member; a very long one keeps only the first kMaxStrutSlots.
    const double count = std::floor(length / pitch);
    const int n = int(std::clamp(count, 0.0, double(kMaxStrutSlots)));
    // Uses the count before the cap, so a capped row starts where the full one would. For 0.2 m at
    // a pitch of 0.0508 there are 3 slots, at 0.0492, 0.1 and 0.1508, with equal gaps at both
    // ends. With a count of 0 the loop does not run.
    const double first = (length - (count - 1) * pitch) / 2;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(first + i * pitch);
    return out;
}

// Wall and lip scale with the width alone. For w = h = 0.04 the wall t is 0.0026 and the lip
// 0.0092: the cavity spans p from -0.0174 to 0.0174, and q from -0.0174 to the open edge at 0.02.
// The first lip spans p from -0.0174 to -0.0108, its return hangs from q = 0.02 back to 0.008, and
// the second pair mirrors the first.
StrutProfile strutProfile(double w, double h) {
    const double t = 0.065 * w, lip = 0.23 * w;
    // Built from two corner points, since QRectF's four-number form takes a width and a height,
    // not the far corner.
    const auto span = [](double p0, double p1, double q0, double q1) { return QRectF(QPointF(p0, q0), QPointF(p1, q1)); };
    return {
        span(-w / 2, w / 2, -h / 2, h / 2),
        span(t - w / 2, w / 2 - t, t - h / 2, h / 2),
        span(t - w / 2, lip - w / 2, h / 2 - t, h / 2),
        span(lip - w / 2 - t, lip - w / 2, 0.2 * h, h / 2),
        span(w / 2 - lip, w / 2 - t, h / 2 - t, h / 2),
        span(w / 2 - lip, w / 2 - lip + t, 0.2 * h, h / 2),
    };
}

std::optional<QRectF> endOnDot(QPointF a, QPointF b, double width) {
    const double e = std::max(width, 3.0);
    // Negated so that a NaN distance gives no dot. With width 2 and ends 1 point apart, e is 3 and
    // the dot is a square of side 4.5 round their middle.
    if (!(std::hypot(b.x() - a.x(), b.y() - a.y()) < e)) return std::nullopt;
    const QPointF m = (a + b) / 2;
    const double side = e + 1.5;
    return QRectF(m.x() - side / 2, m.y() - side / 2, side, side);
}

std::vector<Truss> sortMembers(std::vector<Truss> members, const StageCamera& camera) {
    const Vec3 eye = camera.eye();
    // Each member is ranked as a whole by one point, so members that cross are not split. Ties
    // keep their list order, which stops equally distant members from swapping places between
    // redraws.
    std::stable_sort(members.begin(), members.end(), [&](const Truss& a, const Truss& b) {
        return ((a.start + a.end) / 2 - eye).length() > ((b.start + b.end) / 2 - eye).length();
    });
    return members;
}

StageScene buildMember(const Truss& member, const StageCamera& camera, bool highlighted) {
    StageScene scene;
    // There is no default case: a kind outside these four leaves the scene empty.
    switch (member.kind) {
    case Truss::Kind::beam: buildTimber(scene, member, camera, highlighted); break;
    case Truss::Kind::pipe: buildPipe(scene, member, camera, highlighted); break;
    case Truss::Kind::unistrut: buildUnistrut(scene, member, camera, highlighted); break;
    case Truss::Kind::truss: buildBoxTruss(scene, member, camera, highlighted); break;
    }
    return scene;
}

StageScene buildMembers(const std::vector<Truss>& members, const StageCamera& camera, const StagePassOptions& options) {
    StageScene scene;
    for (const Truss& t : sortMembers(members, camera))
        scene.append(buildMember(t, camera, options.highlightedMembers.count(t.id) > 0));
    return scene;
}

}  // namespace lumora
