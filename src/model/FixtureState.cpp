/*
 * Copies, fades and stores the state of one fixture, including the cells that override its
 * intensity or colour. Assignment, fading, writing and reading each go through the fields by hand,
 * so a new field has to be considered in all four. A cell's fields are optional, and an unset one
 * means that the cell has no value of its own. Reading starts from a default-built state, which
 * supplies the value for absent keys that are not optional.
 */
#include "model/FixtureState.h"

#include <QJsonObject>

#include "model/AssignKeepingStorage.h"
#include "model/Json.h"
#include "model/Lerp.h"

namespace lumora {

// A field left out of this list would silently keep its old value after an assignment.
FixtureState& FixtureState::operator=(const FixtureState& other) {
    if (this == &other) return *this;
    intensity = other.intensity;
    color = other.color;
    white = other.white;
    amber = other.amber;
    uv = other.uv;
    pan = other.pan;
    tilt = other.tilt;
    zoom = other.zoom;
    focus = other.focus;
    iris = other.iris;
    frost = other.frost;
    strobe = other.strobe;
    goboSpin = other.goboSpin;
    prismSpin = other.prismSpin;
    // Most states pick nothing and set nothing by hand: no call for two empty maps.
    if (!picks.empty() || !other.picks.empty()) assignKeepingStorage(picks, other.picks);
    // Skipped only when both sides are empty. If just `other` is empty the call still has to run,
    // or the old entries would stay; the same goes for picks and cells.
    if (!raw.empty() || !other.raw.empty()) assignKeepingStorage(raw, other.raw);
    if (!cells.empty() || !other.cells.empty()) cells = other.cells;
    cct = other.cct;
    gradient = other.gradient;
    return *this;
}

namespace {

// Makes one field of the cells in `into` follow `from` and leaves the cells' other field alone.
template <class Field>
void copyCells(CellMap& into, const CellMap& from, Field field) {
    // Has to come first: the loop visits only the cells of `into`, so an index found only in
    // `from` would be missed.
    into.addKeysOf(from);
    auto source = from.begin();
    // Relies on both maps running in rising index order, since `source` only moves forward. With
    // cells 1 and 3 in `into` and cell 2 in `from`, the loop sees 1, 2 and 3: cell 2 takes the
    // field, while 1 and 3 have it cleared.
    for (auto& [index, cell] : into) {
        while (source != from.end() && source->first < index) ++source;
        cell.*field = source != from.end() && source->first == index ? source->second.*field : std::nullopt;
    }
    // Clearing the field can leave a cell with nothing set. Such cells are removed here, while a
    // cell that still has its other field stays.
    into.eraseIf([](const auto& entry) { return entry.second.isEmpty(); });
}

QJsonValue writeLevel(double v) { return v; }

}  // namespace

// Returns a new state and changes neither end; x outside 0 to 1 gives the nearer end whole.
FixtureState FixtureState::interpolated(const FixtureState& to, double x) const {
    if (x <= 0) return *this;
    if (x >= 1) return to;
    // Starting from the target means that whatever is not set below, namely picks, raw, cells, cct
    // and gradient, takes the target's value as soon as x is above 0.
    FixtureState out = to;
    out.intensity = lerp(intensity, to.intensity, x);
    // An end that is practically dark does not lend its colour. Going from red at intensity 0 to
    // blue at 1, x = 0.5 gives blue at 0.5 and not a mix with red. If both ends are dark, the
    // target's colour wins.
    if (intensity < 0.01) out.color = to.color;
    else if (to.intensity < 0.01) out.color = color;
    else out.color = lerp(color, to.color, x);
    out.white = lerpLevel(white, to.white, x);
    out.amber = lerpLevel(amber, to.amber, x);
    out.uv = lerpLevel(uv, to.uv, x);
    out.pan = lerp(pan, to.pan, x);
    out.tilt = lerp(tilt, to.tilt, x);
    out.zoom = lerp(zoom, to.zoom, x);
    out.focus = lerp(focus, to.focus, x);
    out.iris = lerp(iris, to.iris, x);
    out.frost = lerp(frost, to.frost, x);
    out.goboSpin = lerp(goboSpin, to.goboSpin, x);
    out.prismSpin = lerp(prismSpin, to.prismSpin, x);
    // Switches rather than fades; x = 0.5 already gives the target's strobe.
    out.strobe = x < 0.5 ? strobe : to.strobe;
    return out;
}

// A cell without an entry and a cell whose entry sets only intensity both show the fixture's
// colour.
RGB FixtureState::colorOfCell(int cell) const {
    const auto it = cells.find(cell);
    return it != cells.end() && it->second.color ? *it->second.color : color;
}

void FixtureState::copyCellIntensity(const FixtureState& from) { copyCells(cells, from.cells, &CellState::intensity); }

void FixtureState::copyCellColor(const FixtureState& from) { copyCells(cells, from.cells, &CellState::color); }

QJsonValue toJson(const CellState& cell) {
    QJsonObject o;
    json::putOptional(o, "intensity", cell.intensity, writeLevel);
    json::putOptional(o, "color", cell.color, [](const RGB& c) { return toJson(c); });
    return o;
}

CellState cellStateFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The values are given by position, so their order has to follow the order of the fields in
    // CellState.
    return {json::optional(o, "intensity", json::toDouble), json::optional(o, "color", rgbFromJson)};
}

QJsonValue toJson(const FixtureState& s) {
    auto writeInts = [](const std::map<QString, int>& m) { return json::writeStringMap(m, [](int v) { return QJsonValue(v); }); };
    QJsonObject o{
        {"intensity", s.intensity},
        {"color", toJson(s.color)},
        {"pan", s.pan},
        {"tilt", s.tilt},
        {"zoom", s.zoom},
        {"focus", s.focus},
        {"iris", s.iris},
        {"frost", s.frost},
        {"strobe", s.strobe},
        {"goboSpin", s.goboSpin},
        {"prismSpin", s.prismSpin},
        {"picks", writeInts(s.picks)},
        {"raw", writeInts(s.raw)},
        {"cells", json::writeIntKeyMap(s.cells, [](const CellState& c) { return toJson(c); })},
    };
    // An unset level leaves its key out, while a level of 0 is written. The two therefore stay
    // distinct when read back.
    json::putOptional(o, "white", s.white, writeLevel);
    json::putOptional(o, "amber", s.amber, writeLevel);
    json::putOptional(o, "uv", s.uv, writeLevel);
    json::putOptional(o, "cct", s.cct, writeLevel);
    json::putOptional(o, "gradient", s.gradient, [](const GradientLink& g) { return toJson(g); });
    return o;
}

FixtureState fixtureStateFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    const FixtureState d;
    // Each value must be a whole number that fits an int; a single 1.5 in picks or raw fails the
    // read of the whole state.
    auto ints = [](const QJsonValue& m) { return json::stringMap(m, json::toInt); };
    FixtureState s;
    // With strict, a missing or null key gives the default, but a value of the wrong kind throws
    // and no state is returned.
    s.intensity = json::strict(o, "intensity", d.intensity, json::toDouble);
    s.color = json::strict(o, "color", d.color, rgbFromJson);
    s.white = json::optional(o, "white", json::toDouble);
    s.amber = json::optional(o, "amber", json::toDouble);
    s.uv = json::optional(o, "uv", json::toDouble);
    s.pan = json::strict(o, "pan", d.pan, json::toDouble);
    s.tilt = json::strict(o, "tilt", d.tilt, json::toDouble);
    s.zoom = json::strict(o, "zoom", d.zoom, json::toDouble);
    s.focus = json::strict(o, "focus", d.focus, json::toDouble);
    s.iris = json::strict(o, "iris", d.iris, json::toDouble);
    s.frost = json::strict(o, "frost", d.frost, json::toDouble);
    s.strobe = json::strict(o, "strobe", d.strobe, json::toDouble);
    s.goboSpin = json::strict(o, "goboSpin", d.goboSpin, json::toDouble);
    s.prismSpin = json::strict(o, "prismSpin", d.prismSpin, json::toDouble);
    s.picks = json::strict(o, "picks", d.picks, ints);
    s.raw = json::strict(o, "raw", d.raw, ints);
    // One bad cell drops every cell override, never the state.
    s.cells = json::forgiving(o, "cells", d.cells, [](const QJsonValue& m) { return CellMap(json::intKeyMap(m, cellStateFromJson)); });
    s.cct = json::optional(o, "cct", json::toDouble);
    // A gradient that does not read is reported and left unset, and the rest of the state
    // survives.
    s.gradient = json::optionalForgiving(o, "gradient", gradientLinkFromJson);
    return s;
}

}  // namespace lumora
