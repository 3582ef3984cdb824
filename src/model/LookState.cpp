#include "model/LookState.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/ScreensLenient.h"

namespace lumora {

void LookState::startPositionEffects(const std::map<QUuid, PanTilt>& from, double beatCount) {
    for (LightEffect& effect : effects) effect.fitPositionEntry(states, from, beatCount);
}

QJsonValue toJson(const LookState& look) {
    return QJsonObject{
        {"states", json::writeUuidMap(look.states, [](const FixtureState& s) { return toJson(s); })},
        {"effects", json::writeList(look.effects, [](const LightEffect& e) { return toJson(e); })},
        {"backdrops", json::writeList(look.backdrops, [](const Backdrop& b) { return toJson(b); })},
    };
}

LookState lookStateFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    LookState look;
    look.states = json::required(o, "states", [](const QJsonValue& m) { return json::uuidMap(m, fixtureStateFromJson); });
    look.effects = json::required(o, "effects", [](const QJsonValue& a) { return json::list(a, lightEffectFromJson); });
    look.backdrops = decodeLenientList(o, "backdrops", backdropFromJson);
    return look;
}

}  // namespace lumora
