/*
 * Converts house zones to and from JSON, with the fixtures stored as a list of ids in their
 * existing order.
 */
#include "model/rig/HouseZone.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const HouseZone& z) {
    return QJsonObject{{"id", json::fromUuid(z.id)},
                       {"name", z.name},
                       {"fixtureIDs", json::writeList(z.fixtureIDs, json::fromUuid)},
                       {"followsScenes", z.followsScenes}};
}

HouseZone houseZoneFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // Filled by position, so keep this in step with the member order of HouseZone. All four keys
    // are read as required.
    return {json::required(o, "id", json::toUuid), json::required(o, "name", json::toString),
            json::required(o, "fixtureIDs", [](const QJsonValue& ids) { return json::list(ids, json::toUuid); }),
            json::required(o, "followsScenes", json::toBool)};
}

}  // namespace lumora
