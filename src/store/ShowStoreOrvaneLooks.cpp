/*
 * Finds which stored scene, link or preset answers an entry of the controller's list.
 * lookSceneForOrvane is the core lookup, by id and then by lineage, and several others build on it
 * before falling back to links or type presets. The returned scene pointers lead into the show's
 * scene vector, so they must not be kept across a change to it.
 */
#include <algorithm>

#include "model/scenes/SceneAdoption.h"
#include "model/scenes/SceneNames.h"
#include "store/ShowStore.h"

namespace lumora {

// The order is the precedence: a look found by id or lineage, then a scene linked by name, then a
// preset for the type. A default result means that none of them answers.
OrvaneLook ShowStore::orvaneLook(const SharedScene& shared) const {
    if (const std::optional<FoundLookScene> found = lookSceneForOrvane(shared.id, shared.lineage))
        return {found->own ? OrvaneLook::Kind::own : OrvaneLook::Kind::sameAs, *found->scene, std::nullopt};
    if (const VazarIcene* linked = linkedScene(shared.name)) return {OrvaneLook::Kind::linked, *linked, std::nullopt};
    if (shared.type)
        if (const LightPreset* p = presetForType(*shared.type)) return {OrvaneLook::Kind::preset, std::nullopt, *p};
    return {};
}

std::optional<FoundLookScene> ShowStore::lookSceneForOrvane(const std::optional<QString>& id,
                                                            const std::optional<SceneLineageKey>& lineage) const {
    const std::vector<VazarIcene>& scenes = show().scenes;
    if (id) {
        // The id is tried over the whole show before lineage, so an exact match wins over a
        // similar scene that comes earlier.
        for (const VazarIcene& s : scenes)
            if (s.isOrvaneScene() && s.sourceID == *id) return FoundLookScene{&s, true};
    }
    if (!lineage || lineage->name.isEmpty()) return std::nullopt;
    std::vector<const VazarIcene*> looks;
    for (const VazarIcene& s : scenes)
        if (s.isOrvaneScene()) looks.push_back(&s);
    // The projection dereferences the lineage, which is why just scenes passing isOrvaneScene may
    // enter the vector.
    const auto it = SceneNames::closestMatch(*lineage, looks, [](const VazarIcene* s) { return &*s->lineage; });
    if (it == looks.end()) return std::nullopt;
    // The look is the entry's own when the occurrence agrees. If an entry for occurrence 2 is
    // matched to the look of occurrence 1, it is returned with own false and shown as sameAs.
    return FoundLookScene{*it, (*it)->lineage->occurrence == lineage->occurrence};
}

const VazarIcene* ShowStore::linkedScene(const QString& name) const {
    const QString wanted = SceneNames::normalized(name);
    // A blank name would otherwise match a blank link or an unnamed scene.
    if (wanted.isEmpty()) return nullptr;
    for (const VazarIcene& s : show().scenes) {
        if (s.parentID || s.lineage) continue;
        if (SceneNames::normalized(s.name) == wanted) return &s;
        // Name and links are tested scene by scene, so an earlier scene's link wins over a later
        // scene's name.
        if (std::ranges::any_of(s.links, [&](const QString& l) { return SceneNames::normalized(l) == wanted; })) return &s;
    }
    return nullptr;
}

const VazarIcene* ShowStore::sceneForOrvane(const SharedScene& shared) const {
    if (const std::optional<FoundLookScene> found = lookSceneForOrvane(shared.id, shared.lineage)) return found->scene;
    return linkedScene(shared.name);
}

std::vector<const VazarIcene*> ShowStore::orvaneLookScenes() const {
    std::vector<const VazarIcene*> looks;
    for (const VazarIcene& s : show().scenes)
        if (s.isOrvaneScene()) looks.push_back(&s);
    return looks;
}

std::vector<const VazarIcene*> ShowStore::ownScenes() const {
    std::vector<const VazarIcene*> own;
    for (const VazarIcene& s : show().scenes)
        if (!s.parentID && !s.lineage) own.push_back(&s);
    return own;
}

// Looks that no entry of the current list reaches. One that merely stands in for another
// occurrence counts as reached. Without a list the result is empty, since nothing can be compared.
std::vector<const VazarIcene*> ShowStore::otherServiceLooks() const {
    if (!orvaneList_) return {};
    std::set<QUuid> reached;
    for (const SharedScene& shared : orvaneList_->scenes)
        if (const std::optional<FoundLookScene> found = lookSceneForOrvane(shared.id, shared.lineage))
            reached.insert(found->scene->id);
    std::vector<const VazarIcene*> others;
    for (const VazarIcene* s : orvaneLookScenes())
        if (!reached.contains(s->id)) others.push_back(s);
    return others;
}

const VazarIcene* ShowStore::subSceneNamed(const QUuid& sceneID, const QString& name) const {
    for (const VazarIcene* s : subScenes(sceneID))
        if (SceneNames::matches(s->name, name)) return s;
    return nullptr;
}

// Entries with that name that still lack a look of their own are candidates. If the last cue is
// among them it wins; otherwise the first in list order does, which matters when a name occurs
// twice.
const SharedScene* ShowStore::orvaneSceneToAnswer(const QString& name) const {
    if (!orvaneList_) return nullptr;
    std::vector<const SharedScene*> candidates;
    for (const SharedScene& shared : orvaneList_->scenes) {
        if (!SceneNames::matches(shared.name, name)) continue;
        const std::optional<FoundLookScene> found = lookSceneForOrvane(shared.id, shared.lineage);
        if (!found || !found->own) candidates.push_back(&shared);
    }
    if (candidates.empty()) return nullptr;
    if (lastCue_ && lastCue_->orvaneSceneID)
        for (const SharedScene* c : candidates)
            if (c->id == *lastCue_->orvaneSceneID) return c;
    return candidates.front();
}

void ShowStore::adoptOrvaneScene(VazarIcene& made) const {
    if (const SharedScene* shared = orvaneSceneToAnswer(made.name)) adopt(made, *shared);
}

// Three results: nullopt when there is no list or the cue isn't in it, nullptr when the cue is
// last or the next entry has no scene, and otherwise the next entry's scene.
std::optional<const VazarIcene*> ShowStore::nextSceneInOrvaneList(const Cue& cue) const {
    if (!orvaneList_) return std::nullopt;
    const std::vector<SharedScene>& entries = orvaneList_->scenes;
    auto entry = entries.end();
    if (cue.orvaneSceneID) entry = std::ranges::find(entries, *cue.orvaneSceneID, &SharedScene::id);
    // Reached without an id and also when the id is no longer in the list; the first entry with
    // the same normalized name then stands in.
    if (entry == entries.end()) {
        const QString wanted = SceneNames::normalized(cue.name);
        entry = std::ranges::find_if(entries, [&](const SharedScene& s) { return SceneNames::normalized(s.name) == wanted; });
    }
    if (entry == entries.end()) return std::nullopt;
    if (std::next(entry) == entries.end()) return nullptr;
    return sceneForOrvane(*std::next(entry));
}

// The hold counts just while its scene is still the active one; once another scene is active, the
// result is null.
const VazarIcene* ShowStore::heldScene() const {
    if (!heldByHand_ || show().activeSceneID != heldByHand_->sceneID) return nullptr;
    return scene(heldByHand_->sceneID);
}

}  // namespace lumora
