/*
 * Writes a light preset as JSON and reads it back. Reading is strict about the id, name and look,
 * where a bad value fails the whole preset. The remaining fields are forgiving: a bad value gives
 * way to a fallback and is noted in the open ReadReport, if there is one.
 */
#include "model/LightPreset.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>

#include "model/Json.h"

namespace lumora {
namespace {

// One bad target fails the whole list, so lightPresetFromJson then falls back to no backdrops at
// all.
std::vector<BackdropTarget> targetsFromJson(const QJsonValue& v) { return json::list(v, backdropTargetFromJson); }

// Exact case names only; other texts are dropped. Anything but a list of texts gives no types.
std::vector<SceneType> typesOf(const QJsonObject& o) {
    if (!json::has(o, "types")) return {};
    // Stays open to the end of the function, so that notes made with an empty key read types or
    // types[2].
    json::KeyScope scope(QStringLiteral("types"));
    const QJsonValue v = o.value("types");
    const QJsonArray texts = v.toArray();
    // toArray turns anything but a list into an empty array, for which all_of is true; the isArray
    // test is what catches that case.
    const bool allTexts = v.isArray() && std::all_of(texts.begin(), texts.end(), [](const QJsonValue& t) { return t.isString(); });
    if (!allTexts) {
        json::noteDropped({}, QStringLiteral("is not a list of texts"));
        return {};
    }
    std::vector<SceneType> types;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Order and repeats are kept. If only the second of two names is unknown, the first is
        // returned and types[1] is reported.
        if (const auto type = json::enumFromName(texts.at(i).toString(), sceneTypeNames)) {
            types.push_back(*type);
        } else {
            json::KeyScope index(i);
            json::noteDropped({}, QStringLiteral("names no scene type"));
        }
    }
    return types;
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
    // These three keys are left out when unset, and a missing key reads back as unset.
    json::putOptional(o, "parentID", p.parentID, json::fromUuid);
    json::putOptional(o, "owned", p.owned, ownedAttributesToJson);
    json::putOptional(o, "madeFromSceneID", p.madeFromSceneID, json::fromUuid);
    return o;
}

LightPreset lightPresetFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    LightPreset p;
    // A preset stored without an id gets a fresh one on each read, so reading the same JSON twice
    // gives two different ids.
    p.id = json::strict(o, "id", QUuid::createUuid(), json::toUuid);
    p.name = json::strict(o, "name", p.name, json::toString);
    p.look = json::strict(o, "look", LookState{}, lookStateFromJson);
    p.parentID = json::optionalForgiving(o, "parentID", json::toUuid);
    p.owned = json::optionalForgiving(o, "owned", ownedAttributesFromJson);
    p.ownsEffects = json::forgiving(o, "ownsEffects", p.ownsEffects, json::toBool);
    p.ownedBackdrops = json::forgiving(o, "ownedBackdrops", std::vector<BackdropTarget>{}, targetsFromJson);
    p.types = typesOf(o);
    p.fadeSeconds = json::forgiving(o, "fadeSeconds", p.fadeSeconds, json::toDouble);
    p.madeFromSceneID = json::optionalForgiving(o, "madeFromSceneID", json::toUuid);
    return p;
}

}  // namespace lumora
