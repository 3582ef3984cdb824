/*
 * Treats a fixture's state as groups of fields and works on one group at a time: comparing two
 * states, copying the group across, or fading it in place. In a fade, `into` comes in as the
 * target and goes out as the mix, so x runs from the values of `from` at 0 to an untouched `into`
 * at 1. blend hands over to copy at the start of a fade and for the groups it does not mix.
 * matches and copy list the same fields for each group, and a field added to one belongs in the
 * other.
 */
#include "model/FixtureAttribute.h"

#include "model/FixtureState.h"
#include "model/Lerp.h"

namespace lumora {

namespace {

// The cells' values of one field, leaving out cells without it.
template <class Field>
bool sameCellValues(const std::map<int, CellState>& a, const std::map<int, CellState>& b, Field field) {
    // Stops at the first cell, `it` itself included, that has the field set. The loop below
    // therefore has to step past a compared cell with std::next before calling this again.
    auto next = [field](const std::map<int, CellState>& m, std::map<int, CellState>::const_iterator it) {
        while (it != m.end() && !(it->second.*field)) ++it;
        return it;
    };
    // Both maps are sorted by index, so one pass in step is enough. With a = {1: 0.5, 2: unset}
    // and b = {1: 0.5}, cell 2 is skipped and the two count as the same.
    auto i = next(a, a.begin()), j = next(b, b.begin());
    while (i != a.end() && j != b.end()) {
        if (i->first != j->first || *(i->second.*field) != *(j->second.*field)) return false;
        i = next(a, std::next(i));
        j = next(b, std::next(j));
    }
    // The loop ends as soon as one side runs out. {1: 0.5} against {1: 0.5, 3: 1} leaves j
    // standing on cell 3, which makes the result false.
    return i == a.end() && j == b.end();
}

// Calls `each(index)` once for every cell index of either map. `each` may add cells of `from`
// to `into`, but by the second loop every index it meets is already there, so nothing is inserted
// while `into` is walked.
template <class Each>
void forEachCellOfEither(const std::map<int, CellState>& from, std::map<int, CellState>& into, Each each) {
    for (const auto& [index, cell] : from) each(index);
    for (const auto& [index, cell] : into)
        if (!from.count(index)) each(index);
}

// A cell without its own intensity counts as 1. If `from` has 0.2 for a cell and the target has
// none, x = 0.25 gives lerp(0.2, 1, 0.25) = 0.4.
void blendCellIntensities(const FixtureState& from, FixtureState& into, double x) {
    forEachCellOfEither(from.cells, into.cells, [&](int index) {
        const auto s = from.cells.find(index);
        const auto t = into.cells.find(index);
        const std::optional<double> si = s == from.cells.end() ? std::nullopt : s->second.intensity;
        const std::optional<double> ti = t == into.cells.end() ? std::nullopt : t->second.intensity;
        // With no value on either side the cell stays without one; writing the fallback would turn
        // it into an override of 1.
        if (!si && !ti) return;
        // operator[] creates the cell when only `from` has it.
        into.cells[index].intensity = lerp(si.value_or(1), ti.value_or(1), x);
    });
}

// Runs before the fixture colour blends, so a cell without its own colour counts as the
// target's colour as it was.
void blendCellColors(const FixtureState& from, FixtureState& into, double x) {
    forEachCellOfEither(from.cells, into.cells, [&](int index) {
        const auto s = from.cells.find(index);
        const auto t = into.cells.find(index);
        const std::optional<RGB> sc = s == from.cells.end() ? std::nullopt : s->second.color;
        const std::optional<RGB> tc = t == into.cells.end() ? std::nullopt : t->second.color;
        if (!sc && !tc) return;
        // Each side falls back to its own fixture colour, as FixtureState::colorOfCell does. A
        // cell that is red in `from` and unset in a blue target fades from red to blue.
        into.cells[index].color = lerp(sc.value_or(from.color), tc.value_or(into.color), x);
    });
}

}  // namespace

// Numbers are compared exactly, without a tolerance. Cells are compared on the group's own field,
// so two states whose cells differ in colour alone still match on intensity.
bool matches(FixtureAttribute group, const FixtureState& a, const FixtureState& b) {
    switch (group) {
    case FixtureAttribute::intensity:
        return a.intensity == b.intensity && sameCellValues(a.cells, b.cells, &CellState::intensity);
    case FixtureAttribute::color:
        return a.color == b.color && a.white == b.white && a.amber == b.amber && a.uv == b.uv && a.cct == b.cct &&
               sameCellValues(a.cells, b.cells, &CellState::color) && a.gradient == b.gradient;
    case FixtureAttribute::position: return a.pan == b.pan && a.tilt == b.tilt;
    case FixtureAttribute::beam: return a.zoom == b.zoom && a.focus == b.focus && a.iris == b.iris && a.frost == b.frost;
    case FixtureAttribute::strobe: return a.strobe == b.strobe;
    case FixtureAttribute::spins: return a.goboSpin == b.goboSpin && a.prismSpin == b.prismSpin;
    case FixtureAttribute::picks: return a.picks == b.picks && a.raw == b.raw;
    }
    // Reached only by a value outside the cases above, which counts as different. Leaving out a
    // default lets compilers warn when an enumerator has no case.
    return false;
}

void copy(FixtureAttribute group, const FixtureState& from, FixtureState& into) {
    switch (group) {
    case FixtureAttribute::intensity:
        into.intensity = from.intensity;
        // A cell holds intensity and colour together, so assigning the whole map here would carry
        // the colours over as well.
        into.copyCellIntensity(from);
        break;
    case FixtureAttribute::color:
        into.color = from.color;
        into.white = from.white;
        into.amber = from.amber;
        into.uv = from.uv;
        into.cct = from.cct;
        into.copyCellColor(from);
        into.gradient = from.gradient;
        break;
    case FixtureAttribute::position:
        into.pan = from.pan;
        into.tilt = from.tilt;
        break;
    case FixtureAttribute::beam:
        into.zoom = from.zoom;
        into.focus = from.focus;
        into.iris = from.iris;
        into.frost = from.frost;
        break;
    case FixtureAttribute::strobe: into.strobe = from.strobe; break;
    case FixtureAttribute::spins:
        into.goboSpin = from.goboSpin;
        into.prismSpin = from.prismSpin;
        break;
    case FixtureAttribute::picks:
        into.picks = from.picks;
        into.raw = from.raw;
        break;
    }
}

void blend(FixtureAttribute group, const FixtureState& from, FixtureState& into, double x) {
    // `into` already holds the target. This test must come before the next one, or strobe and
    // picks would be overwritten with the old values at the end of the fade.
    if (x >= 1) return;
    // Strobe and picks keep the value of `from` for the whole fade, even at x = 0.9, and change
    // over at 1. FixtureState::interpolated differs: it switches strobe at 0.5 and picks as soon
    // as x is above 0.
    if (x <= 0 || group == FixtureAttribute::strobe || group == FixtureAttribute::picks) {
        copy(group, from, into);
        return;
    }
    switch (group) {
    case FixtureAttribute::intensity:
        blendCellIntensities(from, into, x);
        into.intensity = lerp(from.intensity, into.intensity, x);
        break;
    case FixtureAttribute::color:
        blendCellColors(from, into, x);
        into.color = lerp(from.color, into.color, x);
        // Mixed only when both sides have a cct; otherwise the target's value, or its lack of one,
        // holds as soon as x is above 0. The target's gradient likewise stays as it is.
        if (from.cct && into.cct) into.cct = lerp(*from.cct, *into.cct, x);
        into.white = lerpLevel(from.white, into.white, x);
        into.amber = lerpLevel(from.amber, into.amber, x);
        into.uv = lerpLevel(from.uv, into.uv, x);
        break;
    case FixtureAttribute::position:
        into.pan = lerp(from.pan, into.pan, x);
        into.tilt = lerp(from.tilt, into.tilt, x);
        break;
    case FixtureAttribute::beam:
        into.zoom = lerp(from.zoom, into.zoom, x);
        into.focus = lerp(from.focus, into.focus, x);
        into.iris = lerp(from.iris, into.iris, x);
        into.frost = lerp(from.frost, into.frost, x);
        break;
    case FixtureAttribute::spins:
        into.goboSpin = lerp(from.goboSpin, into.goboSpin, x);
        into.prismSpin = lerp(from.prismSpin, into.prismSpin, x);
        break;
    // Already dealt with by the early return; listed so that the switch covers the same cases as
    // the other two.
    case FixtureAttribute::strobe:
    case FixtureAttribute::picks: break;
    }
}

QJsonValue toJson(FixtureAttribute a) { return json::enumToJson(a, fixtureAttributeNames); }

// Throws JsonError both for a value that is not text and for text missing from the table.
FixtureAttribute fixtureAttributeFromJson(const QJsonValue& v) { return json::enumFromJson(v, fixtureAttributeNames); }

}  // namespace lumora
