/*
 * Rearranges chosen fixtures on stage: evenly along their truss, onto a shared line, or evenly
 * between the two outermost. The editing methods work on a copy of the fixture list, read each
 * fixture's place as a projection on one axis or truss, and hand the copy back through one
 * changeShow call followed by rigEdited. The effective mount decides what may move and how: truss
 * fixtures keep to their truss or come off it, and ground fixtures follow the floor level.
 */
#include "store/ShowStore.h"

#include <algorithm>
#include <cmath>

namespace lumora {

namespace {

// Unit vector of an axis, so that a dot product reads a position along it and adding a multiple
// moves along it alone. Height is y.
Vec3 directionOf(StageAxis axis) {
    switch (axis) {
    case StageAxis::across: return {1, 0, 0};
    case StageAxis::height: return {0, 1, 0};
    case StageAxis::depth: return {0, 0, 1};
    }
    // Reached only by a value outside the enum; it then counts as across.
    return {1, 0, 0};
}

}  // namespace

// Keeps the first and last value and puts the others at equal steps between, by index: {0, 1, 6}
// becomes {0, 3, 6}. With fewer than three values there is nothing between the ends. The input
// must already be sorted, as distribute does it.
std::vector<double> ShowStore::evenlySpaced(const std::vector<double>& values) {
    if (values.size() < 3) return values;
    const double a = values.front(), b = values.back();
    const size_t n = values.size();
    std::vector<double> even;
    for (size_t i = 0; i + 1 < n; ++i) even.push_back(a + double(i) * (b - a) / double(n - 1));
    // The last value is copied, not computed, so rounding can't shift the end.
    even.push_back(b);
    return even;
}

// Each truss side is spread on its own across its full mounting range, so fixtures on two trusses
// never share one row. Fixtures on the ground or free in space, and those whose truss is gone or
// whose side has no range, stay as they are.
void ShowStore::spreadEvenly(const std::set<QUuid>& ids) {
    std::vector<PatchedFixture> fixtures = show().fixtures;
    // Groups by mount in the order first met; each keeps show order.
    std::vector<std::pair<FixtureMount, std::vector<size_t>>> groups;
    for (size_t i = 0; i < fixtures.size(); ++i) {
        if (!ids.contains(fixtures[i].id)) continue;
        const FixtureMount m = effectiveMount(fixtures[i], show().trusses);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == m; });
        if (group == groups.end()) group = groups.insert(groups.end(), {m, {}});
        group->second.push_back(i);
    }
    bool changed = false;
    for (auto& [m, members] : groups) {
        if (m.on != FixtureMount::On::truss) continue;
        const Truss* t = truss(m.truss);
        if (!t) continue;
        const MountFrame frame = t->mountFrame(m.side);
        if (!frame.range) continue;
        std::vector<std::pair<size_t, MountPlace>> placed;
        for (size_t i : members) placed.emplace_back(i, frame.place(fixtures[i].position));
        // Slots go out in the present order along the truss, so fixtures don't swap places. Those
        // less than 1e-6 apart count as stacked and go by fixture number.
        std::stable_sort(placed.begin(), placed.end(), [&](const auto& a, const auto& b) {
            if (std::abs(a.second.along - b.second.along) >= 1e-6) return a.second.along < b.second.along;
            return fixtures[a.first].number < fixtures[b.first].number;
        });
        const std::vector<double> even = evenSlots(int(placed.size()), frame.range->lower, frame.range->upper);
        for (size_t k = 0; k < placed.size(); ++k) {
            PatchedFixture& f = fixtures[placed[k].first];
            // Only the place along the truss changes; the offsets out and across are kept.
            f.position = frame.point({even[k], placed[k].second.out, placed[k].second.across});
            // Stores the effective mount, which may differ from what the fixture had recorded.
            f.mount = m;
            changed = true;
        }
    }
    if (changed) changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    rigEdited();
}

// Truss fixtures don't move here, but their positions still count towards the edge or centre that
// the others align to. At least two of the ids must be in the show.
void ShowStore::align(const std::set<QUuid>& ids, StageAxis axis, AlignEdge edge) {
    const Vec3 v = directionOf(axis);
    std::vector<PatchedFixture> fixtures = show().fixtures;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < fixtures.size(); ++i)
        if (ids.contains(fixtures[i].id)) chosen.push_back(i);
    if (chosen.size() < 2) return;
    double lo = INFINITY, hi = -INFINITY;
    for (size_t i : chosen) {
        const double p = fixtures[i].position.dot(v);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    // With projections 1, 2 and 6, low gives 1, high gives 6 and the remaining case gives the
    // midpoint 3.5, not the average 3.
    const double target = edge == AlignEdge::low ? lo : edge == AlignEdge::high ? hi : (lo + hi) * 0.5;
    bool moved = false;
    for (size_t i : chosen) {
        PatchedFixture& f = fixtures[i];
        const FixtureMount m = effectiveMount(f, show().trusses);
        if (m.on == FixtureMount::On::truss) continue;
        // The floor sets the height of a ground fixture, so aligning by height leaves it alone.
        if (m.on == FixtureMount::On::ground && axis == StageAxis::height) continue;
        const double o = target - f.position.dot(v);
        if (std::abs(o) <= 1e-9) continue;
        Vec3 q = f.position + v * o;
        if (m.on == FixtureMount::On::ground) {
            // Carries the height above the floor to the new spot: 0.5 above a floor at 0 becomes
            // 1.5 where the floor is at 1. A fixture below the floor counts as standing on it.
            const double above = std::max(f.position.y - floorLevel(f.position.x, f.position.z), 0.0);
            q.y = floorLevel(q.x, q.z) + above;
        }
        f.position = q;
        f.mount = m;
        moved = true;
    }
    if (!moved) return;
    changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    rigEdited();
}

// Needs three fixtures, since the two outermost stay put and only those between them move.
void ShowStore::distribute(const std::set<QUuid>& ids, StageAxis axis) {
    const Vec3 v = directionOf(axis);
    std::vector<PatchedFixture> fixtures = show().fixtures;
    std::vector<size_t> order;
    for (size_t i = 0; i < fixtures.size(); ++i)
        if (ids.contains(fixtures[i].id)) order.push_back(i);
    if (order.size() < 3) return;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const double pa = fixtures[a].position.dot(v), pb = fixtures[b].position.dot(v);
        if (std::abs(pa - pb) > 1e-9) return pa < pb;
        return fixtures[a].number < fixtures[b].number;
    });
    std::vector<double> projections;
    for (size_t i : order) projections.push_back(fixtures[i].position.dot(v));
    const std::vector<double> targets = evenlySpaced(projections);
    bool moved = false;
    // Index j ties order, projections and targets together, so all three must keep the sorted
    // order.
    for (size_t j = 0; j < order.size(); ++j) {
        PatchedFixture& f = fixtures[order[j]];
        const double o = targets[j] - projections[j];
        if (std::abs(o) <= 1e-9) continue;
        Vec3 q = f.position + v * o;
        FixtureMount m = effectiveMount(f, show().trusses);
        if (m.on == FixtureMount::On::ground) {
            // By height a ground fixture may rise but is stopped at the floor; on the other axes
            // it keeps its height above the floor, as in align.
            if (axis == StageAxis::height)
                q.y = std::max(q.y, floorLevel(q.x, q.z));
            else
                q.y = floorLevel(q.x, q.z) + std::max(f.position.y - floorLevel(f.position.x, f.position.z), 0.0);
        } else if (m.on == FixtureMount::On::truss) {
            // A truss fixture moved too far from its mounting side is released into free space;
            // one still near it keeps its mount.
            if (const Truss* t = truss(m.truss); t && !isNear(t->mountFrame(m.side), q)) m = FixtureMount::freeInSpace();
        }
        f.position = q;
        f.mount = m;
        moved = true;
    }
    if (!moved) return;
    changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    rigEdited();
}

// True as soon as one chosen fixture could be moved by align on this axis, by the same mount
// rules. A choice of truss fixtures alone gives false, and so do ground fixtures alone for height.
bool ShowStore::alignOptions(const std::set<QUuid>& ids, StageAxis axis) const {
    if (ids.size() < 2) return false;
    for (const PatchedFixture& f : show().fixtures) {
        if (!ids.contains(f.id)) continue;
        const FixtureMount m = effectiveMount(f, show().trusses);
        if (m.on == FixtureMount::On::free || (m.on == FixtureMount::On::ground && axis != StageAxis::height)) return true;
    }
    return false;
}

}  // namespace lumora
