/*
 * Places fixtures on mounts and moves them within a mount, keeping the stored position and the
 * stored mount in agreement. Both kinds of move end in rigEdited. Coordinates are read and written
 * through the mount's frame, then turned back into a position in the room.
 */
#include "store/ShowStore.h"

#include <cmath>

namespace lumora {

// Acts only when an edit moves the fixture but carries its old mount along unchanged. If that
// mount is a truss and the new position is no longer near it, the fixture becomes free in space. A
// truss that can't be found leaves the edit as it is.
PatchedFixture ShowStore::keepMountHonest(const PatchedFixture& stored, const PatchedFixture& edited) const {
    if (edited.position == stored.position || !stored.mount || !edited.mount || !(*stored.mount == *edited.mount))
        return edited;
    const FixtureMount& m = *edited.mount;
    if (m.on != FixtureMount::On::truss) return edited;
    const Truss* t = truss(m.truss);
    if (!t || isNear(t->mountFrame(m.side), edited.position)) return edited;
    PatchedFixture honest = edited;
    honest.mount = FixtureMount::freeInSpace();
    return honest;
}

void ShowStore::mount(const std::set<QUuid>& ids, const FixtureMount& mount) {
    // Follows the show's fixture order; the set would give the order of the ids.
    std::vector<QUuid> inOrder;
    for (const PatchedFixture& f : show().fixtures)
        if (ids.contains(f.id)) inOrder.push_back(f.id);
    if (inOrder.empty()) return;
    placeOnMount(inOrder, mount, false);
    rigEdited();
}

void ShowStore::setMountPlace(const std::set<QUuid>& ids, MountCoordinate coordinate, double value) {
    std::vector<PatchedFixture> fixtures = show().fixtures;
    bool changed = false;
    for (PatchedFixture& f : fixtures) {
        if (!ids.contains(f.id)) continue;
        const FixtureMount m = effectiveMount(f, show().trusses);
        const MountFrame frame = mountFrame(f);
        MountPlace place = frame.place(f.position);
        double v = value;
        // Only the place along the mount is limited, and only where the frame has a range.
        if (coordinate == MountCoordinate::along && frame.range) v = std::clamp(v, frame.range->lower, frame.range->upper);
        switch (coordinate) {
        case MountCoordinate::along: place.along = v; break;
        case MountCoordinate::out: place.out = v; break;
        case MountCoordinate::across: place.across = v; break;
        }
        Vec3 p = frame.point(place);
        if (m.on == FixtureMount::On::ground) {
            // Height is kept relative to the floor, which may differ at the new spot. A fixture
            // 0.5 above a floor at 0 that moves to where the floor is at -1 ends at -0.5. Negative
            // heights become 0.
            const double h = coordinate == MountCoordinate::out ? value : f.position.y - frame.origin.y;
            p.y = floorLevel(p.x, p.z) + std::max(h, 0.0);
        }
        f.position = p;
        // Stores the mount that was worked out, so one merely inferred from the position becomes
        // explicit.
        f.mount = m;
        changed = true;
    }
    if (changed) changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    rigEdited();
}

}  // namespace lumora
