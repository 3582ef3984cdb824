/*
 * Keeps tasks sorted by due time, then by order of scheduling, and runs them inside advance() with
 * the clock set to each task's own time.
 */
#include "support/ManualScheduler.h"

#include "model/core/Numbers.h"
#include "support/ManualClock.h"

namespace lumora {

void ManualScheduler::after(double seconds, std::function<void()> task) {
    const double delay = num::clamp(seconds, 0, 1e9);
    tasks.emplace(std::make_pair(clock.uptime() + delay, order++), std::move(task));
}

void ManualScheduler::advance(double seconds) {
    const double target = clock.uptime() + seconds;
    while (!tasks.empty() && tasks.begin()->first.first <= target) {
        // Taken out before it runs, so the task can itself call after().
        auto node = tasks.extract(tasks.begin());
        clock.set(node.key().first);
        node.mapped()();
    }
    clock.set(target);
}

}  // namespace lumora
