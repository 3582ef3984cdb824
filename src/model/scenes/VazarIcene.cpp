/*
 * Matches scenes to requested names and carries them to and from JSON. Reading has one template,
 * readScene, behind both public overloads, so a QJsonValue and a FastValue follow the same rules
 * on missing and broken keys. Writing exists twice, as an object built by toJson and as a stream
 * from writeJson, and the two must stay in step. A new field therefore needs its line in toJson,
 * readScene and writeJson, or it is lost on one of the ways.
 */
#include "model/scenes/VazarIcene.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/FastJson.h"
#include "model/json/Json.h"
#include "model/json/JsonWriter.h"
#include "model/scenes/SceneNames.h"

namespace lumora {

// Both sides go through the same normalisation, so stored names keep their spelling and still
// match. The requested name is normalised once, ahead of the loop over the links.
bool VazarIcene::answers(const QString& requested) const {
    const QString wanted = SceneNames::normalized(requested);
    if (wanted == SceneNames::normalized(name)) return true;
    for (const QString& link : links)
        if (wanted == SceneNames::normalized(link)) return true;
    return false;
}

QJsonValue toJson(const VazarIcene& s) {
    QJsonObject o{
        {"id", json::fromUuid(s.id)},
        {"name", s.name},
        {"look", toJson(s.look)},
        {"fadeSeconds", s.fadeSeconds},
        {"links", json::writeList(s.links, [](const QString& l) { return QJsonValue(l); })},
        {"moveInBlack", s.moveInBlack},
        {"ownsEffects", s.ownsEffects},
        {"ownedBackdrops", json::writeList(s.ownedBackdrops, [](const BackdropTarget& t) { return toJson(t); })},
    };
    // Absent values leave their key out, which the reader takes as none; the keys in the list
    // above are written even at their defaults.
    json::putOptional(o, "lineage", s.lineage, [](const SceneLineageKey& k) { return toJson(k); });
    json::putOptional(o, "bpm", s.bpm, [](double bpm) { return QJsonValue(bpm); });
    json::putOptional(o, "parentID", s.parentID, json::fromUuid);
    json::putOptional(o, "owned", s.owned, ownedAttributesToJson);
    json::putOptional(o, "haze", s.haze, [](const SceneHaze& h) { return toJson(h); });
    json::putOptional(o, "sourceID", s.sourceID, [](const QString& id) { return QJsonValue(id); });
    json::putOptional(o, "sceneType", s.sceneType, [](SceneType t) { return toJson(t); });
    json::putOptional(o, "presetID", s.presetID, json::fromUuid);
    return o;
}

namespace {

// Tells a missing key from a bad one: without the key the result is quietly none, while a value
// that yields no type is also none but is noted as dropped. A value that isn't text is looked up
// as absent text.
template <class Obj>
std::optional<SceneType> sceneTypeOf(const Obj& o) {
    if (!json::has(o, "sceneType")) return std::nullopt;
    const auto v = json::valueOf(o, "sceneType");
    const auto type = sceneTypeFromText(v.isString() ? std::optional(v.toString()) : std::nullopt);
    if (!type) json::noteDropped(QStringLiteral("sceneType"), QStringLiteral("names no scene type"));
    return type;
}

// This and the next template give json::list a plain function for one value type, so that
// readScene can name it as a reader.
template <class V>
std::vector<BackdropTarget> iceneTargetsFromJson(const V& v) { return json::list(v, backdropTargetFromJson); }
template <class V>
std::vector<QString> iceneTextsFromJson(const V& v) { return json::list(v, json::toString); }

template <class V>
VazarIcene readScene(const V& v) {
    using Value = json::ValueOf<std::decay_t<decltype(json::toObject(v))>>;
    // Fails for a value that isn't an object, before any field is read.
    const auto o = json::toObject(v);
    VazarIcene s;
    // The fallback id is random, so reading the same text without an id twice gives two scenes
    // that don't compare equal.
    s.id = json::strict(o, "id", QUuid::createUuid(), json::toUuid);
    s.name = json::strict(o, "name", s.name, json::toString);
    // The generic lambda accepts the value type of either source.
    s.look = json::strict(o, "look", LookState{}, [](const auto& l) { return lookStateFromJson(l); });
    s.fadeSeconds = json::strict(o, "fadeSeconds", s.fadeSeconds, json::toDouble);
    // A template can't be passed by its bare name here, so the element type of the source object
    // is spelt out.
    s.links = json::strict(o, "links", std::vector<QString>{}, iceneTextsFromJson<Value>);
    // Optional but strict: a missing key is fine, an unreadable one fails the scene. For parentID
    // this matters, since a sub-scene that lost its parent without notice would pass for a scene
    // of its own.
    s.bpm = json::optional(o, "bpm", json::toDouble);
    s.parentID = json::optional(o, "parentID", json::toUuid);
    s.moveInBlack = json::strict(o, "moveInBlack", s.moveInBlack, json::toBool);
    // Decides between whole and partial: without a parent, a scene whose map reads as none counts
    // as whole.
    s.owned = json::optionalForgiving(o, "owned", ownedAttributesFromJson);
    s.ownsEffects = json::strict(o, "ownsEffects", s.ownsEffects, json::toBool);
    s.ownedBackdrops = json::forgiving(o, "ownedBackdrops", std::vector<BackdropTarget>{}, iceneTargetsFromJson<Value>);
    s.haze = json::optionalForgiving(o, "haze", sceneHazeFromJson);
    s.sourceID = json::optionalForgiving(o, "sourceID", json::toString);
    s.sceneType = sceneTypeOf(o);
    s.presetID = json::optionalForgiving(o, "presetID", json::toUuid);
    s.lineage = json::optionalForgiving(o, "lineage", sceneLineageKeyFromJson);
    return s;
}

}  // namespace

VazarIcene vazarIceneFromJson(const QJsonValue& v) { return readScene(v); }
VazarIcene vazarIceneFromJson(const json::FastValue& v) { return readScene(v); }

// The keys go out in alphabetical order, the order in which QJsonObject keeps its own, so both
// ways of writing list them alike. A new key belongs at its sorted place. Each key call must be
// followed by exactly one value, which is why the optional ones test before writing the key.
void writeJson(json::Writer& w, const VazarIcene& s) {
    w.beginObject();
    if (s.bpm) {
        w.key("bpm");
        w.number(*s.bpm);
    }
    w.key("fadeSeconds");
    w.number(s.fadeSeconds);
    if (s.haze) {
        w.key("haze");
        w.value(toJson(*s.haze));
    }
    w.key("id");
    w.uuid(s.id);
    if (s.lineage) {
        w.key("lineage");
        w.value(toJson(*s.lineage));
    }
    w.key("links");
    w.beginArray();
    for (const QString& link : s.links) w.string(link);
    w.endArray();
    w.key("look");
    // The look is streamed by its own writer; the smaller parts are built as JSON values first and
    // handed over whole.
    writeJson(w, s.look);
    w.key("moveInBlack");
    w.boolean(s.moveInBlack);
    w.key("name");
    w.string(s.name);
    if (s.owned) {
        w.key("owned");
        w.value(ownedAttributesToJson(*s.owned));
    }
    w.key("ownedBackdrops");
    w.beginArray();
    for (const BackdropTarget& t : s.ownedBackdrops) w.value(toJson(t));
    w.endArray();
    w.key("ownsEffects");
    w.boolean(s.ownsEffects);
    if (s.parentID) {
        w.key("parentID");
        w.uuid(*s.parentID);
    }
    if (s.presetID) {
        w.key("presetID");
        w.uuid(*s.presetID);
    }
    if (s.sceneType) {
        w.key("sceneType");
        w.value(toJson(*s.sceneType));
    }
    if (s.sourceID) {
        w.key("sourceID");
        w.string(*s.sourceID);
    }
    w.endObject();
}

}  // namespace lumora
