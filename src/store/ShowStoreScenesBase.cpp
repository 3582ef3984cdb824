/*
 * Gives fixtures and backdrops that a partial scene owned back to its base, and copies out a
 * scene's base preset. giveBack first removes the ownership from the stored show. If that scene is
 * the one being shown, it then rebuilds just the returned parts of the current look from the
 * scene's full look, which is read after the change so that it comes from the updated scene.
 */
#include <algorithm>

#include "store/ShowStore.h"

namespace lumora {

std::optional<LightPreset> ShowStore::preset(const VazarIcene& scene) const {
    const LightPreset* base = basePreset(scene);
    return base ? std::optional(*base) : std::nullopt;
}

void ShowStore::giveBack(const QUuid& sceneID, const std::set<QUuid>& fixtures, const std::set<BackdropTarget>& targets) {
    const auto& scenes = show().scenes;
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const VazarIcene& s) { return s.id == sceneID; });
    if (found == scenes.end() || !found->isPartial()) return;
    // The iterator belongs to the const list; the index finds the same scene in the show that
    // changeShow passes.
    const size_t index = size_t(found - scenes.begin());
    changeShow([&](ShowFile& show) {
        VazarIcene& scene = show.scenes[index];
        if (scene.owned)
            for (const QUuid& id : fixtures) scene.owned->erase(id);
        std::erase_if(scene.ownedBackdrops, [&](const BackdropTarget& t) { return targets.contains(t); });
    });
    const std::optional<QUuid> shown = editsBlind() ? blindSceneID_ : show().activeSceneID;
    std::optional<LookState> full;
    if (shown == sceneID) full = sceneLooks_ ? sceneLooks_(sceneID) : sceneLook(sceneID);
    if (!full) {
        scheduleSave();
        return;
    }
    // The scene is on stage (or in Blind): what it gave back shows what its base shows.
    LookState look = currentLook();
    for (const QUuid& id : fixtures) {
        // A fixture missing from the full look leaves the current look too, so no stale state
        // stays behind.
        if (const auto state = full->states.find(id); state != full->states.end())
            look.states[id] = state->second;
        else
            look.states.erase(id);
    }
    for (const BackdropTarget& target : targets) {
        const Backdrop* base = Backdrop::find(full->backdrops, target);
        Backdrop::setting(look.backdrops, base ? std::optional(*base) : std::nullopt, target);
    }
    setLook(std::move(look));
    lookChanged(false, true, false);
    scheduleSave();
}

void ShowStore::setSceneLooks(SceneLooks looks) { sceneLooks_ = std::move(looks); }

}  // namespace lumora
