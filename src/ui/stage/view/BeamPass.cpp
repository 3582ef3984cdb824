/*
 * Turns a show's lit fixtures into additive shapes: a shaft for each beam, a pool where it lands,
 * and wall glows for sconces and coves. buildBeams() passes fixtures that have both an emission
 * and a profile to addFixtureBeams(), which settles directions and origins. beamShape() then casts
 * a cone of rays into the room and returns projected points: the outline makes the shaft, the
 * footprint goes to addPool(). Strobe and spins are computed from the time t, not accumulated, so
 * frames can be drawn in any order; the state kept between calls is the cache of parsed gobos.
 */
#include "ui/stage/view/BeamPass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

#include "fixtures/FixtureCellPositions.h"
#include "fixtures/GoboArt.h"
#include "model/geometry/AimGeometry.h"
#include "model/rig/FixtureKind.h"
#include "ui/stage/view/StageCamera.h"

namespace lumora {

namespace {

// The farthest a ray looks for a surface. A ray that hits nothing is drawn to kMissLength instead,
// so a beam into open space stays a short shaft.
constexpr double kMaxRay = 40;
constexpr double kMissLength = 9;
// The value of 0.7975 / 1.2025^1.5, the phase function side-on. Dividing by it makes
// shaftPhaseFactor(0) equal 1, so it must change along with those constants.
constexpr double kHG0 = 0.6047878589414946;

// Near-zero vectors have no usable direction and would divide by almost nothing, so they yield the
// fallback.
Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
    const double l = v.length();
    return l < 1e-9 ? fallback : v / l;
}

// The box round a polygon's corners: its path's bounding rectangle, without making the path.
QRectF cornersBox(const std::vector<QPointF>& points) {
    if (points.empty()) return {};
    double left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

// A slot's drawn figure and its path in the unit square, parsed once per art text and label: the
// same few slots come back every redraw, and parsing them was a fair share of a moving beam's cost.
struct PoolGobo {
    std::optional<GoboShape> shape;
    QPainterPath unit;
};

// Looks up by art and label together with a linear search, and parses on a miss. Results without a
// shape are cached too, so pictures are not tried again every redraw. The list is thread_local, so
// threads need no lock but each fills its own.
PoolGobo poolGobo(const std::optional<QString>& art, const std::optional<QString>& label) {
    struct Entry {
        std::optional<QString> art;
        std::optional<QString> label;
        PoolGobo gobo;
    };
    thread_local std::vector<Entry> known;
    for (const Entry& entry : known)
        if (entry.art == art && entry.label == label) return entry.gobo;
    PoolGobo gobo;
    // Only a drawn figure counts as the pool's gobo; pictures and no art leave it without one.
    if (const auto found = GoboArt::fromArt(art, label.value_or(QString())); found && found->kind == GoboArt::Kind::shape) {
        gobo.shape = found->shape;
        // Spans -1 to 1 on both axes, centred on the origin, so addPool() can rotate it in place
        // and scale it by half the box.
        if (gobo.shape->kind != GoboShape::Kind::open) gobo.unit = gobo.shape->path(QRectF(-1, -1, 2, 2));
    }
    // The whole list is dropped at 64 entries. Callers get a copy, so nothing they hold points
    // into it.
    if (known.size() >= 64) known.clear();
    known.push_back({art, label, gobo});
    return gobo;
}

// Draws the lit patch in one of the three looks from poolLook(). Fewer than three hull points
// enclose no area and draw nothing.
void addPool(StageScene& scene, const std::vector<QPointF>& footprint, const RGB& colour, double strength,
             const PoolGobo& poolGobo, std::optional<int> slot, double rotation, QSizeF view) {
    const std::optional<GoboShape>& gobo = poolGobo.shape;
    const std::vector<QPointF> hull = convexHull(footprint);
    if (hull.size() < 3) return;
    std::vector<QPointF> corners = viewPolygon(hull, view);
    // A path through points that all fall together is empty: no pool.
    if (!pathKeepsCorners(corners) && closedPath(corners).isEmpty()) return;
    // Measured from the hull rather than from the corners viewPolygon() gives for this view, so
    // the centre and size describe the whole patch.
    const QRectF box = cornersBox(hull);
    const QPointF centre = box.center();
    const PoolLook look = poolLook(gobo, slot);
    if (look == PoolLook::soft) {
        // The radius is at least 4, so a tiny or edge-on pool still has a usable gradient.
        QRadialGradient pool(centre, std::max(std::max(box.width(), box.height()) / 2, 4.0));
        pool.setColorAt(0, lightColor(colour, 0.85 * strength));
        pool.setColorAt(0.5, lightColor(colour, 0.35 * strength));
        pool.setColorAt(1, lightColor(colour, 0.05 * strength));
        scene.fillPolygon(std::move(corners), pool, StagePrimitive::Blend::plusLighter);
        return;
    }
    const QPainterPath outline = closedPath(corners);
    if (look == PoolLook::shape) {
        // A faint wash over the whole patch, with the figure laid brighter on top; both add light.
        scene.fill(outline, lightColor(colour, 0.08 * strength), StagePrimitive::Blend::plusLighter);
        // Qt applies these in reverse order of the calls: the figure turns in its unit square, is
        // stretched to the box, then moved to the centre. Rotating after the stretch would swing a
        // flattened pool out of its box.
        QTransform place;
        place.translate(centre.x(), centre.y());
        place.scale(box.width() / 2, box.height() / 2);
        place.rotateRadians(rotation);
        QPainterPath figure = place.map(poolGobo.unit);
        // Odd-even filling leaves a ring's inner circle open; the other figures fill overlapping
        // parts solid.
        figure.setFillRule(gobo->kind == GoboShape::Kind::ring ? Qt::OddEvenFill : Qt::WindingFill);
        scene.fill(figure, lightColor(colour, 0.8 * strength), StagePrimitive::Blend::plusLighter);
        // The clip goes on the figure just added, since its corners can reach past the lit
        // outline.
        scene.items().back().clip = outline;
        return;
    }
    scene.fill(outline, lightColor(colour, 0.12 * strength), StagePrimitive::Blend::plusLighter);
    // The slot is certain to hold a value here, because poolLook() returns spots only when it
    // does.
    const int m = poolSpots(*slot);
    QPainterPath spots;
    for (int j = 0; j < m; ++j) {
        const double a = rotation + 2 * std::numbers::pi * j / m;
        // Centres lie 0.28 of the box from the middle and spots have a radius of 0.13, so they
        // reach 0.41, inside the box edge at 0.5.
        const QPointF at(centre.x() + 0.28 * box.width() * std::cos(a), centre.y() + 0.28 * box.height() * std::sin(a));
        spots.addEllipse(at, 0.13 * box.width(), 0.13 * box.height());
    }
    scene.fill(spots, lightColor(colour, 0.75 * strength), StagePrimitive::Blend::plusLighter);
    scene.items().back().clip = outline;
}

void addWallGlow(StageScene& scene, const StageCamera& camera, const PatchedFixture& f, const RGB& colour, double level) {
    for (const GlowPatch& patch : houseGlowPatches(f)) {
        std::vector<QPointF> points;
        points.reserve(28);
        for (const Vec3& p : patch.points) {
            const auto v = camera.project(p);
            // One point that cannot be projected drops the entire patch through the size check
            // below; a partial ring would draw a wrong shape.
            if (!v) break;
            points.push_back(*v);
        }
        if (points.size() != patch.points.size()) continue;
        const QPainterPath area = closedPath(points, camera.size());
        const QRectF box = cornersBox(points);
        QRadialGradient glow(box.center(), std::max(std::max(box.width(), box.height()) / 2, 2.0));
        glow.setColorAt(0, lightColor(colour, patch.strength * level));
        glow.setColorAt(1, lightColor(colour, 0));
        if (!area.isEmpty()) scene.fill(area, glow, StagePrimitive::Blend::plusLighter);
    }
}

}  // namespace

// A drawn, non-open gobo wins over the slot. A slot without a drawn figure gets spots, and an open
// gobo is soft even when a slot is set.
PoolLook poolLook(const std::optional<GoboShape>& gobo, std::optional<int> slot) {
    if (gobo && gobo->kind != GoboShape::Kind::open) return PoolLook::shape;
    if (!gobo && slot) return PoolLook::spots;
    return PoolLook::soft;
}

// Gives 3 to 7 spots, repeating every five slots: slot 0 has 3, slot 4 has 7, slot 5 has 3 again.
// Adding 5 before the second remainder keeps negative slots in range, so -1 gives 7.
int poolSpots(int slot) { return ((slot % 5) + 5) % 5 + 3; }

// Returns ellipses of 28 points standing upright in the room, and an empty list for other house
// styles.
std::vector<GlowPatch> houseGlowPatches(const PatchedFixture& f) {
    std::vector<GlowPatch> patches;
    if (f.houseStyle != HouseStyle::sconce && f.houseStyle != HouseStyle::cove) return patches;
    const double yaw = f.yaw * std::numbers::pi / 180;
    // The horizontal direction the ellipse widens in: +x at yaw 0 and -z at yaw 90.
    const Vec3 along{std::cos(yaw), 0, -std::sin(yaw)};
    struct Size {
        double up, halfWidth, halfHeight, strength;
    };
    // A sconce gets a larger, brighter patch above it and a smaller one below; a cove gets one
    // wide, low band.
    const std::vector<Size> sizes = f.houseStyle == HouseStyle::sconce
                                        ? std::vector<Size>{{0.55, 0.45, 0.8, 0.75}, {-0.35, 0.3, 0.5, 0.45}}
                                        : std::vector<Size>{{0.12, 1.7, 0.35, 0.6}};
    for (const Size& size : sizes) {
        GlowPatch patch;
        patch.strength = size.strength;
        const Vec3 centre = f.position + Vec3{0, size.up, 0};
        for (int i = 0; i < 28; ++i) {
            const double theta = 2 * std::numbers::pi * i / 28;
            patch.points.push_back(centre + along * (std::cos(theta) * size.halfWidth) +
                                   Vec3{0, std::sin(theta) * size.halfHeight, 0});
        }
        patches.push_back(std::move(patch));
    }
    return patches;
}

// Without strobe the level is steady. Otherwise the light is on for the first 35% of each cycle,
// at 14 * strobe + 1.5 cycles per unit of t: 8.5 at strobe 0.5 and 15.5 at strobe 1.
double flashLevel(double level, double strobe, double t) {
    if (!(strobe > 0)) return level;
    const double u = (14 * strobe + 1.5) * t;
    return u - std::floor(u) < 0.35 ? level : 0;
}

// Picks how many points the light leaves from. 48 emission cells give 48 origins, but over 64
// collapse to a single one to bound the work; with no cells the profile's count is used, held to 1
// to 16.
int beamOrigins(int emissionCells, int profileCells) {
    if (emissionCells > 64) return 1;
    if (emissionCells >= 1) return emissionCells;
    return std::clamp(profileCells, 1, 16);
}

// Henyey-Greenstein scattering with g = 0.45, relative to side-on, where c is the cosine between
// beam and eye direction. A beam pointing at the eye would reach about 7.9 and is capped at 2.5;
// one pointing away gives about 0.43.
double shaftPhaseFactor(double c) {
    c = std::clamp(c, -1.0, 1.0);
    const double hg = 0.7975 / std::pow(1.2025 - 0.9 * c, 1.5);
    return std::min(2.5, hg / kHG0);
}

// Casts kConeRays rays around the axis d, which should be a unit vector, at the angle `half` in
// radians. Hits go to both outline and footprint, misses to the outline only, and points that do
// not project are left out, so either list can be short or empty.
BeamShape beamShape(const StageRoom& room, const StageCamera& camera, const Vec3& position, const Vec3& d,
                    double half, QPointF origin) {
    BeamShape shape;
    shape.origin = origin;
    // Picks an axis well away from d; a cross product with a nearly parallel one would be close to
    // zero.
    const Vec3 aux = std::abs(d.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 u = unitOr(d.cross(aux), {0, -1, 0});
    const Vec3 v = d.cross(u);
    shape.outline.reserve(kConeRays);
    shape.footprint.reserve(kConeRays);
    for (int k = 0; k < kConeRays; ++k) {
        const double phi = 2 * std::numbers::pi * k / kConeRays;
        const Vec3 ray = unitOr(d * std::cos(half) + (u * std::cos(phi) + v * std::sin(phi)) * std::sin(half), {0, -1, 0});
        if (const auto hit = room.rayHit(position, ray, kMaxRay)) {
            if (const auto p = camera.project(*hit)) {
                shape.outline.push_back(*p);
                shape.footprint.push_back(*p);
            }
        } else if (const auto p = camera.project(position + ray * kMissLength)) {
            shape.outline.push_back(*p);
        }
    }
    // The centre ray sets the shaft's length and gradient end, by the same hit-or-miss rule as the
    // cone.
    const Vec3 end = room.rayHit(position, d, kMaxRay).value_or(position + d * kMissLength);
    shape.end = camera.project(end).value_or(origin);
    shape.length = (end - position).length();
    return shape;
}

StageScene buildBeams(const ShowFile& show, const StageRoom& room, const StageCamera& camera,
                      const StageEmissions& emissions, double t) {
    StageScene scene;
    buildBeams(scene, show, room, camera, emissions, t);
    return scene;
}

// Empties the scene first, even when there are no emissions, so a reused scene keeps nothing from
// the last frame.
void buildBeams(StageScene& scene, const ShowFile& show, const StageRoom& room, const StageCamera& camera,
                const StageEmissions& emissions, double t) {
    scene.clear();
    if (emissions.empty()) return;
    for (const PatchedFixture& f : show.fixtures) {
        const auto eIt = emissions.find(f.id);
        if (eIt == emissions.end()) continue;
        const auto pIt = show.profiles.find(f.profileID);
        if (pIt == show.profiles.end()) continue;
        addFixtureBeams(scene, f, pIt->second, eIt->second, room, camera, t);
    }
}

// Tells whether the picture changes with t alone. The conditions mirror the places
// addFixtureBeams() uses t, so a new time-driven effect there needs a term here.
bool lightMovesByItself(const DMXRenderer::Emission& e) {
    return e.level > 0.01 && (e.strobe > 0 || e.goboSpin != 0 || (e.prism && e.prismSpin != 0));
}

void addFixtureBeams(StageScene& scene, const PatchedFixture& f, const FixtureProfile& profile, const DMXRenderer::Emission& e,
                     const StageRoom& room, const StageCamera& camera, double t) {
    const double flash = flashLevel(e.level, e.strobe, t);
    // Written as a negated comparison so that a NaN level is also skipped. The dark part of a
    // strobe cycle ends here too, which is why the cell levels below need no flash of their own.
    if (!(flash > 0.01) || f.practical) return;
    if (f.houseStyle == HouseStyle::sconce || f.houseStyle == HouseStyle::cove) {
        addWallGlow(scene, camera, f, e.color, flash);
        return;
    }
    const Vec3 d = beamDirection(f, e.pan, e.tilt);
    // An effect fixture with a shape and no pan or tilt range throws no beam here.
    if (profile.kind == FixtureKind::effect && profile.physical.panRange <= 0 && profile.physical.tiltRange <= 0 &&
        profile.physical.shape)
        return;

    const bool top = camera.mode() == StageCamera::Mode::top;
    const int c = int(e.cells.size());
    const int n = beamOrigins(c, profile.physical.cells);
    std::vector<Vec3> directions;
    if (e.prism) {
        const Vec3 p = d.perpendicular();
        const Vec3 q = d.cross(p);
        for (int k = 0; k < 3; ++k) {
            // Three facets 120 degrees apart circle the axis. The sideways offset of 0.09 tilts
            // each about 5 degrees from it.
            const double a = 2 * e.prismSpin * t + k * 2 * std::numbers::pi / 3;
            directions.push_back(unitOr(d + (p * std::cos(a) + q * std::sin(a)) * 0.09, {0, -1, 0}));
        }
    } else {
        directions.push_back(d);
    }
    const bool house = f.houseStyle.has_value();
    const double k = e.beamAngle < 8 && !house ? 0.5 : 0.28;
    double drawn = e.beamAngle;
    // Cans and pendants are drawn at least 55 and 75 degrees wide, and every beam at least 1.5, so
    // a zero angle still yields a cone.
    if (f.houseStyle == HouseStyle::can) drawn = std::max(drawn, 55.0);
    if (f.houseStyle == HouseStyle::pendant) drawn = std::max(drawn, 75.0);
    drawn = std::max(drawn, 1.5);
    const double half = drawn / 2 * std::numbers::pi / 180;
    const double h = house ? 0.3 : 1;
    const double falloff = f.beamFalloff ? std::clamp(*f.beamFalloff, 0.0, 1.0) : 0;
    const PoolGobo gobo = poolGobo(e.goboArt, e.goboLabel);
    const double goboRotation = 1.5 * e.goboSpin * t;
    const Vec3 eye = top ? Vec3{} : camera.eye();

    const std::vector<Vec3> positions = cellPositions(f, n, profile.physical);
    for (size_t i = 0; i < positions.size(); ++i) {
        RGB colour = e.color;
        double level = flash;
        // Up to 64 cells each origin takes its own cell's colour and level. Above that there is
        // one origin, which keeps the fixture's overall values.
        if (c <= 64 && i < e.cells.size()) {
            colour = e.cells[i].color;
            level = e.cells[i].level;
        }
        if (!(level > 0.01)) continue;
        // Divides by square roots, so splitting a beam dims its parts without dividing the light
        // evenly: three prism facets from four origins are each drawn at 1 / (1.732 * 2), about
        // 0.29.
        const double strength = level / std::sqrt(double(directions.size())) / std::sqrt(double(n)) * (house ? 0.4 : 1);
        const auto origin = camera.project(positions[i]);
        if (!origin) continue;
        for (const Vec3& dir : directions) {
            const BeamShape shape = beamShape(room, camera, positions[i], dir, half, *origin);
            if (shape.outline.size() < 3) continue;
            std::vector<QPointF> points;
            points.reserve(shape.outline.size() + 1);
            // The lamp's own point joins the outline before the hull is taken, which gives the
            // shaft its tip at the source.
            points.push_back(shape.origin);
            points.insert(points.end(), shape.outline.begin(), shape.outline.end());
            double opacity = k * strength;
            if (top) {
                opacity *= 0.35;
            } else {
                // The midpoint of the shaft, start plus half its length, stands for the whole beam
                // when judging the angle to the eye.
                const Vec3 mid = (positions[i] + positions[i] + dir * shape.length) / 2;
                const Vec3 toEye = unitOr(eye - mid, {0, -1, 0});
                opacity *= shaftPhaseFactor(dir.dot(toEye));
            }
            opacity *= h;
            QLinearGradient shaft(shape.origin, shape.end);
            for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                // Fades to a quarter at the far end even without falloff. With falloff 1 and
                // length 3 the end is 0.25 / 5 = 0.05 of the start.
                const double fade = (1 - 0.75 * s) / (1 + 4 * falloff * std::pow(shape.length * s / 3, 2));
                shaft.setColorAt(s, lightColor(colour, opacity * fade));
            }
            scene.fillPolygon(viewPolygon(convexHull(std::move(points)), camera.size()), shaft,
                              StagePrimitive::Blend::plusLighter);
            // With fewer than three surface hits there is no pool. Its strength falls with the
            // square of the shaft's length: at falloff 1 and length 6 it is a fifth.
            if (shape.footprint.size() >= 3)
                addPool(scene, shape.footprint, colour, strength / (1 + falloff * std::pow(shape.length / 3, 2)), gobo,
                        e.gobo, goboRotation, camera.size());
        }
    }
}

}  // namespace lumora
