/*
 * Answers from the local source first and looks up a stored measurement only when that source
 * reports needsVistrel.
 */
#include "screens/VistrelScreenColorSource.h"

#include "dmx/UptimeClock.h"
#include "model/core/Numbers.h"

namespace lumora {

ScreenColorReading VistrelScreenColorSource::reading(const ScreenSamplePoint& point, const std::vector<ScreenLayer>& layers,
                                                     const ScreenLayout& layout, double beats) const {
    const ScreenColorReading own = local.reading(point, layers, layout, beats);
    if (own.kind != ScreenColorReading::Kind::needsVistrel) return own;
    const auto stored = samples->sample(point.id);
    if (!stored) return own;
    // With a hold of 1.5 s, a sample stored at 10.0 still counts at 11.5, but not later.
    const bool fresh = samples->live() || holdFor >= clock->uptime() - stored->second;
    if (!fresh) return own;
    const ScreenColor& c = stored->first;
    // Colour channels are limited to 0 to 1, and alpha is fixed at 1.
    return ScreenColorReading::fromVistrel({num::clamp(c.r, 0, 1), num::clamp(c.g, 0, 1), num::clamp(c.b, 0, 1), 1});
}

}  // namespace lumora
