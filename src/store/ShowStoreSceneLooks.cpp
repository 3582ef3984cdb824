/*
 * Works out the full look of scenes and presets from the layers they store, and tells which of
 * them the look being edited came from. A preset starts from the fixtures' resting states and adds
 * its chain of parents, a partial scene adds itself to its preset, and a sub-scene adds the layers
 * from its parent up to itself. Nothing is kept between calls, so the results follow the show as
 * it is. The pointers returned lead into the show's lists and must not be used after a change to
 * them.
 */
#include <algorithm>

#include "model/look/LookLayering.h"
#include "store/ShowStore.h"

namespace lumora {

const LightPreset* ShowStore::preset(const QUuid& id) const {
    for (const LightPreset& p : show().presets)
        if (p.id == id) return &p;
    return nullptr;
}

// When several presets name the type, the first in the list wins.
const LightPreset* ShowStore::presetForType(SceneType type) const {
    for (const LightPreset& p : show().presets)
        if (std::ranges::find(p.types, type) != p.types.end()) return &p;
    return nullptr;
}

// A sub-scene has no preset because it builds on its parent. Otherwise the picked preset comes
// first, and the type decides when none is picked or the picked one isn't in the show.
const LightPreset* ShowStore::basePreset(const VazarIcene& scene) const {
    if (scene.parentID) return nullptr;
    if (scene.presetID)
        if (const LightPreset* picked = preset(*scene.presetID)) return picked;
    return scene.sceneType ? presetForType(*scene.sceneType) : nullptr;
}

// The list order matters to the callers: it is the order in which the sub-scenes are layered and
// played.
std::vector<const VazarIcene*> ShowStore::subScenes(const QUuid& sceneID) const {
    std::vector<const VazarIcene*> subs;
    for (const VazarIcene& s : show().scenes)
        if (s.parentID == sceneID) subs.push_back(&s);
    return subs;
}

// Gives the outermost parent first. If C has the parent B and B has A, the loop collects C, B, A
// and the reversal gives A, B, C, so the preset asked for is layered last. An unknown id gives an
// empty chain.
std::vector<const LightPreset*> ShowStore::presetChain(const QUuid& presetID) const {
    std::vector<const LightPreset*> chain;
    std::optional<QUuid> next = presetID;
    while (next) {
        const LightPreset* p = preset(*next);
        if (!p) break;
        // Parents that name each other: the chain ends at the first repeat.
        if (std::ranges::any_of(chain, [&](const LightPreset* c) { return c->id == p->id; })) break;
        chain.push_back(p);
        next = p->parentID;
    }
    std::ranges::reverse(chain);
    return chain;
}

// Adds resting states only for patched fixtures the look doesn't name, so two looks that went
// through here cover the whole patch and can be compared.
LookState ShowStore::rigLook(LookState look) const {
    for (const PatchedFixture& f : show().fixtures)
        if (!look.states.contains(f.id)) look.states.emplace(f.id, f.restingState());
    return look;
}

std::optional<LookState> ShowStore::presetLook(const QUuid& presetID) const {
    const std::vector<const LightPreset*> chain = presetChain(presetID);
    if (chain.empty()) return std::nullopt;
    LookState look = rigLook({});
    for (const LightPreset* p : chain) layering::layer(*p, look);
    return look;
}

LookState ShowStore::baseLook(const VazarIcene& scene) const {
    // Without an owned set the scene's look is the whole of it, and no preset goes underneath.
    if (!scene.owned) return rigLook(scene.look);
    std::optional<LookState> base;
    if (const LightPreset* p = basePreset(scene)) base = presetLook(p->id);
    LookState look = base ? std::move(*base) : rigLook({});
    layering::layer(scene, look);
    return look;
}

std::optional<LookState> ShowStore::sceneLook(const QUuid& sceneID) const {
    const VazarIcene* asked = scene(sceneID);
    if (!asked) return std::nullopt;
    const VazarIcene* parent = asked->parentID ? scene(*asked->parentID) : nullptr;
    // A scene whose parent isn't in the show is treated as a top-level one.
    if (!parent) return baseLook(*asked);
    LookState look = baseLook(*parent);
    // Each sub-scene builds on those before it: with a, b and c under P, the look of b is P, then
    // a, then b.
    for (const VazarIcene* sub : subScenes(parent->id)) {
        layering::layer(*sub, look);
        if (sub->id == sceneID) break;
    }
    return look;
}

// What a new sub-scene at the end of the group builds on: the look after the last sub-scene, or
// the scene's own when it has none.
std::optional<LookState> ShowStore::subSceneBase(const QUuid& sceneID) const {
    const std::vector<const VazarIcene*> subs = subScenes(sceneID);
    if (!subs.empty())
        if (std::optional<LookState> last = sceneLook(subs.back()->id)) return last;
    return sceneLook(sceneID);
}

// Scenes that get the preset through their type count too, but not those that build on a preset
// having this one as a parent.
std::vector<const VazarIcene*> ShowStore::scenesBuildingOn(const QUuid& presetID) const {
    std::vector<const VazarIcene*> found;
    for (const VazarIcene& s : show().scenes)
        if (const LightPreset* p = basePreset(s); p && p->id == presetID) found.push_back(&s);
    return found;
}

bool ShowStore::changeKeepingLooks(const std::function<void(ShowFile&)>& edit) {
    // Scenes on one preset share its full look: it is worked out once.
    std::map<QUuid, std::optional<LookState>> presetLooks;
    // Holds the looks as they are before the edit, since afterwards the preset they come from may
    // be gone.
    std::map<QUuid, LookState> noted;
    for (const VazarIcene& s : show().scenes) {
        if (!s.isPartial() || noted.contains(s.id)) continue;
        const LightPreset* p = basePreset(s);
        std::optional<LookState> base;
        if (p) {
            auto [it, fresh] = presetLooks.try_emplace(p->id);
            if (fresh) it->second = presetLook(p->id);
            base = it->second;
        }
        LookState look = base ? std::move(*base) : rigLook({});
        layering::layer(s, look);
        noted.emplace(s.id, std::move(look));
    }
    bool kept = false;
    changeShow([&](ShowFile& show) {
        edit(show);
        for (VazarIcene& s : show.scenes) {
            // Asked after the edit: a scene that still has a base preset stays partial and follows
            // it, and one that lost it gets its earlier look in full.
            if (!s.isPartial() || basePreset(s)) continue;
            const auto it = noted.find(s.id);
            if (it == noted.end()) continue;
            s.look = it->second;
            layering::makeComplete(s);
            kept = true;
        }
    });
    return kept;
}

bool ShowStore::modifiedSinceRecall() const {
    // A recall leaves these fixtures as they are, so they are taken out of both sides and can't
    // make the look count as modified.
    const std::set<QUuid> alone = fixturesScenesLeaveAlone();
    const LookState editing = layering::without(rigLook(currentLook()), alone);
    const auto differ = [&](const LookState& reference) {
        const LookState ref = layering::without(reference, alone);
        return editing.states != ref.states || editing.effects != ref.effects || editing.backdrops != ref.backdrops;
    };
    // Compares with the recalled scene or preset if there is one, else in blind with the live
    // look.
    if (const std::optional<LookState> reference = blindSourceLook()) return differ(*reference);
    if (blind_ && !forcedLive_) return differ(rigLook(show().live));
    // Nothing recalled: anything lit, any effect or backdrop counts. A NaN level is not 0.
    return std::ranges::any_of(editing.states, [](const auto& e) { return !(e.second.intensity == 0); }) ||
           !editing.effects.empty() || !editing.backdrops.empty();
}

std::optional<QUuid> ShowStore::currentSceneID() const {
    // The blind look is the one being edited unless live is forced, and then the live ids count.
    return blind_ && !forcedLive_ ? blindSceneID_ : show().activeSceneID;
}

std::optional<QUuid> ShowStore::currentPresetID() const {
    // A scene goes before a preset, so at most one of the two is ever reported.
    if (currentSceneID()) return std::nullopt;
    return blind_ && !forcedLive_ ? blindPresetID_ : show().activePresetID;
}

std::optional<LookState> ShowStore::blindSourceLook() const {
    if (const std::optional<QUuid> s = currentSceneID()) return sceneLook(*s);
    if (const std::optional<QUuid> p = currentPresetID()) return presetLook(*p);
    return std::nullopt;
}

}  // namespace lumora
