/*
 * Answers questions about a fixture profile's modes and converts the profile to and from JSON. A
 * mode is a list of slots, each empty or naming a channel; the lookups go from mode name to mode,
 * from slot to channel definition, and then gather functions or cells from those definitions.
 * Reading takes nested parts through their own readers, which bring some out-of-range numbers into
 * range and leave a note instead of failing.
 */
#include "model/rig/FixtureProfile.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>

namespace lumora {
namespace {

// Compares in composed form, so an "é" stored as one character equals an "e" followed by a
// combining accent. Upper and lower case still differ. The plain comparison first spares the
// normalizing when the strings are already identical.
bool sameName(const QString& a, const QString& b) {
    if (a == b) return true;
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Keeps the cell count within 1 to maxFixtureCells: 0 becomes 1 and 600 becomes 512, each with a
// note, while 12 passes untouched.
int readCells(const QJsonValue& v) {
    const int cells = json::toInt(v);
    const int clamped = std::clamp(cells, 1, maxFixtureCells);
    if (clamped != cells)
        json::noteDropped({}, QStringLiteral("is outside 1 to %1 and is taken as %2").arg(maxFixtureCells).arg(clamped));
    return clamped;
}

// Only a count above the maximum is changed and noted; any other comes back as read.
int readLedsPerCell(const QJsonValue& v) {
    const int leds = json::toInt(v);
    if (leds <= FixtureProfile::Physical::maxLedsPerCell) return leds;
    json::noteDropped({}, QStringLiteral("is above %1 and is taken as %1").arg(FixtureProfile::Physical::maxLedsPerCell));
    return FixtureProfile::Physical::maxLedsPerCell;
}

// A null slot must stay in the list as an empty entry. Dropping it would move every later channel
// of the mode one slot down.
std::optional<QString> readSlot(const QJsonValue& v) {
    if (v.isNull()) return std::nullopt;
    return json::toString(v);
}

}  // namespace

// An unknown name falls back to the first mode, so null means that the profile has no modes at
// all. A caller that must know whether the name exists has to compare the name of the result. The
// pointer leads into modes and is invalid once that vector is changed.
const FixtureProfile::ModeDef* FixtureProfile::mode(const QString& name) const {
    if (modes.empty()) return nullptr;
    for (const ModeDef& m : modes)
        if (sameName(m.name, name)) return &m;
    return &modes.front();
}

// Null has two causes: the slot is empty, or it names a channel that the profile does not define.
// Callers here skip both alike.
const ChannelDef* FixtureProfile::channel(const std::optional<QString>& entry) const {
    if (!entry) return nullptr;
    const auto it = channels.find(*entry);
    return it == channels.end() ? nullptr : &it->second;
}

// Inherits the fallback of mode: an unknown mode name gives the functions of the first mode, and
// only a profile without modes gives an empty set for that reason. Several channels with one
// function count once.
std::set<ChannelFunction> FixtureProfile::functions(const QString& modeName) const {
    std::set<ChannelFunction> out;
    if (const ModeDef* m = mode(modeName))
        for (const auto& entry : m->channels)
            if (const ChannelDef* def = channel(entry)) out.insert(def->function);
    return out;
}

// The highest cell number used, not the number of cells: channels on cells 1, 2 and 4 give 4.
// Cells count from 1, so 0 says that no channel of the mode belongs to a cell.
int FixtureProfile::highestCell(const QString& modeName) const {
    int highest = 0;
    if (const ModeDef* m = mode(modeName))
        for (const auto& entry : m->channels)
            if (const ChannelDef* def = channel(entry); def && def->cell) highest = std::max(highest, *def->cell);
    return highest;
}

QJsonValue toJson(const FixtureProfile::ModeDef& m) {
    QJsonArray entries;
    // Empty slots are written as null, the form readSlot turns back into an empty entry, so slot
    // positions survive the round trip.
    for (const auto& entry : m.channels) entries.append(entry ? QJsonValue(*entry) : QJsonValue(QJsonValue::Null));
    return QJsonObject{{"name", m.name}, {"channels", entries}};
}

FixtureProfile::ModeDef modeDefFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    FixtureProfile::ModeDef m;
    m.name = json::required(o, "name", json::toString);
    m.channels = json::required(o, "channels", [](const QJsonValue& list) { return json::list(list, readSlot); });
    return m;
}

QJsonValue toJson(const FixtureProfile::Physical& p) {
    QJsonObject o{
        {"panRange", p.panRange}, {"tiltRange", p.tiltRange}, {"beamMin", p.beamMin},
        {"beamMax", p.beamMax},   {"cells", p.cells},
    };
    json::putOptional(o, "length", p.length, [](double length) { return QJsonValue(length); });
    json::putOptional(o, "columns", p.columns, [](int columns) { return QJsonValue(columns); });
    json::putOptional(o, "shape", p.shape, [](const CellShape& shape) { return toJson(shape); });
    json::putOptional(o, "ledsPerCell", p.ledsPerCell, [](int leds) { return QJsonValue(leds); });
    return o;
}

FixtureProfile::Physical physicalFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    FixtureProfile::Physical p;
    p.panRange = json::required(o, "panRange", json::toDouble);
    p.tiltRange = json::required(o, "tiltRange", json::toDouble);
    p.beamMin = json::required(o, "beamMin", json::toDouble);
    p.beamMax = json::required(o, "beamMax", json::toDouble);
    p.cells = json::required(o, "cells", readCells);
    p.length = json::optional(o, "length", json::toDouble);
    p.columns = json::optional(o, "columns", json::toInt);
    // Shape and ledsPerCell use the forgiving read, unlike length and columns above, so a poor
    // value in these extras need not cost the whole profile.
    p.shape = json::optionalForgiving(o, "shape", cellShapeFromJson);
    p.ledsPerCell = json::optionalForgiving(o, "ledsPerCell", readLedsPerCell);
    return p;
}

QJsonValue toJson(const FixtureProfile& p) {
    return QJsonObject{
        {"id", p.id},
        {"manufacturer", p.manufacturer},
        {"model", p.model},
        {"kind", json::enumToJson(p.kind, fixtureKindNames)},
        {"source", json::enumToJson(p.source, fixtureProfileSourceNames)},
        {"physical", toJson(p.physical)},
        {"channels", json::writeStringMap(p.channels, [](const ChannelDef& c) { return toJson(c); })},
        {"modes", json::writeList(p.modes, [](const FixtureProfile::ModeDef& m) { return toJson(m); })},
    };
}

FixtureProfile fixtureProfileFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    FixtureProfile p;
    p.id = json::required(o, "id", json::toString);
    p.manufacturer = json::required(o, "manufacturer", json::toString);
    p.model = json::required(o, "model", json::toString);
    p.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, fixtureKindNames); });
    p.source = json::required(o, "source", [](const QJsonValue& s) { return json::enumFromJson(s, fixtureProfileSourceNames); });
    p.physical = json::required(o, "physical", physicalFromJson);
    p.channels = json::required(o, "channels", [](const QJsonValue& m) { return json::stringMap(m, channelDefFromJson); });
    // Slot names are not checked against the channels read above; a name without a definition
    // stays in the mode, and channel answers null for it.
    p.modes = json::required(o, "modes", [](const QJsonValue& list) { return json::list(list, modeDefFromJson); });
    return p;
}

}  // namespace lumora
