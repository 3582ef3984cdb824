/*
 * Draws a lamp, bulb, tree or wreath by projecting a few points of its solid shape through the
 * camera and joining them into flat paths for the scene. draw works from back to front: the unlit
 * body, the light laid on it, the bulbs, then a halo and the selection marks. Each kind of piece
 * also builds an outline, which carries the marks and gives the returned rectangle. Points that
 * the camera cannot project come back empty, so each step either does without them or gives the
 * piece up. isLegible and hitTest use the same size factor and axes but draw nothing.
 */
#include "ui/stage/view/PracticalDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QRadialGradient>

#include "fixtures/CellOffsets.h"
#include "fixtures/CellPlace.h"
#include "fixtures/PlaceCache.h"

namespace lumora {

namespace {

// The body colours without any light; what the fixture emits is laid over them in fills of its
// own.
const QColor kFoliage = stageColor(29, 58, 40);
const QColor kFitting = stageColor(53, 59, 67);
const QColor kShade = stageColor(44, 49, 56);

double distanceBetween(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The hull takes its points in any order, so two rings can simply be joined into one list to get
// the silhouette of the solid between them.
QPainterPath hullPath(const std::vector<QPointF>& points) { return closedPath(convexHull(points)); }

const QColor kPot = stageColor(74, 52, 38);
const QColor kBow = stageColor(163, 34, 43);

// A bulb or a pixel cell: its dot, and on the near side a glow round it when lit.
void addLitDot(StageScene& scene, QPointF at, double radius, const RGB& colour, double level, bool front) {
    QPainterPath dot;
    dot.addEllipse(at, radius, radius);
    // An unlit dot keeps 0.12 so that it can still be seen, and a full one reaches 1. On the far
    // side both are cut to a quarter, 0.03 and 0.25.
    scene.fill(dot, lightColor(colour, (0.88 * level + 0.12) * (front ? 1 : 0.25)));
    if (front && level > 0.05) {
        // The glow fades to nothing exactly at the halo's edge, three radii out, so the disc shows
        // no rim.
        QRadialGradient glow(at, 3 * radius);
        glow.setColorAt(0, lightColor(colour, 0.35 * level));
        glow.setColorAt(1, lightColor(colour, 0));
        QPainterPath halo;
        halo.addEllipse(at, 3 * radius, 3 * radius);
        scene.fill(halo, glow);
    }
}

}  // namespace

double practicalHeight(Practical p) {
    switch (p) {
    case Practical::tree: return 2.1;
    case Practical::wreath: return 0.6;
    case Practical::tableLamp: return 0.6;
    case Practical::floorLamp: return 1.65;
    case Practical::edisonBulb: return 0.14;
    }
    // Reached only by a value that is none of the enumerators.
    return 1;
}

// Measured up from the fixture's position. Wreath and bulb give 0 because they are drawn centred
// on that position, while lamps stand on it.
double practicalHaloHeight(Practical p) {
    switch (p) {
    case Practical::tree: return 1.1;
    case Practical::tableLamp: return 0.47;
    case Practical::floorLamp: return 1.5;
    case Practical::wreath:
    case Practical::edisonBulb: return 0;
    }
    return 0;
}

double PracticalDrawing::sizeFactor() const {
    if (!fixture.practicalSize) return 1;
    const double s = *fixture.practicalSize;
    // NaN is caught first because std::clamp would let it through: its comparisons with NaN are
    // both false. A size of 0 becomes 0.1, so later measures never collapse to nothing.
    return std::isnan(s) ? 0.1 : std::clamp(s, 0.1, 10.0);
}

// A level unit vector, square to the direction the yaw faces: yaw 0 gives +x, yaw 90 gives -z.
Vec3 PracticalDrawing::rightAxis() const {
    const double yaw = fixture.yaw * std::numbers::pi / 180;
    return {std::cos(yaw), 0, -std::sin(yaw)};
}

RGB PracticalDrawing::glowColor() const {
    if (!emission) return RGB::fromKelvin(1800);
    const RGB& c = emission->color;
    // Near-white means all three channels above 0.85. Level 0.5 then gives 2250 K; a level above 1
    // stays at 2700 K, and a negative or NaN one falls to 1800 K.
    if (c.r > 0.85 && c.g > 0.85 && c.b > 0.85)
        return RGB::fromKelvin(emission->level >= 0 ? 1800 + 900 * std::min(emission->level, 1.0) : 1800);
    return c;
}

bool PracticalDrawing::isLegible() const {
    const double s = sizeFactor(), h = practicalHeight(practical);
    const Vec3& p = fixture.position;
    const auto b = camera.project(p);
    const auto t = camera.project(p + Vec3{0, h * s, 0});
    // The sideways reach keeps a piece legible from above, where its height shrinks to almost
    // nothing. A tree of size 1 reaches 1.05 m, while wreath and bulb get the 0.3 m floor.
    const auto e = camera.project(p + rightAxis() * std::max(0.3 * s, 0.5 * h * s));
    if (!b || !t || !e) return false;
    return std::max(distanceBetween(*b, *t), distanceBetween(*b, *e)) > 14;
}

bool PracticalDrawing::hitTest(QPointF at) const {
    const double s = sizeFactor(), h = practicalHeight(practical);
    Vec3 base = fixture.position;
    // These two are centred on the fixture's position, so the box starts half a height below it.
    if (practical == Practical::wreath || practical == Practical::edisonBulb) base.y -= 0.5 * h * s;
    const Vec3 side = rightAxis() * (0.35 * h * s);
    const Vec3 up{0, h * s, 0};
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    // The first corner sets all four sides; starting from the zeros instead would stretch the box
    // to the picture's origin. A single corner that cannot be projected makes the whole test a
    // miss.
    for (const Vec3& corner : {base - side, base + side, base - side + up, base + side + up}) {
        const auto v = camera.project(corner);
        if (!v) return false;
        left = first ? v->x() : std::min(left, v->x());
        right = first ? v->x() : std::max(right, v->x());
        top = first ? v->y() : std::min(top, v->y());
        bottom = first ? v->y() : std::max(bottom, v->y());
        first = false;
    }
    QRectF box(QPointF(left, top), QPointF(right, bottom));
    // Four units more on each side make small pieces easier to hit.
    box.adjust(-4, -4, 4, 4);
    return at.x() >= box.left() && at.x() < box.right() && at.y() >= box.top() && at.y() < box.bottom();
}

// A level circle round `centre`. Points that cannot be projected are left out, so the list may be
// shorter than `count`, even empty; callers check for three points before they make an area of it.
std::vector<QPointF> PracticalDrawing::ringPoints(int count, const Vec3& centre, double radius) const {
    std::vector<QPointF> out;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        if (const auto v = camera.project({centre.x + radius * std::cos(a), centre.y, centre.z + radius * std::sin(a)}))
            out.push_back(*v);
    }
    return out;
}

double PracticalDrawing::dotRadius(double length, const Vec3& at) const {
    const auto a = camera.project(at), b = camera.project(at + rightAxis() * length);
    if (!a || !b) return 2;
    // A length seen as 10 units gives a dot of 3.2; one seen as 20 would give 6.4 and is held at
    // 4. The fallback of 2 lies within the same limits.
    return std::clamp(0.32 * distanceBetween(*a, *b), 1.2, 4.0);
}

// Angle 0 is the top, a quarter turn lies along the right axis, and half a turn is the bottom,
// where the bow sits.
Vec3 PracticalDrawing::wreathPoint(double radius, double angle, const Vec3& centre) const {
    return centre + rightAxis() * (radius * std::sin(angle)) + Vec3{0, radius * std::cos(angle), 0};
}

// Each kind tests the points it cannot do without before its first fill, so a piece given up there
// leaves nothing half drawn in the scene.
std::optional<QRectF> PracticalDrawing::draw(StageScene& scene, bool selected, bool hovered) const {
    const double s = sizeFactor();
    const double level = emission ? emission->level : 0;
    const RGB glow = glowColor();
    const Vec3& p = fixture.position;
    QPainterPath outline;
    // Bulb i's colour and level: its cell's (cells repeating), else the fixture's; white glows warm.
    const auto bulbColour = [&](size_t i) -> std::pair<RGB, double> {
        // With three cells, bulb 4 takes cell 1. Without an emission the bulb stays white at level
        // 0, which the last step turns into 1800 K.
        RGB c{1, 1, 1};
        double l = 0;
        if (emission && !emission->cells.empty()) {
            const auto& cell = emission->cells[i % emission->cells.size()];
            c = cell.color;
            l = cell.level;
        } else if (emission) {
            c = emission->color;
            l = emission->level;
        }
        if (c.r > 0.85 && c.g > 0.85 && c.b > 0.85) c = RGB::fromKelvin(l >= 0 ? 1800 + 900 * std::min(l, 1.0) : 1800);
        return {c, l};
    };
    // Pixel cells where the profile's shape puts them, in place of the bulbs; false when there are none.
    const auto addCells = [&](std::optional<double> coneLength, const Vec3& sizeAt, bool cone, double length = 0) {
        // A single cell says no more than the fixture's own colour, so at least two are needed. On
        // false nothing has been drawn, and the caller lays its own bulbs.
        if (!physical || !emission || emission->cells.size() < 2) return false;
        const auto shape = cellShape(*physical, int(emission->cells.size()));
        if (!shape) return false;
        const PlaceCache::Places places = cachedPlaces(*shape);
        // The length stands for the room one dot has. A cone 1.2 m across with 50 places gives 1.2
        // / 8 = 0.15 m, the 50 / 6 being a whole-number division; below 24 places the divisor is
        // 4.
        if (cone) length = coneLength ? *coneLength / (places->size() < 24 ? 4.0 : double(places->size() / 6)) : 0.09 * s;
        const double r = dotRadius(length, sizeAt);
        const PatchedFixture::Basis axes = fixture.basis();
        // A hanging cone has its tip at the fixture, so its places move down by its height, as the
        // tree's base does below.
        const double drop = shape->kind == CellShape::Kind::cone && fixture.mounting == PatchedFixture::Mounting::hanging ? shape->height : 0;
        for (size_t i = 0; i < places->size(); ++i) {
            const CellShape::Place& place = (*places)[i];
            const Vec3 cell = fixture.position + axes.x * place.position.x + axes.y * (place.position.y - drop) + axes.z * place.position.z;
            // The size factor stretches the offset from the fixture, not the position itself: at
            // size 2 a cell 0.5 m away lands 1 m away.
            const Vec3 at = p + (cell - p) * s;
            const auto v = camera.project(at);
            if (!v) continue;
            // A direction is only turned by the axes, never moved or scaled. It decides whether
            // the cell is on the side towards the camera.
            const Vec3 out = axes.x * place.out.x + axes.y * place.out.y + axes.z * place.out.z;
            const auto [colour, lit] = bulbColour(i);
            addLitDot(scene, *v, r, colour, lit, camera.faces(at, out));
        }
        return true;
    };

    switch (practical) {
    case Practical::tableLamp:
    case Practical::floorLamp: {
        const bool table = practical == Practical::tableLamp;
        // In each pair the first number is the table lamp's and the second the floor lamp's, in
        // metres before the size factor.
        const double baseR = (table ? 0.1 : 0.17) * s, stemR = (table ? 0.07 : 0.018) * s;
        const double stemTop = (table ? 0.33 : 1.38) * s;
        const double lowH = (table ? 0.34 : 1.36) * s, lowR = (table ? 0.19 : 0.23) * s;
        const double highH = (table ? 0.6 : 1.68) * s, highR = (table ? 0.12 : 0.15) * s;
        std::vector<QPointF> shade = ringPoints(18, p + Vec3{0, lowH, 0}, lowR);
        const auto top = ringPoints(18, p + Vec3{0, highH, 0}, highR);
        shade.insert(shade.end(), top.begin(), top.end());
        if (shade.size() < 3) return std::nullopt;
        std::vector<QPointF> base = ringPoints(12, p, baseR);
        const auto baseTop = ringPoints(12, p + Vec3{0, 0.03, 0}, 0.9 * baseR);
        base.insert(base.end(), baseTop.begin(), baseTop.end());
        if (base.size() < 3) return std::nullopt;
        const QPainterPath basePath = hullPath(base), shadePath = hullPath(shade);
        scene.fill(basePath, kFitting);
        std::vector<QPointF> stem = ringPoints(8, p, stemR);
        const auto stemHigh = ringPoints(8, p + Vec3{0, stemTop, 0}, stemR);
        stem.insert(stem.end(), stemHigh.begin(), stemHigh.end());
        // A stem with too few points is just left out; only shade and base are needed for the lamp
        // to be drawn.
        if (stem.size() >= 3) scene.fill(hullPath(stem), kFitting);
        // The shade goes over the stem's upper end. Its light is a second fill of the same path,
        // 0.15 when dark and 0.95 at full level.
        scene.fill(shadePath, kShade);
        scene.fill(shadePath, lightColor(glow, emission ? 0.15 + 0.8 * level : 0.15));
        if (emission && level > 0.02) {
            // The lit lower opening, a little narrower than the shade so that a rim of shade stays
            // round it.
            const auto opening = ringPoints(18, p + Vec3{0, lowH, 0}, 0.95 * lowR);
            if (opening.size() >= 3) scene.fill(hullPath(opening), lightColor(glow, 0.5 * level));
        }
        const QRectF a = shadePath.boundingRect(), b = basePath.boundingRect();
        // The hull of both bounding boxes also spans the gaps beside the stem, so the marks run
        // round the lamp as one shape.
        outline = hullPath({a.topLeft(), a.topRight(), a.bottomLeft(), a.bottomRight(), b.topLeft(), b.topRight(),
                            b.bottomLeft(), b.bottomRight()});
        break;
    }
    case Practical::edisonBulb: {
        // Half the bulb's height and half its width, measured from the centre to give the two
        // radii of the glass.
        const auto c = camera.project(p), t = camera.project(p + Vec3{0, 0.07 * s, 0});
        const auto e = camera.project(p + rightAxis() * (0.04 * s));
        if (!c || !t || !e) return std::nullopt;
        // The cord runs to the ceiling but is at least 0.1 m long at size 1: a bulb at 5.95 m
        // under a 6 m ceiling gets a cord to 6.05 m. It is drawn first, so the glass covers its
        // lower end.
        if (const auto cordTop = camera.project({p.x, std::max(ceiling, p.y + 0.1 * s), p.z})) {
            QPainterPath cord;
            cord.moveTo(*cordTop);
            cord.lineTo(*t);
            scene.stroke(cord, stageColor(42, 47, 54), 1);
        }
        // The least radii keep a distant bulb visible, and also one seen from straight above,
        // where top and centre fall together.
        const double ry = std::max(distanceBetween(*t, *c), 3.0), rx = std::max(distanceBetween(*e, *c), 2.0);
        QPainterPath glass;
        glass.addEllipse(QRectF(c->x() - rx, c->y() - ry, 2 * rx, 2 * ry));
        scene.fill(glass, stageColor(217, 217, 217, emission ? 0.12 + 0.2 * level : 0.12));
        scene.stroke(glass, stageColor(179, 179, 179, 0.5), 0.8);
        QPainterPath cap;
        // Picture y grows downwards, so this is above the glass. With ry 10 the cap spans 13.5 to
        // 9.5 above the centre and overlaps the glass by 0.5, leaving no gap.
        cap.addRect(QRectF(c->x() - 0.45 * rx, c->y() - 1.35 * ry, 0.9 * rx, 0.4 * ry));
        scene.fill(cap, stageColor(138, 118, 80));
        QPainterPath filament;
        filament.moveTo(c->x() - 0.35 * rx, c->y() + 0.2 * ry);
        // The curve goes only part of the way to its control point: the arch peaks 0.2 ry above
        // the centre, not 0.6.
        filament.quadTo(QPointF(c->x(), c->y() - 0.6 * ry), QPointF(c->x() + 0.35 * rx, c->y() + 0.2 * ry));
        scene.stroke(filament, lightColor(glow, emission ? 0.25 + 0.75 * level : 0.25), std::max(0.18 * rx, 1.0));
        outline = glass;
        break;
    }
    case Practical::tree: {
        const std::optional<CellShape> cone =
            physical && physical->shape && physical->shape->kind == CellShape::Kind::cone ? physical->shape : std::nullopt;
        // The profile's cone gives the measures if there is one, and then the tree has no pot;
        // otherwise it is 2.1 m high and 1.24 m across.
        const double height = (cone ? cone->height : 2.1) * s, radius = (cone ? cone->diameter / 2 : 0.62) * s;
        const double pot = cone ? 0 : 0.22 * s;
        Vec3 base = p;
        if (cone && fixture.mounting == PatchedFixture::Mounting::hanging) base.y -= height;  // the fixture is its tip
        const auto tip = camera.project(base + Vec3{0, height, 0});
        if (!tip) return std::nullopt;
        // The foliage starts just above the pot. Seen from above, the tip falls inside this ring
        // and the hull becomes the circle.
        std::vector<QPointF> silhouette = ringPoints(20, base + Vec3{0, pot + 0.06 * s, 0}, radius);
        silhouette.push_back(*tip);
        if (silhouette.size() < 3) return std::nullopt;
        outline = hullPath(silhouette);
        if (pot > 0) {
            std::vector<QPointF> potPoints = ringPoints(10, base, 0.17 * s);
            const auto rim = ringPoints(10, base + Vec3{0, pot, 0}, 0.21 * s);
            potPoints.insert(potPoints.end(), rim.begin(), rim.end());
            if (potPoints.size() >= 3) scene.fill(hullPath(potPoints), kPot);
        }
        scene.fill(outline, withOpacity(kFoliage, 0.95));
        scene.fill(outline, lightColor(glow, emission ? 0.1 * level : 0));
        // Cells take the bulbs' place only on a tree whose measures come from its cone.
        if (!cone || !addCells(cone->diameter * s, Vec3{p.x, p.y + height / 2, p.z}, true)) {
            const double r = dotRadius(0.09 * s, p + Vec3{0, s, 0});
            for (int i = 0; i < 56; ++i) {
                // Bulbs climb evenly while turning about 137.5 degrees each, so neighbours do not
                // line up in columns. On a default tree of size 1 they run from 0.59 m out at 0.32
                // m height to almost on the axis at 1.97 m.
                const double t = (i + 0.5) / 56, theta = 2.39996 * i, ring = (1 - t) * radius * 0.96;
                const Vec3 at{p.x + ring * std::sin(theta), base.y + pot + 0.08 * s + t * (height - pot - 0.2 * s),
                              p.z + ring * std::cos(theta)};
                const auto v = camera.project(at);
                if (!v) continue;
                // From above every bulb counts as near; otherwise the outward direction, tilted up
                // a little like the tree's slope, decides.
                const bool front = camera.mode() == StageCamera::Mode::top || camera.faces(at, {std::sin(theta), 0.35, std::cos(theta)});
                const auto [colour, lit] = bulbColour(i);
                addLitDot(scene, *v, r, colour, lit, front);
            }
        }
        if (emission && level > 0.02) {
            // dotRadius keeps within 1.2 to 4, so the star's points reach 1.68 to 5.6 units from
            // the tip at any distance.
            const double outer = 1.4 * dotRadius(0.14 * s, base + Vec3{0, height, 0}), inner = 0.45 * outer;
            std::vector<QPointF> star;
            for (int k = 0; k < 10; ++k) {
                // Ten corners 36 degrees apart, outer and inner by turns, give five points; -90
                // degrees sets the first one upright. The star stays warm white whatever colour is
                // sent.
                const double a = (-90 + 36 * k) * std::numbers::pi / 180, r = k % 2 == 0 ? outer : inner;
                star.emplace_back(tip->x() + r * std::cos(a), tip->y() + r * std::sin(a));
            }
            scene.fill(closedPath(star), lightColor(RGB::fromKelvin(1800 + 900 * std::min(level, 1.0)), 0.4 + 0.6 * level));
        }
        break;
    }
    case Practical::wreath: {
        const std::optional<CellShape> donut =
            physical && physical->shape && physical->shape->kind == CellShape::Kind::donut ? physical->shape : std::nullopt;
        const double outerR = (donut ? donut->diameter / 2 : 0.3) * s, innerR = (donut ? donut->inner / 2 : 0.18) * s;
        // The band is one stroke along its middle radius m, with w to either side. The default 0.3
        // and 0.18 give m 0.24 and w 0.06.
        const double m = (outerR + innerR) / 2, w = (outerR - innerR) / 2;
        std::vector<QPointF> ring;
        for (int i = 0; i < 32; ++i) {
            const auto v = camera.project(wreathPoint(m, 2 * std::numbers::pi * i / 32, p));
            // One missing point would let the closed ring cut straight across, so the wreath is
            // given up instead.
            if (!v) return std::nullopt;
            ring.push_back(*v);
        }
        const auto centre = camera.project(p), outerTop = camera.project(wreathPoint(m + w, 0, p)),
                   innerTop = camera.project(wreathPoint(m - w, 0, p));
        if (!centre || !outerTop || !innerTop) return std::nullopt;
        const double width = std::max(distanceBetween(*outerTop, *innerTop), 2.0);
        const QPainterPath band = closedPath(ring);
        auto& green = scene.stroke(band, kFoliage, width);
        // The ring is a polygon of 32 corners, and round joins keep its wide stroke smooth at
        // them.
        green.join = Qt::RoundJoin;
        auto& wash = scene.stroke(band, lightColor(glow, emission ? 0.12 * level : 0), width);
        wash.join = Qt::RoundJoin;
        if (!addCells(std::nullopt, p, false, 0.8 * w)) {
            const double r = dotRadius(0.06 * s, p);
            const double yaw = fixture.yaw * std::numbers::pi / 180;
            const Vec3 facing{std::sin(yaw), 0, std::cos(yaw)};
            for (int i = 0; i < 24; ++i) {
                // Bulbs alternate between two circles inside the band, 0.267 m and 0.213 m by
                // default, in place of a single row.
                const Vec3 at = wreathPoint(i % 2 == 0 ? m + 0.45 * w : m - 0.45 * w, 2 * std::numbers::pi * i / 24, p);
                const auto v = camera.project(at);
                if (!v) continue;
                // Unlike the tree's, no bulb here is near from above, since the wreath stands
                // upright and is then seen edge-on.
                const bool front = camera.mode() != StageCamera::Mode::top && camera.faces(at, facing);
                const auto [colour, lit] = bulbColour(i);
                addLitDot(scene, *v, r, colour, lit, front);
            }
        }
        if (const auto bow = camera.project(wreathPoint(m + 0.6 * w, std::numbers::pi, p))) {
            // The bow grows with the band but keeps a least size; its two triangles meet at the
            // bottom point.
            const double b = std::max(0.7 * width, 2.5);
            const QPointF c = *bow;
            QPainterPath ribbon = closedPath({c, {c.x() - 1.6 * b, c.y() - b}, {c.x() - 1.6 * b, c.y() + b}});
            ribbon.addPath(closedPath({c, {c.x() + 1.6 * b, c.y() - b}, {c.x() + 1.6 * b, c.y() + b}}));
            scene.fill(ribbon, kBow);
        }
        // Seen edge-on from above the top point lies on the centre: the side point keeps it a circle.
        double reach = distanceBetween(*centre, *outerTop);
        if (const auto side = camera.project(wreathPoint(m + w, std::numbers::pi / 2, p)))
            reach = std::max(reach, distanceBetween(*centre, *side));
        outline.addEllipse(*centre, reach, reach);
        break;
    }
    }
    // Also where a value that matches no case ends, before halo and marks.
    if (outline.isEmpty()) return std::nullopt;

    if (emission && level > 0.02) {
        const double a = practicalHaloHeight(practical), h = practicalHeight(practical);
        const auto c = camera.project(p + Vec3{0, a * s, 0});
        // The side point sets the halo's size in the picture. A tree of size 1 has 0.5 + 0.4 × 2.1
        // = 1.34 m, shrunk to 0.61 of that just above the threshold and widened to 1.2 times at
        // full.
        const auto e = camera.project(p + Vec3{0, a * s, 0} + rightAxis() * (s * (0.5 + 0.4 * h)));
        if (c && e) {
            const double r = distanceBetween(*c, *e) * (0.6 + 0.6 * level);
            QRadialGradient g(*c, r);
            g.setColorAt(0, lightColor(glow, 0.35 * level));
            g.setColorAt(1, lightColor(glow, 0));
            QPainterPath disc;
            disc.addEllipse(*c, r, r);
            // Added to what is already there, so the halo brightens the piece itself as well as
            // what lies behind it.
            scene.fill(disc, g, StagePrimitive::Blend::plusLighter);
        }
    }
    const bool held = fixture.isHeld();
    const QColor cyan = stageColor(0x22, 0xD3, 0xEE), amber = stageColor(0xFB, 0xBF, 0x24);
    // Selection comes before held, and held before hover. A selected piece that is held still
    // shows it, by a dashed line over the soft wide one.
    if (selected) {
        scene.stroke(outline, withOpacity(cyan, 0.3), 6);
        if (held) scene.stroke(outline, cyan, 2).dash = {1.5, 1};
        else scene.stroke(outline, cyan, 1.6);
    } else if (held) {
        scene.stroke(outline, withOpacity(amber, hovered ? 1 : 0.7), 1).dash = {3, 2};
    } else if (hovered) {
        scene.stroke(outline, stageColor(0xE8, 0xEE, 0xF3), 1);
    }
    // The outline's bounds only: the halo and the width of the marks reach beyond them.
    return outline.boundingRect();
}

}  // namespace lumora
