/*
 * Carries the screens app's playback and sound reports between structs and JSON. Writing puts the
 * plain fields into one object literal and then adds the optional ones through putOptional.
 * Reading starts from a default-built struct and offers its values to the json helpers as
 * fallbacks, so a bad key costs only its own field. Both directions use the same enum name tables,
 * so a word added there is written and read alike.
 */
#include "model/screens/ScreenReports.h"

#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

QJsonValue reportText(const QString& s) { return s; }

// An enumeration read from whatever is there: an unknown word or a value that is not text gives the fallback.
template <class E, size_t N>
E anyWord(const QJsonObject& o, const char* key, const std::array<json::EnumName<E>, N>& table, E fallback) {
    // The number 3 stops at the text test; the word "stopped", which neither table holds, gets
    // past it and takes the fallback through value_or.
    const QJsonValue v = json::valueOf(o, key);
    if (!v.isString()) return fallback;
    return json::enumFromName(v.toString(), table).value_or(fallback);
}

}  // namespace

QJsonValue toJson(const ScreenVideoState& s) {
    QJsonObject o{
        {"play", s.play},
        {"source", json::enumToJson(s.source, screenSourceNames)},
        {"asset", s.asset},
        {"phase", json::enumToJson(s.phase, screenVideoPhaseNames)},
        {"position", s.position},
        {"audible", s.audible},
    };
    // An initializer list cannot leave a key out on a condition, so the optional fields follow
    // once the object exists.
    json::putOptional(o, "duration", s.duration, [](double d) { return QJsonValue(d); });
    json::putOptional(o, "silent", s.silent, reportText);
    json::putOptional(o, "problem", s.problem, reportText);
    return o;
}

QJsonValue toJson(const VistrelSoundOutput& out) {
    return QJsonObject{{"id", out.id}, {"name", out.name}, {"isDefault", out.isDefault}};
}

QJsonValue toJson(const VistrelSound& s) {
    QJsonObject o{
        {"state", json::enumToJson(s.state, vistrelSoundStateNames)},
        {"level", s.level},
        {"offset", s.offset},
        {"outputs", json::writeList(s.outputs, [](const VistrelSoundOutput& out) { return toJson(out); })},
    };
    json::putOptional(o, "output", s.output, reportText);
    json::putOptional(o, "detail", s.detail, reportText);
    return o;
}

ScreenVideoState screenVideoStateFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenVideoState s;
    s.play = json::forgiving(o, "play", s.play, json::toString);
    // Without the key the struct's own default stays and screenSourceFromJson is not asked at all.
    if (json::has(o, "source")) s.source = screenSourceFromJson(json::valueOf(o, "source"));
    s.asset = json::forgiving(o, "asset", s.asset, json::toString);
    s.phase = anyWord(o, "phase", screenVideoPhaseNames, ScreenVideoState::Phase::opening);
    s.position = json::forgiving(o, "position", s.position, json::toDouble);
    // The negated test catches NaN as well as negatives: −2.5 and NaN both become 0, whereas
    // "position < 0" would let NaN through. The duration below gets no such floor.
    if (!(s.position >= 0)) s.position = 0;
    s.duration = json::optionalForgiving(o, "duration", json::toDouble);
    s.audible = json::forgiving(o, "audible", s.audible, json::toBool);
    s.silent = json::optionalForgiving(o, "silent", json::toString);
    s.problem = json::optionalForgiving(o, "problem", json::toString);
    return s;
}

VistrelSoundOutput vistrelSoundOutputFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    VistrelSoundOutput out;
    out.id = json::forgiving(o, "id", out.id, json::toString);
    out.name = json::forgiving(o, "name", out.name, json::toString);
    out.isDefault = json::forgiving(o, "isDefault", out.isDefault, json::toBool);
    return out;
}

VistrelSound vistrelSoundFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    VistrelSound s;
    // The fallback is spelled out here and not taken from the struct, so a new default state has
    // to be changed in both places.
    s.state = anyWord(o, "state", vistrelSoundStateNames, VistrelSound::State::off);
    s.output = json::optionalForgiving(o, "output", json::toString);
    s.detail = json::optionalForgiving(o, "detail", json::toString);
    // These bounds are the range promised on the struct's level field. The offset on the next line
    // has no bounds and may have either sign.
    s.level = json::clampedNumber(o, "level", s.level, -60, 0);
    s.offset = json::forgiving(o, "offset", s.offset, json::toDouble);
    s.outputs = decodeLenientList(o, "outputs", vistrelSoundOutputFromJson);
    return s;
}

}  // namespace lumora
