#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/Eventually.h"

#include "engine/EngineQueue.h"

using namespace lumora;

namespace {

using namespace std::chrono_literals;
using Clock = EngineQueue::Clock;

using lumora::test::eventually;

TEST(EngineQueue, RunsTasksInOrderOnItsOwnThread) {
    EngineQueue queue("test");
    std::vector<int> order;
    std::thread::id ranOn;
    for (int i = 0; i < 100; ++i) queue.post([&, i] { order.push_back(i); });
    queue.sync([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(queue.isCurrent());
}

TEST(EngineQueue, SyncHandsBackExceptionsAndRunsAtOnceOnItsOwnThread) {
    EngineQueue queue("test");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    bool inner = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        queue.sync([&] { inner = true; });
        EXPECT_TRUE(inner);
    });
}

TEST(EngineQueue, ShutdownRunsWhatWasPostedAndDropsLaterTasks) {
    EngineQueue queue("test");
    std::atomic<int> ran = 0;
    for (int i = 0; i < 10; ++i) queue.post([&] { ++ran; });
    queue.shutdown();
    EXPECT_EQ(ran, 10);
    queue.post([&] { ++ran; });
    queue.shutdown();
    EXPECT_EQ(ran, 10);
    EXPECT_THROW(queue.sync([&] { ++ran; }), std::logic_error);
    EXPECT_EQ(ran, 10);
}

TEST(EngineQueue, TheTimerFiresOnAGridOfAbsoluteDeadlines) {
    EngineQueue queue("test");
    std::mutex m;
    std::vector<Clock::time_point> deadlines;
    std::vector<Clock::time_point> starts;
    std::atomic<int> fired = 0;
    queue.setFireObserver([&](Clock::time_point deadline, Clock::time_point started) {
        std::lock_guard guard(m);
        deadlines.push_back(deadline);
        starts.push_back(started);
    });
    const auto interval = std::chrono::duration_cast<Clock::duration>(5ms);
    queue.startTimer(interval, [&] { ++fired; });
    ASSERT_TRUE(eventually([&] { return fired >= 20; }));
    queue.cancelTimer();
    queue.sync([] {});
    const int after = fired;
    queue.sync([] {});
    EXPECT_EQ(fired, after);  // nothing fires once cancelled
    EXPECT_FALSE(queue.timerRunning());

    std::lock_guard guard(m);
    for (size_t i = 1; i < deadlines.size(); ++i) {
        const auto step = deadlines[i] - deadlines[i - 1];
        // Deadlines stay on the grid; a late thread skips whole intervals, never shifts them.
        EXPECT_GT(step.count(), 0);
        EXPECT_EQ(step % interval, Clock::duration::zero());
        EXPECT_GE(starts[i], deadlines[i]);
    }
}

TEST(EngineQueue, ReschedulingCountsAndStartsAfresh) {
    EngineQueue queue("test");
    queue.rescheduleTimer(10ms);  // nothing to reschedule yet
    EXPECT_EQ(queue.timerSchedules(), 0u);
    EXPECT_FALSE(queue.timerInterval().has_value());
    queue.startTimer(std::chrono::duration_cast<Clock::duration>(1s), [] {});
    queue.rescheduleTimer(std::chrono::duration_cast<Clock::duration>(2s));
    EXPECT_EQ(queue.timerSchedules(), 2u);
    EXPECT_EQ(queue.timerInterval(), std::chrono::duration_cast<Clock::duration>(2s));
    queue.cancelTimer();
    EXPECT_FALSE(queue.timerInterval().has_value());
}

}  // namespace
