#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/QuietStore.h"
#include "support/SampleShow.h"
#include "ui/scenes/model/OwnSceneRows.h"

using namespace lumora;

namespace {

// 200 scenes on a 500-fixture rig: whole looks, scenes building on a preset, and sub-scenes.
struct ScenesPanelRig : test::QuietStore {
    ScenesPanelRig() {
        ShowFile show = test::sampleShow(500, 200);
        LightPreset base;
        base.id = QUuid::createUuid();
        base.name = "Base";
        base.look = show.scenes.front().look;
        show.presets.push_back(base);
        const QUuid first = show.fixtures.front().id;
        std::optional<QUuid> top;
        for (size_t i = 0; i < show.scenes.size(); ++i) {
            VazarIcene& s = show.scenes[i];
            if (i % 5 == 3) {
                s.presetID = base.id;
                s.owned = OwnedAttributes{{first, {FixtureAttribute::intensity}}};
            } else if (i % 5 == 4 && top) {
                s.parentID = top;
                s.owned = OwnedAttributes{{first, {FixtureAttribute::intensity, FixtureAttribute::color}}};
            }
            if (!s.parentID) top = s.id;
        }
        show.activeSceneID = show.scenes[100].id;
        store->setShow(std::move(show));
    }
};

}  // namespace

// The panel's rebuild when nothing in the show changed since the last one.
static void BM_OwnRowsRebuildUnchanged(benchmark::State& state) {
    ScenesPanelRig rig;
    OwnSceneRows rows(*rig.store);
    rows.build({});
    for (auto _ : state) benchmark::DoNotOptimize(rows.build({}));
}
BENCHMARK(BM_OwnRowsRebuildUnchanged)->Unit(benchmark::kMillisecond);

// The rebuild after one scene's look changed (the edit itself is not timed).
static void BM_OwnRowsRebuildAfterAChange(benchmark::State& state) {
    ScenesPanelRig rig;
    OwnSceneRows rows(*rig.store);
    rows.build({});
    const QUuid fixture = rig.store->show().fixtures[7].id;
    double level = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level = level > 0.9 ? 0.1 : level + 0.05;
        rig.store->changeShow([&](ShowFile& show) { show.scenes[42].look.states[fixture].intensity = level; });
        state.ResumeTiming();
        benchmark::DoNotOptimize(rows.build({}));
    }
    state.counters["worked out"] = double(rows.swatchesWorkedOut()) / double(state.iterations());
}
BENCHMARK(BM_OwnRowsRebuildAfterAChange)->Unit(benchmark::kMillisecond);

// The first build, as the main window makes it at start, of the large-show bench's show (2,000
// fixtures, 200 scenes, every look holding every fixture): each swatch worked out.
static void BM_OwnRowsFirstBuildOfALargeShow(benchmark::State& state) {
    test::QuietStore rig;
    rig.store->setShow(test::sampleShow(2000, 200));
    for (auto _ : state) {
        OwnSceneRows rows(*rig.store);
        benchmark::DoNotOptimize(rows.build({}));
    }
}
BENCHMARK(BM_OwnRowsFirstBuildOfALargeShow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
