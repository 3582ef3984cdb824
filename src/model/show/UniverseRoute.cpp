/*
 * Builds, writes and reads the route of one universe, bringing its Art-Net and sACN numbers within
 * the wire ranges. The constructor moves a number into range silently, while reading from JSON
 * reports each number it has to move through json::noteDropped. A port address that does not fit
 * 16 bits is refused outright. Writing emits the numbers as they stand.
 */
#include "model/show/UniverseRoute.h"

#include <algorithm>

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

// Art-Net addresses count from 0 and sACN universes from 1: universe 1 gives address 0 and sACN 1,
// universe 40000 gives 32767 and 40000, and 0 or less gives 0 and 1.
UniverseRoute::UniverseRoute(int universe_)
    : universe(universe_),
      // In 64 bits so that the lowest int does not overflow on the way.
      artNetAddress(uint16_t(std::clamp<int64_t>(int64_t(universe_) - 1, 0, maxArtNetAddress))),
      sacnUniverse(std::clamp(universe_, minSacnUniverse, maxSacnUniverse)) {}

namespace {

// Reads an integer and keeps it within [lo, hi], reporting a value that had to move.
int clampedInt(const QJsonObject& o, const QString& key, int lo, int hi) {
    const int read = json::required(o, key, json::toInt);
    const int kept = std::clamp(read, lo, hi);
    // Silent for a value already in range; a sacnPriority of 250 is kept as 200 and reported under
    // its key.
    if (kept != read)
        json::noteDropped(key, QStringLiteral("was %1, outside %2 to %3; kept as %4").arg(read).arg(lo).arg(hi).arg(kept));
    return kept;
}

// Takes the full 16 bits although a route stops at 32767: 40000 passes here and is then lowered
// with a report, 70000 is refused.
int portAddress(const QJsonValue& v) {
    const int n = json::toInt(v);
    if (n < 0 || n > 65535) json::fail(QStringLiteral("should be a whole number from 0 to 65535"));
    return n;
}

}  // namespace

QJsonValue toJson(const UniverseRoute& r) {
    QJsonObject o{{"universe", r.universe},
                  {"artNet", r.artNet},
                  {"artNetAddress", int(r.artNetAddress)},
                  {"sacn", r.sacn},
                  {"sacnUniverse", r.sacnUniverse},
                  {"sacnPriority", r.sacnPriority}};
    json::putOptional(o, "artNetUnicast", r.artNetUnicast, [](const QString& s) { return QJsonValue(s); });
    json::putOptional(o, "sacnUnicast", r.sacnUnicast, [](const QString& s) { return QJsonValue(s); });
    return o;
}

UniverseRoute universeRouteFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    UniverseRoute r;
    r.universe = json::required(o, "universe", json::toInt);
    r.artNet = json::required(o, "artNet", json::toBool);
    // Held as an int because the comparison below needs the number as read to see that it was
    // lowered.
    const int address = json::required(o, "artNetAddress", portAddress);
    r.artNetAddress = uint16_t(std::min(address, UniverseRoute::maxArtNetAddress));
    if (address != r.artNetAddress)
        json::noteDropped("artNetAddress", QStringLiteral("was %1, outside 0 to %2; kept as %2")
                                               .arg(address)
                                               .arg(UniverseRoute::maxArtNetAddress));
    r.artNetUnicast = json::optional(o, "artNetUnicast", json::toString);
    r.sacn = json::required(o, "sacn", json::toBool);
    r.sacnUniverse = clampedInt(o, "sacnUniverse", UniverseRoute::minSacnUniverse, UniverseRoute::maxSacnUniverse);
    r.sacnUnicast = json::optional(o, "sacnUnicast", json::toString);
    r.sacnPriority = clampedInt(o, "sacnPriority", UniverseRoute::minSacnPriority, UniverseRoute::maxSacnPriority);
    return r;
}

}  // namespace lumora
