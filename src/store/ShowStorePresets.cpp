/*
 * Lists, creates, edits and deletes presets, which can build on a parent preset and own only part
 * of their look. Where a preset or scene changes its base, its full look is worked out first and
 * then rebased on the new base, or made complete if there is none. That order matters: a full look
 * can't be read correctly once its old base has gone. Changes to the show are followed by
 * scheduleSave.
 */
#include <algorithm>

#include "model/look/LookLayering.h"
#include "store/ShowStore.h"

namespace lumora {

// Walks depth first, so children come straight after their parent, one level deeper. Stored as A,
// B on A, C, D on B, the list is A 0, B 1, D 2, C 0. A preset whose parent isn't in the show
// counts as a root.
std::vector<std::pair<LightPreset, int>> ShowStore::presetsInOrder() const {
    const std::vector<LightPreset>& presets = show().presets;
    std::set<QUuid> ids;
    for (const LightPreset& p : presets) ids.insert(p.id);
    std::vector<std::pair<LightPreset, int>> listed;
    std::set<QUuid> seen;
    const auto visit = [&](auto&& self, const LightPreset& p, int depth) -> void {
        // This check ends the recursion in a loop of parents and lets the last pass revisit
        // presets already listed without listing them twice.
        if (!seen.insert(p.id).second) return;
        listed.emplace_back(p, depth);
        for (const LightPreset& child : presets)
            if (child.parentID == p.id) self(self, child, depth + 1);
    };
    for (const LightPreset& p : presets)
        if (!p.parentID || !ids.contains(*p.parentID)) visit(visit, p, 0);
    // What is left is caught in a loop of parents.
    for (const LightPreset& p : presets) visit(visit, p, 0);
    return listed;
}

// Direct children only. The pointers lead into the show's preset list and are good only until that
// list changes.
std::vector<const LightPreset*> ShowStore::childPresets(const QUuid& presetID) const {
    std::vector<const LightPreset*> children;
    for (const LightPreset& p : show().presets)
        if (p.parentID == presetID) children.push_back(&p);
    return children;
}

namespace {

LightPreset madePreset(const QString& name, LookState look) {
    LightPreset p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.look = std::move(look);
    p.fadeSeconds = 2;
    return p;
}

}  // namespace

LightPreset ShowStore::newPresetFromLive(const QString& name, const std::optional<QUuid>& baseID) {
    LightPreset made = madePreset(name, rigLook(currentLook()));
    if (baseID)
        if (const std::optional<LookState> base = presetLook(*baseID)) {
            // The parent is set only once its look is found; with an unknown base the preset stays
            // complete, without a parent.
            made.parentID = baseID;
            layering::rebase(made, made.look, *base);
        }
    changeShow([&](ShowFile& show) { show.presets.push_back(made); });
    notePresetShown(made.id);
    scheduleSave();
    return made;
}

std::optional<LightPreset> ShowStore::newPresetBasedOn(const QUuid& parentID, const QString& name) {
    std::optional<LookState> base = presetLook(parentID);
    if (!base) return std::nullopt;
    LightPreset made = madePreset(name, std::move(*base));
    made.parentID = parentID;
    made.owned = OwnedAttributes{};  // sets nothing itself: the parent's changes reach it
    changeShow([&](ShowFile& show) { show.presets.push_back(made); });
    scheduleSave();
    // Applied by ID, so the preset has to be in the show first.
    applyPreset(made.id);
    return made;
}

void ShowStore::updatePreset(const LightPreset& edited, const std::optional<std::set<QUuid>>& pickedScenes) {
    const auto& presets = show().presets;
    const auto found = std::ranges::find(presets, edited.id, &LightPreset::id);
    if (found == presets.end()) return;
    // The change gets an index rather than the iterator, which is tied to the list as it was
    // before the change.
    const size_t index = size_t(found - presets.begin());
    changeKeepingLooks([&](ShowFile& show) { applyPresetUpdate(show, index, edited, pickedScenes); });
    scheduleSave();
}

void ShowStore::applyPresetUpdate(ShowFile& show, size_t index, LightPreset edited,
                                  const std::optional<std::set<QUuid>>& pickedScenes) {
    if (index >= show.presets.size()) return;
    const LightPreset stored = show.presets[index];
    // A parent that doesn't exist, or whose chain already holds this preset, is turned down and
    // the stored parent stays. If B builds on A, A can't be put on B, as that would close a loop.
    if (edited.parentID && (!preset(*edited.parentID) || !canBuildOn(edited.id, *edited.parentID)))
        edited.parentID = stored.parentID;
    if (edited.parentID == stored.parentID) {
        // The editor changes name, parent, types and fade; the look is never taken from its copy.
        edited.look = stored.look;
        edited.owned = stored.owned;
        edited.ownsEffects = stored.ownsEffects;
        edited.ownedBackdrops = stored.ownedBackdrops;
    } else {
        // The parent changes here, so the full look is read while the stored preset still has its
        // old parent. Rebasing it keeps what the preset shows and changes only what it owns. If no
        // full look is found, the stored look filled to the rig stands in.
        std::optional<LookState> full = presetLook(stored.id);
        LookState kept = full ? std::move(*full) : rigLook(stored.look);
        std::optional<LookState> base = edited.parentID ? presetLook(*edited.parentID) : std::nullopt;
        if (base) {
            layering::rebase(edited, std::move(kept), *base);
        } else {
            edited.look = std::move(kept);
            layering::makeComplete(edited);
        }
    }
    // A scene type belongs to one preset at a time: the types this preset now lists are taken from
    // the others.
    for (size_t i = 0; i < show.presets.size(); ++i) {
        if (i == index) continue;
        std::erase_if(show.presets[i].types, [&](SceneType t) { return std::ranges::find(edited.types, t) != edited.types.end(); });
    }
    show.presets[index] = edited;
    if (pickedScenes)
        for (VazarIcene& s : show.scenes) {
            // Scenes with a parent are left alone. Among the rest, a picked scene gets this
            // preset, and an unpicked one loses its preset only if it was this one. Without
            // pickedScenes, no assignment changes.
            if (s.parentID) continue;
            if (pickedScenes->contains(s.id))
                s.presetID = edited.id;
            else if (s.presetID == edited.id)
                s.presetID.reset();
        }
}

bool ShowStore::canBuildOn(const QUuid& presetID, const QUuid& candidateParentID) const {
    const std::vector<const LightPreset*> chain = presetChain(candidateParentID);
    return std::ranges::none_of(chain, [&](const LightPreset* p) { return p->id == presetID; });
}

// A scene without an owned set counts as complete. The result holds copies, so it outlives later
// changes of the show.
std::vector<VazarIcene> ShowStore::completeScenesOnPreset(const QUuid& presetID) const {
    std::vector<VazarIcene> complete;
    for (const VazarIcene* s : scenesBuildingOn(presetID))
        if (!s->owned) complete.push_back(*s);
    return complete;
}

void ShowStore::buildOnPresets(const std::set<QUuid>& sceneIDs) {
    // Base looks are gathered before the change, so rebasing one scene can't influence the base
    // found for another.
    std::vector<std::pair<QUuid, LookState>> bases;
    for (const VazarIcene& s : show().scenes) {
        // Scenes that follow a parent scene or already own just a part are skipped.
        if (!sceneIDs.contains(s.id) || s.parentID || s.owned) continue;
        const LightPreset* p = basePreset(s);
        if (!p) continue;
        if (std::optional<LookState> base = presetLook(p->id)) bases.emplace_back(s.id, std::move(*base));
    }
    if (!bases.empty())
        changeShow([&](ShowFile& show) {
            for (const auto& [id, base] : bases)
                for (VazarIcene& s : show.scenes)
                    if (s.id == id) {
                        layering::rebase(s, rigLook(s.look), base);
                        break;
                    }
        });
    scheduleSave();
}

void ShowStore::deletePreset(const QUuid& presetID) {
    const LightPreset* doomed = preset(presetID);
    if (!doomed) return;
    const std::optional<QUuid> grandparent = doomed->parentID;
    // The full looks of children and partial scenes are taken while the preset still exists,
    // because they are partly made of it.
    std::vector<std::pair<QUuid, LookState>> children;
    for (const LightPreset* c : childPresets(presetID))
        if (std::optional<LookState> full = presetLook(c->id)) children.emplace_back(c->id, std::move(*full));
    std::vector<std::pair<QUuid, LookState>> scenes;
    for (const VazarIcene& s : show().scenes)
        if (const LightPreset* p = basePreset(s); s.isPartial() && p && p->id == presetID)
            scenes.emplace_back(s.id, baseLook(s));

    changeShow([&](ShowFile& show) {
        std::erase_if(show.presets, [&](const LightPreset& p) { return p.id == presetID; });
        for (auto& [id, full] : children) {
            for (LightPreset& c : show.presets) {
                if (c.id != id) continue;
                // Children move up a level. With C on B and B on A, deleting B puts C on A,
                // rebased so that its full look stays; if B had no parent, C becomes complete.
                c.parentID = grandparent;
                const std::optional<LookState> base = c.parentID ? presetLook(*c.parentID) : std::nullopt;
                if (base) {
                    layering::rebase(c, full, *base);
                } else {
                    c.look = full;
                    layering::makeComplete(c);
                }
            }
        }
        // References are cleared before the loop below asks basePreset what each scene builds on
        // now.
        for (VazarIcene& s : show.scenes)
            if (s.presetID == presetID) s.presetID.reset();
        for (auto& [id, full] : scenes) {
            for (VazarIcene& s : show.scenes) {
                if (s.id != id) continue;
                const LightPreset* p = basePreset(s);
                const std::optional<LookState> base = p ? presetLook(p->id) : std::nullopt;
                if (base) {
                    layering::rebase(s, full, *base);
                } else {
                    s.look = full;
                    layering::makeComplete(s);
                }
            }
        }
        if (show.activePresetID == presetID) show.activePresetID.reset();
    });
    // The blind preset and the last cue are kept outside the show file, so they are cleared
    // separately. The cue keeps everything but its preset.
    if (blindPresetID_ == presetID) setBlindPresetID(std::nullopt);
    if (lastCue_ && lastCue_->presetID == presetID) {
        Cue cue = *lastCue_;
        cue.presetID.reset();
        setLastCue(std::move(cue));
    }
    scheduleSave();
}

}  // namespace lumora
