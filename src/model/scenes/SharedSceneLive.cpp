/*
 * Turns the controller's live state into a struct and back. Fields are read independently of each
 * other, so a lineage that fails to read leaves the rest intact. Members that can't be had stay
 * unset, and nothing is filled in from the scene list here.
 */
#include "model/scenes/SharedSceneLive.h"

#include "model/json/Json.h"
#include "model/json/SharedJson.h"

namespace lumora {

using namespace sharedjson;

SharedSceneLive sharedSceneLiveFromJson(const QJsonValue& v) {
    if (!v.isObject()) json::fail(QStringLiteral("The live state is not an object"));
    const QJsonObject o = v.toObject();
    SharedSceneLive live;
    live.showID = text(o, "showID");
    live.revision = integer(o, "revision");
    live.sceneID = text(o, "sceneID");
    live.sceneName = text(o, "sceneName");
    // Unset and empty differ here: an absent lineage stays unset, while one that reads is stored
    // even when its name is empty.
    if (const QJsonValue lineage = o.value(QLatin1String("lineage")); lineage.isString() || lineage.isObject()) {
        try {
            live.lineage = sceneLineageKeyFromJson(lineage);
        } catch (const std::exception&) {
            live.lineage.reset();
        }
    }
    live.type = sceneTypeFromText(text(o, "type"));
    // Any object counts as a part, with empty text for whatever it lacks, so a set part doesn't
    // promise a usable id.
    if (const QJsonValue part = o.value(QLatin1String("part")); part.isObject()) {
        const QJsonObject p = part.toObject();
        live.part = SharedLivePart{text(p, "id").value_or(QString()), text(p, "name").value_or(QString()),
                                   text(p, "parentID").value_or(QString())};
    }
    live.nextID = text(o, "nextID");
    live.startedAt = number(o, "startedAt");
    live.sceneStartedAt = number(o, "sceneStartedAt");
    live.fade = number(o, "fade");
    live.bpm = number(o, "bpm");
    return live;
}

QJsonObject toJson(const SharedSceneLive& live) {
    QJsonObject o;
    putIfSet(o, "showID", live.showID);
    putIfSet(o, "revision", live.revision);
    putIfSet(o, "sceneID", live.sceneID);
    putIfSet(o, "sceneName", live.sceneName);
    // The optional must be checked before its members are reached; the object has the same two
    // members the reader looks up.
    if (live.lineage)
        o.insert(QLatin1String("lineage"), QJsonObject{{"name", live.lineage->name}, {"occurrence", live.lineage->occurrence}});
    if (live.type) o.insert(QLatin1String("type"), toJson(*live.type));
    // All three texts are written even when empty, so a part that is set reads back as set.
    if (live.part)
        o.insert(QLatin1String("part"),
                 QJsonObject{{"id", live.part->id}, {"name", live.part->name}, {"parentID", live.part->parentID}});
    putIfSet(o, "nextID", live.nextID);
    putIfSet(o, "startedAt", live.startedAt);
    putIfSet(o, "sceneStartedAt", live.sceneStartedAt);
    putIfSet(o, "fade", live.fade);
    putIfSet(o, "bpm", live.bpm);
    return o;
}

}  // namespace lumora
