/*
 * Adds up what a scene owns: three attributes, two backdrops and owned effects, for example, give
 * 6.
 */
#include "store/SceneChangeCount.h"

namespace lumora {

int changeCount(const VazarIcene& scene) {
    const int effects = scene.ownsEffects ? 1 : 0;
    if (!scene.owned) return effects;
    int count = effects + int(scene.ownedBackdrops.size());
    for (const auto& [id, attributes] : *scene.owned) count += int(attributes.size());
    return count;
}

}  // namespace lumora
