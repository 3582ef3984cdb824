#pragma once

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

}  // namespace lumora
