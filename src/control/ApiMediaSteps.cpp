/*
 * Decides whether a request's screens part names media by search or by hash. screensEntries brings
 * its two accepted shapes, one object or an array of objects, into one list for needsMediaStep to
 * scan.
 */
#include <algorithm>

#include "control/LumoraAPI.h"

#include "model/media/MediaItem.h"

namespace lumora::LumoraAPI {

std::optional<std::vector<QJsonObject>> screensEntries(const QJsonObject& body) {
    const QJsonValue screens = body.value(QLatin1String("screens"));
    if (screens.isObject()) return std::vector<QJsonObject>{screens.toObject()};
    if (!screens.isArray()) return std::nullopt;
    std::vector<QJsonObject> entries;
    for (const QJsonValue& entry : screens.toArray()) {
        // One entry that isn't an object voids the whole list. An empty array, by contrast, gives
        // an empty list.
        if (!entry.isObject()) return std::nullopt;
        entries.push_back(entry.toObject());
    }
    return entries;
}

bool needsMediaStep(const QJsonObject& body) {
    const auto entries = screensEntries(body);
    if (!entries) return false;
    return std::ranges::any_of(*entries, [](const QJsonObject& entry) {
        // The key alone counts, whatever its value. Media given as text counts only if it has the
        // form of a media hash.
        if (entry.contains(QLatin1String("media_search"))) return true;
        const QJsonValue media = entry.value(QLatin1String("media"));
        return media.isString() && MediaItem::isMediaHash(media.toString());
    });
}

}  // namespace lumora::LumoraAPI
