/*
 * Supplies the standard house looks and converts presets to and from JSON.
 */
#include "model/rig/HousePreset.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

const std::vector<HousePreset>& HousePreset::standardPresets() {
    static const std::vector<HousePreset> presets = [] {
        std::vector<HousePreset> made;
        // These looks leave `levels` empty and set `all` alone, so they apply to whatever zones a
        // show has.
        for (const auto& [name, level] : {std::pair{"Full", 1.0}, {"Walk-in", 0.7}, {"Service", 0.3}, {"Off", 0.0}})
            made.push_back({QUuid::createUuid(), QString::fromUtf8(name), {}, level});
        return made;
    }();
    return presets;
}

QJsonValue toJson(const HousePreset& p) {
    QJsonObject o{{"id", json::fromUuid(p.id)},
                  {"name", p.name},
                  {"levels", json::writeUuidMap(p.levels, [](double level) { return QJsonValue(level); })}};
    json::putOptional(o, "all", p.all, [](double level) { return QJsonValue(level); });
    return o;
}

HousePreset housePresetFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    // The braces fill the struct by position, so the order here must match the order of its
    // members. `all` is the one key read as optional.
    return {json::required(o, "id", json::toUuid), json::required(o, "name", json::toString),
            json::required(o, "levels", [](const QJsonValue& m) { return json::uuidMap(m, json::toDouble); }),
            json::optional(o, "all", json::toDouble)};
}

}  // namespace lumora
