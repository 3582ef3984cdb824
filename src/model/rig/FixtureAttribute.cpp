#include "model/rig/FixtureAttribute.h"

#include <algorithm>

#include "model/look/FixtureState.h"
#include "model/look/Lerp.h"

namespace lumora {

namespace {

// The cells' values of one field, leaving out cells without it.
template <class Field>
bool sameCellValues(const CellMap& a, const CellMap& b, Field field) {
    auto next = [field](const CellMap& m, CellMap::const_iterator it) {
        while (it != m.end() && !(it->second.*field)) ++it;
        return it;
    };
    auto i = next(a, a.begin()), j = next(b, b.begin());
    while (i != a.end() && j != b.end()) {
        if (i->first != j->first || *(i->second.*field) != *(j->second.*field)) return false;
        i = next(a, std::next(i));
        j = next(b, std::next(j));
    }
    return i == a.end() && j == b.end();
}

// Blends one optional field of every cell of either map into `into`: `mix(a, b)` takes the
// source's and the target's value (null where the cell lacks it) and gives the blended one. A cell
// neither side sets the field of is left alone; a cell only the source sets it of is added to `into`.
template <class T, class Mix>
void blendCellField(const CellMap& from, CellMap& into, std::optional<T> CellState::*field, Mix mix) {
    // Mostly both hold the same cells, and there is nothing to add.
    const bool sameCells = from.size() == into.size() &&
                           std::equal(from.begin(), from.end(), into.begin(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
    if (!sameCells)
        into.addKeysOf(from, [field](const auto& cell) { return (cell.second.*field).has_value(); });
    // Now every cell of the source that sets the field is in `into`: one walk of both.
    auto s = from.begin();
    for (auto t = into.begin(); t != into.end(); ++t) {
        while (s != from.end() && s->first < t->first) ++s;
        const auto* a = s != from.end() && s->first == t->first && (s->second.*field) ? &*(s->second.*field) : nullptr;
        auto& b = t->second.*field;
        if (a || b) b = mix(a, b ? &*b : nullptr);
    }
}

void blendCellIntensities(const FixtureState& from, FixtureState& into, double x) {
    blendCellField(from.cells, into.cells, &CellState::intensity,
                   [x](const double* a, const double* b) { return lerp(a ? *a : 1, b ? *b : 1, x); });
}

// Runs before the fixture colour blends, so a cell without its own colour counts as the
// target's colour as it was.
void blendCellColors(const FixtureState& from, FixtureState& into, double x) {
    const RGB fromColor = from.color;
    const RGB intoColor = into.color;
    blendCellField(from.cells, into.cells, &CellState::color, [&](const RGB* a, const RGB* b) {
        return lerp(a ? *a : fromColor, b ? *b : intoColor, x);
    });
}

}  // namespace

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
    return false;
}

void copy(FixtureAttribute group, const FixtureState& from, FixtureState& into) {
    switch (group) {
    case FixtureAttribute::intensity:
        into.intensity = from.intensity;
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
    if (x >= 1) return;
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
    case FixtureAttribute::strobe:
    case FixtureAttribute::picks: break;
    }
}

QJsonValue toJson(FixtureAttribute a) { return json::enumToJson(a, fixtureAttributeNames); }

FixtureAttribute fixtureAttributeFromJson(const QJsonValue& v) { return json::enumFromJson(v, fixtureAttributeNames); }

}  // namespace lumora
