// The whole frame on a show-sized rig: fades, effects, Blind, masters and the render of every
// universe. Allocations are counted by replacing the program's operator new.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "GeneratedRig.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace lumora;

namespace {

// Output stays off, as on a console with no network: the frame is worked out and handed to the
// output, which sends nothing. The engine's thread is idle (no timer runs), so the frame runs
// here directly.
void Frame(benchmark::State& run, bool blind, bool changeEffects) {
    const bench::GeneratedShow show = bench::generatedShow(changeEffects);
    ManualClock clock(0);
    FakeNetwork network;
    LightingEngine engine(120, clock, network);
    const double start = 10;
    bench::takeShow(engine, show, blind, start);
    // Warm: the first frames key the working storage and compile the render plans.
    for (int i = 0; i < 3; ++i) engine.tick(start + 1 + i * 0.025);

    double t = start + 2;
    const long before = allocations.load();
    for (auto _ : run) {
        engine.tick(t);
        t += 1.0 / 44;
        if (t > start + 50) t = start + 2;  // stay inside the cross-fade
    }
    const long made = allocations.load() - before;
    run.counters["allocs_per_frame"] = double(made) / double(run.iterations());
    std::lock_guard guard(engine.lock);
    run.counters["universes"] = double(engine.latest().universes.size());
    run.counters["fades_running"] = engine.latest().fadeProgress ? 1 : 0;
}

// What a look change costs the store under the engine's lock: every fixture's old target and
// shown state, and the fades of the groups that changed.
void LookChange(benchmark::State& run) {
    const bench::GeneratedShow show = bench::generatedShow(true);
    ManualClock clock(0);
    FakeNetwork network;
    LightingEngine engine(120, clock, network);
    std::lock_guard guard(engine.lock);
    engine.pushRig(show.rig, 0, 0);
    engine.setLook(true, show.from, 0, 0);
    double t = 1;
    bool toSecond = true;
    for (auto _ : run) {
        // The store builds the look before it takes the lock; only the call is timed.
        run.PauseTiming();
        LookState next = toSecond ? show.to : show.from;
        run.ResumeTiming();
        benchmark::DoNotOptimize(engine.setLook(true, std::move(next), 3, t));
        toSecond = !toSecond;
        t += 1;
    }
}

void FrameWithBlind(benchmark::State& run) { Frame(run, true, false); }
void FrameLiveOnly(benchmark::State& run) { Frame(run, false, false); }
void FrameWithBlindAndEffectsCrossFade(benchmark::State& run) { Frame(run, true, true); }

}  // namespace

BENCHMARK(FrameWithBlind)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FrameLiveOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FrameWithBlindAndEffectsCrossFade)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(LookChange)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
