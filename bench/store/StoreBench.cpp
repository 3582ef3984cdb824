#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "store/ShowStore.h"
#include "support/QuietStore.h"
#include "store/ShowWriter.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// The benchmark show of the show-file benchmark (2,000 fixtures, 200 full scenes), or a typical
// large church show: 300 fixtures and 100 scenes that each own a quarter of the states.
ShowFile benchShow(int which) {
    if (which == 0) return test::sampleShow(2000, 200);
    ShowFile show = test::sampleShow(300, 100);
    for (size_t i = 0; i < show.scenes.size(); ++i) {
        VazarIcene& scene = show.scenes[i];
        OwnedAttributes owned;
        std::map<QUuid, FixtureState> kept;
        size_t k = 0;
        for (const auto& [id, state] : scene.look.states)
            if ((k++ + i) % 4 == 0) {
                kept.emplace(id, state);
                owned[id] = {FixtureAttribute::intensity, FixtureAttribute::color};
            }
        scene.look.states = std::move(kept);
        scene.owned = std::move(owned);
    }
    return show;
}

const char* showName(int which) { return which == 0 ? "bench show" : "church show"; }

using BenchStore = test::QuietStore;

}  // namespace

// Encoding, writing and syncing show.json, as the writer thread does for every save.
static void BM_SaveShow(benchmark::State& state) {
    const ShowFile show = benchShow(int(state.range(0)));
    QTemporaryDir dir;
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = writeShow(show);
        writeFileDurably(dir.path() + "/show.json", encoded);
        bytes = size_t(encoded.size());
    }
    state.SetLabel(showName(int(state.range(0))));
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SaveShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening a store on show.json: read, decode, refresh the built-ins, first push to the engine.
static void BM_OpenShow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/show.json";
    writeFileDurably(file, writeShow(benchShow(int(state.range(0)))));
    for (auto _ : state) {
        BenchStore opened(file);
        benchmark::DoNotOptimize(opened.store->show().fixtures.data());
    }
    state.SetLabel(showName(int(state.range(0))));
}
BENCHMARK(BM_OpenShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main thread's share of a save: handing the show to the writer.
static void BM_MainThreadSave(benchmark::State& state) {
    QTemporaryDir dir;
    BenchStore b(dir.path() + "/show.json");
    b.store->setShow(benchShow(int(state.range(0))));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        b.store->save();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        b.store->waitForSaves();
    }
    state.SetLabel(showName(int(state.range(0))));
}
BENCHMARK(BM_MainThreadSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3)->UseManualTime();

// An edit that lands while the writer still encodes the show it was handed, at once or a while
// (second argument, ms) after the save began. At once the main thread copies the show; once the
// writer's own copy is ready it takes that; after the write has finished it copies nothing.
static void BM_EditDuringSave(benchmark::State& state) {
    QTemporaryDir dir;
    BenchStore b(dir.path() + "/show.json");
    b.store->setShow(benchShow(int(state.range(0))));
    for (auto _ : state) {
        b.store->save();
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
        const auto start = std::chrono::steady_clock::now();
        b.store->changeShow([](ShowFile& s) { s.beat.bpm += 1; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        b.store->waitForSaves();
    }
    state.SetLabel(showName(int(state.range(0))));
}
BENCHMARK(BM_EditDuringSave)->Args({0, 0})->Args({0, 2000})->Args({1, 0})->Args({1, 100})->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// A batch edit of 2,000 fixtures: observers hear of it once.
static void BM_BatchEditNotifications(benchmark::State& state) {
    BenchStore b(std::nullopt);
    b.store->setShow(test::sampleShow(2000, 0));
    int told = 0;
    QObject::connect(b.store.get(), &ShowStore::fieldChanged, [&](ShowStore::Field) { ++told; });
    for (auto _ : state) {
        b.store->changeShow([](ShowFile& s) {
            for (PatchedFixture& f : s.fixtures) f.yaw += 1;
        });
    }
    state.counters["notifications/edit"] = double(told) / double(state.iterations());
}
BENCHMARK(BM_BatchEditNotifications)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
