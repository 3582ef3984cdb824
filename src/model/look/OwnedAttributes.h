#pragma once

#include <map>
#include <vector>

#include <QJsonValue>
#include <QUuid>

#include "model/rig/FixtureAttribute.h"

namespace lumora {

// Per fixture, the attribute groups a partial scene or preset sets.
using OwnedAttributes = std::map<QUuid, std::vector<FixtureAttribute>>;

QJsonValue ownedAttributesToJson(const OwnedAttributes& owned);
// The UUID-keyed map form; any element that does not read fails the whole map.
OwnedAttributes ownedAttributesFromJson(const QJsonValue& v);

}  // namespace lumora
