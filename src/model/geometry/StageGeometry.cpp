/*
 * Turns a Stage into outlines, walls and floor heights. The deck is centred on the origin at y =
 * 0, x runs across, z grows from upstage towards the house, and the floor lies deckHeight below.
 * Queries about the room first try the drawn outlines, which drawingMaps() scales and places, and
 * otherwise use the box sizes. The raked floor is described once, by rakeOf(), and the breaks,
 * heights, panels and lines all derive from it, so they agree on where the slope starts and ends.
 * Nothing is cached: results are computed from the Stage passed in.
 */
#include "model/geometry/StageGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/geometry/Stage.h"

namespace lumora {
namespace {

double positive(double v) { return std::max(v, 0.0); }

struct Rake {
    double start = 0;  // end of the level floor in front of the deck
    double end = 0;
    double slope = 0;  // rise per metre of depth
};

std::optional<Rake> rakeOf(const Stage& s) {
    // Written as negated tests so that a rake that is not a number counts as none.
    if (!(s.rake > 0.01)) return std::nullopt;
    // Angles above 45° count as 45°, where the slope is 1.
    const double slope = std::tan(std::min(s.rake, 45.0) * std::numbers::pi / 180);
    if (!(slope > 1e-9)) return std::nullopt;
    const double deck = positive(s.deckHeight);
    const double start = downstageEdge(s) + positive(s.pitDepth);
    const double floor0 = -deck;
    // Heights are measured from the deck, so this is 2.2 below ceilingHeight(). With a flat deck,
    // a height of 6 and a room height of 7 it is 4.8.
    const double top = std::max(s.height, s.roomHeight - deck) - 2.2;
    // The rise from the floor at −deck up to top, divided by the slope, gives the length of the
    // rake. For the default stage at 45° it starts at 4 + 2 = 6 and ends at 10.8. A top below the
    // floor makes the rise zero, so the end equals the start.
    return Rake{start, start + (deck + std::max(floor0, top)) / slope, slope};
}

// Keeps the side of a depth limit where `side` · (z − limit) ≥ 0.
std::vector<Vec3> clipPass(const std::vector<Vec3>& outline, double limit, double side) {
    std::vector<Vec3> out;
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = outline[i];
        const Vec3& b = outline[(i + 1) % n];
        // Signed distances to the limit, positive on the side that is kept, so one routine serves
        // both limits.
        const double da = side * (a.z - limit), db = side * (b.z - limit);
        if (da >= 0) out.push_back(a);
        // An edge that changes sides adds the point where it meets the limit. From z = 2 to z = 6
        // with the limit 5 and side 1, da = −3 and db = 1, so the fraction is 0.75 and z = 5.
        // Differing sides also mean da − db is not zero.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

// The x where each edge crosses the depth line; a vertex on the line counts as beyond it. A crossing
// that is not a number is left out: sorting it would break the ordering.
std::vector<double> crossings(const std::vector<Vec3>& outline, double z) {
    std::vector<double> xs;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec3& pi = outline[i];
        const Vec3& pj = outline[j];
        // Skips edges wholly on one side, including level ones, so the division below never meets
        // equal depths. Treating a vertex on the line as beyond it stops a corner passed through
        // from being counted twice.
        if ((z < pi.z) == (z < pj.z)) continue;
        const double x = (z - pi.z) * (pj.x - pi.x) / (pj.z - pi.z) + pi.x;
        if (!std::isnan(x)) xs.push_back(x);
    }
    return xs;
}

}  // namespace

std::optional<PlanBounds> PlanBounds::of(const std::vector<PlanPoint>& points) {
    if (points.empty()) return std::nullopt;
    // Starting from the first point rather than from zero keeps the origin out of the box when the
    // drawing lies away from it.
    PlanBounds b{points[0].x, points[0].x, points[0].y, points[0].y};
    for (const PlanPoint& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.maxX = std::max(b.maxX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

std::optional<PlanBounds> PlanBounds::of(const std::vector<Vec3>& points) {
    std::vector<PlanPoint> plan;
    plan.reserve(points.size());
    // Depth becomes the plan's y and the height is dropped.
    for (const Vec3& p : points) plan.push_back({p.x, p.z});
    return of(plan);
}

// Scales the drawing to metres and then shifts it so that the deck's centre is at x = 0 and its
// upstage edge at z = −halfDepth. The room therefore moves when the deck is redrawn.
Vec3 DrawingMaps::room(const PlanPoint& p) const {
    return {(p.x - midX) * sx - cx, 0, (p.y - minY) * sy - dminY - halfDepth};
}

// Same placement as room(), with an extra stretch about the deck's centre line and upstage edge,
// so the deck measures its set width and depth while that edge stays put against the room.
Vec3 DrawingMaps::deck(const PlanPoint& p) const {
    return {((p.x - midX) * sx - cx) * deckScaleX, 0, ((p.y - minY) * sy - dminY) * deckScaleZ - halfDepth};
}

std::optional<DrawingMaps> drawingMaps(const Stage& s) {
    const auto scale = s.drawingScale();
    if (!scale) return std::nullopt;
    const PlanBounds b = *PlanBounds::of(s.roomDrawing);
    DrawingMaps m;
    m.midX = (b.minX + b.maxX) / 2;
    m.minY = b.minY;
    m.sx = scale->x;
    m.sy = scale->y;
    std::vector<PlanPoint> scaledDeck;
    scaledDeck.reserve(s.deckDrawing.size());
    // The deck is first brought to the room's scale, so cx and dminY are in metres. With a room
    // drawn 10 wide and set to 20, a deck drawn 4 wide measures 8 here; a stage width of 12 then
    // gives deckScaleX = 1.5.
    for (const PlanPoint& p : s.deckDrawing) scaledDeck.push_back({(p.x - m.midX) * m.sx, (p.y - m.minY) * m.sy});
    const PlanBounds d = *PlanBounds::of(scaledDeck);
    m.cx = (d.minX + d.maxX) / 2;
    m.dminY = d.minY;
    const double wd = std::max(s.width, 0.1), dd = std::max(s.depth, 0.1);
    // A deck that passed the usability test can still become thinner than 1e-6 through the room's
    // scale, hence the lower bound on the divisor.
    m.deckScaleX = wd / std::max(d.maxX - d.minX, 1e-6);
    m.deckScaleZ = dd / std::max(d.maxY - d.minY, 1e-6);
    m.halfDepth = dd / 2;
    return m;
}

std::optional<DrawnOutlines> drawnOutlines(const Stage& s) {
    const auto maps = drawingMaps(s);
    if (!maps) return std::nullopt;
    DrawnOutlines out;
    for (const PlanPoint& p : s.roomDrawing) out.room.push_back(maps->room(p));
    for (const PlanPoint& p : s.deckDrawing) out.deck.push_back(maps->deck(p));
    return out;
}

double downstageEdge(const Stage& s) {
    // A drawn deck carries its own front in its outline, so the shape's extra depth does not
    // apply.
    if (s.usesDrawnRoom()) return s.depth / 2;
    switch (s.shape) {
    case Stage::Shape::rectangle: return s.depth / 2;
    case Stage::Shape::thrust: return s.depth / 2 + positive(s.thrustDepth);
    case Stage::Shape::rounded: return s.depth / 2 + positive(s.frontCurve);
    }
    return s.depth / 2;
}

std::vector<Vec3> roundedFront(const Stage& s) {
    const double c = std::max(s.frontCurve, 0.01);
    const double half = s.width / 2;
    // Radius of the circle through both front corners and a point c ahead of the straight front.
    // For a width of 12, a depth of 8 and c = 1.5, r = 38.25 / 3 = 12.75 and the centre is at z =
    // −7.25, so the arc runs from z = 4 at the sides to 5.5 in the middle. The minimum for c
    // avoids dividing by zero.
    const double r = (c * c + half * half) / (2 * c);
    const double zc = s.depth / 2 + c - r;
    std::vector<Vec3> arc;
    arc.reserve(25);
    // Runs from positive to negative x, the direction in which deckOutline() continues after its
    // upstage edge.
    for (int i = 0; i <= 24; ++i) {
        const double x = half - i * s.width / 24;
        // r² − x² is exactly 0 at the ends when c = width/2; rounding must not make it negative.
        arc.push_back({x, 0, zc + std::sqrt(std::max(r * r - x * x, 0.0))});
    }
    return arc;
}

std::vector<Vec3> deckOutline(const Stage& s) {
    if (auto drawn = drawnOutlines(s)) return drawn->deck;
    const double w = s.width / 2, d = s.depth / 2;
    switch (s.shape) {
    case Stage::Shape::rectangle: break;
    case Stage::Shape::thrust: {
        // The thrust is never wider than the deck it grows from.
        const double t = std::min(s.width, s.thrustWidth) / 2, e = positive(s.thrustDepth);
        return {{-w, 0, -d}, {w, 0, -d}, {w, 0, d},      {t, 0, d},
                {t, 0, d + e}, {-t, 0, d + e}, {-t, 0, d}, {-w, 0, d}};
    }
    case Stage::Shape::rounded: {
        // Just the upstage corners are listed, since the arc begins and ends on the front ones.
        std::vector<Vec3> out{{-w, 0, -d}, {w, 0, -d}};
        const std::vector<Vec3> arc = roundedFront(s);
        out.insert(out.end(), arc.begin(), arc.end());
        return out;
    }
    }
    return {{-w, 0, -d}, {w, 0, -d}, {w, 0, d}, {-w, 0, d}};
}

std::vector<Vec3> roomCorners(const Stage& s) {
    if (auto drawn = drawnOutlines(s)) return drawn->room;
    // The room is at least as wide as the stage, and its back wall, set below, stays at least 1
    // beyond the downstage edge. Its upstage wall coincides with the deck's upstage edge.
    const double half = std::max(s.width, s.roomWidth) / 2;
    const double back = std::max(downstageEdge(s) + 1, s.depth / 2 + s.houseDepth);
    return {{-half, 0, -s.depth / 2}, {half, 0, -s.depth / 2}, {half, 0, back}, {-half, 0, back}};
}

// Twice the signed area, of which roomWalls() uses the sign. Corners listed as roomCorners() lists
// the box give a positive sum: a square from −1 to 1 gives 8.
double outlineWinding(const std::vector<Vec3>& outline) {
    double sum = 0;
    const size_t n = outline.size();
    for (size_t k = 0; k < n; ++k) {
        const Vec3& a = outline[k];
        const Vec3& b = outline[(k + 1) % n];
        sum += a.x * b.z - a.z * b.x;
    }
    return sum;
}

std::vector<Wall> roomWalls(const Stage& s) {
    const std::vector<Vec3> corners = roomCorners(s);
    if (corners.size() < 3) return {};
    const bool positiveWinding = outlineWinding(corners) > 0;
    std::vector<Wall> walls;
    walls.reserve(corners.size());
    for (size_t k = 0; k < corners.size(); ++k) {
        const Vec3& a = corners[k];
        const Vec3& b = corners[(k + 1) % corners.size()];
        const double dx = b.x - a.x, dz = b.z - a.z;
        const double len = std::sqrt(dx * dx + dz * dz);
        // A wall without length has no direction, so it keeps this downward normal. It stays in
        // the list, which thus has one wall per corner.
        Vec3 normal{0, -1, 0};
        // Turns the edge a quarter so that the normal points into the room for either direction of
        // drawing. The box's upstage wall runs towards positive x and gets (0, 0, 1).
        if (len >= 1e-9) normal = positiveWinding ? Vec3{-dz / len, 0, dx / len} : Vec3{dz / len, 0, -dx / len};
        walls.push_back({a, b, normal});
    }
    return walls;
}

double backOfHouse(const Stage& s) {
    if (auto drawn = drawnOutlines(s)) {
        double back = drawn->room.front().z;
        for (const Vec3& p : drawn->room) back = std::max(back, p.z);
        // Even if the drawn room ends before the deck does, the result stays 0.5 beyond the
        // downstage edge.
        return std::max(back, downstageEdge(s) + 0.5);
    }
    return std::max(s.depth / 2 + s.houseDepth, downstageEdge(s) + 1);
}

// Measured from the deck: the room height counts from the floor, so the deck's height is taken
// off. A room 9 high with a deck at 1 gives 8, unless the trim height is greater.
double ceilingHeight(const Stage& s) { return std::max(s.height, s.roomHeight - std::max(s.deckHeight, 0.0)); }

double halfRoomWidth(const Stage& s) {
    if (auto drawn = drawnOutlines(s)) {
        double half = 0;
        // A drawn room need not be centred on the stage, so the side reaching farther decides.
        for (const Vec3& p : drawn->room) half = std::max(half, std::abs(p.x));
        return half;
    }
    return std::max(s.width, s.roomWidth) / 2;
}

std::optional<double> rakeEnd(const Stage& s) {
    if (auto rake = rakeOf(s)) return rake->end;
    return std::nullopt;
}

std::vector<double> rakeBreaks(const Stage& s) {
    const auto rake = rakeOf(s);
    if (!rake) return {};
    // A rake without length gives one break, which avoids an empty band in floorPanels().
    if (rake->end <= rake->start + 1e-6) return {rake->start};
    return {rake->start, rake->end};
}

double floorHeight(const Stage& s, double z) {
    const double level = -positive(s.deckHeight);
    const auto rake = rakeOf(s);
    if (!rake || !(z > rake->start)) return level;
    // Capping z at the end makes the floor level again behind the rake. For the default stage at
    // 45°, z = 8 gives 2, and z = 20 gives 4.8, the same as at 10.8.
    return level + rake->slope * (std::min(rake->end, z) - rake->start);
}

std::vector<std::vector<Vec3>> floorPanels(const Stage& s, std::optional<double> upTo) {
    // The floor is cut at the breaks because its height is linear in z between them, which makes
    // each panel flat. Breaks at 6 and 10.8 give three bands: up to 6, 6 to 10.8, and from 10.8
    // on.
    const std::vector<double> breaks = rakeBreaks(s);
    std::vector<std::pair<std::optional<double>, std::optional<double>>> bands;
    std::optional<double> near;
    for (double b : breaks) {
        bands.push_back({near, b});
        near = b;
    }
    bands.push_back({near, std::nullopt});

    const std::vector<Vec3> corners = roomCorners(s);
    std::vector<std::vector<Vec3>> panels;
    for (auto [from, to] : bands) {
        // The limit shortens the band it falls in. Bands starting at or beyond it end up with to
        // no greater than from and are dropped by the next test.
        if (upTo) to = to ? std::min(*upTo, *to) : *upTo;
        if (from && to && !(*to > *from)) continue;
        std::vector<Vec3> panel = clipOutline(corners, from, to);
        // Fewer than three points means the room does not reach into this band.
        if (panel.size() < 3) continue;
        for (Vec3& p : panel) p.y = floorHeight(s, p.z);
        panels.push_back(std::move(panel));
    }
    return panels;
}

std::vector<Vec3> floorLine(const Stage& s, const Vec3& from, const Vec3& to) {
    std::vector<double> params{0, 1};
    const double dz = to.z - from.z;
    // A line at constant depth crosses no break, and dividing by dz would fail.
    if (std::abs(dz) > 1e-9) {
        for (double b : rakeBreaks(s)) {
            const double t = (b - from.z) / dz;
            // Breaks at the ends are left out because 0 and 1 are already in the list. From z = 4
            // to z = 14, breaks at 6 and 10.8 add t = 0.2 and 0.68.
            if (t > 1e-6 && t < 0.999999) params.push_back(t);
        }
    }
    // When the line runs towards the stage, the breaks arrive with falling t, so sorting restores
    // the order from start to end.
    std::sort(params.begin(), params.end());
    std::vector<Vec3> line;
    line.reserve(params.size());
    for (double t : params) {
        const double z = from.z + t * dz;
        line.push_back({from.x + t * (to.x - from.x), floorHeight(s, z), z});
    }
    return line;
}

bool polygonContains(const std::vector<Vec3>& outline, double x, double z) {
    bool inside = false;
    const size_t n = outline.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec3& pi = outline[i];
        const Vec3& pj = outline[j];
        // Even-odd test with the same rule for corners as crossings(): each edge crossed at larger
        // x flips the flag, so indented outlines work and the direction of the corners does not
        // matter.
        if ((z < pi.z) != (z < pj.z) && x < (z - pi.z) * (pj.x - pi.x) / (pj.z - pi.z) + pi.x) inside = !inside;
    }
    return inside;
}

std::vector<Vec3> clipOutline(const std::vector<Vec3>& outline, std::optional<double> from, std::optional<double> to) {
    std::vector<Vec3> out = outline;
    // An absent limit leaves that side uncut, and with neither the outline comes back unchanged.
    if (from) out = clipPass(out, *from, 1);
    if (to) out = clipPass(out, *to, -1);
    return out;
}

std::vector<Span> outlineSpans(const std::vector<Vec3>& outline, double z) {
    std::vector<double> xs = crossings(outline, z);
    std::sort(xs.begin(), xs.end());
    std::vector<Span> spans;
    // Sorted crossings alternate between entering and leaving the outline, so they pair up. A
    // U-shaped room crossed at −6, −2, 2 and 6 gives the spans −6 to −2 and 2 to 6. A crossing
    // left without a partner is ignored.
    for (size_t k = 0; k + 1 < xs.size(); k += 2) spans.push_back({xs[k], xs[k + 1]});
    return spans;
}

}  // namespace lumora
