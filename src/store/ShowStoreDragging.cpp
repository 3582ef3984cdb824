/*
 * Works out where a dragged fixture lands and on what it is mounted, then stores the result.
 * dragFixtures runs dragged for each fixture it finds in the show; dragged treats ground, truss
 * and free mounts differently and asks snapTarget for a truss nearby when snapping is on. The
 * results are gathered against the unchanged show and then written in one change, so the fixtures
 * of one step do not affect each other's placement.
 */
#include "store/ShowStore.h"

#include <cmath>

#include "model/rig/Truss.h"

namespace lumora {

namespace {

// A truss without length has no direction to run along, so it is treated like a vertical one.
bool isUpright(const Truss& t) { return t.length() <= 1e-9 || t.isVertical(); }

PatchedFixture mountedOn(const ShowStore& store, PatchedFixture f, const Truss& truss, const SnapTarget& target) {
    const MountFrame frame = truss.mountFrame(target.side);
    // The fixture has to be turned first, because the offset from the truss is measured on the
    // turned fixture.
    f = store.orient(f, target.side, frame);
    const double off = store.outOffset(f, target.side, isUpright(truss));
    f.position = frame.origin + frame.along * target.along + frame.out * off;
    f.mount = FixtureMount::onTruss(truss.id, target.side);
    return f;
}

}  // namespace

std::optional<SnapTarget> ShowStore::snapTarget(const Vec3& p, std::optional<MountSide> sideHint) const {
    const Truss* best = nullptr;
    double bestScore = 0;
    for (const Truss& t : show().trusses) {
        const Vec3 d = t.end - t.start;
        const double length2 = d.dot(d);
        // This is the point on the truss nearest to p, as a fraction held between its two ends; a
        // truss without length uses its start.
        const double along = length2 > 1e-9 ? std::clamp((p - t.start).dot(d) / length2, 0.0, 1.0) : 0.0;
        const Vec3 c = t.start + d * along;
        double score = std::hypot(p.x - c.x, p.z - c.z);
        // Height counts only beyond 1.5, and not at all on an upright truss. A fixture 0.3 to the
        // side and 1.7 above scores 0.3 + 0.2 = 0.5 and is in reach; at 1.9 above it scores 0.7
        // and is not.
        if (!isUpright(t)) score += std::max(std::abs(p.y - c.y) - 1.5, 0.0);
        if (score < 0.6 && (!best || score < bestScore)) {
            best = &t;
            bestScore = score;
        }
    }
    if (!best) return std::nullopt;
    MountSide side = MountSide::bottom;
    if (isUpright(*best)) {
        side = best->side(p);
    } else if (sideHint) {
        const Vec3 d = best->end - best->start;
        const bool across = std::abs(d.x) >= std::abs(d.z);
        const MountSide h = *sideHint;
        // Top and bottom are offered on any truss that is not upright, but the other sides depend
        // on which way it runs. A hint that does not fit leaves the fixture at the bottom.
        const bool offered = h == MountSide::bottom || h == MountSide::top ||
                             (across ? h == MountSide::downstage || h == MountSide::upstage
                                     : h == MountSide::stageLeft || h == MountSide::stageRight);
        if (offered) side = h;
    }
    const MountFrame frame = best->mountFrame(side);
    double along = 0;
    if (frame.range) along = std::clamp(frame.place(p).along, frame.range->lower, frame.range->upper);
    return SnapTarget{best->id, side, along};
}

PatchedFixture ShowStore::dragged(const PatchedFixture& fixture, const Vec3& d, bool snap) const {
    if (d.length() <= 1e-9) return fixture;
    PatchedFixture f = fixture;
    const Vec3 p = fixture.position;
    const double nx = p.x + d.x, nz = p.z + d.z;
    const FixtureMount m = effectiveMount(fixture, show().trusses);
    const double floorNew = floorLevel(nx, nz);
    const auto mountOn = [&](const SnapTarget& target) {
        const Truss* t = truss(target.truss);
        return t ? mountedOn(*this, f, *t, target) : f;
    };

    if (m.on == FixtureMount::On::ground) {
        // The height above the floor travels with the fixture. Standing 0.5 above a floor at 0 and
        // dragged down 0.2 onto a floor at 1, it ends at 1 + 0.3 = 1.3.
        const double h = p.y - floorLevel(p.x, p.z) + d.y;
        if (h < 0) {
            f.position = Vec3{nx, floorNew, nz};
        } else {
            f.position = Vec3{nx, floorNew + h, nz};
            // A fixture on the ground has to be lifted above 1.2 before a truss can catch it, so
            // moving it about below one leaves it on the ground.
            if (snap && h > 1.2)
                if (const std::optional<SnapTarget> target = snapTarget(f.position, std::nullopt)) return mountOn(*target);
        }
        f.mount = FixtureMount::onGround();
        return f;
    }

    // The lower limit is 0, or the floor where that lies below 0. A raised floor does not push a
    // hanging or free fixture up.
    const Vec3 q{nx, std::max(p.y + d.y, std::min(floorNew, 0.0)), nz};
    const Truss* own = m.on == FixtureMount::On::truss ? truss(m.truss) : nullptr;
    if (!snap) {
        f.position = q;
        f.mount = m;
        // Without snapping, the fixture keeps its truss mount only while it stays near that truss.
        if (own && !isNear(own->mountFrame(m.side), q)) f.mount = FixtureMount::freeInSpace();
        return f;
    }
    if (own) {
        const MountFrame frame = own->mountFrame(m.side);
        if (frame.range) {
            // The drag is split into a slide along the truss and a remainder. With a truss along x
            // and a drag of (2, 0.5, 0.3), s is 2 and the remainder is 0.3 sideways and 0.5 in
            // height, so the fixture slides by 2 and keeps its distance from the truss. Up to 0.6
            // past an end it stops at that end; further out it leaves.
            const double s = d.dot(frame.along);
            const MountPlace place = frame.place(p);
            const double w = place.along + s;
            const bool close = std::hypot(d.x - frame.along.x * s, d.z - frame.along.z * s) < 0.6 &&
                               std::abs(d.y - frame.along.y * s) < 1.5;
            if (close && w > frame.range->lower - 0.6 && w < frame.range->upper + 0.6) {
                f.position = frame.point({std::clamp(w, frame.range->lower, frame.range->upper), place.out, place.across});
                f.mount = m;
                return f;
            }
        }
    }
    f.position = q;
    const std::optional<MountSide> hint = m.on == FixtureMount::On::truss ? std::optional(m.side) : std::nullopt;
    if (const std::optional<SnapTarget> target = snapTarget(q, hint)) return mountOn(*target);
    f.mount = FixtureMount::freeInSpace();
    return f;
}

void ShowStore::dragFixtures(const std::vector<PatchedFixture>& fixtures, const Vec3& offset, bool snap) {
    std::vector<std::pair<PatchedFixture, Vec3>> pairs;
    pairs.reserve(fixtures.size());
    for (const PatchedFixture& f : fixtures) pairs.emplace_back(f, offset);
    dragFixtures(pairs, snap);
}

void ShowStore::dragFixtures(const std::vector<std::pair<PatchedFixture, Vec3>>& pairs, bool snap) {
    std::map<QUuid, size_t> firstOf;
    // If an ID occurs twice in the show, the first entry is the one that moves.
    for (size_t i = 0; i < show().fixtures.size(); ++i) firstOf.try_emplace(show().fixtures[i].id, i);
    std::vector<std::pair<size_t, PatchedFixture>> moved;
    // The offset counts from the position in the fixture passed in, not from the stored one.
    for (const auto& [fixture, offset] : pairs) {
        const auto found = firstOf.find(fixture.id);
        if (found == firstOf.end()) continue;
        moved.emplace_back(found->second, dragged(fixture, offset, snap));
    }
    // One change of the show for the whole step, however many fixtures move.
    if (!moved.empty())
        changeShow([&](ShowFile& show) {
            for (const auto& [index, m] : moved) {
                PatchedFixture& stored = show.fixtures[index];
                // Only the placement is copied over, so other fields of a fixture that was passed
                // in earlier do not overwrite newer stored values.
                stored.position = m.position;
                stored.mount = m.mount;
                stored.mounting = m.mounting;
                stored.yaw = m.yaw;
                stored.roll = m.roll;
                stored.liesFlat = m.liesFlat;
            }
        });
    rigEdited();
}

}  // namespace lumora
