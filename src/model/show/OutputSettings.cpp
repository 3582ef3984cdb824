/*
 * Writes and reads the DMX output settings, and limits the frame rate only at the moment it is
 * used.
 */
#include "model/show/OutputSettings.h"

#include <QJsonObject>

#include "model/json/Json.h"
#include "model/core/Numbers.h"

namespace lumora {

// A stored 60 runs at 44 and a stored 5 at 10, while frameRate itself keeps the number the show
// was given.
double OutputSettings::effectiveFrameRate() const { return num::clamp(frameRate, minFrameRate, maxFrameRate); }

QJsonValue toJson(const OutputSettings& s) {
    QJsonObject o{{"enabled", s.enabled},
                  {"frameRate", s.frameRate},
                  {"universes", json::writeList(s.universes, [](const UniverseRoute& r) { return toJson(r); })},
                  {"sourceName", s.sourceName},
                  {"cid", json::fromUuid(s.cid)}};
    json::putOptional(o, "interface", s.interface, [](const QString& name) { return QJsonValue(name); });
    return o;
}

OutputSettings outputSettingsFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // This default already draws a random cid. The one from the file replaces it below, and as
    // that key is required, a show never changes its sACN identity silently by being read.
    OutputSettings s;
    s.enabled = json::required(o, "enabled", json::toBool);
    s.frameRate = json::required(o, "frameRate", json::toDouble);
    s.interface = json::optional(o, "interface", json::toString);
    s.universes = json::required(o, "universes", [](const QJsonValue& list) {
        return json::list(list, universeRouteFromJson);
    });
    s.sourceName = json::required(o, "sourceName", json::toString);
    s.cid = json::required(o, "cid", json::toUuid);
    return s;
}

}  // namespace lumora
