/*
 * Carries out the scene requests: save what's live as a scene, recall a scene, and go back to a
 * snapshot. Each action checks the request body first, then has the store or ControlScenes make
 * the change, and answers with a small JSON object. A request that can't be met throws Failure
 * with a sentence for the caller. Scenes are found by name without regard to case or outer blanks.
 */
#include <algorithm>
#include <set>

#include <QJsonArray>
#include <QStringList>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "control/LumoraAPI.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

namespace {

QString looseName(const QString& name) { return name.trimmed().toLower(); }

// The first match wins. The pointer leads into the store's own list, so callers copy the id and
// name out before a call that can change scenes.
const VazarIcene* sceneNamed(const ShowStore& store, const QString& name) {
    const QString wanted = looseName(name);
    for (const VazarIcene& scene : store.show().scenes)
        if (looseName(scene.name) == wanted) return &scene;
    return nullptr;
}

// Nothing has changed yet: a store without scene operations cannot do the rest.
void needScenes(const ControlScenes& scenes) {
    if (!scenes.changesScenes()) throw Failure(QStringLiteral("not ready"));
}

}  // namespace

QJsonObject saveScene(ShowStore& store, ControlScenes& scenes, const QJsonObject& body) {
    const QJsonValue nameValue = body.value("name");
    // Blanks only at the ends: a name's inner line breaks are the caller's.
    const QString name = nameValue.isString() ? nameValue.toString().trimmed() : QString();
    if (name.isEmpty()) throw Failure(QStringLiteral("Give the scene a name."));
    std::vector<QString> links;
    if (body.value("links").isArray()) {
        const QJsonArray list = body.value("links").toArray();
        // Links are taken whole or not at all: one entry that isn't text leaves the list empty.
        const bool allTexts = std::all_of(list.begin(), list.end(), [](const QJsonValue& v) { return v.isString(); });
        if (allTexts)
            for (const QJsonValue& v : list) links.push_back(v.toString());
    }
    const VazarIcene* existing = sceneNamed(store, name);
    if (!existing) {
        needScenes(scenes);
        scenes.saveLiveAsScene(store, name, links);
        // The scene just saved is reached through activeSceneID, and a copy of it is changed and
        // handed back. A fade of 90 is stored as 60, and -3 as 0.
        if (const auto fade = number(body.value("fade")); fade && store.show().activeSceneID) {
            if (const VazarIcene* made = store.scene(*store.show().activeSceneID)) {
                VazarIcene changed = *made;
                changed.fadeSeconds = std::clamp(*fade, 0.0, 60.0);
                scenes.updateScene(store, changed);
            }
        }
        return {{"saved", name}};
    }
    const QString storedName = existing->name;
    // Only the JSON value true counts, not 1 or the text "true". The refusal comes before anything
    // is recorded.
    if (body.value("replace") != QJsonValue(true))
        throw Failure(QStringLiteral("There's a scene “%1” already. Send replace: true to write what's on stage into it.")
                          .arg(storedName));
    needScenes(scenes);
    const QUuid id = existing->id;
    scenes.recordIntoScene(store, id);
    if (!links.empty()) {
        if (const VazarIcene* recorded = store.scene(id)) {
            VazarIcene changed = *recorded;
            // New links are added to the scene's own; the set drops duplicates and leaves them
            // sorted: b, a plus a, c becomes a, b, c.
            std::set<QString> all(changed.links.begin(), changed.links.end());
            all.insert(links.begin(), links.end());
            changed.links.assign(all.begin(), all.end());
            scenes.updateScene(store, changed);
        }
    }
    return {{"updated", storedName}};
}

QJsonObject recallScene(ShowStore& store, ControlScenes& scenes, const QJsonObject& body) {
    const QJsonValue textValue = body.value("scene");
    const QString text = textValue.isString() ? textValue.toString() : QString();
    const VazarIcene* found = textValue.isString() ? sceneNamed(store, text) : nullptr;
    // A scene's own name goes before what other scenes answer to, so this second search runs only
    // when no name matched.
    if (!found && textValue.isString()) {
        for (const VazarIcene& scene : store.show().scenes)
            if (scene.answers(text)) {
                found = &scene;
                break;
            }
    }
    if (!found) {
        QStringList names;
        for (const VazarIcene& scene : store.show().scenes) names << scene.name;
        throw Failure(QStringLiteral("No lighting scene “%1”. Scenes: %2.").arg(text, names.join(QStringLiteral(", "))));
    }
    needScenes(scenes);
    const QUuid id = found->id;
    const QString name = found->name;
    const double ownFade = found->fadeSeconds;
    const std::optional<double> fade = number(body.value("fade"));
    // Taken before the recall, so that restoring it brings back the look the recall replaced.
    const QString before = store.pushSnapshot();
    scenes.recallScene(store, id, fade);
    const QString after = store.pushSnapshot();
    return {{"recalled", name}, {"fade", fade.value_or(ownFade)}, {"snapshot_before", before}, {"snapshot_after", after}};
}

QJsonObject restoreSnapshot(ShowStore& store, const QJsonObject& body) {
    const QJsonValue id = body.value("snapshot");
    const double fade = number(body.value("fade")).value_or(1);
    // The store isn't asked unless the id is text; without a fade the restore takes 1.
    if (!id.isString() || !store.restoreSnapshot(id.toString(), fade))
        throw Failure(QStringLiteral("That snapshot is gone (Lumora keeps the last 100, and forgets them when it quits)."));
    return {{"restored", id.toString()}};
}

}  // namespace lumora::LumoraAPI
