/*
 * Saves the look on show as a new scene and writes edits back to stored ones. A new scene starts
 * with its full look and is then rebased on what it will build on, its parent's group or a preset.
 * Updates go through changeKeepingLooks, so that scenes losing their preset keep their look.
 */
#include "model/look/LookLayering.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

QString foldedName(const QString& text) { return text.trimmed().toLower(); }

}  // namespace

VazarIcene ShowStore::saveLiveAsScene(const QString& name, const std::vector<QString>& links,
                                      const std::optional<QUuid>& parentID) {
    VazarIcene made;
    made.id = QUuid::createUuid();
    made.name = name;
    made.look = rigLook(currentLook());
    made.fadeSeconds = 2;
    made.links = links;
    made.moveInBlack = true;
    // Case and outer spaces don't matter: "Intro " matches a cue named "intro".
    if (lastCue_ && foldedName(lastCue_->name) == foldedName(name)) {
        made.sourceID = lastCue_->id;
        made.sceneType = lastCue_->type;
    }

    std::optional<LookState> subBase = parentID ? subSceneBase(*parentID) : std::nullopt;
    // A parent that isn't in the show gives no base, and the scene is saved at the top level.
    if (subBase) {
        made.parentID = parentID;
        layering::rebase(made, made.look, *subBase);
        changeShow([&](ShowFile& show) {
            // Goes behind the parent's last sub-scene, whose look is the base it was just rebased
            // on.
            auto at = show.scenes.end();
            for (auto it = show.scenes.rbegin(); it != show.scenes.rend(); ++it)
                if (it->id == *parentID || it->parentID == parentID) {
                    at = it.base();
                    break;
                }
            show.scenes.insert(at, made);
        });
    } else {
        adoptOrvaneScene(made);
        // The preset on show is taken only when the scene has no base yet.
        if (!basePreset(made))
            if (const std::optional<QUuid> current = currentPresetID()) made.presetID = current;
        if (const LightPreset* p = basePreset(made))
            if (const std::optional<LookState> base = presetLook(p->id)) layering::rebase(made, made.look, *base);
        changeShow([&](ShowFile& show) { show.scenes.push_back(made); });
    }
    // Comes after the insertion, because it looks the scene up by its id.
    noteSceneShown(made.id);
    scheduleSave();
    return made;
}

void ShowStore::updateScene(const VazarIcene& edited) {
    const auto& scenes = show().scenes;
    const auto found = std::ranges::find(scenes, edited.id, &VazarIcene::id);
    if (found == scenes.end()) return;
    const size_t index = size_t(found - scenes.begin());
    // A copy, because the edit changes the list that found points into.
    const VazarIcene stored = *found;
    changeKeepingLooks([&](ShowFile& show) { applySceneUpdate(show, edited, stored, index); });
    scheduleSave();
}

}  // namespace lumora
