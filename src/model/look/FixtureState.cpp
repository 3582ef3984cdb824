/*
 * Copies, blends, edits and stores the state of one fixture. Reading goes through templates, so
 * both kinds of parsed JSON value follow the same rules for missing and bad members. Writing has
 * two paths, one building a JSON object and one streaming the keys directly. A member added to the
 * state has to be entered by hand in both of them, in the reader and in the copy assignment, and
 * in the blend if it should fade.
 */
#include "model/look/FixtureState.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <span>
#include <string_view>

#include <QJsonObject>

#include "model/core/AssignKeepingStorage.h"
#include "model/json/FastJson.h"
#include "model/json/Json.h"
#include "model/json/JsonWriter.h"
#include "model/look/Lerp.h"

namespace lumora {

// Assigns member by member, so a field added to the struct keeps its old value on assignment until
// it is listed here too.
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
    if (!raw.empty() || !other.raw.empty()) assignKeepingStorage(raw, other.raw);
    // Both sides are tested because an empty source must still clear the cells held here.
    if (!cells.empty() || !other.cells.empty()) cells = other.cells;
    cct = other.cct;
    gradient = other.gradient;
    return *this;
}

namespace {

// Walks both maps side by side in rising index order, so one pass finds each cell's counterpart
// without a lookup. Copying intensity from {2: 0.8} into {1: 0.5 with red, 3: 0.2} leaves cell 1
// with only its red, gives cell 2 the 0.8 and removes cell 3, which has nothing left.
template <class Field>
void copyCells(CellMap& into, const CellMap& from, Field field) {
    into.addKeysOf(from);
    auto source = from.begin();
    for (auto& [index, cell] : into) {
        while (source != from.end() && source->first < index) ++source;
        cell.*field = source != from.end() && source->first == index ? source->second.*field : std::nullopt;
    }
    // Runs after the loop, as only then is it known which cells have lost their last override.
    into.eraseIf([](const auto& entry) { return entry.second.isEmpty(); });
}

QJsonValue writeLevel(double v) { return v; }

}  // namespace

// Starts from a copy of the target, so what is not blended below (picks, raw values, cells, cct
// and gradient) jumps to the target's as soon as x is above 0. The two early returns also keep an
// x outside 0...1 from extrapolating.
FixtureState FixtureState::interpolated(const FixtureState& to, double x) const {
    if (x <= 0) return *this;
    if (x >= 1) return to;
    FixtureState out = to;
    out.intensity = lerp(intensity, to.intensity, x);
    // A side dimmer than 0.01 counts as dark and its colour is ignored: a fade from red at
    // intensity 0 to blue at 1 is blue all the way instead of passing through purple. With both
    // sides dark the first test wins and the target's colour is used.
    if (intensity < 0.01) out.color = to.color;
    else if (to.intensity < 0.01) out.color = color;
    else out.color = lerp(color, to.color, x);
    // An absent emitter fades in from 0: from absent to 0.8 at x = 0.25 gives 0.2.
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
    // Strobe switches at the midpoint, so the fade never passes through values that neither state
    // asked for.
    out.strobe = x < 0.5 ? strobe : to.strobe;
    return out;
}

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

namespace {

template <class V>
CellState readCellState(const V& v) {
    const auto o = json::toObject(v);
    return {json::optional(o, "intensity", json::toDouble),
            json::optional(o, "color", [](const auto& c) { return rgbFromJson(c); })};
}

}  // namespace

CellState cellStateFromJson(const QJsonValue& v) { return readCellState(v); }
CellState cellStateFromJson(const json::FastValue& v) { return readCellState(v); }

void writeJson(json::Writer& w, const CellState& cell) {
    w.beginObject();
    if (cell.color) {
        w.key("color");
        writeJson(w, *cell.color);
    }
    if (cell.intensity) {
        w.key("intensity");
        w.number(*cell.intensity);
    }
    w.endObject();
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
    json::putOptional(o, "white", s.white, writeLevel);
    json::putOptional(o, "amber", s.amber, writeLevel);
    json::putOptional(o, "uv", s.uv, writeLevel);
    json::putOptional(o, "cct", s.cct, writeLevel);
    json::putOptional(o, "gradient", s.gradient, [](const GradientLink& g) { return toJson(g); });
    return o;
}

namespace {

template <class V>
FixtureState readFixtureState(const V& v) {
    const auto o = json::toObject(v);
    // A default-built state supplies the value for each missing strict key. Changing a member's
    // default in the header therefore also changes how saved states without that key read.
    const FixtureState d;
    auto ints = [](const auto& m) { return json::stringMap(m, json::toInt); };
    FixtureState s;
    s.intensity = json::strict(o, "intensity", d.intensity, json::toDouble);
    s.color = json::strict(o, "color", d.color, [](const auto& c) { return rgbFromJson(c); });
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
    s.cells = json::forgiving(o, "cells", d.cells, [](const auto& m) {
        return CellMap(json::intKeyMap(m, [](const auto& c) { return cellStateFromJson(c); }));
    });
    s.cct = json::optional(o, "cct", json::toDouble);
    s.gradient = json::optionalForgiving(o, "gradient", gradientLinkFromJson);
    return s;
}

void writeInts(json::Writer& w, const std::map<QString, int>& m) {
    w.beginObject();
    for (const auto& [key, value] : m) {
        w.textKey(key);
        w.integer(value);
    }
    w.endObject();
}

}  // namespace

FixtureState fixtureStateFromJson(const QJsonValue& v) { return readFixtureState(v); }
FixtureState fixtureStateFromJson(const json::FastValue& v) {
    // When the document already holds a finished state for this value, it is moved out rather than
    // built again. That leaves the document's copy in a moved-from condition, so the same value
    // should not be read twice.
    if (FixtureState* streamed = json::FastDocument::streamedState(v)) return std::move(*streamed);
    return readFixtureState(v);
}

// The keys are written in sorted order because QJsonObject keeps its keys sorted and this output
// is to match toJson. A new key belongs at its alphabetical place, as uv and white sit between
// tilt and zoom, not at the end.
void writeJson(json::Writer& w, const FixtureState& s) {
    auto level = [&w](const char* key, const std::optional<double>& v) {
        if (!v) return;
        w.key(key);
        w.number(*v);
    };
    w.beginObject();
    level("amber", s.amber);
    level("cct", s.cct);
    w.key("cells");
    {
        // Keys sort as text: "10" before "2".
        struct Cell {
            // The longest int, -2147483648, takes 11 characters, so to_chars has room for any
            // index. It writes no terminator, hence the separate size.
            char text[12];
            size_t size;
            const CellState* state;
        };
        // Most states have a few cells or none: no allocation for those.
        Cell few[16];
        // Stays empty up to and including 16 cells, which also tells the next line which buffer to
        // use.
        std::vector<Cell> many(s.cells.size() > std::size(few) ? s.cells.size() : 0);
        Cell* const cells = many.empty() ? few : many.data();
        size_t count = 0;
        for (const auto& [index, cell] : s.cells) {
            Cell& c = cells[count++];
            c.state = &cell;
            c.size = size_t(std::to_chars(c.text, c.text + sizeof c.text, index).ptr - c.text);
        }
        // Only the first count entries are filled; the rest of the fixed array is uninitialised
        // and must be neither sorted nor written.
        std::sort(cells, cells + count, [](const Cell& a, const Cell& b) {
            return std::string_view(a.text, a.size) < std::string_view(b.text, b.size);
        });
        w.beginObject();
        for (const Cell& c : std::span(cells, count)) {
            w.key(std::string_view(c.text, c.size));
            writeJson(w, *c.state);
        }
        w.endObject();
    }
    w.key("color");
    writeJson(w, s.color);
    w.key("focus");
    w.number(s.focus);
    w.key("frost");
    w.number(s.frost);
    w.key("goboSpin");
    w.number(s.goboSpin);
    if (s.gradient) {
        w.key("gradient");
        w.value(toJson(*s.gradient));
    }
    w.key("intensity");
    w.number(s.intensity);
    w.key("iris");
    w.number(s.iris);
    w.key("pan");
    w.number(s.pan);
    w.key("picks");
    writeInts(w, s.picks);
    w.key("prismSpin");
    w.number(s.prismSpin);
    w.key("raw");
    writeInts(w, s.raw);
    w.key("strobe");
    w.number(s.strobe);
    w.key("tilt");
    w.number(s.tilt);
    level("uv", s.uv);
    level("white", s.white);
    w.key("zoom");
    w.number(s.zoom);
    w.endObject();
}

}  // namespace lumora
