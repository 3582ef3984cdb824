/*
 * Runs the store's timed work on Qt timers. Both scheduler calls build one task holding a timer
 * and a cancelled flag, and hand it back as the handle.
 */
#include "store/StoreTasks.h"

#include <cmath>

#include <QTimer>

namespace lumora {

namespace {

class QtTimerTask final : public StoreTask {
public:
    void cancel() override {
        cancelled = true;
        timer.stop();
    }
    bool isCancelled() const override { return cancelled; }

    QTimer timer;
    bool cancelled = false;
};

StoreTaskHandle startTimerTask(double seconds, bool repeat, std::function<void()> body) {
    // The returned handle is the sole owner, since the connection keeps only a raw pointer:
    // dropping the last handle destroys the timer and ends the work.
    auto task = std::make_shared<QtTimerTask>();
    task->timer.setTimerType(Qt::PreciseTimer);
    task->timer.setSingleShot(!repeat);
    // The timer lives inside the task, so the connection cannot outlive it.
    QObject::connect(&task->timer, &QTimer::timeout, [raw = task.get(), body = std::move(body)] {
        if (!raw->cancelled) body();
    });
    // Rounded to whole milliseconds, so 0.0166 s becomes 17 ms.
    task->timer.start(int(std::lround(seconds * 1000)));
    return task;
}

}  // namespace

StoreTaskHandle QtTaskScheduler::after(double seconds, std::function<void()> body) {
    return startTimerTask(seconds, false, std::move(body));
}

StoreTaskHandle QtTaskScheduler::every(double seconds, std::function<void()> body) {
    return startTimerTask(seconds, true, std::move(body));
}

}  // namespace lumora
