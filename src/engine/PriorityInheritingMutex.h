#pragma once

#include <pthread.h>

namespace lumora {

// A mutex whose holder runs, while a more urgent thread waits for it, at that thread's priority.
// The real-time engine thread shares its lock with normal-priority threads (the windows, the
// store): without inheritance a holder preempted by ordinary work would hold the frame back for
// as long as the scheduler keeps it off the processor. Lockable, so std::lock_guard and
// std::unique_lock take it as they take std::mutex.
class PriorityInheritingMutex {
public:
    using native_handle_type = pthread_mutex_t*;

    PriorityInheritingMutex();
    ~PriorityInheritingMutex();
    PriorityInheritingMutex(const PriorityInheritingMutex&) = delete;
    PriorityInheritingMutex& operator=(const PriorityInheritingMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock() noexcept;

    native_handle_type native_handle() noexcept { return &mutex_; }

private:
    pthread_mutex_t mutex_;
};

}  // namespace lumora
