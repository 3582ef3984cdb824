/*
 * Converts a scene to and from JSON and tells whether it goes by a requested name. Reading starts
 * from a default scene and fills it key by key, so the scene's own initial values serve as
 * fallbacks for several keys. Which helper reads a key decides how a bad value is treated, so
 * changing the helper changes which files load.
 */
#include "model/VazarIcene.h"

#include <QJsonArray>
#include <QJsonObject>

#include "model/Json.h"
#include "model/SceneNames.h"

namespace lumora {

bool VazarIcene::answers(const QString& requested) const {
    // The request is normalized once and then compared with the name and each link, so case and
    // outer blanks do not count and a link works as a further name.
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
    // From here on the members are optional and each needs its own converter.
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

// An absent key gives no type and leaves no note. A key that is there but names no known type also
// gives none, but is noted as dropped, so the rest of the scene still loads.
std::optional<SceneType> sceneTypeOf(const QJsonObject& o) {
    if (!json::has(o, "sceneType")) return std::nullopt;
    const QJsonValue v = o.value("sceneType");
    // A value that is not a string is looked up as missing text, so both cases go through the same
    // test below.
    const auto type = sceneTypeFromText(v.isString() ? std::optional(v.toString()) : std::nullopt);
    if (!type) json::noteDropped(QStringLiteral("sceneType"), QStringLiteral("names no scene type"));
    return type;
}

std::vector<BackdropTarget> iceneTargetsFromJson(const QJsonValue& v) { return json::list(v, backdropTargetFromJson); }
std::vector<QString> iceneTextsFromJson(const QJsonValue& v) { return json::list(v, json::toString); }

}  // namespace

VazarIcene vazarIceneFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    VazarIcene s;
    // The fallback id is made anew on each call, so a scene stored without an id gets a different
    // one each time it is read.
    s.id = json::strict(o, "id", QUuid::createUuid(), json::toUuid);
    // The fallback is the value that the default scene already holds.
    s.name = json::strict(o, "name", s.name, json::toString);
    s.look = json::strict(o, "look", LookState{}, lookStateFromJson);
    s.fadeSeconds = json::strict(o, "fadeSeconds", s.fadeSeconds, json::toDouble);
    s.links = json::strict(o, "links", std::vector<QString>{}, iceneTextsFromJson);
    s.bpm = json::optional(o, "bpm", json::toDouble);
    s.parentID = json::optional(o, "parentID", json::toUuid);
    s.moveInBlack = json::strict(o, "moveInBlack", s.moveInBlack, json::toBool);
    s.owned = json::optionalForgiving(o, "owned", ownedAttributesFromJson);
    s.ownsEffects = json::strict(o, "ownsEffects", s.ownsEffects, json::toBool);
    s.ownedBackdrops = json::forgiving(o, "ownedBackdrops", std::vector<BackdropTarget>{}, iceneTargetsFromJson);
    s.haze = json::optionalForgiving(o, "haze", sceneHazeFromJson);
    s.sourceID = json::optionalForgiving(o, "sourceID", json::toString);
    // Has its own reader because unknown text has to be noted with its own message.
    s.sceneType = sceneTypeOf(o);
    s.presetID = json::optionalForgiving(o, "presetID", json::toUuid);
    s.lineage = json::optionalForgiving(o, "lineage", sceneLineageKeyFromJson);
    return s;
}

}  // namespace lumora
