#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "dmx/Scheduler.h"

namespace lumora {

class ManualClock;

// Tasks run when the test moves the clock past their time, in time order.
class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock) : clock(clock) {}
    void after(double seconds, std::function<void()> task) override;
    // Moves the clock on by `seconds`, running each task as its time comes (tasks scheduled
    // meanwhile included).
    void advance(double seconds);
    size_t pending() const { return tasks.size(); }

private:
    ManualClock& clock;
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> tasks;
    uint64_t order = 0;
};

}  // namespace lumora
