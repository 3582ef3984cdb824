/*
 * Works out which row of a running order is active, which comes next and how the rows appear on a
 * timeline. RunOfShow merges an external scene list with the show's own scenes: build lays out the
 * rows, finds the scene on air, then the active row, and from that the next scene, each step using
 * the one before. OwnRunOfShow does the same for the show's scenes alone. Both are snapshots of
 * the store, so a later change in it needs a new build.
 */
#include "store/RunOfShow.h"

#include <algorithm>

#include "store/ShowStore.h"

namespace lumora {

namespace {

// A controller not heard for longer than this loses its scene on air.
constexpr double heardForSeconds = 30;

// The list scene a row belongs to: a sub-scene row gives its parent's id, a list row its own. The
// pointer leads into the row and lasts no longer than it.
const QString* listSceneOf(const RunOfShow::Row& row) {
    if (const auto* sub = std::get_if<RunOfShow::Row::SubScene>(&row.source)) return &sub->sceneID;
    return &row.id;
}

}  // namespace

// Sub-scene rows and timeline entries use this one spelling as their id, so the two can be
// compared as text.
QString uuidText(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<RunOfShow> RunOfShow::build(const ShowStore& store, Date now) {
    const std::optional<SharedSceneList>& list = store.orvaneList();
    if (!list || list->scenes.empty()) return std::nullopt;
    // Exactly 30 seconds still counts as heard; 30.5 does not. Once silent, the timeline gets no
    // live state and onAirID stays empty.
    const bool heard = store.orvaneHeardAt() && now.seconds - store.orvaneHeardAt()->seconds <= heardForSeconds;

    RunOfShow run;
    run.timeline = MirroredTimeline(*list, store.orvaneTiming(), heard ? store.orvaneLive() : std::nullopt);
    std::map<QString, OrvaneLook> looks;
    for (const SharedScene& shared : list->scenes) {
        const OrvaneLook look = store.orvaneLook(shared);
        // The looks are kept by scene id because the preset test further down needs more than the
        // row's lightID.
        looks.emplace(shared.id, look);
        run.rows.push_back({shared.id, shared, shared.name, look.scene ? std::optional(look.scene->id) : std::nullopt});
        // Sub-scenes go straight after their list scene, so row order is display order.
        if (look.kind == OrvaneLook::Kind::own)
            for (const VazarIcene* sub : store.subScenes(look.scene->id))
                run.rows.push_back({uuidText(sub->id), Row::SubScene{shared.id}, sub->name, sub->id});
    }

    if (heard) {
        std::optional<QString> onAir = run.timeline.liveSceneID();
        // The last cue stands in when the live state names no scene. Either id counts only if the
        // list still has that scene.
        if (!onAir && store.lastCue()) onAir = store.lastCue()->orvaneSceneID;
        if (onAir && list->scene(onAir)) run.onAirID = onAir;
    }

    // Points into run.rows, so no row may be added from here on.
    const Row* picked = nullptr;
    if (const std::optional<QString>& id = store.pickedOrvaneSceneID())
        for (const Row& r : run.rows)
            if (std::holds_alternative<SharedScene>(r.source) && r.id == *id) {
                picked = &r;
                break;
            }

    // The active row: what is up on stage, placed where the operator or the controller put it.
    const std::optional<QUuid>& active = store.show().activeSceneID;
    const std::optional<QUuid>& activePreset = store.show().activePresetID;
    std::optional<QString> activeRow;
    if (active) {
        // One light scene can answer several list scenes, so the order of these tests decides: a
        // sub-scene row, the picked row, the row on air, then the first match in the list. If A
        // and B both show the active light and B is picked, B becomes active; with no pick and
        // nothing on air, A does.
        for (const Row& r : run.rows)
            if (std::holds_alternative<Row::SubScene>(r.source) && r.lightID == active) {
                activeRow = r.id;
                break;
            }
        if (!activeRow && picked && picked->lightID == active) activeRow = picked->id;
        if (!activeRow && run.onAirID)
            if (const Row* r = run.row(run.onAirID); r && r->lightID == active) activeRow = r->id;
        if (!activeRow)
            for (const Row& r : run.rows)
                if (std::holds_alternative<SharedScene>(r.source) && r.lightID == active) {
                    activeRow = r.id;
                    break;
                }
    } else if (activePreset) {
        // For a preset only the picked row and the one on air are tried, with no search through
        // the rest of the list.
        const auto answeredByPreset = [&](const QString& id) {
            const auto look = looks.find(id);
            return look != looks.end() && look->second.kind == OrvaneLook::Kind::preset && look->second.preset->id == *activePreset;
        };
        if (picked && answeredByPreset(picked->id))
            activeRow = picked->id;
        else if (run.onAirID && answeredByPreset(*run.onAirID))
            activeRow = run.onAirID;
    }
    // With no row found for what is on stage, the scene on air counts as active.
    run.activeID = activeRow ? activeRow : run.onAirID;

    std::optional<QString> activeScene;
    if (const Row* r = run.row(run.activeID)) activeScene = *listSceneOf(*r);
    const auto at = activeScene ? std::ranges::find(list->scenes, *activeScene, &SharedScene::id) : list->scenes.end();
    // For a list A, B, C: no active scene gives A as next, active A or one of its sub-scenes gives
    // B, and active C leaves nextID empty.
    if (at == list->scenes.end())
        run.nextID = list->scenes.front().id;
    else if (std::next(at) != list->scenes.end())
        run.nextID = std::next(at)->id;
    // Set only when the controller is on another list scene than the active one; a sub-scene of
    // the scene on air counts as the same.
    if (run.onAirID && run.onAirID != activeScene) run.orvaneID = run.onAirID;
    return run;
}

// The pointer leads into rows, so it ends with this object or with a change to the vector. An
// empty or unknown id gives null.
const RunOfShow::Row* RunOfShow::row(const std::optional<QString>& id) const {
    if (!id) return nullptr;
    for (const Row& r : rows)
        if (r.id == *id) return &r;
    return nullptr;
}

std::optional<QString> RunOfShow::activeListSceneID() const {
    const Row* r = row(activeID);
    return r ? std::optional(*listSceneOf(*r)) : std::nullopt;
}

std::optional<double> RunOfShow::secondsToNext(Date now) const {
    if (!nextID) return std::nullopt;
    if (onAirID) {
        const std::vector<SharedScene>& scenes = timeline.list.scenes;
        const auto at = std::ranges::find(scenes, *onAirID, &SharedScene::id);
        // The countdown holds only if the next scene directly follows the one on air. With A on
        // air but C active in A, B, C, D, next is D while A leads to B, so there is no time to
        // show.
        if (at == scenes.end() || std::next(at) == scenes.end() || std::next(at)->id != *nextID) return std::nullopt;
    }
    return timeline.secondsUntilStart(nextID, now);
}

std::vector<ShowTimeline::Entry> RunOfShow::timelineEntries() const {
    std::map<QString, ShowTimeline::Entry> byID;
    for (const ShowTimeline::Entry& e : timeline.entries()) byID.emplace(e.id, e);
    std::vector<ShowTimeline::Entry> entries;
    for (const Row& r : rows) {
        if (const auto* sub = std::get_if<Row::SubScene>(&r.source)) {
            // Sub-scenes carry their parent's id and no times, as the mirrored timeline knows only
            // list scenes.
            entries.push_back({r.id, sub->sceneID, std::nullopt, std::nullopt, std::nullopt});
        } else if (const auto e = byID.find(r.id); e != byID.end()) {
            entries.push_back(e->second);
        } else {
            entries.push_back({r.id, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        }
    }
    return entries;
}

OwnRunOfShow OwnRunOfShow::build(const ShowStore& store) {
    OwnRunOfShow run;
    std::vector<QUuid> top;
    for (const VazarIcene& s : store.show().scenes) {
        run.ids.push_back(s.id);
        if (s.parentID)
            run.parents.emplace(s.id, *s.parentID);
        else
            top.push_back(s.id);
    }
    const std::optional<QUuid>& active = store.show().activeSceneID;
    // An active id that is no longer among the scenes is treated as none.
    if (active && std::ranges::find(run.ids, *active) != run.ids.end()) run.activeID = active;
    // topID reads activeID and parents, so both must be filled by now. For A, its sub-scene A1,
    // and B, an active A1 leads to A, and next is B.
    const auto at = run.activeID ? std::ranges::find(top, *run.topID()) : top.end();
    if (at == top.end()) {
        if (!top.empty()) run.nextID = top.front();
    } else if (std::next(at) != top.end()) {
        run.nextID = *std::next(at);
    }
    return run;
}

std::optional<QUuid> OwnRunOfShow::topID() const {
    if (!activeID) return std::nullopt;
    const auto parent = parents.find(*activeID);
    // Climbs a single level: a sub-scene gives its parent, a scene without one gives itself.
    return parent != parents.end() ? parent->second : *activeID;
}

std::vector<ShowTimeline::Entry> OwnRunOfShow::timelineEntries() const {
    std::vector<ShowTimeline::Entry> entries;
    for (const QUuid& id : ids) {
        const auto parent = parents.find(id);
        entries.push_back({uuidText(id), parent != parents.end() ? std::optional(uuidText(parent->second)) : std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt});
    }
    return entries;
}

}  // namespace lumora
