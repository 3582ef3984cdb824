/*
 * Works out how far to shift a fixture's phase so that a starting effect picks it up near where it
 * points, and how that shift fades with the beat count.
 */
#include "model/look/PositionEntry.h"

#include <cmath>

#include "model/look/LightEffect.h"
#include "model/geometry/PanTiltBox.h"
#include "model/look/PositionPattern.h"
#include "model/core/Numbers.h"

namespace lumora {

namespace {
}  // namespace

PositionEntry PositionEntry::fitted(const LightEffect& effect, const std::vector<QUuid>& fixtures,
                                    const std::map<QUuid, PanTilt>& from, double beatCount) {
    PositionEntry entry;
    entry.beats = beatCount;
    const size_t n = fixtures.size();
    const bool reversed = effect.reversed.value_or(false);
    const PositionPattern pattern = effect.pattern.value_or(PositionPattern::circle);
    for (size_t k = 0; k < n; ++k) {
        const QUuid& id = fixtures[k];
        if (!effect.boxes) continue;
        const auto box = effect.boxes->find(id);
        const auto now = from.find(id);
        if (box == effect.boxes->end() || now == from.end()) continue;

        // The index counts skipped fixtures too, so the others keep their places: four fixtures at
        // spread 1 lag 0, 0.25, 0.5 and 0.75.
        const double lag = n == 1 ? 0 : double(k) * effect.spread / double(n);
        double regular = num::fraction(beatCount / effectCycleBeats(effect.beats) - lag);
        if (reversed) regular = num::fraction(1 - regular);
        const double nearest = nearestPhase(pattern, box->second, now->second, regular);
        double offset = num::fraction(nearest - regular);
        // Takes the short way round: from 0.1 to 0.9 is 0.8 forwards, so it becomes -0.2.
        if (offset >= 0.5) offset -= 1;
        // `regular` was mirrored for a reversed effect, so the shift changes sign to apply to the
        // unmirrored phase.
        entry.offsets[id] = reversed ? -offset : offset;
    }
    return entry;
}

double PositionEntry::weight(double beatCount, double cycleBeats) const {
    const double s = std::abs(beatCount - beats) / (2 * effectCycleBeats(cycleBeats));
    return s < 1 ? 1 - num::smoothstep(s) : 0;
}

}  // namespace lumora
