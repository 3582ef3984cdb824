/*
 * Brings the show into line with a list from the controller. mirrorOrvaneList matches entries to
 * scenes and adopts them, makes looks for entries that are known by a link alone, and sorts the
 * scenes in list order. The first time, it also copies the remaining scenes into presets, and this
 * must come before the linked looks because they may build on those presets. Later runs schedule a
 * save just when a step reports a change. Ids, not pointers, carry results across changes to the
 * show.
 */
#include <algorithm>
#include <tuple>

#include "model/scenes/SceneAdoption.h"
#include "model/scenes/SceneNames.h"
#include "store/ShowStore.h"
#include "store/StoreLog.h"

namespace lumora {

void ShowStore::mirrorOrvaneList(const SharedSceneList& list, Date at) {
    // An empty list leaves the show alone and doesn't count as the first mirroring.
    if (list.scenes.empty()) return;
    // Whether the scenes or presets change, told by each step rather than by copying the lists.
    bool changed = false;
    std::set<QUuid> found;
    changed |= changeKeepingLooks([&](ShowFile& show) {
        for (const SharedScene& shared : list.scenes) {
            const VazarIcene* answer = findSceneForOrvane(shared, found);
            if (!answer) continue;
            // A scene answers one entry at most. When two entries share a name, the second can't
            // take the scene already given to the first.
            found.insert(answer->id);
            for (VazarIcene& s : show.scenes)
                if (s.id == answer->id) {
                    // tie holds references and make_tuple holds copies, so after adopt the
                    // comparison sets the new values against the old ones.
                    const auto tie = std::tie(s.name, s.links, s.sourceID, s.lineage, s.sceneType);
                    const auto before = std::make_tuple(s.name, s.links, s.sourceID, s.lineage, s.sceneType);
                    adopt(s, shared);
                    changed |= tie != before;
                    break;
                }
        }
    });

    if (!show().mirroredOrvaneSince) {
        // Runs before copyLinkedLooks, which looks for these presets by madeFromSceneID. The
        // scenes just adopted are passed in so that they are left out.
        const std::vector<QUuid> copied = copyScenesIntoPresets(found);
        changeShow([&](ShowFile& show) {
            show.mirroredOrvaneSince = at;
            if (!copied.empty()) show.mirrorCopies = MirrorCopies{copied, std::nullopt, std::nullopt, false};
        });
        qCInfo(lcStoreControl, "first mirrored Orvane's list: %lld looks found, %lld presets made from Lumora' scenes",
               qlonglong(found.size()), qlonglong(copied.size()));
        copyLinkedLooks(list);
        orderOrvaneLooks(list);
        scheduleSave();
        return;
    }
    // The non-short-circuit |= matters: ordering has to run even if a look was copied, as new
    // scenes are appended at the end of the show.
    changed |= copyLinkedLooks(list);
    changed |= orderOrvaneLooks(list);
    if (changed) scheduleSave();
}

// Each kind of match gets its own pass over the candidates, from source id through lineage to
// name, so a weak match early in the show can't beat a strong one further on. The name is tried
// just for scenes without a lineage, which keeps looks that belong to other entries from being
// renamed.
const VazarIcene* ShowStore::findSceneForOrvane(const SharedScene& shared, const std::set<QUuid>& found) const {
    std::vector<const VazarIcene*> candidates;
    for (const VazarIcene& s : show().scenes)
        if (!s.parentID && !found.contains(s.id)) candidates.push_back(&s);
    for (const VazarIcene* c : candidates)
        if (c->sourceID == shared.id) return c;
    for (const VazarIcene* c : candidates)
        if (c->lineage == shared.lineage) return c;
    const QString wanted = SceneNames::normalized(shared.name);
    for (const VazarIcene* c : candidates)
        if (!c->lineage && SceneNames::matches(c->name, wanted)) return c;
    return nullptr;
}

// Builds the preset without adding it to the show. madeFromSceneID is the tie back to the scene:
// it prevents a second copy in copyScenesIntoPresets and lets copyLinkedLooks find the preset.
LightPreset ShowStore::presetCopyOf(const VazarIcene& scene, LookState full) const {
    LightPreset p;
    p.id = QUuid::createUuid();
    p.name = freePresetName(scene.name);
    p.look = std::move(full);
    p.fadeSeconds = scene.fadeSeconds;
    p.madeFromSceneID = scene.id;
    return p;
}

std::vector<QUuid> ShowStore::copyScenesIntoPresets(const std::set<QUuid>& found) {
    std::vector<QUuid> copied;
    // A copy of the scenes, so the loop doesn't walk a vector of the show while changeShow runs
    // inside it.
    const std::vector<VazarIcene> scenes = show().scenes;
    for (const VazarIcene& s : scenes) {
        if (s.parentID || s.lineage || found.contains(s.id)) continue;
        if (std::ranges::any_of(show().presets, [&](const LightPreset& p) { return p.madeFromSceneID == s.id; })) continue;
        std::optional<LookState> full = sceneLook(s.id);
        // A scene whose full look can't be worked out is skipped and is not listed among the
        // copied ids.
        if (!full) continue;
        LightPreset p = presetCopyOf(s, std::move(*full));
        // Only the first scene naming a type claims it.
        if (const std::optional<SceneType> type = sceneTypeFromSceneName(s.name); type && !presetForType(*type))
            p.types = {*type};
        changeShow([&](ShowFile& show) { show.presets.push_back(std::move(p)); });
        copied.push_back(s.id);
    }
    return copied;
}

bool ShowStore::copyLinkedLooks(const SharedSceneList& list) {
    bool copiedAny = false;
    for (const SharedScene& shared : list.scenes) {
        // Asked of the show anew for each entry, so a look made earlier in this loop can also
        // serve a later entry of the same lineage.
        if (lookSceneForOrvane(shared.id, shared.lineage)) continue;
        const QString wanted = SceneNames::normalized(shared.name);
        const VazarIcene* source = nullptr;
        for (const VazarIcene* own : ownScenes()) {
            const QString name = SceneNames::normalized(own->name);
            // A scene bearing the entry's own name is no source here, even if it has a fitting
            // link; matching by name is the work of findSceneForOrvane.
            if (!name.isEmpty() && name == wanted) continue;
            if (std::ranges::any_of(own->links, [&](const QString& l) {
                    const QString link = SceneNames::normalized(l);
                    return !link.isEmpty() && link == wanted;
                })) {
                source = own;
                break;
            }
        }
        if (!source) continue;

        VazarIcene made;
        made.id = QUuid::createUuid();
        made.name = shared.name;
        const LightPreset* copy = nullptr;
        for (const LightPreset& p : show().presets)
            if (p.madeFromSceneID == source->id) {
                copy = &p;
                break;
            }
        // With a resolved preset copy, the new scene refers to that preset and takes its full
        // look. Otherwise it gets the source scene's full look without a preset, or an empty rig
        // look if there is none.
        std::optional<LookState> presetFull = copy ? presetLook(copy->id) : std::nullopt;
        if (presetFull) {
            made.look = std::move(*presetFull);
            made.presetID = copy->id;
            made.owned = OwnedAttributes{};
        } else {
            std::optional<LookState> full = sceneLook(source->id);
            made.look = full ? std::move(*full) : rigLook({});
        }
        made.fadeSeconds = source->fadeSeconds;
        made.bpm = source->bpm;
        made.moveInBlack = source->moveInBlack;
        made.haze = source->haze;
        adopt(made, shared);
        // The new scene's name is the controller's already: adopting adds no link.
        made.links.clear();
        // The sub-scenes come along as copies with new ids under the new parent, so the source
        // keeps its own. Clearing sourceID prevents two scenes from answering to the same id.
        std::vector<VazarIcene> subs;
        for (const VazarIcene* sub : subScenes(source->id)) {
            VazarIcene c = *sub;
            c.id = QUuid::createUuid();
            c.parentID = made.id;
            c.sourceID.reset();
            subs.push_back(std::move(c));
        }
        // Copied before the change, because adding scenes can reallocate the vector that source
        // points into.
        const QString sourceName = source->name;
        changeShow([&](ShowFile& show) {
            show.scenes.push_back(made);
            show.scenes.insert(show.scenes.end(), subs.begin(), subs.end());
        });
        qCInfo(lcStoreControl, "%s: a look of its own, from Lumora' %s", qUtf8Printable(loggable(shared.name)),
               qUtf8Printable(loggable(sourceName)));
        copiedAny = true;
    }
    return copiedAny;
}

// Sorts looks owned by list entries to the front in list order and leaves the other top-level
// scenes in their present order behind them. With A, B, C, D in the show and a list that reaches D
// and then B, the result is D, B, A, C. Returns false without touching the show if the top-level
// order is right already.
bool ShowStore::orderOrvaneLooks(const SharedSceneList& list) {
    std::vector<QUuid> wanted;
    for (const SharedScene& shared : list.scenes)
        if (const std::optional<FoundLookScene> found = lookSceneForOrvane(shared.id, shared.lineage);
            found && found->own && std::ranges::find(wanted, found->scene->id) == wanted.end())
            wanted.push_back(found->scene->id);
    std::vector<QUuid> current;
    for (const VazarIcene& s : show().scenes)
        if (!s.parentID) current.push_back(s.id);
    // The search below stays within the listed part, because wanted grows while the loop appends
    // to it.
    const size_t listed = wanted.size();
    for (const QUuid& id : current)
        if (std::find(wanted.begin(), wanted.begin() + std::ptrdiff_t(listed), id) == wanted.begin() + std::ptrdiff_t(listed))
            wanted.push_back(id);
    if (wanted == current) return false;

    changeShow([&](ShowFile& show) {
        std::vector<VazarIcene> ordered;
        ordered.reserve(show.scenes.size());
        // Marks what has been moved over, so each scene lands in the new vector exactly once and
        // none is lost.
        std::vector<bool> placed(show.scenes.size(), false);
        const auto take = [&](size_t i) {
            placed[i] = true;
            ordered.push_back(show.scenes[i]);
        };
        for (const QUuid& id : wanted) {
            for (size_t i = 0; i < show.scenes.size(); ++i)
                if (!placed[i] && !show.scenes[i].parentID && show.scenes[i].id == id) {
                    take(i);
                    break;
                }
            // Sub-scenes follow straight after their parent, in the order they had among
            // themselves.
            for (size_t i = 0; i < show.scenes.size(); ++i)
                if (!placed[i] && show.scenes[i].parentID == id) take(i);
        }
        // Scenes whose parent is gone, or is itself a sub-scene, keep their order at the end.
        for (size_t i = 0; i < show.scenes.size(); ++i)
            if (!placed[i]) take(i);
        show.scenes = std::move(ordered);
    });
    return true;
}

// Makes a new preset on each call, even if the scene has been copied before; freePresetName then
// gives it a numbered name. The preset claims no scene type, unlike those from the first
// mirroring.
std::optional<LightPreset> ShowStore::presetFromScene(const QUuid& sceneID) {
    const VazarIcene* s = scene(sceneID);
    if (!s) return std::nullopt;
    std::optional<LookState> full = sceneLook(sceneID);
    if (!full) return std::nullopt;
    LightPreset p = presetCopyOf(*s, std::move(*full));
    changeShow([&](ShowFile& show) { show.presets.push_back(p); });
    scheduleSave();
    return p;
}

// Names are compared in normalized form. If “Wash” and “Wash 2” are taken, the numbering starts at
// 2, passes over it and returns “Wash 3”.
QString ShowStore::freePresetName(const QString& name) const {
    std::set<QString> taken;
    for (const LightPreset& p : show().presets) taken.insert(SceneNames::normalized(p.name));
    if (!taken.contains(SceneNames::normalized(name))) return name;
    for (int n = 2;; ++n) {
        const QString candidate = name + QStringLiteral(" ") + QString::number(n);
        if (!taken.contains(SceneNames::normalized(candidate))) return candidate;
    }
}

}  // namespace lumora
