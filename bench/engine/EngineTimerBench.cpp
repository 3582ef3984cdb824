// The frame timer on the engine's own thread: 2,000 frames at 44 Hz of the show-sized rig, and how
// far each frame's start falls from its deadline.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <benchmark/benchmark.h>

#include "GeneratedRig.h"
#include "dmx/UptimeClock.h"
#include "support/FakeNetwork.h"

using namespace lumora;

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // Nearest rank: of 2,000 values, 0.5 picks index 999, 0.99 picks 1979 and 1.0 the last. It
    // needs at least one value and a `p` above 0.
    const size_t index = std::min(values.size() - 1, size_t(std::ceil(p * double(values.size()))) - 1);
    return values[index];
}

void TimerAt44Hz(benchmark::State& run) {
    constexpr size_t frames = 2000;
    const bench::GeneratedShow show = bench::generatedShow(false);
    SystemUptimeClock clock;
    FakeNetwork network;  // output stays off: only the engine's thread touches it
    LightingEngine engine(120, clock, network);
    {
        std::lock_guard guard(engine.lock);
        const double now = clock.uptime();
        engine.pushRig(show.rig, 0, now);
        engine.setLook(true, show.from, 0, now);
        // The fade lasts an hour and 2,000 frames take about 45 seconds, so each measured frame
        // falls inside the cross-fade.
        engine.setLook(true, show.to, 3600, now);
    }

    for (auto _ : run) {
        std::mutex m;
        std::condition_variable done;
        std::vector<double> lateness;  // milliseconds
        lateness.reserve(frames + 16);
        engine.queue().setFireObserver([&](EngineQueue::Clock::time_point deadline, EngineQueue::Clock::time_point started) {
            std::lock_guard guard(m);
            // Frames that fire before the engine stops are ignored once the list is full, so it
            // holds exactly 2,000 values and the waiting thread is notified once.
            if (lateness.size() >= frames) return;
            // A start before the deadline counts as a distance too, not as a negative one.
            lateness.push_back(std::abs(std::chrono::duration<double, std::milli>(started - deadline).count()));
            if (lateness.size() == frames) done.notify_one();
        });
        OutputSettings settings;
        settings.frameRate = 44;
        engine.start(settings);
        {
            std::unique_lock lock(m);
            done.wait(lock, [&] { return lateness.size() >= frames; });
        }
        engine.stop();
        // The observer refers to the mutex, condition and list of this iteration, so it is removed
        // before they go out of scope.
        engine.queue().setFireObserver(nullptr);
        run.counters["median_ms"] = percentile(lateness, 0.5);
        run.counters["p99_ms"] = percentile(lateness, 0.99);
        run.counters["max_ms"] = percentile(lateness, 1.0);
        run.counters["frames"] = double(lateness.size());
    }
}

}  // namespace

// The calling thread sleeps through the run, so its CPU time would say nothing.
BENCHMARK(TimerAt44Hz)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
