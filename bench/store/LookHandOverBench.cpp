#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>

#include <QCoreApplication>
#include <QDir>

#include "engine/LightingEngine.h"
#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// A store in memory over a sample rig of `fixtures` pars, its live look on the engine, and a
// second whole look in which every fixture's intensity and colour differ.
struct HandOverRig : test::QuietStore {
    explicit HandOverRig(int fixtures) {
        store->setShow(test::sampleShow(fixtures, 0));
        store->pushRig();
        store->setLiveFadeSeconds(2);
        looks[0] = store->show().live;
        looks[1] = looks[0];
        for (auto& [id, s] : looks[1].states) {
            s.intensity = 1 - s.intensity;
            s.color = {s.color.b, s.color.g, s.color.r};
        }
    }

    LookState looks[2];
};

}  // namespace

// The engine's lock held for one whole-look change: only the hand-over is timed; the copy of the
// look handed over is made before the lock is taken, as the store does.
static void BM_WholeLookUnderLock(benchmark::State& state) {
    HandOverRig rig(int(state.range(0)));
    LightingEngine& engine = rig.store->engine();
    size_t i = 0;
    for (auto _ : state) {
        LookState look = rig.looks[++i % 2];
        rig.clock.advance(0.025);
        const double now = rig.clock.uptime();
        LightingEngine::States shown;
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard guard(engine.lock);
            shown = engine.setLook(true, std::move(look), 2, now);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_WholeLookUnderLock)->Arg(300)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The whole road of a whole-look edit on the main thread: storing the look, resolving, the
// engine's hand-over under its lock, the screens and the autosave request.
static void BM_WholeLookEdit(benchmark::State& state) {
    HandOverRig rig(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        rig.clock.advance(0.025);
        rig.store->setLook(rig.looks[++i % 2]);
        rig.store->lookChanged(false, true, false);
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_WholeLookEdit)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same edit while Blind is open: only the preview is handed over.
static void BM_WholeLookEditInBlind(benchmark::State& state) {
    HandOverRig rig(int(state.range(0)));
    rig.store->enterBlind();
    size_t i = 0;
    for (auto _ : state) {
        rig.store->setLook(rig.looks[++i % 2]);
        rig.store->lookChanged(false, true, false);
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_WholeLookEditInBlind)->Arg(300)->Arg(2000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
