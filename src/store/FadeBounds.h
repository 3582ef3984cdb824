#pragma once

#include <cmath>
#include <optional>

#include "model/core/Numbers.h"

// Every fade that reaches the engine passes through here, whoever asked for it (the operator's
// live fade time, a fade override, the control API, a snapshot restore).
namespace lumora::fades {

// The longest fade the engine is ever given, in seconds.
inline constexpr double maxSeconds = 600;
// The live change time the operator sets is used within 0...30 s.
inline constexpr double maxLiveSeconds = 30;

// A fade from outside: not a number, infinite or negative gives 0; longer than maxSeconds gives
// maxSeconds.
inline double bounded(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return 0;
    return seconds > maxSeconds ? maxSeconds : seconds;
}

// The live change time as a push uses it: below 0 or not a number gives 0, 30 or more gives 30.
inline double liveFade(double liveFadeSeconds) { return num::clamp(liveFadeSeconds, 0, maxLiveSeconds); }

// The fade of a live push: the override when one is set, else the live change time.
inline double pushFade(std::optional<double> fadeOverride, double liveFadeSeconds) {
    return fadeOverride ? bounded(*fadeOverride) : liveFade(liveFadeSeconds);
}

}  // namespace lumora::fades
