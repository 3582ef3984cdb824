/*
 * Edits the scene list: deletes, nests, detaches, duplicates, moves and updates scenes. What a
 * scene shows can depend on its parent, the sub-scenes before it or a preset, so steps that change
 * what it builds on work out its full look first, then rebase it or make it complete. Sub-scenes
 * stand right after their parent, and normalizeSceneOrder restores that after a move.
 */
#include <algorithm>
#include <variant>

#include "model/look/LookLayering.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Where a scene goes to end its parent's group: right after the last scene, from the end, that is
// the parent or one of its sub-scenes; the end of the list when there is none.
std::vector<VazarIcene>::iterator endOfGroup(std::vector<VazarIcene>& scenes, const QUuid& parentID) {
    // The base of a reverse iterator is one past the element it names, which is just where to
    // insert. In P, a, b, Q with a and b under P, the search from the end stops at b and the
    // result points at Q.
    for (auto it = scenes.rbegin(); it != scenes.rend(); ++it)
        if (it->id == parentID || it->parentID == parentID) return it.base();
    return scenes.end();
}

}  // namespace

void ShowStore::deleteScene(const QUuid& sceneID) {
    // Sub-scenes go with their parent. Their ids are copied out first, because subScenes returns
    // pointers into the list that is about to be edited.
    std::set<QUuid> doomed{sceneID};
    for (const VazarIcene* s : subScenes(sceneID)) doomed.insert(s->id);
    changeShow([&](ShowFile& show) {
        std::erase_if(show.scenes, [&](const VazarIcene& s) { return doomed.contains(s.id); });
        std::erase_if(show.midiTriggers, [&](const MidiTrigger& t) {
            const auto* recall = std::get_if<MidiTrigger::Action::Scene>(&t.action.value);
            return recall && doomed.contains(recall->id);
        });
        if (show.activeSceneID && doomed.contains(*show.activeSceneID)) show.activeSceneID.reset();
    });
    // The blind scene is remembered outside the show file, so it has to be cleared separately.
    if (blindSceneID_ && doomed.contains(*blindSceneID_)) setBlindSceneID(std::nullopt);
    scheduleSave();
}

void ShowStore::detachSubScene(const QUuid& sceneID) {
    const VazarIcene* s = scene(sceneID);
    if (!s || !s->parentID) return;
    // Worked out while the scene is still under its parent, since the parent and the sub-scenes
    // before it add to what it shows.
    std::optional<LookState> full = sceneLook(sceneID);
    if (!full) return;
    changeShow([&](ShowFile& show) {
        const auto at = std::ranges::find(show.scenes, sceneID, &VazarIcene::id);
        VazarIcene moved = std::move(*at);
        show.scenes.erase(at);
        moved.parentID.reset();
        moved.look = std::move(*full);
        layering::makeComplete(moved);
        // Goes to the end of the list, where it can't split another parent's group.
        show.scenes.push_back(std::move(moved));
    });
    scheduleSave();
}

void ShowStore::makeSubScene(const QUuid& sceneID, const QUuid& parentID) {
    // A scene with sub-scenes of its own is refused: they would end up under a sub-scene, and
    // sceneLook goes only one parent up.
    if (sceneID == parentID || !scene(sceneID) || !subScenes(sceneID).empty()) return;
    std::optional<LookState> full = sceneLook(sceneID);
    if (!full) return;
    // With the parent known to exist, subSceneBase has a look to return below, which is why it is
    // used there without a check.
    if (!scene(parentID)) return;
    changeShow([&](ShowFile& show) {
        // The base is worked out with the scene out of the list: it may be one of the parent's own.
        const auto at = std::ranges::find(show.scenes, sceneID, &VazarIcene::id);
        VazarIcene moved = std::move(*at);
        show.scenes.erase(at);
        const std::optional<LookState> base = subSceneBase(parentID);
        moved.parentID = parentID;
        layering::rebase(moved, std::move(*full), *base);
        // The base is the look after the parent's last sub-scene, so the scene has to land right
        // behind that one for its differences to build on the same look.
        show.scenes.insert(endOfGroup(show.scenes, parentID), std::move(moved));
    });
    scheduleSave();
}

void ShowStore::duplicateScene(const QUuid& sceneID) {
    const VazarIcene* s = scene(sceneID);
    if (!s) return;
    std::optional<LookState> full = sceneLook(sceneID);
    if (!full) return;
    VazarIcene copy = *s;
    copy.id = QUuid::createUuid();
    copy.name += QStringLiteral(" copy");
    copy.links.clear();
    copy.lineage.reset();
    copy.sourceID.reset();
    const bool topLevel = !copy.parentID;
    // A top-level copy takes the full look, while the copy of a sub-scene keeps its own layer, as
    // it still builds on the same parent.
    if (topLevel) copy.look = std::move(*full);
    changeShow([&](ShowFile& show) {
        auto at = std::ranges::find(show.scenes, sceneID, &VazarIcene::id) + 1;
        // A copy put right behind a parent would split its group, so it goes behind the last
        // sub-scene: P, a, b becomes P, a, b, copy.
        if (topLevel) {
            for (auto it = show.scenes.rbegin(); it != show.scenes.rend(); ++it)
                if (it->parentID == sceneID) {
                    at = it.base();
                    break;
                }
        }
        show.scenes.insert(at, std::move(copy));
    });
    scheduleSave();
}

// Both the offsets and the destination count in the list as it was before the move. Moving 0 and 2
// of A B C D E to 4 takes out A and C, both below the destination, so they go in at 4 - 2 = 2 and
// give B D A C E.
void ShowStore::moveScenes(const std::set<int>& offsets, int destination) {
    changeShow([&](ShowFile& show) {
        std::vector<VazarIcene> taken;
        int below = 0;
        for (int offset : offsets) {
            if (offset < 0 || size_t(offset) >= show.scenes.size()) continue;
            taken.push_back(show.scenes[size_t(offset)]);
            if (offset < destination) ++below;
        }
        // Erases from the back, so that the offsets still to come stay valid.
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            if (*it >= 0 && size_t(*it) < show.scenes.size()) show.scenes.erase(show.scenes.begin() + *it);
        const int at = std::clamp(destination - below, 0, int(show.scenes.size()));
        show.scenes.insert(show.scenes.begin() + at, taken.begin(), taken.end());
    });
    // The move may have pulled sub-scenes away from their parent or put other scenes between them.
    normalizeSceneOrder();
    scheduleSave();
}

// Puts each parent's sub-scenes right behind it and otherwise keeps the order: a, Q, P, b with a
// and b under P becomes Q, P, a, b.
void ShowStore::normalizeSceneOrder() {
    changeShow([&](ShowFile& show) {
        std::set<QUuid> ids;
        for (const VazarIcene& s : show.scenes) ids.insert(s.id);
        std::vector<VazarIcene> ordered;
        ordered.reserve(show.scenes.size());
        std::vector<bool> placed(show.scenes.size(), false);
        const auto place = [&](size_t i) {
            placed[i] = true;
            ordered.push_back(show.scenes[i]);
            const QUuid id = show.scenes[i].id;
            for (size_t j = 0; j < show.scenes.size(); ++j)
                if (!placed[j] && show.scenes[j].parentID == id) {
                    placed[j] = true;
                    ordered.push_back(show.scenes[j]);
                }
        };
        for (size_t i = 0; i < show.scenes.size(); ++i) {
            VazarIcene& s = show.scenes[i];
            // A scene whose parent is in the list is left for the parent to place, even when it
            // stands before it.
            if (placed[i] || (s.parentID && ids.contains(*s.parentID))) continue;
            // The parent is gone, so the scene moves up to the top level and has to stand on its
            // own.
            if (s.parentID) {
                s.parentID.reset();
                layering::makeComplete(s);
            }
            place(i);
        }
        // Scenes under a sub-scene, or in a loop of parents, are never reached above: they keep
        // their place at the end rather than vanish.
        for (size_t i = 0; i < show.scenes.size(); ++i)
            if (!placed[i]) place(i);
        show.scenes = std::move(ordered);
    });
}

void ShowStore::keepCompleteLook(const QUuid& sceneID) {
    const VazarIcene* s = scene(sceneID);
    if (!s || !s->isPartial()) return;
    // Taken before the change, while the scene still builds on its preset; once the look is
    // written in, it no longer depends on it.
    LookState full = baseLook(*s);
    changeShow([&](ShowFile& show) {
        for (VazarIcene& x : show.scenes)
            if (x.id == sceneID) {
                x.look = std::move(full);
                layering::makeComplete(x);
                break;
            }
    });
    scheduleSave();
}

void ShowStore::applySceneUpdate(ShowFile& show, VazarIcene edited, const VazarIcene& stored, size_t index) {
    if (index >= show.scenes.size()) return;
    // A newly picked preset is to change what the scene builds on, not what it shows. So the
    // stored scene's full look is taken and expressed against the new base, or kept complete when
    // there is no base.
    if (!edited.parentID && !edited.owned && edited.presetID && edited.presetID != stored.presetID) {
        LookState full = baseLook(stored);
        // May be another preset than the one picked: when that id isn't in the show, basePreset
        // falls back to the one for the scene's type.
        const LightPreset* p = basePreset(edited);
        const std::optional<LookState> base = p ? presetLook(p->id) : std::nullopt;
        if (base) {
            layering::rebase(edited, std::move(full), *base);
        } else {
            edited.look = std::move(full);
            layering::makeComplete(edited);
        }
    }
    show.scenes[index] = std::move(edited);
}

// An empty type clears the scenes' type, after which they have a base preset only if they name one
// themselves.
void ShowStore::setSceneType(const std::set<QUuid>& sceneIDs, std::optional<SceneType> type) {
    changeShow([&](ShowFile& show) {
        for (VazarIcene& s : show.scenes)
            if (sceneIDs.contains(s.id)) s.sceneType = type;
    });
}

}  // namespace lumora
