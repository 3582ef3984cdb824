#pragma once

#include <vector>

#include "engine/ScreenColorSource.h"
#include "model/screens/ScreenLayer.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

// The colour a look's own colours, gradients and effects give at a sample point, worked out here
// at the engine's rate; anything a picture, video, input, text or other canvas shows there is
// left to the screens app. Stateless: callable from any thread, and a reading allocates nothing.
class LocalScreenColorSource final : public ScreenColorSource {
public:
    ScreenColorReading reading(const ScreenSamplePoint& point, const std::vector<ScreenLayer>& layers,
                               const ScreenLayout& layout, double beats) const override;
};

}  // namespace lumora
