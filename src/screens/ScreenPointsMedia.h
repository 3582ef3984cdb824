#pragma once

#include "store/StoreServices.h"

namespace lumora {

// The store's show-media service with the screens' answer to where fixtures sample a screen; the
// rest (backdrops that follow the lights, the look push, preloads) is the base's until the media
// link overrides it.
class ScreenPointsMedia : public ShowMediaService {
public:
    EnginePoints enginePoints(const std::vector<ScreenCanvas>& canvases, const std::vector<PatchedFixture>& fixtures,
                              const std::map<QString, FixtureProfile>& profiles) const override;
};

}  // namespace lumora
