/*
 * Reads, builds, searches and writes the controller's scene list. Reading goes from the list down
 * through scenes to their parts and links; a reader reports trouble by throwing, and the level
 * above decides what is lost, which is one array element or one link instead of the whole list.
 * Lineages depend on the neighbouring scenes, so they are filled once all scenes are read. Older
 * rows take a path of their own: they are read one by one, then sorted into scenes and parts.
 */
#include "model/scenes/SharedSceneList.h"

#include <set>

#include <QJsonArray>

#include "model/json/Json.h"
#include "model/scenes/SceneNames.h"
#include "model/json/SharedJson.h"

namespace lumora {

using namespace sharedjson;

namespace {

// The thrown error carries the caller's word for the value, so a dropped element can be told from
// another in the notes.
QJsonObject objectOrFail(const QJsonValue& v, const char* what) {
    if (!v.isObject()) json::fail(QStringLiteral("%1 is not an object").arg(QLatin1String(what)));
    return v.toObject();
}

QString requiredText(const QJsonObject& o, const char* key) {
    const std::optional<QString> v = text(o, key);
    if (!v) json::fail(QStringLiteral("\"%1\" is missing or not text").arg(QLatin1String(key)));
    // Dereferencing here relies on json::fail throwing.
    return *v;
}

// The elements that read, in order; the others are dropped.
template <class T, class Read>
std::vector<T> readable(const QJsonValue& v, Read read) {
    std::vector<T> out;
    // A missing or non-array value reads as an empty list, so a scene needs no "parts" member.
    if (!v.isArray()) return out;
    for (const QJsonValue& element : v.toArray()) {
        // The try sits inside the loop so that a failing element costs only itself and the ones
        // after it are still read.
        try {
            out.push_back(read(element));
        } catch (const std::exception& e) {
            json::noteDropped({}, e);
        }
    }
    return out;
}

}  // namespace

// The pointer leads into this scene's parts, so it lasts only until that vector changes or the
// scene goes away.
const SharedScenePart* SharedScene::partNamed(const QString& name) const {
    const QString wanted = SceneNames::normalized(name);
    for (const SharedScenePart& p : parts) {
        const QString mine = SceneNames::normalized(p.name);
        // A blank part name is passed over, so a blank wanted name finds nothing.
        if (!mine.isEmpty() && mine == wanted) return &p;
    }
    return nullptr;
}

// When ids repeat, the first scene wins. The pointer leads into scenes and must not be kept across
// a change to that vector.
const SharedScene* SharedSceneList::scene(const std::optional<QString>& id) const {
    if (!id) return nullptr;
    for (const SharedScene& s : scenes)
        if (s.id == *id) return &s;
    return nullptr;
}

// Gives the scene that holds the part, not the part; an id that belongs to a scene itself isn't
// looked at.
const SharedScene* SharedSceneList::sceneContainingPart(const std::optional<QString>& id) const {
    if (!id) return nullptr;
    for (const SharedScene& s : scenes)
        for (const SharedScenePart& p : s.parts)
            if (p.id == *id) return &s;
    return nullptr;
}

// Since == also compares revisions, comparing two such copies tells whether anything besides the
// revision differs.
SharedSceneList SharedSceneList::withoutRevision() const {
    SharedSceneList copy = *this;
    copy.revision = 0;
    return copy;
}

// Names are taken from all scenes, also those that already have a lineage, so keys[i] lines up
// with scenes[i] and the counts reflect true places. With three scenes named "Song" where only the
// second brought a lineage, the first gets occurrence 0 and the third gets 2.
void SharedSceneList::fillLineages() {
    QStringList names;
    for (const SharedScene& s : scenes) names << s.name;
    const std::vector<SceneLineageKey> keys = SceneNames::lineageKeys(names);
    // A lineage that came with a name is kept even if its count differs from the scene's place.
    for (size_t i = 0; i < scenes.size(); ++i)
        if (SceneNames::normalized(scenes[i].lineage.name).isEmpty()) scenes[i].lineage = keys[i];
}

SharedSceneList SharedSceneList::fromLegacyRows(const std::vector<LegacyRow>& rows) {
    // Ids are gathered before any row is sorted, because a part's row may come ahead of its
    // parent's.
    std::set<QString> ids;
    for (const LegacyRow& r : rows)
        if (r.id) ids.insert(*r.id);
    // A parent id that no row carries doesn't make a part, so such a row becomes a scene of its
    // own.
    const auto isPart = [&](const LegacyRow& r) { return r.parentID && ids.contains(*r.parentID); };
    // Points into rows, which stays unchanged for the whole call.
    std::vector<const LegacyRow*> top;
    for (const LegacyRow& r : rows)
        if (!isPart(r)) top.push_back(&r);
    // Only top rows are counted, so a part named like a scene doesn't shift that scene's
    // occurrence.
    QStringList names;
    for (const LegacyRow* r : top) names << r->name;
    const std::vector<SceneLineageKey> keys = SceneNames::lineageKeys(names);

    SharedSceneList list;
    for (size_t i = 0; i < top.size(); ++i) {
        const LegacyRow& r = *top[i];
        SharedScene s;
        if (r.id) {
            s.id = *r.id;
        } else {
            // An id is made from the lineage key: rows "Song" and "song" without ids become
            // "name:song" and "name:song #2". Reordering rows of the same name therefore swaps
            // their ids.
            s.id = QStringLiteral("name:") + keys[i].name;
            if (keys[i].occurrence > 0) s.id += QStringLiteral(" #") + QString::number(keys[i].occurrence + 1);
        }
        s.name = r.name;
        // The place among the scenes, with part rows not counted.
        s.order = int(i);
        s.lineage = keys[i];
        s.type = sceneTypeFromText(r.type);
        s.bpm = r.bpm;
        list.scenes.push_back(std::move(s));
    }
    // A second pass, since the scenes must all exist before parts can be attached; parts keep
    // their row order within a scene.
    for (const LegacyRow& r : rows) {
        if (!r.id || !isPart(r)) continue;
        for (SharedScene& s : list.scenes)
            if (s.id == *r.parentID) {
                s.parts.push_back({*r.id, r.name, r.bpm});
                // Stops at the first scene with that id, so a part is attached once even when
                // scene ids repeat.
                break;
            }
    }
    return list;
}

// Rows without ids or parents all turn into scenes, with ids made from their names.
SharedSceneList SharedSceneList::fromNames(const QStringList& names) {
    std::vector<LegacyRow> rows;
    for (const QString& n : names) rows.push_back({std::nullopt, n, std::nullopt, std::nullopt, std::nullopt});
    return fromLegacyRows(rows);
}

// Neither id nor name is required here; a missing one reads as empty text.
SharedShowInfo sharedShowInfoFromJson(const QJsonValue& v) {
    const QJsonObject o = objectOrFail(v, "show");
    SharedShowInfo s;
    s.id = text(o, "id").value_or(QString());
    s.name = text(o, "name").value_or(QString());
    s.kind = text(o, "kind");
    s.planID = text(o, "planID");
    s.serviceTypeID = text(o, "serviceTypeID");
    s.planDate = text(o, "planDate");
    return s;
}

SharedScenePart sharedScenePartFromJson(const QJsonValue& v) {
    const QJsonObject o = objectOrFail(v, "part");
    // Only the id can make an object fail; a missing name becomes empty text and a missing tempo
    // stays unset.
    return {requiredText(o, "id"), text(o, "name").value_or(QString()), number(o, "bpm")};
}

SharedContentLink sharedContentLinkFromJson(const QJsonValue& v) {
    const QJsonObject o = objectOrFail(v, "contentLink");
    SharedContentLink l;
    l.itemID = requiredText(o, "itemID");
    // The fallbacks for kind and enabled repeat the struct's own defaults, so both must be changed
    // together.
    l.kind = text(o, "kind").value_or(QStringLiteral("song"));
    l.name = text(o, "name").value_or(QString());
    l.arrangement = text(o, "arrangement");
    l.enabled = flag(o, "enabled").value_or(true);
    return l;
}

SharedScene sharedSceneFromJson(const QJsonValue& v) {
    const QJsonObject o = objectOrFail(v, "scene");
    SharedScene s;
    s.id = requiredText(o, "id");
    s.name = text(o, "name").value_or(QString());
    // An unknown type reads as none and the scene is kept.
    s.type = sceneTypeFromText(text(o, "type"));
    s.order = integer(o, "order").value_or(0);
    // Any other kind of value leaves the lineage empty, which marks the scene for fillLineages.
    if (const QJsonValue lineage = o.value(QLatin1String("lineage")); lineage.isString() || lineage.isObject()) {
        try {
            s.lineage = sceneLineageKeyFromJson(lineage);
        } catch (const std::exception&) {
            // A lineage that fails to read is treated like a missing one and gets filled from the
            // scene's place.
            s.lineage = {};
        }
    }
    s.symbol = text(o, "symbol");
    s.planItemID = text(o, "planItemID");
    s.planPosition = text(o, "planPosition");
    s.lengthSeconds = integer(o, "lengthSeconds");
    s.key = text(o, "key");
    s.bpm = number(o, "bpm");
    s.subtitle = text(o, "subtitle");
    s.lead = text(o, "lead");
    if (const QJsonValue link = o.value(QLatin1String("contentLink")); link.isObject()) {
        // A link without its "itemID" throws; caught here, it costs the link and not the scene.
        try {
            s.contentLink = sharedContentLinkFromJson(link);
        } catch (const std::exception&) {
            s.contentLink.reset();
        }
    }
    s.parts = readable<SharedScenePart>(o.value(QLatin1String("parts")), sharedScenePartFromJson);
    return s;
}

SharedSceneList sharedSceneListFromJson(const QJsonValue& v) {
    const QJsonObject o = objectOrFail(v, "The scene list");
    SharedSceneList list;
    list.version = integer(o, "version").value_or(1);
    list.revision = integer(o, "revision").value_or(0);
    list.source = text(o, "source").value_or(QStringLiteral("Orvane"));
    // Being an object is checked first, so a show of another kind is skipped instead of failing
    // the list.
    if (const QJsonValue show = o.value(QLatin1String("show")); show.isObject()) list.show = sharedShowInfoFromJson(show);
    list.scenes = readable<SharedScene>(o.value(QLatin1String("scenes")), sharedSceneFromJson);
    // Must come after the scenes are read, as the counts depend on the final list; dropped scenes
    // are not counted.
    list.fillLineages();
    return list;
}

// Reports an unusable row by giving none instead of throwing. The type stays raw text here and is
// parsed in fromLegacyRows.
std::optional<SharedSceneList::LegacyRow> legacyRowFromJson(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    const std::optional<QString> name = text(o, "name");
    if (!name || name->isEmpty()) return std::nullopt;
    return SharedSceneList::LegacyRow{text(o, "id"), *name, text(o, "parentID"), number(o, "bpm"), text(o, "type")};
}

QJsonObject toJson(const SharedShowInfo& show) {
    QJsonObject o{{"id", show.id}, {"name", show.name}};
    putIfSet(o, "kind", show.kind);
    putIfSet(o, "planID", show.planID);
    putIfSet(o, "serviceTypeID", show.serviceTypeID);
    putIfSet(o, "planDate", show.planDate);
    return o;
}

QJsonObject toJson(const SharedScenePart& part) {
    QJsonObject o{{"id", part.id}, {"name", part.name}};
    putIfSet(o, "bpm", part.bpm);
    return o;
}

QJsonObject toJson(const SharedContentLink& link) {
    QJsonObject o{{"itemID", link.itemID}, {"kind", link.kind}, {"name", link.name}, {"enabled", link.enabled}};
    putIfSet(o, "arrangement", link.arrangement);
    return o;
}

QJsonObject toJson(const SharedScene& scene) {
    QJsonArray parts;
    for (const SharedScenePart& p : scene.parts) parts.append(toJson(p));
    QJsonObject o{{"id", scene.id},
                  {"name", scene.name},
                  {"order", scene.order},
                  {"lineage", QJsonObject{{"name", scene.lineage.name}, {"occurrence", scene.lineage.occurrence}}},
                  {"parts", parts}};
    if (scene.type) o.insert(QLatin1String("type"), toJson(*scene.type));
    putIfSet(o, "symbol", scene.symbol);
    putIfSet(o, "planItemID", scene.planItemID);
    putIfSet(o, "planPosition", scene.planPosition);
    putIfSet(o, "lengthSeconds", scene.lengthSeconds);
    putIfSet(o, "key", scene.key);
    putIfSet(o, "bpm", scene.bpm);
    putIfSet(o, "subtitle", scene.subtitle);
    putIfSet(o, "lead", scene.lead);
    if (scene.contentLink) o.insert(QLatin1String("contentLink"), toJson(*scene.contentLink));
    return o;
}

QJsonObject toJson(const SharedSceneList& list) {
    QJsonArray scenes;
    for (const SharedScene& s : list.scenes) scenes.append(toJson(s));
    // Writes the version the list holds, not currentVersion: a list read with version 2 goes out
    // as 2.
    QJsonObject o{{"version", list.version}, {"revision", list.revision}, {"source", list.source}, {"scenes", scenes}};
    if (list.show) o.insert(QLatin1String("show"), toJson(*list.show));
    return o;
}

}  // namespace lumora
