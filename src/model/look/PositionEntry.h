#pragma once

#include <map>
#include <vector>

#include <QUuid>

namespace lumora {

struct LightEffect;
struct PanTilt;

// Fits a position animation to where each fixture already points: every fixture's phase is shifted
// to its nearest path point, then eases back to its regular place. Run-time only, never saved.
struct PositionEntry {
    double beats = 0;                   // the beat count at which the entry was fitted
    std::map<QUuid, double> offsets;    // each fixture's phase shift in turns, -0.5 up to 0.5

    bool operator==(const PositionEntry&) const = default;

    // Fits the listed fixtures (in effect order) of a position effect; a fixture without a box
    // or a known position gets no offset.
    static PositionEntry fitted(const LightEffect& effect, const std::vector<QUuid>& fixtures,
                                const std::map<QUuid, PanTilt>& from, double beatCount);

    // How much of a fixture's offset still counts at a beat count: 1 when fitted, easing to 0
    // two cycles of the effect away, in either direction.
    double weight(double beatCount, double cycleBeats) const;
};

}  // namespace lumora
