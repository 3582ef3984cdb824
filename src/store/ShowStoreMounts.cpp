/*
 * Works out what a fixture hangs from or stands on, and the axes its place is measured in.
 * effectiveMount prefers the stored mount and otherwise infers one from the position, trying
 * trusses before the floor. mountFrame turns that answer into an origin and axes. Nothing here
 * changes the show.
 */
#include "store/ShowStore.h"

#include <cmath>

#include "model/geometry/StageGeometry.h"
#include "model/rig/Truss.h"

namespace lumora {

// The pointer leads into the show's own truss list, so it must not be kept across a change to the
// show.
const Truss* ShowStore::truss(const std::optional<QUuid>& id) const {
    if (!id) return nullptr;
    for (const Truss& t : show().trusses)
        if (t.id == *id) return &t;
    return nullptr;
}

double ShowStore::floorLevel(double x, double z) const {
    const Stage& stage = show().stage;
    return polygonContains(deckOutline(stage), x, z) ? 0.0 : floorHeight(stage, z);
}

FixtureMount ShowStore::effectiveMount(const PatchedFixture& fixture, const std::vector<Truss>& trusses) const {
    if (fixture.mount) {
        const FixtureMount& m = *fixture.mount;
        if (m.on != FixtureMount::On::truss) return m;
        for (const Truss& t : trusses)
            if (t.id == m.truss) return FixtureMount::onTruss(t.id, t.validSide(m.side));
        // The stored mount names a truss that isn't in the list.
        return FixtureMount::freeInSpace();
    }
    if (fixture.houseStyle) return FixtureMount::freeInSpace();
    const Vec3 p = fixture.position;
    const Truss* nearest = nullptr;
    double best = 0;
    for (const Truss& t : trusses) {
        const Vec3 d = t.end - t.start;
        const double length2 = d.dot(d);
        double along = 0;
        // A truss of almost no length counts as a point at its start, which avoids dividing by
        // zero.
        if (length2 > 1e-9) {
            along = (p - t.start).dot(d) / length2;
            // std::clamp lets NaN through, so it is replaced first.
            if (std::isnan(along)) along = 0;
            along = std::clamp(along, 0.0, 1.0);
        }
        // Distance to the closest point of the truss, ends included. For a truss from x 0 to 10, a
        // fixture level with it at x 12 gets along 1.2, clamped to 1, and is 2 away: too far for
        // the 0.6 limit. On a tie the earlier truss stays.
        const double distance = (p - (t.start + d * along)).length();
        if (distance < 0.6 && (!nearest || distance < best)) {
            nearest = &t;
            best = distance;
        }
    }
    if (nearest) return FixtureMount::onTruss(nearest->id, nearest->side(p));
    const double h = p.y - floorLevel(p.x, p.z);
    if (fixture.mounting == PatchedFixture::Mounting::standing && h >= -0.05 && h <= 1.0) return FixtureMount::onGround();
    return FixtureMount::freeInSpace();
}

MountFrame ShowStore::mountFrame(const PatchedFixture& fixture) const {
    const FixtureMount m = effectiveMount(fixture, show().trusses);
    if (m.on == FixtureMount::On::truss)
        if (const Truss* t = truss(m.truss)) return t->mountFrame(m.side);
    MountFrame floor;
    // On the ground, height counts from the floor under the fixture; free in space, it is plain
    // room height.
    const double y0 = m.on == FixtureMount::On::ground ? floorLevel(fixture.position.x, fixture.position.z) : 0.0;
    floor.origin = Vec3{0, y0, 0};
    floor.along = Vec3{1, 0, 0};
    floor.out = Vec3{0, 1, 0};
    floor.across = Vec3{0, 0, 1};
    floor.alongLabel = QStringLiteral("Across");
    floor.outLabel = QStringLiteral("Height");
    floor.acrossLabel = QStringLiteral("Depth");
    return floor;
}

bool ShowStore::isNear(const MountFrame& frame, const Vec3& point) {
    const Vec3 q = point - frame.origin;
    if (frame.range) {
        const double a = q.dot(frame.along);
        // Half a unit of slack beyond either end; a frame without a range has no end check.
        if (a < frame.range->lower - 0.5 || a > frame.range->upper + 0.5) return false;
    }
    return std::abs(q.dot(frame.out)) < 2 && std::abs(q.dot(frame.across)) < 2;
}

}  // namespace lumora
