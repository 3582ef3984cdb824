#include <benchmark/benchmark.h>

#include <set>

#include <QCoreApplication>

#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// A store over a sample rig of `fixtures` pars, all of them selected.
struct SelectedRig : test::QuietStore {
    explicit SelectedRig(int fixtures) {
        store->setShow(test::sampleShow(fixtures, 0));
        store->pushRig();
        store->setLiveFadeSeconds(0.5);
        std::set<QUuid> all;
        for (const PatchedFixture& f : store->show().fixtures) all.insert(f.id);
        store->setSelection(all);
    }
};

}  // namespace

// One step of the intensity slider over the whole selection: the setter, storing the live look,
// the engine's hand-over under its lock, the screens and the autosave request.
static void BM_SliderStep(benchmark::State& state) {
    SelectedRig rig(int(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        rig.clock.advance(0.016);
        rig.store->setSelectionIntensity(std::nullopt, (++i % 100) / 100.0);
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_SliderStep)->Arg(500)->Unit(benchmark::kMicrosecond);

// The same step while Blind is open: only the preview is handed over.
static void BM_SliderStepInBlind(benchmark::State& state) {
    SelectedRig rig(int(state.range(0)));
    rig.store->enterBlind();
    int i = 0;
    for (auto _ : state) rig.store->setSelectionIntensity(std::nullopt, (++i % 100) / 100.0);
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_SliderStepInBlind)->Arg(500)->Unit(benchmark::kMicrosecond);

// A five-colour palette applied live to the rig: units, the colouring, the undo snapshot and the
// recorded change.
static void BM_PaletteApplied(benchmark::State& state) {
    SelectedRig rig(int(state.range(0)));
    const std::vector<RGB> colors{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    for (auto _ : state) {
        rig.clock.advance(0.016);
        benchmark::DoNotOptimize(rig.store->applyPalette(colors, QStringLiteral("Sunrise"), PaletteTarget{}));
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_PaletteApplied)->Arg(500)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
