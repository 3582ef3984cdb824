#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "PasteBenchRig.h"

using namespace lumora;
using lumora::bench::PasteBenchRig;

// Everything of one spot pasted onto 500 washes of another type (colour, position fitted to the
// pan range, zoom kept at its beam angle): one look change, pushed once.
static void BM_PasteEverythingOntoAnotherType(benchmark::State& state) {
    PasteBenchRig rig;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.copyNext(++step);
        state.ResumeTiming();
        // A paste that changed nothing would time the refusal, not the paste.
        if (!rig.store->paste(PastePart::everything, rig.targets)) {
            state.SkipWithError("a paste changed nothing");
            break;
        }
    }
    state.counters["fixtures"] = PasteBenchRig::kTargets;
}
BENCHMARK(BM_PasteEverythingOntoAnotherType)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
