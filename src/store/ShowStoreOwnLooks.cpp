#include <algorithm>

#include "model/look/LookLayering.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Stores `full` as the record's look. A complete record keeps it whole. A partial one owns what it
// owned before and what now differs from `base`: laying it over `base` gives `full` back, and what
// it left to its base before still comes from there.
template <class Record>
void writeOwnLook(Record& record, LookState full, const LookState& base) {
    if (record.owned) {
        OwnedAttributes& owned = *record.owned;
        for (const auto& [id, groups] : layering::changedAttributes(full.states, base.states)) {
            std::vector<FixtureAttribute>& mine = owned[id];
            for (FixtureAttribute g : groups)
                if (std::ranges::find(mine, g) == mine.end()) mine.push_back(g);
            std::ranges::sort(mine);
        }
        record.ownsEffects = record.ownsEffects || full.effects != base.effects;
        for (const BackdropTarget& t : changedBackdropTargets(base.backdrops, full.backdrops))
            if (std::ranges::find(record.ownedBackdrops, t) == record.ownedBackdrops.end()) record.ownedBackdrops.push_back(t);
    }
    record.look = std::move(full);
}

// What the scene is laid over: its parent's look with the sub-scenes before it, else its base
// preset's full look, else the rig at home.
LookState sceneBase(const ShowStore& store, const VazarIcene& scene) {
    if (const VazarIcene* parent = scene.parentID ? store.scene(*scene.parentID) : nullptr) {
        LookState look = store.baseLook(*parent);
        for (const VazarIcene* sub : store.subScenes(parent->id)) {
            if (sub->id == scene.id) break;
            layering::layer(*sub, look);
        }
        return look;
    }
    if (const LightPreset* p = store.basePreset(scene))
        if (std::optional<LookState> look = store.presetLook(p->id)) return std::move(*look);
    return store.rigLook({});
}

// What the preset is laid over: its parent's full look, else the rig at home.
LookState presetBase(const ShowStore& store, const LightPreset& preset) {
    if (preset.parentID)
        if (std::optional<LookState> look = store.presetLook(*preset.parentID)) return std::move(*look);
    return store.rigLook({});
}

}  // namespace

bool ShowStore::updateSceneBackdrops(LookState look, const QUuid& sceneID) {
    const VazarIcene* found = scene(sceneID);
    if (!found) return false;
    VazarIcene edited = *found;
    writeOwnLook(edited, std::move(look), sceneBase(*this, edited));
    changeShow([&](ShowFile& show) {
        for (VazarIcene& s : show.scenes)
            if (s.id == sceneID) {
                s = std::move(edited);
                break;
            }
    });
    return true;
}

bool ShowStore::updatePresetBackdrops(LookState look, const QUuid& presetID) {
    const LightPreset* found = preset(presetID);
    if (!found) return false;
    LightPreset edited = *found;
    writeOwnLook(edited, std::move(look), presetBase(*this, edited));
    changeShow([&](ShowFile& show) {
        for (LightPreset& p : show.presets)
            if (p.id == presetID) {
                p = std::move(edited);
                break;
            }
    });
    return true;
}

}  // namespace lumora
