/*
 * Wraps a pthread mutex whose holder runs at the priority of its highest waiter while that is
 * above its own; failures to make or take it are thrown as std::system_error.
 */
#include "engine/PriorityInheritingMutex.h"

#include <cerrno>
#include <system_error>

namespace lumora {

namespace {

void check(int error, const char* what) {
    if (error != 0) throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

PriorityInheritingMutex::PriorityInheritingMutex() {
    pthread_mutexattr_t attributes;
    check(pthread_mutexattr_init(&attributes), "The engine's lock could not be made");
    // Kept rather than thrown at once, so that the attributes are destroyed on failure too; a
    // failed setprotocol skips the init.
    int error = pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (error == 0) error = pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
    check(error, "The engine's lock could not be made with priority inheritance");
}

PriorityInheritingMutex::~PriorityInheritingMutex() { pthread_mutex_destroy(&mutex_); }

void PriorityInheritingMutex::lock() { check(pthread_mutex_lock(&mutex_), "The engine's lock could not be taken"); }

bool PriorityInheritingMutex::try_lock() {
    const int error = pthread_mutex_trylock(&mutex_);
    // Held already, even by the calling thread: an answer, not an error.
    if (error == EBUSY) return false;
    check(error, "The engine's lock could not be tried");
    return true;
}

void PriorityInheritingMutex::unlock() noexcept { pthread_mutex_unlock(&mutex_); }

}  // namespace lumora
