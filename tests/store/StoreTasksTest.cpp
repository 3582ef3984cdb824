/*
 * Runs the real Qt timers and the store's own saving on the live event loop, with no manual clock
 * to step them. A test starts the work, then pumps the main thread's events until a counter shows
 * the result. Nothing is delivered unless events are pumped, so a bare check after the start would
 * come too early.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "store/StoreTasks.h"
#include "StoreHarness.h"

using namespace lumora;

namespace {

// Runs the main thread's events until `done` holds, for at most five seconds.
template <class Done>
bool pumpUntil(Done done) {
    const QDeadlineTimer limit(5000);
    while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked again after the loop, so a condition met by the last batch of events before the limit
    // still counts.
    return done();
}

}  // namespace

TEST(QtTaskScheduler, RunsADueTaskOnTheMainThreadAndNeverACancelledOne) {
    QtTaskScheduler tasks;
    int ran = 0, cancelledRan = 0, repeats = 0;
    const StoreTaskHandle once = tasks.after(0, [&] { ++ran; });
    const StoreTaskHandle cancelled = tasks.after(0, [&] { ++cancelledRan; });
    cancelled->cancel();
    const StoreTaskHandle loop = tasks.every(0, [&] { ++repeats; });
    EXPECT_TRUE(pumpUntil([&] { return ran == 1 && repeats >= 3; }));
    loop->cancel();
    const int seen = repeats;
    QCoreApplication::processEvents();
    EXPECT_EQ(repeats, seen);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelledRan, 0);
    EXPECT_TRUE(cancelled->isCancelled());
}

TEST(ShowStoreSaving, TheOutcomeOfASaveReachesTheMainThreadWithoutAnyoneWaiting) {
    test::StoreHarness h;
    h.open(h.path("show.json"));
    h.store->save();
    EXPECT_TRUE(pumpUntil([&] { return h.store->savesWritten() == 1; }));
}
