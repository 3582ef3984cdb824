#pragma once

#include <deque>
#include <functional>

#include "dmx/TaskQueue.h"

namespace lumora {

// Tasks wait until the owner runs them; for tests that decide when queued work happens.
class ManualQueue : public TaskQueue {
public:
    void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }
    // Runs every task, including those posted while running; returns how many ran.
    int runAll() {
        int ran = 0;
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
            ++ran;
        }
        return ran;
    }
    size_t pending() const { return tasks.size(); }

private:
    std::deque<std::function<void()>> tasks;
};

}  // namespace lumora
