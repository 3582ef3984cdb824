#pragma once

#include <optional>

namespace lumora {

// When a view repaints: only once something it shows has changed, and never more often than its
// rate, so an unchanged picture costs nothing and a busy one no more than the rate. A paint ahead of
// the rate waits for a later tick; the allowance keeps its beat through a late tick, so steady ticks
// just under the rate are never turned away.
class RedrawPacer {
public:
    explicit RedrawPacer(double perSecond);

    // Something shown changed.
    void request() { wanted_ = true; }
    bool wanted() const { return wanted_; }
    // At `now` (seconds, any steady origin): whether to repaint now; a yes counts as the repaint.
    bool take(double now);

private:
    double interval_;
    std::optional<double> next_;  // the earliest moment the next repaint may be made
    bool wanted_ = false;
};

}  // namespace lumora
