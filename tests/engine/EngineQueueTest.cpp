#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/Eventually.h"

#include "dmx/DispatchOrder.h"
#include "engine/EngineQueue.h"
#include "engine/RealtimePriority.h"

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
    // Before the queue, whose thread may still be in a fire when the timer is cancelled.
    std::mutex m;
    std::vector<Clock::time_point> deadlines;
    std::vector<Clock::time_point> starts;
    std::atomic<int> fired = 0;
    EngineQueue queue("test");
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

// Frames of 26 ms at a 25 ms interval, with a task posted before every fire: the timer is always
// overdue, yet each task runs before the fire after the one it was posted before.
TEST(DispatchOrder, AnOverlongFrameDoesNotStarveTasksPostedBeforeIt) {
    DispatchOrder order;
    auto now = Clock::time_point{} + 1h;
    order.arm(now, 25ms);
    int fires = 0;
    std::deque<int> waiting;           // fire count when each waiting task was posted
    std::vector<int> delays;           // fires between posting and running, per task
    for (int step = 0; step < 400 && fires < 80; ++step) {
        const DispatchOrder::Step next = order.next(now);
        if (next.kind == DispatchOrder::Step::Kind::fire) {
            order.posted();            // posted from another thread just as the frame begins
            waiting.push_back(fires);
            ++fires;
            now += 26ms;
            order.fireEnded();
        } else if (next.kind == DispatchOrder::Step::Kind::task) {
            ASSERT_FALSE(waiting.empty());
            delays.push_back(fires - waiting.front());
            waiting.pop_front();
            order.ran();
        } else {
            FAIL() << "the thread never waits while it is behind";
        }
    }
    EXPECT_EQ(fires, 80);
    ASSERT_GE(delays.size(), 79u);
    for (int d : delays) EXPECT_EQ(d, 1);
}

TEST(DispatchOrder, ADueFireGoesBeforeTasksPostedSinceTheLastFireEnded) {
    DispatchOrder order;
    const auto start = Clock::time_point{} + 1h;
    order.arm(start, 25ms);
    EXPECT_EQ(order.next(start).kind, DispatchOrder::Step::Kind::fire);
    order.fireEnded();
    order.posted();
    // Not due: the task runs at once.
    EXPECT_EQ(order.next(start + 1ms).kind, DispatchOrder::Step::Kind::task);
    order.ran();
    const auto wait = order.next(start + 2ms);
    EXPECT_EQ(wait.kind, DispatchOrder::Step::Kind::wait);
    EXPECT_EQ(wait.at, start + 25ms);
    // Posted after the fire ended and found waiting when the next one is due: the frame keeps its time.
    order.posted();
    const auto fire = order.next(start + 25ms);
    EXPECT_EQ(fire.kind, DispatchOrder::Step::Kind::fire);
    EXPECT_EQ(fire.at, start + 25ms);
    // Missed deadlines collapse into one fire on the grid.
    order.fireEnded();
    EXPECT_EQ(order.next(start + 101ms).kind, DispatchOrder::Step::Kind::task);
    order.ran();
    EXPECT_EQ(order.next(start + 101ms).at, start + 50ms);
    EXPECT_EQ(order.next(start + 101ms).kind, DispatchOrder::Step::Kind::wait);
    EXPECT_EQ(order.next(start + 101ms).at, start + 125ms);
    order.disarm();
    EXPECT_EQ(order.next(start + 200ms).kind, DispatchOrder::Step::Kind::idle);
}

// The real thread with an interval so short that every fire is overdue: a task posted during a
// fire still runs before the next one.
TEST(EngineQueue, TasksPostedDuringAFrameRunBeforeTheNextFrameWhenFramesOverrun) {
    // Before the queue: a fire already under way when the timer is cancelled still counts, and the
    // queue's thread ends only with the queue.
    std::atomic<int> fires = 0;
    std::atomic<int> ranAfterFire = -1;
    EngineQueue queue("test");
    queue.startTimer(Clock::duration(1), [&] {
        const int n = ++fires;
        if (n == 3) queue.post([&] { ranAfterFire = fires.load(); });
    });
    ASSERT_TRUE(eventually([&] { return ranAfterFire >= 0; }));
    queue.cancelTimer();
    EXPECT_EQ(ranAfterFire, 3);
}

TEST(RealtimePriority, AsksTheServiceOnlyWhenRefusedAndSaysSoOnceWhenNeitherWorks) {
    struct Case {
        bool direct;
        std::optional<bool> service;  // nothing: there is no service
        RealtimeGrant grant;
        bool serviceAsked;
    } cases[] = {
        {true, true, RealtimeGrant::direct, false},
        {false, true, RealtimeGrant::service, true},
        {false, false, RealtimeGrant::refused, true},
        {false, std::nullopt, RealtimeGrant::refused, false},
    };
    for (const auto& c : cases) {
        std::atomic<bool> told{false};
        int said = 0;
        bool asked = false;
        const std::function<bool()> service = c.service ? std::function<bool()>([&] {
            asked = true;
            return *c.service;
        })
                                                        : nullptr;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(takeRealtime([&] { return c.direct; }, service, told, [&] { ++said; }), c.grant);
        EXPECT_EQ(asked, c.serviceAsked);
        EXPECT_EQ(said, c.grant == RealtimeGrant::refused ? 1 : 0);
    }
}

// A kernel that takes a slice per thread gives the asking thread the short one, and only it.
TEST(RealtimePriority, ShortSlicesAreTheAskingThreadsOwn) {
    std::atomic<bool> granted{false};
    std::thread([&] { granted = askForShortSlices(); }).join();
    if (!granted) GTEST_SKIP() << "this kernel keeps its own slice";
    // The thread that asked has ended; asking here changes this one only, and its nice stays.
    errno = 0;
    const int niceBefore = getpriority(PRIO_PROCESS, id_t(gettid()));
    ASSERT_EQ(errno, 0);
    std::thread([&] { EXPECT_TRUE(askForShortSlices()); }).join();
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), niceBefore);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

}  // namespace
