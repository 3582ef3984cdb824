/*
 * Reads and writes whole looks as JSON, by two routes that share one format. Qt's JSON values and
 * the parser's own values both go through `readLookState`, and overload resolution on
 * `statesFromJson` picks the matching way to read the states. Writing either builds a
 * `QJsonObject` or streams straight to a writer.
 */
#include "model/look/LookState.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/FastJson.h"
#include "model/json/JsonWriter.h"
#include "model/screens/ScreensLenient.h"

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

namespace {

std::map<QUuid, FixtureState> statesFromJson(const QJsonValue& v) {
    return json::uuidMap(v, [](const QJsonValue& s) { return fixtureStateFromJson(s); });
}

// As the map is read from Qt's values, but the states the parser read go in as the entries
// it made for them.
std::map<QUuid, FixtureState> statesFromJson(const json::FastValue& v) {
    const auto a = json::toArray(v);
    std::map<QUuid, FixtureState> out;
    // The map is a flat array of alternating ids and states, so two fixtures make four elements.
    // This check also keeps `a.at(i + 1)` below within the array.
    if (a.size() % 2 != 0) json::fail(QStringLiteral("has a key without a value"));
    for (qsizetype i = 0; i < a.size(); i += 2) {
        QUuid id;
        {
            json::KeyScope scope(i);
            id = json::toUuid(a.at(i));
        }
        // Ask for the streamed state first: when it is taken, the entry is already in `out` and
        // decoding it again would be wasted work.
        if (json::FastDocument::takeStreamedState(a.at(i + 1), id, out)) continue;
        json::KeyScope scope(id);
        // The end hint makes insertion cheap when ids come in ascending order, as `writeJson`
        // writes them. An id that comes again overwrites the earlier state.
        out.insert_or_assign(out.end(), id, fixtureStateFromJson(a.at(i + 1)));
    }
    return out;
}

template <class V>
LookState readLookState(const V& v) {
    const auto o = json::toObject(v);
    LookState look;
    look.states = json::required(o, "states", [](const auto& m) { return statesFromJson(m); });
    look.effects = json::required(o, "effects", [](const auto& a) { return json::list(a, lightEffectFromJson); });
    look.backdrops = decodeLenientList(o, "backdrops", backdropFromJson);
    return look;
}

}  // namespace

LookState lookStateFromJson(const QJsonValue& v) { return readLookState(v); }
LookState lookStateFromJson(const json::FastValue& v) { return readLookState(v); }

void writeJson(json::Writer& w, const LookState& look) {
    w.beginObject();
    // Keys are written in alphabetical order because `QJsonObject` keeps its keys sorted, so both
    // routes list the members alike.
    w.key("backdrops");
    w.beginArray();
    for (const Backdrop& b : look.backdrops) w.value(toJson(b));
    w.endArray();
    w.key("effects");
    w.beginArray();
    for (const LightEffect& e : look.effects) w.value(toJson(e));
    w.endArray();
    w.key("states");
    w.beginArray();
    for (const auto& [id, state] : look.states) {
        w.uuid(id);
        writeJson(w, state);
    }
    w.endArray();
    w.endObject();
}

}  // namespace lumora
