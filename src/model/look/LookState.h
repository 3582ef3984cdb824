#pragma once

#include <map>
#include <vector>

#include <QJsonValue>
#include <QUuid>

#include "model/screens/Backdrop.h"
#include "model/look/FixtureState.h"
#include "model/look/LightEffect.h"

namespace lumora {
namespace json {
class Writer;
class FastValue;
}  // namespace json

// A whole look: what every fixture in it does, its effects and its backdrops. A fixture without
// an entry in `states` is not part of the look.
struct LookState {
    std::map<QUuid, FixtureState> states;
    std::vector<LightEffect> effects;  // compared in order
    std::vector<Backdrop> backdrops;

    bool operator==(const LookState&) const = default;

    // Refits the entry of every enabled position effect, in list order, when the look is taken.
    void startPositionEffects(const std::map<QUuid, PanTilt>& from, double beatCount);
};

QJsonValue toJson(const LookState& look);
// "states" and "effects" are required and strict; backdrops that do not read are dropped.
LookState lookStateFromJson(const QJsonValue& v);
LookState lookStateFromJson(const json::FastValue& v);
// The same object as toJson, streamed.
void writeJson(json::Writer& w, const LookState& look);

}  // namespace lumora
