#pragma once

#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace lumora {

// A named zone of house lights.
struct HouseZone {
    QUuid id;
    QString name;
    std::vector<QUuid> fixtureIDs;
    bool followsScenes = false;  // false: taking a scene or preset keeps the zone's live state

    bool operator==(const HouseZone&) const = default;
};

QJsonValue toJson(const HouseZone& z);
HouseZone houseZoneFromJson(const QJsonValue& v);

}  // namespace lumora
