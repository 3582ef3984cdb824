// The patch table over a 2,000-fixture rig: rebuilding its rows from the store (every sort and
// every show change does it), and one cell edit through the model into the store.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "fixtures/BuiltInProfiles.h"
#include "store/UndoRegistrar.h"
#include "support/QuietStore.h"
#include "ui/patch/logic/PatchEdits.h"
#include "ui/patch/logic/PatchTableModel.h"

using namespace lumora;
using namespace lumora::patch;

namespace {

struct PatchBenchRig {
    PatchBenchRig() {
        for (int u = 1; u <= 40; ++u)
            quiet.store->addFixtures(builtInRGBWPar(), builtInRGBWPar().modes.front().name, 50, u);
    }
    test::QuietStore quiet;
    std::shared_ptr<UndoRegistrar> undo = std::make_shared<UndoRegistrar>();
    PatchEdits edits{*quiet.store, undo};
    PatchTableModel model{*quiet.store, edits};
};

void PatchTableRebuild(benchmark::State& state) {
    PatchBenchRig rig;
    const auto sort = PatchSort(state.range(0));
    for (auto _ : state) {
        rig.model.rebuild(sort, LengthUnit::metric);
        // What a screenful of rows asks for.
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < kPatchColumns; ++c) benchmark::DoNotOptimize(rig.model.data(rig.model.index(r, c), Qt::DisplayRole));
    }
    state.counters["fixtures"] = double(rig.model.rowCount());
}
BENCHMARK(PatchTableRebuild)->Arg(int(PatchSort::number))->Arg(int(PatchSort::name))->Unit(benchmark::kMillisecond);

void PatchCellEdit(benchmark::State& state) {
    PatchBenchRig rig;
    rig.model.rebuild(PatchSort::number, LengthUnit::metric);
    int n = 0;
    for (auto _ : state) {
        rig.model.setData(rig.model.index(1000, int(PatchColumn::name)), QStringLiteral("Wash %1").arg(++n), Qt::EditRole);
        rig.undo->clear();
    }
}
BENCHMARK(PatchCellEdit)->Unit(benchmark::kMillisecond);

// The store's own part of an edit, for comparison: the same rename straight through updateFixture.
void PatchStoreUpdateFixture(benchmark::State& state) {
    PatchBenchRig rig;
    PatchedFixture f = rig.quiet.store->show().fixtures[1000];
    int n = 0;
    for (auto _ : state) {
        f.name = QStringLiteral("Wash %1").arg(++n);
        rig.quiet.store->updateFixture(f);
    }
}
BENCHMARK(PatchStoreUpdateFixture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
