#pragma once

#include <QString>
#include <QUuid>

#include "StoreHarness.h"
#include "model/show/ShowFile.h"

// Small rigs for the store's rig edits: types of a given channel count and fixtures on them.
namespace lumora::test::rig {

inline QUuid rigID(int n) { return QUuid(uint(n), 0x7e57, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

// A type whose one mode "Standard" takes `channels` slots.
inline FixtureProfile typeOf(int channels, const QString& id = {}) {
    FixtureProfile p;
    p.id = id.isEmpty() ? QStringLiteral("ch%1").arg(channels) : id;
    p.manufacturer = QStringLiteral("Maker");
    p.model = QStringLiteral("Model %1").arg(channels);
    p.modes.push_back({QStringLiteral("Standard"), std::vector<std::optional<QString>>(size_t(channels))});
    return p;
}

inline PatchedFixture fixtureOn(int number, const FixtureProfile& type, int universe, int address) {
    PatchedFixture f;
    f.id = rigID(number);
    f.number = number;
    f.name = QStringLiteral("Fixture %1").arg(number);
    f.profileID = type.id;
    f.mode = QStringLiteral("Standard");
    f.universe = universe;
    f.address = address;
    return f;
}

// A store with a show file, so that edits schedule its save (a pending task).
struct FiledStore : StoreHarness {
    FiledStore() { open(path(QStringLiteral("show.json"))); }
};

// A member of the default section between two points.
inline Truss memberOf(const QUuid& id, const QString& name, Vec3 start = {}, Vec3 end = {},
                      Truss::Kind kind = Truss::Kind::truss) {
    Truss t;
    t.id = id;
    t.name = name;
    t.start = start;
    t.end = end;
    t.kind = kind;
    return t;
}

inline void addType(ShowFile& show, const FixtureProfile& type) { show.profiles[type.id] = type; }

}  // namespace lumora::test::rig
