#pragma once

#include <functional>

class QObject;

namespace lumora {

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

}  // namespace lumora
