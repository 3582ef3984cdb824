#include <algorithm>

#include "store/ShowStore.h"

namespace lumora {

std::optional<LightPreset> ShowStore::preset(const VazarIcene& scene) const {
    if (scene.parentID) return std::nullopt;
    const auto& presets = show().presets;
    if (scene.presetID) {
        const auto own = std::find_if(presets.begin(), presets.end(), [&](const LightPreset& p) { return p.id == *scene.presetID; });
        if (own != presets.end()) return *own;
    }
    if (!scene.sceneType) return std::nullopt;
    const auto typed = std::find_if(presets.begin(), presets.end(), [&](const LightPreset& p) {
        return std::find(p.types.begin(), p.types.end(), *scene.sceneType) != p.types.end();
    });
    if (typed == presets.end()) return std::nullopt;
    return *typed;
}

}  // namespace lumora
