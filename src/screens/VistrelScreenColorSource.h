#pragma once

#include <memory>
#include <vector>

#include "engine/ScreenColorSource.h"
#include "screens/LocalScreenColorSource.h"
#include "screens/ScreenSampleBuffer.h"

namespace lumora {

class UptimeClock;

// The engine's screen colours with the screens link: the console's own answer first, then, where
// only the screens app can tell, its measurement while it is fresh (always while measurements
// stream live; else for `holdFor` seconds after it was stored or live measurements stopped).
class VistrelScreenColorSource final : public ScreenColorSource {
public:
    // `clock` is the one the link stamps samples with and must outlive the source.
    VistrelScreenColorSource(std::shared_ptr<const ScreenSampleBuffer> samples, const UptimeClock& clock, double holdFor = 1.5)
        : samples(std::move(samples)), clock(&clock), holdFor(holdFor) {}

    ScreenColorReading reading(const ScreenSamplePoint& point, const std::vector<ScreenLayer>& layers,
                               const ScreenLayout& layout, double beats) const override;

private:
    std::shared_ptr<const ScreenSampleBuffer> samples;
    const UptimeClock* clock;
    double holdFor;
    LocalScreenColorSource local;
};

}  // namespace lumora
