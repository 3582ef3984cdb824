/*
 * Turns what a controller sends into calls on the show store, and turns the store's copy of the
 * controller's list back into JSON for reports. A received list is read by listFromBody, whichever
 * of its three shapes it has, and kept by the store. Cues go to the store as requests, and
 * listStatus and orvaneScenes later read the kept list and ask the store how each scene on it is
 * answered. The class holds no state of its own, so the order of calls matters only through the
 * ShowStore passed in.
 */
#include "control/StoreControlScenes.h"

#include <algorithm>

#include <QStringList>

#include "model/json/Json.h"
#include "model/scenes/SceneType.h"
#include "model/scenes/SharedSceneList.h"
#include "model/scenes/SharedSceneLive.h"
#include "model/scenes/SharedShowTiming.h"
#include "store/FadeBounds.h"
#include "store/OrvaneLook.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Seconds between the Unix epoch and the show's dates' reference, 1 January 2001.
constexpr double scenesUnixToShowDate = 978307200;

// Shifts the store's Unix time to the show's scale: a Unix time of 978307260 becomes 60.
Date scenesNow(const ShowStore& store) { return Date{store.unixNow() - scenesUnixToShowDate}; }

// A member the controller sent, decoded; none when it is missing or does not decode.
template <class Decode>
auto decodedMember(const QJsonObject& body, const char* key, Decode decode) -> std::optional<decltype(decode(QJsonValue()))> {
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // A member that does not decode is dropped on its own, so the rest of the request still
    // counts. Only JsonError is caught; another exception goes on to the caller.
    try {
        return decode(value);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// "list" as a whole list, else the older "scenes" rows, else plain "names"; none when none of them is usable.
std::optional<SharedSceneList> listFromBody(const QJsonObject& body) {
    // A "list" that is there but does not decode falls through to the older shapes, so a body
    // carrying several of them can still give a list.
    if (auto list = decodedMember(body, "list", sharedSceneListFromJson)) return list;
    if (const QJsonValue rows = body.value(QLatin1String("scenes")); rows.isArray()) {
        const QJsonArray array = rows.toArray();
        // One row that is not an object rules out the whole array and "names" is tried next, while
        // an object that legacyRowFromJson turns down is only skipped. An empty array passes this
        // test and gives a list made from no rows.
        if (std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); })) {
            std::vector<SharedSceneList::LegacyRow> kept;
            for (const QJsonValue& v : array)
                if (auto row = legacyRowFromJson(v)) kept.push_back(std::move(*row));
            return SharedSceneList::fromLegacyRows(kept);
        }
    }
    if (const QJsonValue names = body.value(QLatin1String("names")); names.isArray()) {
        const QJsonArray array = names.toArray();
        if (std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); })) {
            // Empty names are left out: "A", "", "B" gives a list made from two names.
            QStringList kept;
            for (const QJsonValue& v : array)
                if (!v.toString().isEmpty()) kept << v.toString();
            return SharedSceneList::fromNames(kept);
        }
    }
    return std::nullopt;
}

QString lookWord(OrvaneLook::Kind kind) {
    switch (kind) {
    case OrvaneLook::Kind::own: return QStringLiteral("own");
    case OrvaneLook::Kind::sameAs: return QStringLiteral("same");
    case OrvaneLook::Kind::linked: return QStringLiteral("linked");
    case OrvaneLook::Kind::preset: return QStringLiteral("preset");
    case OrvaneLook::Kind::none: return QStringLiteral("none");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return QStringLiteral("none");
}

}  // namespace

std::optional<SceneTaken> StoreControlScenes::takeScene(ShowStore& store, const SceneCue& cue) {
    ShowStore::CueRequest request;
    request.name = cue.name;
    request.id = cue.id;
    request.parent = cue.parent;
    request.parentID = cue.parentID;
    request.type = sceneTypeFromText(cue.type);
    request.bpm = cue.bpm;
    request.fade = cue.fade;
    // The cue's live part is wrapped in an object so that decodedMember can treat it like other
    // members: if it does not decode, the cue is still followed, without it.
    if (!cue.live.isEmpty()) request.live = decodedMember(QJsonObject{{"live", cue.live}}, "live", sharedSceneLiveFromJson);
    request.at = scenesNow(store);

    SceneTaken taken;
    if (const auto answering = store.followCue(request)) {
        // With no scene answering, the name comes from the preset of the store's last cue,
        // provided that preset can still be found.
        taken.matched = answering->name;
    } else if (const auto& last = store.lastCue(); last && last->presetID) {
        if (const LightPreset* preset = store.preset(*last->presetID)) taken.matched = preset->name + QStringLiteral(" preset");
    }
    taken.following = store.followsOrvane();
    return taken;
}

// A body without a usable list gives a default receipt rather than none and leaves the store
// untouched, its timing included. With a usable list, a missing or unreadable "timing" is passed
// to the store as none.
std::optional<SceneListReceipt> StoreControlScenes::receiveScenes(ShowStore& store, const QJsonObject& body) {
    const auto list = listFromBody(body);
    if (!list) return SceneListReceipt{};
    const int count = int(list->scenes.size());
    const int revision = list->revision;
    store.receiveOrvaneList(*list, scenesNow(store));
    // The store tells its observers only when the timing differs from what it holds.
    store.setOrvaneTiming(decodedMember(body, "timing", sharedShowTimingFromJson));
    return SceneListReceipt{true, count, revision};
}

void StoreControlScenes::saveLiveAsScene(ShowStore& store, const QString& name, const std::vector<QString>& links) {
    store.saveLiveAsScene(name, links);
}

void StoreControlScenes::recordIntoScene(ShowStore& store, const QUuid& scene) { store.recordIntoScene(scene); }

void StoreControlScenes::updateScene(ShowStore& store, const VazarIcene& scene) { store.updateScene(scene); }

// A fade that was given is bounded first; one that was not stays none, so the store can tell the
// two apart.
void StoreControlScenes::recallScene(ShowStore& store, const QUuid& scene, std::optional<double> fade) {
    store.takeScene(scene, fade ? std::optional<double>(fades::bounded(*fade)) : std::nullopt);
}

bool StoreControlScenes::modifiedSinceRecall(const ShowStore& store) const { return store.modifiedSinceRecall(); }

std::optional<std::pair<QJsonObject, QJsonArray>> StoreControlScenes::listStatus(const ShowStore& store) const {
    const auto& list = store.orvaneList();
    if (!list) return std::nullopt;
    const auto& heard = store.orvaneHeardAt();
    // A controller never heard from counts as away. The limit itself does not: heard at 100, it is
    // still present at 130 and away at 130.5.
    const bool away = !heard || scenesNow(store).seconds - heard->seconds > awayAfterSeconds;
    const QJsonObject summary{{"revision", list->revision},
                              {"show", list->show ? QJsonValue(list->show->name) : QJsonValue()},
                              {"scenes", int(list->scenes.size())},
                              {"away", away}};
    QJsonArray looks;
    for (const SharedScene& shared : list->scenes) {
        const OrvaneLook look = store.orvaneLook(shared);
        QJsonObject entry{{"id", shared.id}, {"name", shared.name}, {"look", lookWord(look.kind)}};
        switch (look.kind) {
        case OrvaneLook::Kind::own:
        case OrvaneLook::Kind::sameAs:
        case OrvaneLook::Kind::linked:
            // The kind can name a scene that the look does not hold; the entry then carries only
            // the word under "look".
            if (look.scene) entry.insert("scene", look.scene->name);
            break;
        case OrvaneLook::Kind::preset:
            if (look.preset) entry.insert("preset", look.preset->name);
            break;
        case OrvaneLook::Kind::none: break;
        }
        looks.append(entry);
    }
    return std::pair{summary, looks};
}

// Without a list this gives an empty array, where listStatus gives none. Here the kind chooses the
// key the name goes under, instead of being written as a word.
QJsonArray StoreControlScenes::orvaneScenes(const ShowStore& store) const {
    QJsonArray scenes;
    const auto& list = store.orvaneList();
    if (!list) return scenes;
    for (const SharedScene& shared : list->scenes) {
        QJsonObject entry{{"name", shared.name}};
        if (shared.type) entry.insert("type", toJson(*shared.type));
        const OrvaneLook look = store.orvaneLook(shared);
        // A missing scene is written as null rather than left out, so the key still tells the kind
        // of look.
        const auto sceneName = [&] { return look.scene ? QJsonValue(look.scene->name) : QJsonValue(); };
        switch (look.kind) {
        case OrvaneLook::Kind::own: entry.insert("look", sceneName()); break;
        case OrvaneLook::Kind::sameAs: entry.insert("shares_look_of", sceneName()); break;
        case OrvaneLook::Kind::linked: entry.insert("answered_by", sceneName()); break;
        case OrvaneLook::Kind::preset:
            entry.insert("follows_preset", look.preset ? QJsonValue(look.preset->name) : QJsonValue());
            break;
        case OrvaneLook::Kind::none: entry.insert("look", QJsonValue()); break;
        }
        scenes.append(entry);
    }
    return scenes;
}

}  // namespace lumora
