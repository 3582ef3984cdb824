/*
 * Converts presets to and from JSON along two routes: Qt's value tree, and FastValue with the
 * streaming writer. Both readers run the one template readPreset, so their rules for missing and
 * unreadable keys agree. The two writers are separate code, so a new field has to be added to
 * toJson, writeJson and readPreset alike.
 */
#include "model/scenes/LightPreset.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/FastJson.h"
#include "model/json/Json.h"
#include "model/json/JsonWriter.h"

namespace lumora {
namespace {

template <class V>
std::vector<BackdropTarget> presetTargetsFromJson(const V& v) { return json::list(v, backdropTargetFromJson); }

// Exact case names only; other texts are dropped. Anything but a list of texts gives no types.
template <class Obj>
std::vector<SceneType> typesOf(const Obj& o) {
    if (!json::has(o, "types")) return {};
    // Stays open to the end of the function, so that the index scope in the loop nests inside it.
    json::KeyScope scope("types");
    const auto v = json::valueOf(o, "types");
    const auto texts = v.toArray();
    // One entry that is not a text rejects the whole list, whereas an unknown name further down
    // loses only itself. An empty list passes and gives no types.
    const bool allTexts = v.isArray() && std::all_of(texts.begin(), texts.end(), [](const auto& t) { return t.isString(); });
    if (!allTexts) {
        json::noteDropped({}, QStringLiteral("is not a list of texts"));
        return {};
    }
    std::vector<SceneType> types;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (const auto type = json::enumFromName(texts.at(i).toString(), sceneTypeNames)) {
            types.push_back(*type);
        } else {
            json::KeyScope index(i);
            json::noteDropped({}, QStringLiteral("names no scene type"));
        }
    }
    return types;
}

template <class V>
LightPreset readPreset(const V& v) {
    using Value = json::ValueOf<std::decay_t<decltype(json::toObject(v))>>;
    const auto o = json::toObject(v);
    LightPreset p;
    // createUuid runs on each read, so reading a preset without an id twice gives two unequal
    // records.
    p.id = json::strict(o, "id", QUuid::createUuid(), json::toUuid);
    // The fallbacks for name, ownsEffects and fadeSeconds are read from the new p, which keeps
    // them in step with the struct's initialisers.
    p.name = json::strict(o, "name", p.name, json::toString);
    p.look = json::strict(o, "look", LookState{}, [](const auto& l) { return lookStateFromJson(l); });
    p.parentID = json::optionalForgiving(o, "parentID", json::toUuid);
    p.owned = json::optionalForgiving(o, "owned", ownedAttributesFromJson);
    p.ownsEffects = json::forgiving(o, "ownsEffects", p.ownsEffects, json::toBool);
    // The value type is spelled out because a function template cannot be passed on without
    // choosing its instantiation.
    p.ownedBackdrops = json::forgiving(o, "ownedBackdrops", std::vector<BackdropTarget>{}, presetTargetsFromJson<Value>);
    p.types = typesOf(o);
    p.fadeSeconds = json::forgiving(o, "fadeSeconds", p.fadeSeconds, json::toDouble);
    p.madeFromSceneID = json::optionalForgiving(o, "madeFromSceneID", json::toUuid);
    return p;
}

}  // namespace

QJsonValue toJson(const LightPreset& p) {
    QJsonObject o{
        {"id", json::fromUuid(p.id)},
        {"name", p.name},
        {"look", toJson(p.look)},
        {"ownsEffects", p.ownsEffects},
        {"ownedBackdrops", json::writeList(p.ownedBackdrops, [](const BackdropTarget& t) { return toJson(t); })},
        {"types", json::writeList(p.types, [](SceneType t) { return toJson(t); })},
        {"fadeSeconds", p.fadeSeconds},
    };
    json::putOptional(o, "parentID", p.parentID, json::fromUuid);
    json::putOptional(o, "owned", p.owned, ownedAttributesToJson);
    json::putOptional(o, "madeFromSceneID", p.madeFromSceneID, json::fromUuid);
    return o;
}

LightPreset lightPresetFromJson(const QJsonValue& v) { return readPreset(v); }
LightPreset lightPresetFromJson(const json::FastValue& v) { return readPreset(v); }

// Keys are written in sorted order, the order in which QJsonObject keeps them, so both routes list
// them alike. A new key goes in at its sorted place, as owned comes before ownedBackdrops and that
// before ownsEffects.
void writeJson(json::Writer& w, const LightPreset& p) {
    w.beginObject();
    w.key("fadeSeconds");
    w.number(p.fadeSeconds);
    w.key("id");
    w.uuid(p.id);
    w.key("look");
    writeJson(w, p.look);
    if (p.madeFromSceneID) {
        w.key("madeFromSceneID");
        w.uuid(*p.madeFromSceneID);
    }
    w.key("name");
    w.string(p.name);
    if (p.owned) {
        w.key("owned");
        w.value(ownedAttributesToJson(*p.owned));
    }
    w.key("ownedBackdrops");
    w.beginArray();
    for (const BackdropTarget& t : p.ownedBackdrops) w.value(toJson(t));
    w.endArray();
    w.key("ownsEffects");
    w.boolean(p.ownsEffects);
    if (p.parentID) {
        w.key("parentID");
        w.uuid(*p.parentID);
    }
    w.key("types");
    w.beginArray();
    for (SceneType t : p.types) w.value(toJson(t));
    w.endArray();
    w.endObject();
}

}  // namespace lumora
