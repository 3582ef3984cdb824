/*
 * Puts mounts and their sides into words, hashes mounts, and converts them to and from JSON. One
 * rule runs through the hash and the JSON, as it does through the equality: the truss id and the
 * side count only when the mount is on a truss.
 */
#include "model/rig/FixtureMount.h"

#include <QHashFunctions>
#include <QJsonObject>

namespace lumora {

QString label(MountSide side) {
    switch (side) {
    case MountSide::bottom: return QStringLiteral("Bottom");
    case MountSide::downstage: return QStringLiteral("Downstage");
    case MountSide::upstage: return QStringLiteral("Upstage");
    case MountSide::stageLeft: return QStringLiteral("Stage left");
    case MountSide::stageRight: return QStringLiteral("Stage right");
    case MountSide::top: return QStringLiteral("Top");
    }
    return {};
}

// Wording for use inside a sentence: stageLeft goes from "Stage left" to "stage left side", while
// bottom and top stand alone.
QString phrase(MountSide side) {
    switch (side) {
    case MountSide::bottom: return QStringLiteral("bottom");
    case MountSide::top: return QStringLiteral("top");
    default: return label(side).toLower() + QStringLiteral(" side");
    }
}

bool isSide(MountSide side) { return side != MountSide::bottom && side != MountSide::top; }

// Must agree with operator==, which ignores truss and side off a truss. If they were hashed for a
// free mount, two equal mounts with different leftover ids could land in different buckets.
size_t qHash(const FixtureMount& m, size_t seed) {
    if (m.on != FixtureMount::On::truss) return qHashMulti(seed, int(m.on));
    return qHashMulti(seed, int(m.on), m.truss, int(m.side));
}

QJsonValue toJson(const FixtureMount& m) {
    switch (m.on) {
    case FixtureMount::On::free: return QJsonObject{{"on", "free"}};
    case FixtureMount::On::ground: return QJsonObject{{"on", "ground"}};
    case FixtureMount::On::truss: break;
    }
    // Only a truss mount leaves the switch and gets here, so leftover ids of other mounts are not
    // written.
    return QJsonObject{{"on", "truss"}, {"truss", json::fromUuid(m.truss)}, {"side", json::enumToJson(m.side, mountSideNames)}};
}

FixtureMount fixtureMountFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    const QString on = json::required(o, "on", json::toString);
    if (on == QLatin1String("free")) return FixtureMount::freeInSpace();
    if (on == QLatin1String("ground")) return FixtureMount::onGround();
    if (on == QLatin1String("truss")) {
        const QUuid id = json::required(o, "truss", json::toUuid);
        // The side has a fallback, bottom, whereas the truss id above is required, since a truss
        // mount means nothing without its truss.
        const MountSide side = json::forgiving(o, "side", MountSide::bottom,
                                               [](const QJsonValue& s) { return json::enumFromJson(s, mountSideNames); });
        return FixtureMount::onTruss(id, side);
    }
    // The scope has to be open when fail is called, so that the failure belongs to the key "on".
    // The function returns nothing after this, so fail must not come back.
    json::KeyScope scope(QStringLiteral("on"));
    json::fail(QStringLiteral("unknown mount ") + on);
}

}  // namespace lumora
