/*
 * Converts a capability to and from JSON and derives its id from its range. Both directions use
 * the same keys and the same table of kind names, so a change to either has to be made in step.
 */
#include "model/rig/Capability.h"

#include <QJsonArray>
#include <QJsonObject>

namespace lumora {

// Built from the range alone, so two capabilities with equal bounds share an id whatever their
// kind or label.
QString Capability::id() const { return QStringLiteral("%1-%2").arg(min).arg(max); }

QJsonValue toJson(const Capability& c) {
    QJsonObject o{
        {"min", c.min},
        {"max", c.max},
        {"kind", json::enumToJson(c.kind, capabilityKindNames)},
        {"label", c.label},
        {"colors", QJsonArray::fromStringList(c.colors)},
        {"slowAtMin", c.slowAtMin},
    };
    json::putOptional(o, "art", c.art, [](const QString& art) { return QJsonValue(art); });
    return o;
}

Capability capabilityFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    Capability c;
    c.min = json::required(o, "min", json::toInt);
    c.max = json::required(o, "max", json::toInt);
    c.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, capabilityKindNames); });
    c.label = json::required(o, "label", json::toString);
    const auto colors = json::required(o, "colors", [](const QJsonValue& list) { return json::list(list, json::toString); });
    c.colors = QStringList(colors.begin(), colors.end());
    c.slowAtMin = json::required(o, "slowAtMin", json::toBool);
    // Read apart from the required keys because a capability may have no picture.
    c.art = json::optional(o, "art", json::toString);
    return c;
}

}  // namespace lumora
