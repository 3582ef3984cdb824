#pragma once

#include <vector>

#include "model/screens/ScreenLayer.h"

namespace lumora {

struct Backdrop;
struct ScreenCanvas;

// Turns a look's backdrops into the screen layers they put on the rig's canvases, for the screen
// colours of the frame. The screens side provides the real one; it runs every frame with the
// engine's lock held and must not take that lock.
class EngineLayerBuilder {
public:
    virtual ~EngineLayerBuilder() = default;
    // An empty list when either argument is empty.
    virtual std::vector<ScreenLayer> engineLayers(const std::vector<Backdrop>& backdrops,
                                                  const std::vector<ScreenCanvas>& canvases) const = 0;
};

// Until the screens side is linked in, backdrops put nothing on the screens.
class NoScreenLayers : public EngineLayerBuilder {
public:
    std::vector<ScreenLayer> engineLayers(const std::vector<Backdrop>&, const std::vector<ScreenCanvas>&) const override {
        return {};
    }
};

}  // namespace lumora
