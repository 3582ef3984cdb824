#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>

#include <QCoreApplication>
#include <QDir>

#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

class IdleTasks final : public TaskScheduler {
public:
    StoreTaskHandle after(double, std::function<void()>) override { return nullptr; }
    StoreTaskHandle every(double, std::function<void()>) override { return nullptr; }
};

// A store in memory over a sample rig of `fixtures` pars, its live look on the engine, and a
// second whole look in which every fixture's intensity and colour differ.
struct HandOverRig {
    explicit HandOverRig(int fixtures) {
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(QDir::tempPath() + "/lumora-bench-profiles");
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.tasks = &tasks;
        env.network = &network;
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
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

    InMemorySettingsStore settings;
    ManualClock clock{1000};
    IdleTasks tasks;
    FakeNetwork network;
    std::unique_ptr<ShowStore> store;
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
