#pragma once

#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/geometry/Vec3.h"

namespace lumora {

// A named set of fixtures, in the group's own order.
struct FixtureGroup {
    QUuid id;
    QString name;
    std::vector<QUuid> fixtureIDs;
    std::optional<Vec3> position;  // absent: the store takes the mean position of its fixtures

    bool operator==(const FixtureGroup&) const = default;
};

QJsonValue toJson(const FixtureGroup& g);
// "id", "name" and "fixtureIDs" are required; a "position" that does not read fails the group.
FixtureGroup fixtureGroupFromJson(const QJsonValue& v);

}  // namespace lumora
