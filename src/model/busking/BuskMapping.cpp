/*
 * Stores a mapping as a JSON object with four keys and reads it back, leaving the message, action
 * and target to their own converters; both directions must agree on the key names.
 */
#include "model/busking/BuskMapping.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const BuskMapping& m) {
    return QJsonObject{{"id", json::fromUuid(m.id)},
                       {"message", toJson(m.message)},
                       {"action", toJson(m.action)},
                       {"target", toJson(m.target)}};
}

BuskMapping buskMappingFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    return {json::required(o, "id", json::toUuid), json::required(o, "message", midiMessageFromJson),
            json::required(o, "action", buskActionFromJson), json::required(o, "target", buskTargetFromJson)};
}

}  // namespace lumora
