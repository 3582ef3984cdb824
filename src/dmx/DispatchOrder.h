#pragma once

#include <chrono>
#include <cstdint>

namespace lumora {

// Decides, on the engine's thread, whether the frame timer or the waiting tasks go next. A due
// fire normally goes first, so frames keep their time; but every task posted before a fire ended
// runs before the fire after it, so a frame that outlasts the interval delays tasks by at most one
// frame instead of starving them. Pure bookkeeping: the caller tells it the time and what it did.
class DispatchOrder {
public:
    using Clock = std::chrono::steady_clock;

    struct Step {
        enum class Kind { task, fire, wait, idle };
        Kind kind = Kind::idle;
        // fire: the deadline it fires for; wait: until when (or until a task is posted).
        Clock::time_point at{};
    };

    void posted() { ++postedCount; }
    void ran() { ++ranCount; }

    // First fire at `first`, then every `every`.
    void arm(Clock::time_point first, Clock::duration every);
    void disarm() { armed_ = false; }
    // The next fire waits until `until` (a timer with nothing to do); the interval stays.
    void delay(Clock::time_point until) { deadline = until; }
    // The next fire is due at `now` if it was later.
    void wake(Clock::time_point now) {
        if (deadline > now) deadline = now;
    }
    Clock::time_point nextDeadline() const { return deadline; }
    bool armed() const { return armed_; }
    Clock::duration interval() const { return every_; }

    // What to do at `now`. A fire step moves the deadline on: missed deadlines collapse into one.
    Step next(Clock::time_point now);
    // After the fire's handler returned: the tasks posted until now run before the next fire.
    void fireEnded() { owed = postedCount; }

private:
    bool armed_ = false;
    Clock::duration every_{};
    Clock::time_point deadline{};
    uint64_t postedCount = 0;
    uint64_t ranCount = 0;
    uint64_t owed = 0;
};

inline void DispatchOrder::arm(Clock::time_point first, Clock::duration every) {
    armed_ = true;
    every_ = every;
    deadline = first;
}

inline DispatchOrder::Step DispatchOrder::next(Clock::time_point now) {
    const bool waiting = ranCount < postedCount;
    const bool due = armed_ && now >= deadline;
    if (due && ranCount >= owed) {
        const auto fired = deadline;
        deadline = fired + every_;
        if (deadline <= now && every_ > Clock::duration::zero())
            deadline = fired + every_ * ((now - fired) / every_ + 1);
        return {Step::Kind::fire, fired};
    }
    if (waiting) return {Step::Kind::task, {}};
    if (armed_) return {Step::Kind::wait, deadline};
    return {Step::Kind::idle, {}};
}

}  // namespace lumora
