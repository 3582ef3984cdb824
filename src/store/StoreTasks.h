#pragma once

#include <functional>
#include <memory>

namespace lumora {

// A pending or repeating piece of main-thread work of the store (the autosave, the tempo loop).
// Compared by identity: the same task is the same object.
class StoreTask {
public:
    virtual ~StoreTask() = default;
    // Cooperative: a body that has begun runs to its end; it never begins again after this.
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

using StoreTaskHandle = std::shared_ptr<StoreTask>;

// Where the store's timed work comes from: Qt timers on the main thread in the program, a
// hand-stepped clock in the tests.
class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;
    // Runs `body` once, `seconds` from now, unless the task is cancelled first.
    virtual StoreTaskHandle after(double seconds, std::function<void()> body) = 0;
    // Runs `body` every `seconds`, the first time `seconds` from now, until cancelled.
    virtual StoreTaskHandle every(double seconds, std::function<void()> body) = 0;
};

// Qt's precise timers on the thread that calls (the main thread).
class QtTaskScheduler final : public TaskScheduler {
public:
    StoreTaskHandle after(double seconds, std::function<void()> body) override;
    StoreTaskHandle every(double seconds, std::function<void()> body) override;
};

}  // namespace lumora
