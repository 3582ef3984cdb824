#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/Eventually.h"

#include "engine/PriorityInheritingMutex.h"

using namespace lumora;

namespace {

using lumora::test::eventually;

long threadID() { return long(syscall(SYS_gettid)); }

// The scheduler's priority the kernel applies to a thread now, boosts included (the "priority"
// field of its stat: 20 for an ordinary thread at nice 0, -1 - p for real-time priority p).
int kernelPriority(long tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 18; ++i) fields >> field;  // fields are numbered from 1; the third follows the name
    return std::stoi(field);
}

TEST(PriorityInheritingMutex, ExcludesOtherThreadsAndFreesOnUnlock) {
    PriorityInheritingMutex mutex;
    const auto triedElsewhere = [&] {
        bool got = false;
        std::thread([&] {
            got = mutex.try_lock();
            if (got) mutex.unlock();
        }).join();
        return got;
    };
    EXPECT_TRUE(triedElsewhere());
    {
        std::lock_guard guard(mutex);
        EXPECT_FALSE(triedElsewhere());
    }
    EXPECT_TRUE(triedElsewhere());
    {
        std::unique_lock guard(mutex, std::try_to_lock);
        ASSERT_TRUE(guard.owns_lock());
        EXPECT_FALSE(triedElsewhere());
        guard.unlock();
        EXPECT_TRUE(triedElsewhere());
    }

    // Two threads counting under it lose no step.
    int count = 0;
    const auto add = [&] {
        for (int i = 0; i < 20000; ++i) {
            std::lock_guard guard(mutex);
            ++count;
        }
    };
    std::thread other(add);
    add();
    other.join();
    EXPECT_EQ(count, 40000);
}

#if defined(__linux__) && defined(__GLIBC__)
// The kernel's priority-inheriting lock protocol keeps the holder's thread id in the lock word; a
// plain mutex keeps a small count there.
TEST(PriorityInheritingMutex, HoldsTheKernelsPriorityInheritingLockWord) {
    PriorityInheritingMutex mutex;
    std::lock_guard guard(mutex);
    EXPECT_EQ(mutex.native_handle()->__data.__lock & 0x3fffffff, threadID());
}
#endif

// A real-time thread waiting for the lock lends its priority to the ordinary thread holding it.
TEST(PriorityInheritingMutex, LendsAWaitingRealtimeThreadsPriorityToTheHolder) {
    PriorityInheritingMutex mutex;
    const long holder = threadID();
    const int ordinary = kernelPriority(holder);
    std::atomic<int> admitted{-1};
    std::unique_lock guard(mutex);
    std::thread waiter([&] {
        sched_param fifo{};
        fifo.sched_priority = 10;
        admitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0 ? 1 : 0;
        if (admitted) {
            std::lock_guard waiting(mutex);
        }
    });
    ASSERT_TRUE(eventually([&] { return admitted != -1; }));
    if (!admitted) {
        guard.unlock();
        waiter.join();
        GTEST_SKIP() << "this user may not run a thread at real-time priority";
    }
    const bool boosted = eventually([&] { return kernelPriority(holder) == -11; });
    guard.unlock();
    waiter.join();
    EXPECT_TRUE(boosted) << "the holder stayed at priority " << kernelPriority(holder) << " (ordinary: " << ordinary << ")";
    EXPECT_EQ(kernelPriority(holder), ordinary);
}

}  // namespace
