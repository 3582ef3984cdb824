#pragma once

#include <map>
#include <optional>

#include <QJsonValue>
#include <QString>

#include "model/rig/CellMap.h"
#include "model/look/GradientLink.h"
#include "model/look/RGB.h"

namespace lumora {
namespace json {
class Writer;
class FastValue;
}  // namespace json

// One fixture's part of a look. The record clamps nothing; setters and the renderer keep values
// in range. The member values are the dark default state.
struct FixtureState {
    double intensity = 0;
    RGB color{1, 1, 1};
    std::optional<double> white;
    std::optional<double> amber;
    std::optional<double> uv;
    double pan = 0;   // degrees about the centre of the fixture's travel
    double tilt = 0;
    double zoom = 0.5;
    double focus = 0.5;
    double iris = 1;  // 1 is open
    double frost = 0;
    double strobe = 0;     // 0 is no strobe
    double goboSpin = 0;   // 0 is still
    double prismSpin = 0;
    std::map<QString, int> picks;  // channel name → DMX value where the chosen capability starts
    std::map<QString, int> raw;    // channel name → DMX value set by hand
    CellMap cells;  // by cell number, counted from 1
    std::optional<double> cct;       // kelvin the colour was set from
    std::optional<GradientLink> gradient;

    FixtureState() = default;
    FixtureState(const FixtureState&) = default;
    FixtureState(FixtureState&&) = default;
    FixtureState& operator=(FixtureState&&) = default;
    // Keeps the maps' own entries where both sides hold the same keys: the engine assigns
    // thousands of states a frame, nearly always over one with the same cells.
    FixtureState& operator=(const FixtureState& other);

    bool operator==(const FixtureState&) const = default;

    // The whole-fixture blend of the engine's fades, from this state towards `to` at fraction x.
    FixtureState interpolated(const FixtureState& to, double x) const;

    // The cell's own colour when it has one, else the fixture's.
    RGB colorOfCell(int cell) const;

    // Every cell of either state takes the source's cell intensity (or colour), none where the
    // source has none; cells left carrying nothing are removed.
    void copyCellIntensity(const FixtureState& from);
    void copyCellColor(const FixtureState& from);
};

QJsonValue toJson(const CellState& cell);
CellState cellStateFromJson(const QJsonValue& v);
CellState cellStateFromJson(const json::FastValue& v);
void writeJson(json::Writer& w, const CellState& cell);

QJsonValue toJson(const FixtureState& state);
// Every key is optional. "cells" and "gradient" are forgiving; any other value that does not
// read fails the state.
FixtureState fixtureStateFromJson(const QJsonValue& v);
FixtureState fixtureStateFromJson(const json::FastValue& v);
// The same object as toJson, streamed.
void writeJson(json::Writer& w, const FixtureState& state);

}  // namespace lumora
