/*
 * Hashes a gradient link and converts it to and from JSON, leaving the fill's part to the fill's
 * own functions.
 */
#include "model/look/GradientLink.h"

#include <QHashFunctions>
#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

// Covers both id and fill, as == does, so members of one group whose fills differ are separate
// keys in a hash.
size_t qHash(const GradientLink& link, size_t seed) { return qHash(link.fill, qHash(link.id, seed)); }

QJsonValue toJson(const GradientLink& link) {
    return QJsonObject{{"id", json::fromUuid(link.id)}, {"fill", toJson(link.fill)}};
}

GradientLink gradientLinkFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    GradientLink link;
    link.id = json::required(o, "id", json::toUuid);
    link.fill = json::required(o, "fill", gradientFillFromJson);
    return link;
}

}  // namespace lumora
