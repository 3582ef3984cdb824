#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace lumora {

// A saved house-light look.
struct HousePreset {
    QUuid id;
    QString name;
    std::map<QUuid, double> levels;  // 0 to 1, by zone id
    std::optional<double> all;       // for every zone that `levels` does not name

    bool operator==(const HousePreset&) const = default;

    // "Full", "Walk-in", "Service" and "Off": the house looks of a new show. Made once per run,
    // so every new show of one run carries the same ids.
    static const std::vector<HousePreset>& standardPresets();
};

QJsonValue toJson(const HousePreset& p);
HousePreset housePresetFromJson(const QJsonValue& v);

}  // namespace lumora
