/*
 * Turns head angles into beam directions and back, finds where a ray meets the room, and shares
 * one aim among several fixtures. beamDirection and panTiltToward are inverses, and the rest-aim
 * functions go through both, so a change to the order or sign of yaw, roll or tilt in one must be
 * matched in the other. Heights count up from the deck top at y = 0, z grows from the deck toward
 * the raked floor, and pan counts from +z toward +x. Angles are passed in degrees and turned into
 * radians for the trigonometry.
 */
#include "model/geometry/AimGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/core/Numbers.h"
#include "model/rig/PatchedFixture.h"
#include "model/show/SettingsStore.h"
#include "model/geometry/Stage.h"
#include "model/geometry/StageGeometry.h"

namespace lumora {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// A vector too short to have a direction becomes straight down instead of being divided by nearly
// zero.
Vec3 normalised(const Vec3& v) {
    const double len = v.length();
    return len > 1e-9 ? v / len : Vec3{0, -1, 0};
}

// The fixture's forward axis in the plan, about which it rolls.
Vec3 rollAxis(const PatchedFixture& f) { return {std::sin(radians(f.yaw)), 0, std::cos(radians(f.yaw))}; }

// Deck top inside the deck outline, the house floor elsewhere.
struct Surface {
    // Must stay declared before the deck, whose initialiser reads it.
    const Stage& stage;
    std::vector<Vec3> deck = deckOutline(stage);

    double heightAt(double x, double z) const { return polygonContains(deck, x, z) ? 0 : floorHeight(stage, z); }
};

}  // namespace

QString rawValue(AimSpread spread) { return json::enumToJson(spread, aimSpreadNames).toString(); }

std::optional<AimSpread> aimSpreadFromRawValue(const QString& raw) { return json::enumFromName(raw, aimSpreadNames); }

AimSpread currentAimSpread(const SettingsStore& settings) {
    const QVariant stored = settings.value(QString::fromLatin1(aimSpreadKey));
    // A missing setting or one of another type counts as together, as does a name that is not
    // known.
    if (stored.typeId() != QMetaType::QString) return AimSpread::together;
    return aimSpreadFromRawValue(stored.toString()).value_or(AimSpread::together);
}

void setAimSpread(SettingsStore& settings, AimSpread spread) {
    settings.setValue(QString::fromLatin1(aimSpreadKey), rawValue(spread));
}

// Tilt 0 lies on the mounting axis: down for a hanging fixture, up for a standing one. A hanging
// fixture with no yaw or roll, at pan 90 and tilt 90, points level along +x. Roll comes last,
// about the yawed forward axis.
Vec3 beamDirection(const PatchedFixture& f, double pan, double tilt) {
    const double a = radians(pan + f.yaw), t = radians(tilt);
    const double up = f.mounting == PatchedFixture::Mounting::hanging ? -std::cos(t) : std::cos(t);
    Vec3 v = normalised({std::sin(a) * std::sin(t), up, std::cos(a) * std::sin(t)});
    if (f.roll != 0) v = v.rotated(rollAxis(f), radians(-f.roll));
    return v;
}

// Undoes the roll, reads tilt from the height and pan from the plan, then picks the reachable pose
// nearest the present one. Each direction has two poses, (pan, tilt) and (pan + 180, -tilt), each
// repeated every full turn of pan. For pan 90 and tilt 90 with ranges of 540 and 270, a head now
// at -90, -90 stays there, because 90 + 180 - 360 is -90. Gives nothing when no pose is within
// range.
std::optional<PanTilt> panTiltToward(const PatchedFixture& f, const Vec3& target, const FixtureProfile::Physical& physical,
                                     double nearPan, double nearTilt) {
    const Vec3 d = target - f.position;
    const double distance = d.length();
    // Negated so that a target or position that is not a number gives nothing rather than NaN angles.
    if (!(distance > 0.01) || !std::isfinite(distance) || !std::isfinite(f.yaw) || !std::isfinite(f.roll))
        return std::nullopt;
    Vec3 u = d / distance;
    if (f.roll != 0) u = u.rotated(rollAxis(f), radians(f.roll));

    const bool hanging = f.mounting == PatchedFixture::Mounting::hanging;
    // Rounding can push a unit vector's height just past 1, where acos would give NaN.
    const double tilt0 = degrees(std::acos(std::clamp(hanging ? -u.y : u.y, -1.0, 1.0)));
    const double pan0 = degrees(std::atan2(u.x, u.z)) - f.yaw;
    const double hp = physical.panRange / 2, ht = physical.tiltRange / 2;
    if (!std::isfinite(nearPan)) nearPan = 0;
    if (!std::isfinite(nearTilt)) nearTilt = 0;

    // On the fixture's axis any pan will do: keep the present one.
    if (tilt0 < 0.5) return PanTilt{num::clamp(nearPan, -std::max(hp, 0.0), std::max(hp, 0.0)), 0};

    std::optional<PanTilt> best;
    double bestCost = 0;
    const auto consider = [&](double pan, double tilt) {
        // The ranges are centred on 0, so half of each is the limit either way; the small
        // allowance keeps rounding from refusing a pose exactly at the pan limit.
        if (!(std::abs(pan) <= hp + 0.001 && tilt0 <= ht + 0.001)) return;
        const double cost = std::abs(pan - nearPan) + std::abs(tilt - nearTilt);
        if (!best || cost < bestCost) {
            best = PanTilt{pan, tilt};
            bestCost = cost;
        }
    };
    constexpr double turns[] = {-720, -360, 0, 360, 720};
    for (double k : turns) consider(pan0 + k, tilt0);
    for (double k : turns) consider(pan0 + 180 + k, -tilt0);
    return best;
}

// The beam's direction in the plan, at unit length; turnRestAim turns the beam in the upright
// plane through it.
Vec3 restHeading(const PatchedFixture& f) {
    const Vec3 d = beamDirection(f, f.restPan, f.restTilt);
    const double h = std::sqrt(d.x * d.x + d.z * d.z);
    if (h > 0.05) return {d.x / h, 0, d.z / h};
    // Within about 3° of vertical the beam's own heading is unreliable; use the pan heading.
    const double a = radians(f.restPan + f.yaw);
    return {std::sin(a), 0, std::cos(a)};
}

// Measures the beam's angle from straight up toward its heading, adds `by` degrees and solves for
// the new direction. A beam hanging straight down is at 180, so -90 brings it level along the
// heading. If no pose is found, the rest aim stays as it was.
PatchedFixture turnRestAim(const PatchedFixture& f, double by) {
    const Vec3 d = beamDirection(f, f.restPan, f.restTilt);
    const Vec3 h = restHeading(f);
    const double theta = radians(degrees(std::atan2(h.dot(d), d.y)) + by);
    // One unit from the fixture, well beyond the least distance panTiltToward accepts.
    const Vec3 target = f.position + h * std::sin(theta) + Vec3{0, std::cos(theta), 0};
    FixtureProfile::Physical anyDirection;
    // Half of 360 is 180 either way, so every direction can be reached whatever the real head's
    // limits.
    anyDirection.panRange = 360;
    anyDirection.tiltRange = 360;
    PatchedFixture turned = f;
    if (const auto aim = panTiltToward(f, target, anyDirection, f.restPan, f.restTilt)) {
        turned.restPan = aim->pan;
        turned.restTilt = aim->tilt;
    }
    return turned;
}

// Gathers what depends on the stage alone, so many rays can share it; build it again after the
// stage changes.
RoomHitShape RoomHitShape::of(const Stage& stage) {
    return {deckOutline(stage), roomCorners(stage), roomWalls(stage), lumora::rakeEnd(stage), lumora::downstageEdge(stage)};
}

// Builds the shape on each call; for many rays against one stage, build it once and use the other
// overload.
std::optional<Vec3> rayHit(const Stage& stage, const Vec3& o, const Vec3& r, double maxDistance) {
    return rayHit(stage, RoomHitShape::of(stage), o, r, maxDistance);
}

// Tries the deck, the level floor, the rake and the walls in turn, keeping the nearest hit so far.
// Distances count in lengths of `r`, so `maxDistance` is a true distance when `r` has unit length.
std::optional<Vec3> rayHit(const Stage& stage, const RoomHitShape& shape, const Vec3& o, const Vec3& r,
                           double maxDistance) {
    const double deckUp = std::max(stage.deckHeight, 0.0);
    const double floorY = -deckUp;
    const double ceilingY = ceilingHeight(stage);
    const std::vector<Vec3>& deck = shape.deck;
    const std::vector<Vec3>& room = shape.room;
    const std::optional<double>& end = shape.rakeEnd;

    double best = maxDistance;
    bool hit = false;
    // The lower bound keeps a ray that starts on a surface from hitting it at once.
    const auto nearer = [&](double t) { return t > 0.01 && t < best; };
    const auto take = [&](double t) {
        best = t;
        hit = true;
    };
    const auto at = [&](double t) { return o + r * t; };

    // A ray this close to level would divide by almost zero, so horizontal surfaces are skipped.
    if (std::abs(r.y) > 1e-6) {
        const double t = -o.y / r.y;
        if (nearer(t)) {
            const Vec3 p = at(t);
            if (polygonContains(deck, p.x, p.z)) take(t);
        }
    }

    if (std::abs(r.y) > 1e-6) {
        const double t = (floorY - o.y) / r.y;
        if (nearer(t)) {
            const Vec3 p = at(t);
            const bool beforeRake = !end || p.z <= shape.downstageEdge + std::max(stage.pitDepth, 0.0);
            // Where the floor lies below the deck, the deck covers it.
            const bool underDeck = floorY < -0.01 && polygonContains(deck, p.x, p.z);
            if (beforeRake && polygonContains(room, p.x, p.z) && !underDeck) take(t);
        }
    }

    if (end) {
        if (std::abs(r.y) > 1e-6) {
            // Past the end of the rake the floor runs level at the height reached there.
            const double t = (floorHeight(stage, *end) - o.y) / r.y;
            if (nearer(t)) {
                const Vec3 p = at(t);
                if (p.z >= *end && polygonContains(room, p.x, p.z)) take(t);
            }
        }
        const double slope = std::tan(radians(std::min(stage.rake, 45.0)));
        const double z0 = shape.downstageEdge + std::max(stage.pitDepth, 0.0);
        const double denom = r.y - r.z * slope;
        if (std::abs(denom) > 1e-9) {
            // Solves o.y + t·r.y = floorY + slope·(o.z + t·r.z - z0) for t. With floorY -1, slope
            // 0.1 and z0 0, a ray straight down from height 5 at z 10 gives -5 / -1 = 5, which is
            // y = 0 on the slope.
            const double t = ((floorY - o.y) + slope * (o.z - z0)) / denom;
            if (nearer(t)) {
                const Vec3 p = at(t);
                if (p.z >= z0 && p.z <= *end && polygonContains(room, p.x, p.z)) take(t);
            }
        }
    }

    for (const Wall& wall : shape.walls) {
        const Vec3& n = wall.normal;
        const double facing = r.x * n.x + r.z * n.z;
        const Vec3 along = wall.end - wall.start;
        const double length2 = along.x * along.x + along.z * along.z;
        // Walls are met only from inside the room.
        if (!(facing < -1e-9) || !(length2 > 1e-12)) continue;
        const double t = ((wall.start.x - o.x) * n.x + (wall.start.z - o.z) * n.z) / facing;
        if (!nearer(t)) continue;
        const Vec3 p = at(t);
        // The position along the wall, 0 at its start and 1 at its end; the slight overlap keeps a
        // ray from slipping through a corner.
        const double u = ((p.x - wall.start.x) * along.x + (p.z - wall.start.z) * along.z) / length2;
        if (u < -1e-6 || u > 1.000001) continue;
        // A wall reaches from the floor below the point up to the ceiling; a ray crossing above
        // that height passes over it.
        if (p.y < floorHeight(stage, p.z) - 1e-6 || p.y > ceilingY) continue;
        take(t);
    }

    if (!hit) return std::nullopt;
    return at(best);
}

std::map<QUuid, Vec3> aimSpreadTargets(const std::vector<PatchedFixture>& fixtures, const PatchedFixture& leader,
                                       const Stage& stage, AimSpread spread, const Vec3& target) {
    const Surface surface{stage};
    // A target on the deck or floor keeps every shifted target on the surface, following steps and
    // rake; one in mid-air keeps its height.
    const bool onSurface = std::abs(target.y - surface.heightAt(target.x, target.z)) < 0.05;
    const auto placed = [&](double x, double z) {
        return Vec3{x, onSurface ? surface.heightAt(x, z) : target.y, z};
    };
    const Vec3& lead = leader.position;
    // Each head's target is offset from the leader's as the head itself is, so the beams run
    // parallel over level ground.
    const auto spaced = [&](const Vec3& from) {
        return placed(target.x + (from.x - lead.x), target.z + (from.z - lead.z));
    };

    std::map<QUuid, Vec3> targets;
    for (const PatchedFixture& f : fixtures) {
        const Vec3& pos = f.position;
        switch (spread) {
        case AimSpread::together: targets[f.id] = target; break;
        case AimSpread::spaced: targets[f.id] = spaced(pos); break;
        case AimSpread::mirrorLeftRight:
        case AimSpread::mirrorFrontBack: {
            const bool acrossX = spread == AimSpread::mirrorLeftRight;
            const double mine = acrossX ? pos.x : pos.z, theirs = acrossX ? lead.x : lead.z;
            // Heads near the mirror line belong to neither side.
            const bool otherSide =
                std::abs(mine) > 0.05 && std::abs(theirs) > 0.05 && (mine > 0) != (theirs > 0);
            if (!otherSide) {
                targets[f.id] = spaced(pos);
                break;
            }
            // Reflects the head to the leader's side, spaces it there, then reflects the target
            // back. With the leader at x = -2 aiming at -1, a head at 3 counts as -3, gets -2 and
            // ends up aiming at 2.
            Vec3 mirrored = pos;
            (acrossX ? mirrored.x : mirrored.z) = -mine;
            double x = target.x + (mirrored.x - lead.x), z = target.z + (mirrored.z - lead.z);
            (acrossX ? x : z) = -(acrossX ? x : z);
            targets[f.id] = placed(x, z);
            break;
        }
        }
    }
    return targets;
}

// Takes degrees from straight up, wraps them into (-180, 180] and reads the elevation as 90 less
// the size of the angle. So 200 becomes -160 and gives "70° down", and 270 becomes -90 and gives
// "Level".
QString aimAngleLabel(double fromUp) {
    if (!std::isfinite(fromUp)) return QStringLiteral("—");
    double a = std::fmod(fromUp, 360);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    // Rounded before the comparisons, so angles within half a degree of level or vertical get the
    // plain words.
    const double e = std::round(90 - std::abs(a));
    if (e == 90) return QStringLiteral("Straight up");
    if (e == 0) return QStringLiteral("Level");
    if (e == -90) return QStringLiteral("Straight down");
    if (e > 0) return QStringLiteral("%1° up").arg(qint64(e));
    return QStringLiteral("%1° down").arg(qint64(-e));
}

}  // namespace lumora
