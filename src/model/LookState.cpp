/*
 * Converts a look to and from JSON and passes its fixture states on to its effects when their
 * position moves start. Reading has one template behind two entry points, so both kinds of JSON
 * value decode alike. Writing has two separate bodies, a value tree and a stream, so a new member
 * must be added to both.
 */
#include "model/LookState.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/FastJson.h"
#include "model/JsonWriter.h"
#include "model/ScreensLenient.h"

namespace lumora {

void LookState::startPositionEffects(const std::map<QUuid, PanTilt>& from, double beatCount) {
    // Each effect gets the look's own states together with the same start positions and beat
    // count.
    for (LightEffect& effect : effects) effect.fitPositionEntry(states, from, beatCount);
}

QJsonValue toJson(const LookState& look) {
    return QJsonObject{
        {"states", json::writeUuidMap(look.states, [](const FixtureState& s) { return toJson(s); })},
        {"effects", json::writeList(look.effects, [](const LightEffect& e) { return toJson(e); })},
        {"backdrops", json::writeList(look.backdrops, [](const Backdrop& b) { return toJson(b); })},
    };
}

namespace {

template <class V>
LookState readLookState(const V& v) {
    const auto o = json::toObject(v);
    LookState look;
    look.states = json::required(o, "states", [](const auto& m) {
        return json::uuidMap(m, [](const auto& s) { return fixtureStateFromJson(s); });
    });
    look.effects = json::required(o, "effects", [](const auto& a) { return json::list(a, lightEffectFromJson); });
    look.backdrops = decodeLenientList(o, "backdrops", backdropFromJson);
    return look;
}

}  // namespace

LookState lookStateFromJson(const QJsonValue& v) { return readLookState(v); }
LookState lookStateFromJson(const json::FastValue& v) { return readLookState(v); }

void writeJson(json::Writer& w, const LookState& look) {
    w.beginObject();
    // Keys go out in alphabetical order, the order in which a QJsonObject keeps its own.
    w.key("backdrops");
    w.beginArray();
    for (const Backdrop& b : look.backdrops) w.value(toJson(b));
    w.endArray();
    w.key("effects");
    w.beginArray();
    for (const LightEffect& e : look.effects) w.value(toJson(e));
    w.endArray();
    w.key("states");
    // A flat array in which ids and states alternate: two fixtures give id, state, id, state.
    w.beginArray();
    for (const auto& [id, state] : look.states) {
        w.uuid(id);
        writeJson(w, state);
    }
    w.endArray();
    w.endObject();
}

}  // namespace lumora
