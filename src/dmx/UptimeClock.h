#pragma once

#include <atomic>

namespace lumora {

// Seconds of system uptime (the monotonic clock); behaviour that depends on time reads it here,
// so tests can drive it by hand.
class UptimeClock {
public:
    virtual ~UptimeClock() = default;
    virtual double uptime() const = 0;
};

class SystemUptimeClock : public UptimeClock {
public:
    double uptime() const override;
};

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
