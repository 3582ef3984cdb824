/*
 * Converts the owned groups of a partial look to JSON and back, with the shared map helpers
 * handling the fixture ids and the two local functions handling the group list under an id.
 */
#include "model/look/OwnedAttributes.h"

#include <QJsonArray>

#include "model/json/Json.h"

namespace lumora {
namespace {

QJsonValue groupsToJson(const std::vector<FixtureAttribute>& groups) {
    return json::writeList(groups, [](FixtureAttribute a) { return toJson(a); });
}

std::vector<FixtureAttribute> groupsFromJson(const QJsonValue& v) { return json::list(v, fixtureAttributeFromJson); }

}  // namespace

QJsonValue ownedAttributesToJson(const OwnedAttributes& owned) { return json::writeUuidMap(owned, groupsToJson); }

OwnedAttributes ownedAttributesFromJson(const QJsonValue& v) { return json::uuidMap(v, groupsFromJson); }

}  // namespace lumora
