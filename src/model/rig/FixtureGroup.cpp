/*
 * Converts a fixture group to and from a JSON object, with both directions relying on the same
 * four keys.
 */
#include "model/rig/FixtureGroup.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const FixtureGroup& g) {
    QJsonObject o{{"id", json::fromUuid(g.id)}, {"name", g.name}, {"fixtureIDs", json::writeList(g.fixtureIDs, json::fromUuid)}};
    json::putOptional(o, "position", g.position, [](const Vec3& p) { return toJson(p); });
    return o;
}

FixtureGroup fixtureGroupFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The braces fill FixtureGroup by position, so these reads must stay in the order of its
    // fields: id, name, fixtureIDs, position.
    return {json::required(o, "id", json::toUuid), json::required(o, "name", json::toString),
            json::required(o, "fixtureIDs", [](const QJsonValue& a) { return json::list(a, json::toUuid); }),
            json::optional(o, "position", vec3FromJson)};
}

}  // namespace lumora
