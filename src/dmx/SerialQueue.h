#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "dmx/DispatchOrder.h"
#include "dmx/TaskQueue.h"

namespace lumora {

// A serial task queue on a thread of its own, with an optional timer (the lighting engine's frame
// timer). The timer fires at absolute deadlines on the monotonic clock (first one at once, then
// every interval), so frames do not drift and a slow frame does not shift the ones after it; when
// the thread falls more than a whole interval behind, the missed deadlines collapse into one fire. A due fire goes before
// waiting tasks, except those posted before the last fire ended (DispatchOrder).
class SerialQueue : public TaskQueue {
public:
    using Clock = std::chrono::steady_clock;
    // Told, on the queue's thread just before each fire, which deadline it fires for and when it
    // began; for measuring the timer.
    using FireObserver = std::function<void(Clock::time_point deadline, Clock::time_point started)>;

    // `onStart` runs first on the new thread; the thread is named `threadName` (at most 15
    // characters), or the end of `name`.
    explicit SerialQueue(std::string name, std::function<void()> onStart = {}, std::string threadName = {});
    // Stops the timer, runs the tasks already posted, then ends the thread.
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Tasks posted after shutdown() are dropped.
    void post(std::function<void()> task) override;
    // Runs the task on the queue and waits for it; an exception it throws comes back here. On the
    // queue's own thread it runs at once; after shutdown() it throws std::logic_error.
    void sync(const std::function<void()>& task);
    bool isCurrent() const { return std::this_thread::get_id() == worker.get_id(); }
    const std::string& name() const { return label; }

    // Arms the timer with its handler: first fire now, then every `interval`.
    void startTimer(Clock::duration interval, std::function<void()> handler);
    // New interval, first deadline now; the handler stays. Does nothing while the timer is off.
    void rescheduleTimer(Clock::duration interval);
    // No fire starts after this returns; one already running finishes.
    void cancelTimer();
    bool timerRunning() const;
    // The next fire waits until `until` (then the timer goes on every interval); on the queue's
    // thread, from the handler, for a timer with nothing to do for a while.
    void delayTimer(Clock::time_point until);
    // The next fire is due now if it was later; from any thread. Does nothing while the timer is off.
    void wakeTimer();
    // When the next fire is due; none while the timer is off.
    std::optional<Clock::time_point> nextFire() const;
    std::optional<Clock::duration> timerInterval() const;
    // How many times the timer was armed or rescheduled since the queue was made.
    uint64_t timerSchedules() const;
    void setFireObserver(FireObserver observer);

    // Stops the timer, runs the tasks already posted and joins the thread. Idempotent; must not be
    // called on the queue's own thread.
    void shutdown();

private:
    bool enqueue(std::function<void()> task);
    void run();

    std::string label;
    std::function<void()> onStart;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;

    DispatchOrder order;
    uint64_t schedules = 0;
    // Shared so a fire copies a pointer, not the function, and a handler replaced meanwhile lives
    // until the fire that holds it ends.
    std::shared_ptr<const std::function<void()>> handler;
    std::shared_ptr<const FireObserver> observer;

    std::thread worker;
};

}  // namespace lumora
