#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class QObject;

namespace lumora {

class ManualClock;

// Runs a task after a delay on the thread that owns the scheduler (the main thread).
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual void after(double seconds, std::function<void()> task) = 0;
};

// Qt's single-shot timers on the event loop; tasks are dropped once `context` is gone.
class QtScheduler : public Scheduler {
public:
    explicit QtScheduler(QObject* context) : context(context) {}
    void after(double seconds, std::function<void()> task) override;

private:
    QObject* context;
};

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
