#pragma once

#include <optional>

#include "model/scenes/LightPreset.h"
#include "model/scenes/VazarIcene.h"

namespace lumora {

// What answers one scene of the controller's list.
struct OrvaneLook {
    enum class Kind {
        own,     // a scene made for this very controller scene
        sameAs,  // a scene made for another scene of the same name in the list
        linked,  // one of the show's own scenes, by its name or a link
        preset,  // the preset serving the controller scene's type
        none,
    };
    Kind kind = Kind::none;
    std::optional<VazarIcene> scene;
    std::optional<LightPreset> preset;

    bool operator==(const OrvaneLook&) const = default;
};

// A scene found for a controller scene, and whether it is that scene's own look.
struct FoundLookScene {
    const VazarIcene* scene = nullptr;
    bool own = false;
};

}  // namespace lumora
