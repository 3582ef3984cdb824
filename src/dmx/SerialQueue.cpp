/*
 * Runs posted tasks and timer fires one at a time on a single worker thread. Callers change the
 * task list, the timer order and the handler under one mutex, then wake the worker where it may
 * have to act sooner. The worker's loop asks the order what comes next and releases the mutex
 * around handlers and tasks, so these may call back into the queue. Shutdown refuses new tasks,
 * and the loop ends once the order has nothing ready to run.
 */
#include "dmx/SerialQueue.h"

#include <exception>
#include <stdexcept>

#include <pthread.h>

namespace lumora {

SerialQueue::SerialQueue(std::string name, std::function<void()> start, std::string threadName)
    : label(std::move(name)), onStart(std::move(start)) {
    // Started in the body, once the mutex, the deque and the order that run() uses have been
    // constructed.
    worker = std::thread([this] { run(); });
    // Linux thread names are at most 15 characters.
    if (threadName.empty()) threadName = label.substr(label.size() > 15 ? label.size() - 15 : 0);
    pthread_setname_np(worker.native_handle(), threadName.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() { shutdown(); }

void SerialQueue::shutdown() {
    if (isCurrent()) throw std::logic_error("SerialQueue::shutdown called on the queue's own thread");
    {
        std::lock_guard lock(mutex);
        stopping = true;
        order.disarm();
    }
    wake.notify_one();
    if (worker.joinable()) worker.join();
}

void SerialQueue::post(std::function<void()> task) { enqueue(std::move(task)); }

bool SerialQueue::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        // The deque and the order change under one lock, because run() takes the front task on the
        // order's word without checking that there is one.
        tasks.push_back(std::move(task));
        order.posted();
    }
    wake.notify_one();
    return true;
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::mutex waiting;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
    const bool queued = enqueue([&] {
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        // The lock is held through the notify: sync() cannot return and destroy these locals,
        // which the task captures by reference, until the task has finished with them.
        std::lock_guard guard(waiting);
        done = true;
        finished.notify_one();
    });
    // Waiting for a task that will never run would hang the caller.
    if (!queued) throw std::logic_error("SerialQueue::sync called after shutdown");
    std::unique_lock lock(waiting);
    finished.wait(lock, [&] { return done; });
    if (error) std::rethrow_exception(error);
}

void SerialQueue::startTimer(Clock::duration every, std::function<void()> fire) {
    {
        std::lock_guard lock(mutex);
        handler = std::make_shared<const std::function<void()>>(std::move(fire));
        if (!stopping) order.arm(Clock::now(), every);
        ++schedules;
    }
    wake.notify_one();
}

void SerialQueue::rescheduleTimer(Clock::duration every) {
    {
        std::lock_guard lock(mutex);
        if (!order.armed()) return;
        order.arm(Clock::now(), every);
        ++schedules;
    }
    wake.notify_one();
}

void SerialQueue::cancelTimer() {
    // No wake is needed: a worker asleep until the old deadline wakes, asks the order again and
    // finds no fire due.
    std::lock_guard lock(mutex);
    order.disarm();
}

void SerialQueue::delayTimer(Clock::time_point until) {
    std::lock_guard lock(mutex);
    if (order.armed()) order.delay(until);
}

void SerialQueue::wakeTimer() {
    {
        std::lock_guard lock(mutex);
        if (!order.armed()) return;
        order.wake(Clock::now());
    }
    // The worker may be asleep until the later deadline, so it has to be woken to see the earlier
    // one.
    wake.notify_one();
}

std::optional<SerialQueue::Clock::time_point> SerialQueue::nextFire() const {
    std::lock_guard lock(mutex);
    return order.armed() ? std::optional(order.nextDeadline()) : std::nullopt;
}

bool SerialQueue::timerRunning() const {
    std::lock_guard lock(mutex);
    return order.armed();
}

std::optional<SerialQueue::Clock::duration> SerialQueue::timerInterval() const {
    std::lock_guard lock(mutex);
    return order.armed() ? std::optional(order.interval()) : std::nullopt;
}

uint64_t SerialQueue::timerSchedules() const {
    std::lock_guard lock(mutex);
    return schedules;
}

void SerialQueue::setFireObserver(FireObserver watch) {
    std::lock_guard lock(mutex);
    observer = watch ? std::make_shared<const FireObserver>(std::move(watch)) : nullptr;
}

void SerialQueue::run() {
    if (onStart) onStart();
    std::unique_lock lock(mutex);
    for (;;) {
        const auto now = Clock::now();
        const DispatchOrder::Step step = order.next(now);
        switch (step.kind) {
        case DispatchOrder::Step::Kind::fire: {
            // Copied under the lock, since startTimer() or setFireObserver() may replace either
            // while the fire runs unlocked.
            const auto fire = handler;
            const auto watch = observer;
            lock.unlock();
            if (watch) (*watch)(step.at, now);
            (*fire)();
            lock.lock();
            // Told only after relocking, so tasks posted during the fire count as posted before
            // its end and go ahead of the next one.
            order.fireEnded();
            break;
        }
        case DispatchOrder::Step::Kind::task: {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            order.ran();
            lock.unlock();
            task();
            // Destroys what the task captured while the mutex is still free; a destructor that
            // posts to this queue would otherwise deadlock.
            task = nullptr;
            lock.lock();
            break;
        }
        case DispatchOrder::Step::Kind::wait:
            // Stopping is checked only when nothing is ready, so tasks already posted still run. A
            // spurious or early wake just goes round the loop again.
            if (stopping) return;
            wake.wait_until(lock, step.at);
            break;
        case DispatchOrder::Step::Kind::idle:
            if (stopping) return;
            wake.wait(lock);
            break;
        }
    }
}

}  // namespace lumora
