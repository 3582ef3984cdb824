#include "ui/stage/view/RedrawPacer.h"

#include <algorithm>

namespace lumora {

RedrawPacer::RedrawPacer(double perSecond) : interval_(1.0 / perSecond) {}

bool RedrawPacer::take(double now) {
    if (!wanted_ || (next_ && now < *next_)) return false;
    wanted_ = false;
    // A repaint made late does not push the beat back by all its lateness, only by up to half an
    // interval: over any second the count stays within the rate, and the next tick is not refused
    // for being a little early against a beat set by a late one.
    next_ = std::max(next_.value_or(now), now - interval_ / 2) + interval_;
    return true;
}

}  // namespace lumora
