#pragma once

#include <vector>

#include <QJsonValue>

#include "model/rig/FixtureAttribute.h"
#include "model/look/FixtureState.h"

namespace lumora {

// A fixture's home look and the groups of it that count.
struct FixtureHome {
    FixtureState state;
    std::vector<FixtureAttribute> attributes;

    bool operator==(const FixtureHome&) const = default;
};

QJsonValue toJson(const FixtureHome& home);
// Both keys are required.
FixtureHome fixtureHomeFromJson(const QJsonValue& v);

}  // namespace lumora
