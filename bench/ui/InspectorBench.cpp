// The inspector with 500 fixtures selected: one slider step, from the slider's value change to the
// engine's new target; and the column built afresh on a change of the selection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSlider>

#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "support/QuietStore.h"
#include "ui/inspector/InspectorView.h"
#include "ui/inspector/LevelSlider.h"

using namespace lumora;

namespace {

// 500 fixtures of four kinds over twenty universes, all selected.
struct BenchInspector {
    // Twenty batches of 25 make the 500 fixtures. With batch % 4 each kind gets five batches, so
    // the selection holds 125 of each. The view is built only after the selection is set, so it
    // starts on all 500.
    BenchInspector() {
        ShowStore& store = *quiet.store;
        store.setTrusses({});
        const std::pair<const FixtureProfile*, QString> kinds[] = {
            {&builtInRGBWPar(), QStringLiteral("6ch D RGBW S")},
            {&builtInMovingSpot(), QStringLiteral("13ch")},
            {&builtInPixelBar12(), QStringLiteral("36ch · Red Green Blue")},
            {&builtInRGBPar(), QStringLiteral("3ch RGB")},
        };
        int universe = 1;
        for (int batch = 0; batch < 20; ++batch) {
            const auto& [profile, mode] = kinds[batch % 4];
            store.addFixtures(*profile, mode, 25, universe++);
        }
        for (const PatchedFixture& f : store.show().fixtures) all.insert(f.id);
        store.setSelection(all);
        view = std::make_unique<InspectorView>(store, nullptr, nullptr);
        view->resize(340, 900);
    }
    // Reads the target under the engine's lock. The lookup uses at(), so an id without a state
    // throws instead of adding an entry.
    double engineTarget(const QUuid& id) {
        std::lock_guard guard(quiet.store->engine().lock);
        return quiet.store->engine().target().states.at(id).intensity;
    }

    // The view is built on the store, so it is declared last and destroyed first.
    test::QuietStore quiet;
    std::set<QUuid> all;
    std::unique_ptr<InspectorView> view;
};

void BM_SliderStepOn500(benchmark::State& state) {
    BenchInspector b;
    auto* level = b.view->widget()->findChild<LevelSlider*>(QStringLiteral("slider:Level"));
    if (!level) {
        state.SkipWithError("no level slider");
        return;
    }
    const QUuid first = *b.all.begin();
    // Marks the handle as held, so the values set below arrive as steps of one drag; it is let go
    // after the loop.
    level->slider()->setSliderDown(true);
    int step = 0;
    for (auto _ : state) {
        // A Qt slider signals only a changed value, so the step has to move on each pass: 37, 74,
        // up to 1998, then 2035 % 2000 = 35.
        step = (step + 37) % 2000;
        level->slider()->setValue(step);
        benchmark::DoNotOptimize(b.engineTarget(first));
    }
    level->slider()->setSliderDown(false);
}
BENCHMARK(BM_SliderStepOn500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RebuildOnSelectionChange500(benchmark::State& state) {
    BenchInspector b;
    std::set<QUuid> most = b.all;
    // One fixture fewer gives two selections, of 499 and 500. The constructor selected all, so the
    // first pass, with flip true, is already a change.
    most.erase(most.begin());
    bool flip = false;
    for (auto _ : state) {
        // The store's own work on a selection change is not the inspector's.
        state.PauseTiming();
        flip = !flip;
        b.quiet.store->setSelection(flip ? most : b.all);
        state.ResumeTiming();
        b.view->rebuild();
    }
}
BENCHMARK(BM_RebuildOnSelectionChange500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is constructed, which is when Qt picks its platform. A value
    // already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
