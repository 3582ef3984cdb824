#include "ui/stage/view/PracticalDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QRadialGradient>

namespace lumora {

namespace {

const QColor kFoliage = stageColor(29, 58, 40);
const QColor kFitting = stageColor(53, 59, 67);
const QColor kShade = stageColor(44, 49, 56);

double distanceBetween(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

QPainterPath hullPath(const std::vector<QPointF>& points) { return closedPath(convexHull(points)); }

}  // namespace

double practicalHeight(Practical p) {
    switch (p) {
    case Practical::tree: return 2.1;
    case Practical::wreath: return 0.6;
    case Practical::tableLamp: return 0.6;
    case Practical::floorLamp: return 1.65;
    case Practical::edisonBulb: return 0.14;
    }
    return 1;
}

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
    return std::isnan(s) ? 0.1 : std::clamp(s, 0.1, 10.0);
}

Vec3 PracticalDrawing::rightAxis() const {
    const double yaw = fixture.yaw * std::numbers::pi / 180;
    return {std::cos(yaw), 0, -std::sin(yaw)};
}

RGB PracticalDrawing::glowColor() const {
    if (!emission) return RGB::fromKelvin(1800);
    const RGB& c = emission->color;
    if (c.r > 0.85 && c.g > 0.85 && c.b > 0.85)
        return RGB::fromKelvin(emission->level >= 0 ? 1800 + 900 * std::min(emission->level, 1.0) : 1800);
    return c;
}

bool PracticalDrawing::isLegible() const {
    const double s = sizeFactor(), h = practicalHeight(practical);
    const Vec3& p = fixture.position;
    const auto b = camera.project(p);
    const auto t = camera.project(p + Vec3{0, h * s, 0});
    const auto e = camera.project(p + rightAxis() * std::max(0.3 * s, 0.5 * h * s));
    if (!b || !t || !e) return false;
    return std::max(distanceBetween(*b, *t), distanceBetween(*b, *e)) > 14;
}

bool PracticalDrawing::hitTest(QPointF at) const {
    const double s = sizeFactor(), h = practicalHeight(practical);
    Vec3 base = fixture.position;
    if (practical == Practical::wreath || practical == Practical::edisonBulb) base.y -= 0.5 * h * s;
    const Vec3 side = rightAxis() * (0.35 * h * s);
    const Vec3 up{0, h * s, 0};
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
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
    box.adjust(-4, -4, 4, 4);
    return at.x() >= box.left() && at.x() < box.right() && at.y() >= box.top() && at.y() < box.bottom();
}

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
    return std::clamp(0.32 * distanceBetween(*a, *b), 1.2, 4.0);
}

Vec3 PracticalDrawing::wreathPoint(double radius, double angle, const Vec3& centre) const {
    return centre + rightAxis() * (radius * std::sin(angle)) + Vec3{0, radius * std::cos(angle), 0};
}

std::optional<QRectF> PracticalDrawing::draw(StageScene& scene, bool selected, bool hovered) const {
    const double s = sizeFactor();
    const double level = emission ? emission->level : 0;
    const RGB glow = glowColor();
    const Vec3& p = fixture.position;
    QPainterPath outline;
    std::vector<StagePrimitive> halo;

    switch (practical) {
    case Practical::tableLamp:
    case Practical::floorLamp: {
        const bool table = practical == Practical::tableLamp;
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
        if (stem.size() >= 3) scene.fill(hullPath(stem), kFitting);
        scene.fill(shadePath, kShade);
        scene.fill(shadePath, lightColor(glow, emission ? 0.15 + 0.8 * level : 0.15));
        if (emission && level > 0.02) {
            const auto opening = ringPoints(18, p + Vec3{0, lowH, 0}, 0.95 * lowR);
            if (opening.size() >= 3) scene.fill(hullPath(opening), lightColor(glow, 0.5 * level));
        }
        const QRectF a = shadePath.boundingRect(), b = basePath.boundingRect();
        outline = hullPath({a.topLeft(), a.topRight(), a.bottomLeft(), a.bottomRight(), b.topLeft(), b.topRight(),
                            b.bottomLeft(), b.bottomRight()});
        break;
    }
    case Practical::edisonBulb: {
        const auto c = camera.project(p), t = camera.project(p + Vec3{0, 0.07 * s, 0});
        const auto e = camera.project(p + rightAxis() * (0.04 * s));
        if (!c || !t || !e) return std::nullopt;
        if (const auto cordTop = camera.project({p.x, std::max(ceiling, p.y + 0.1 * s), p.z})) {
            QPainterPath cord;
            cord.moveTo(*cordTop);
            cord.lineTo(*t);
            scene.stroke(cord, stageColor(42, 47, 54), 1);
        }
        const double ry = std::max(distanceBetween(*t, *c), 3.0), rx = std::max(distanceBetween(*e, *c), 2.0);
        QPainterPath glass;
        glass.addEllipse(QRectF(c->x() - rx, c->y() - ry, 2 * rx, 2 * ry));
        scene.fill(glass, stageColor(217, 217, 217, emission ? 0.12 + 0.2 * level : 0.12));
        scene.stroke(glass, stageColor(179, 179, 179, 0.5), 0.8);
        QPainterPath cap;
        cap.addRect(QRectF(c->x() - 0.45 * rx, c->y() - 1.35 * ry, 0.9 * rx, 0.4 * ry));
        scene.fill(cap, stageColor(138, 118, 80));
        QPainterPath filament;
        filament.moveTo(c->x() - 0.35 * rx, c->y() + 0.2 * ry);
        filament.quadTo(QPointF(c->x(), c->y() - 0.6 * ry), QPointF(c->x() + 0.35 * rx, c->y() + 0.2 * ry));
        scene.stroke(filament, lightColor(glow, emission ? 0.25 + 0.75 * level : 0.25), std::max(0.18 * rx, 1.0));
        outline = glass;
        break;
    }
    case Practical::tree: {
        // A cone of evergreen with its bulbs wound round it.
        const double height = 2.1 * s, radius = 0.6 * s;
        std::vector<QPointF> cone = ringPoints(16, p + Vec3{0, 0.25 * s, 0}, radius);
        if (const auto apex = camera.project(p + Vec3{0, height, 0})) cone.push_back(*apex);
        if (cone.size() < 3) return std::nullopt;
        outline = hullPath(cone);
        scene.fill(outline, kFoliage);
        QPainterPath bulbs;
        for (int i = 0; i < 40; ++i) {
            const double f = (i + 0.5) / 40, a = i * 2.4;
            const Vec3 at = p + Vec3{radius * (1 - f) * std::cos(a), 0.25 * s + (height - 0.25 * s) * f, radius * (1 - f) * std::sin(a)};
            if (const auto v = camera.project(at)) {
                const double r = dotRadius(0.04 * s, at);
                bulbs.addEllipse(*v, r, r);
            }
        }
        scene.fill(bulbs, lightColor(glow, 0.35 + 0.65 * level));
        break;
    }
    case Practical::wreath: {
        const double radius = 0.3 * s;
        std::vector<QPointF> ring;
        for (int i = 0; i < 24; ++i)
            if (const auto v = camera.project(wreathPoint(radius, 2 * std::numbers::pi * i / 24, p))) ring.push_back(*v);
        if (ring.size() < 3) return std::nullopt;
        QPainterPath band;
        band.moveTo(ring.front());
        for (const QPointF& v : ring) band.lineTo(v);
        band.closeSubpath();
        scene.stroke(band, kFoliage, std::max(dotRadius(0.12 * s, p) * 2.5, 3.0)).cap = Qt::RoundCap;
        QPainterPath bulbs;
        for (int i = 0; i < 16; ++i) {
            const Vec3 at = wreathPoint(radius, 2 * std::numbers::pi * i / 16, p);
            if (const auto v = camera.project(at)) {
                const double r = dotRadius(0.03 * s, at);
                bulbs.addEllipse(*v, r, r);
            }
        }
        scene.fill(bulbs, lightColor(glow, 0.35 + 0.65 * level));
        outline = closedPath(ring);
        break;
    }
    }
    if (outline.isEmpty()) return std::nullopt;

    if (emission && level > 0.02) {
        const double a = practicalHaloHeight(practical), h = practicalHeight(practical);
        const auto c = camera.project(p + Vec3{0, a * s, 0});
        const auto e = camera.project(p + Vec3{0, a * s, 0} + rightAxis() * (s * (0.5 + 0.4 * h)));
        if (c && e) {
            const double r = distanceBetween(*c, *e) * (0.6 + 0.6 * level);
            QRadialGradient g(*c, r);
            g.setColorAt(0, lightColor(glow, 0.35 * level));
            g.setColorAt(1, lightColor(glow, 0));
            QPainterPath disc;
            disc.addEllipse(*c, r, r);
            scene.fill(disc, g, StagePrimitive::Blend::plusLighter);
        }
    }
    const bool held = fixture.isHeld();
    const QColor cyan = stageColor(0x22, 0xD3, 0xEE), amber = stageColor(0xFB, 0xBF, 0x24);
    if (selected) {
        scene.stroke(outline, withOpacity(cyan, 0.3), 6);
        if (held) scene.stroke(outline, cyan, 2).dash = {1.5, 1};
        else scene.stroke(outline, cyan, 1.6);
    } else if (held) {
        scene.stroke(outline, withOpacity(amber, hovered ? 1 : 0.7), 1).dash = {3, 2};
    } else if (hovered) {
        scene.stroke(outline, stageColor(0xE8, 0xEE, 0xF3), 1);
    }
    return outline.boundingRect();
}

}  // namespace lumora
