/*
 * Creates looks for the controller's scenes, from the stage, a preset or an existing scene, and
 * saves the live look for the last cue. Each path first asks lookSceneForOrvane whether the scene
 * already has a look of its own, and declines if so. After a look is made or adopted, the looks
 * are put back in list order and a save is scheduled. saveLiveLabel follows the same decisions as
 * saveLiveForOrvaneScene, so the two must change together.
 */
#include <algorithm>

#include "model/look/LookLayering.h"
#include "model/scenes/SceneAdoption.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// A look borrowed from another occurrence has own unset, so it doesn't stop a new one from being
// made.
bool hasOwnLook(const std::optional<FoundLookScene>& found) { return found && found->own; }

bool isPartCue(const ShowStore::Cue& cue) { return cue.parentID || cue.parentName; }

}  // namespace

std::optional<VazarIcene> ShowStore::makeLookForOrvaneScene(const SharedScene& shared, const LookStart& start) {
    if (hasOwnLook(lookSceneForOrvane(shared.id, shared.lineage))) return std::nullopt;
    VazarIcene made;
    made.id = QUuid::createUuid();
    made.name = shared.name;
    made.fadeSeconds = 2;
    made.moveInBlack = true;
    adopt(made, shared);
    made.links.clear();
    if (start.kind == LookStart::Kind::preset && start.presetID) made.presetID = start.presetID;
    // Asked after adopt and the preset choice have filled in the scene, since the base is looked
    // up from the scene itself.
    const LightPreset* base = basePreset(made);
    const std::optional<LookState> baseFull = base ? presetLook(base->id) : std::nullopt;
    // The stage start takes the live look even when there is a base; other starts take the base's
    // full look, or an empty rig look without one. With a base, rebase then stores the look
    // relative to it.
    LookState look = start.kind == LookStart::Kind::stage ? rigLook(currentLook()) : baseFull ? *baseFull : rigLook({});
    if (baseFull)
        layering::rebase(made, std::move(look), *baseFull);
    else
        made.look = std::move(look);
    changeShow([&](ShowFile& show) { show.scenes.push_back(made); });
    if (orvaneList_) orderOrvaneLooks(*orvaneList_);
    if (start.kind == LookStart::Kind::stage) noteSceneShown(made.id);
    scheduleSave();
    return made;
}

// Sub-scenes and scenes that already carry a lineage are refused, so one scene can't be taken over
// from another entry.
bool ShowStore::adoptScene(const QUuid& sceneID, const SharedScene& shared) {
    if (hasOwnLook(lookSceneForOrvane(shared.id, shared.lineage))) return false;
    const VazarIcene* s = scene(sceneID);
    if (!s || s->parentID || s->lineage) return false;
    changeKeepingLooks([&](ShowFile& show) {
        for (VazarIcene& x : show.scenes)
            if (x.id == sceneID) {
                adopt(x, shared);
                break;
            }
    });
    if (orvaneList_) orderOrvaneLooks(*orvaneList_);
    scheduleSave();
    return true;
}

void ShowStore::moveSubScene(const QUuid& sceneID, int offset) {
    const VazarIcene* s = scene(sceneID);
    if (!s || !s->parentID) return;
    const std::vector<const VazarIcene*> siblings = subScenes(*s->parentID);
    const auto at = std::ranges::find(siblings, s);
    const std::ptrdiff_t target = (at - siblings.begin()) + offset;
    if (target < 0 || target >= std::ptrdiff_t(siblings.size())) return;
    // Keeps the id, not the pointer, because the swap is done on the show's own scene vector. The
    // two entries trade places: with A, B, C, moving A by 2 swaps A and C. An offset past either
    // end does nothing.
    const QUuid other = siblings[size_t(target)]->id;
    changeShow([&](ShowFile& show) {
        const auto a = std::ranges::find(show.scenes, sceneID, &VazarIcene::id);
        const auto b = std::ranges::find(show.scenes, other, &VazarIcene::id);
        std::iter_swap(a, b);
    });
    scheduleSave();
}

std::optional<VazarIcene> ShowStore::saveLiveForOrvaneScene() {
    if (!lastCue_) return std::nullopt;
    const Cue cue = *lastCue_;
    const SharedScene* shared = orvaneList_ ? orvaneList_->scene(cue.orvaneSceneID) : nullptr;
    if (!shared) return saveLiveAsScene(cue.name, {});
    // Copied, like the cue above, so that nothing here depends on store state while the calls
    // below change it.
    const SharedScene copy = *shared;
    const std::optional<FoundLookScene> found = lookSceneForOrvane(copy.id, copy.lineage);
    if (isPartCue(cue) && found) return saveLiveAsScene(cue.name, {}, found->scene->id);
    if (hasOwnLook(found)) return std::nullopt;
    return makeLookForOrvaneScene(copy, LookStart{LookStart::Kind::stage, std::nullopt});
}

// No label means there is nothing to offer. A part cue “Bridge” with a look “Song” reads: Save
// Live as “Bridge” under “Song”.
std::optional<QString> ShowStore::saveLiveLabel() const {
    if (!lastCue_) return std::nullopt;
    const Cue& cue = *lastCue_;
    if (cue.matched && cue.ownMatch) return std::nullopt;
    const SharedScene* shared = orvaneList_ ? orvaneList_->scene(cue.orvaneSceneID) : nullptr;
    if (!shared) return cue.matched ? std::nullopt : std::optional(QStringLiteral("Save Live as It"));
    const std::optional<FoundLookScene> found = lookSceneForOrvane(shared->id, shared->lineage);
    if (isPartCue(cue) && found)
        return QStringLiteral("Save Live as “") + cue.name + QStringLiteral("” under “") + found->scene->name +
               QStringLiteral("”");
    if (hasOwnLook(found)) return std::nullopt;
    return QStringLiteral("Save Live as “") + shared->name + QStringLiteral("”’s Look");
}

}  // namespace lumora
