#pragma once

#include <QJsonValue>
#include <QUuid>

#include "model/rig/MountSide.h"

namespace lumora {

// Where a fixture hangs: on one side of a member, free in space, or on the floor or deck.
struct FixtureMount {
    enum class On { truss, free, ground };

    On on = On::free;
    QUuid truss;                         // only for On::truss
    MountSide side = MountSide::bottom;  // only for On::truss

    static FixtureMount onTruss(const QUuid& id, MountSide side) { return {On::truss, id, side}; }
    static FixtureMount freeInSpace() { return {On::free, {}, MountSide::bottom}; }
    static FixtureMount onGround() { return {On::ground, {}, MountSide::bottom}; }

    // The member and side count only for a truss mount.
    bool operator==(const FixtureMount& o) const {
        return on == o.on && (on != On::truss || (truss == o.truss && side == o.side));
    }
};

size_t qHash(const FixtureMount& m, size_t seed = 0);

QJsonValue toJson(const FixtureMount& m);
FixtureMount fixtureMountFromJson(const QJsonValue& v);

}  // namespace lumora
