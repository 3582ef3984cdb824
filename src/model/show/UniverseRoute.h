#pragma once

#include <cstdint>
#include <optional>

#include <QJsonValue>
#include <QString>

namespace lumora {

// Where one of the console's universes goes: by Art-Net, by sACN, or both.
struct UniverseRoute {
    // Wire ranges: a route holds only values the DMX output may send as they are.
    static constexpr int maxArtNetAddress = 32767;
    static constexpr int minSacnUniverse = 1;
    static constexpr int maxSacnUniverse = 63999;
    static constexpr int minSacnPriority = 0;
    static constexpr int maxSacnPriority = 200;
    static constexpr int defaultSacnPriority = 100;

    int universe = 1;  // counted from 1, as patched fixtures name it
    bool artNet = true;
    uint16_t artNetAddress = 0;  // net × 256 + sub-net × 16 + universe
    std::optional<QString> artNetUnicast;  // absent: broadcast
    bool sacn = false;
    int sacnUniverse = 1;
    std::optional<QString> sacnUnicast;  // absent: multicast
    int sacnPriority = defaultSacnPriority;

    UniverseRoute() = default;
    // The route for a newly added universe; any number gives a route within the wire ranges.
    explicit UniverseRoute(int universe);

    bool operator==(const UniverseRoute&) const = default;
};

QJsonValue toJson(const UniverseRoute& r);
UniverseRoute universeRouteFromJson(const QJsonValue& v);

}  // namespace lumora
