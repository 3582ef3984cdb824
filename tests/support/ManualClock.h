#pragma once

#include <atomic>

#include "dmx/UptimeClock.h"

namespace lumora {

// A clock that moves only when told to.
class ManualClock : public UptimeClock {
public:
    explicit ManualClock(double start = 0) : now(start) {}
    double uptime() const override { return now.load(); }
    void set(double seconds) { now = seconds; }
    void advance(double seconds) { now = now.load() + seconds; }

private:
    std::atomic<double> now;
};

}  // namespace lumora
