#include <benchmark/benchmark.h>

#include "support/SampleShow.h"

using namespace lumora;

// A large show (2,000 fixtures, 200 scenes) written to bytes and read back.
static void BM_WriteLargeShow(benchmark::State& state) {
    const ShowFile show = test::sampleShow(2000, 200);
    size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray written = writeShow(show);
        bytes = size_t(written.size());
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_WriteLargeShow)->Unit(benchmark::kMillisecond);

static void BM_ReadLargeShow(benchmark::State& state) {
    const QByteArray written = writeShow(test::sampleShow(2000, 200));
    for (auto _ : state) {
        ShowRead read = readShow(written);
        benchmark::DoNotOptimize(read.show.fixtures.data());
    }
    state.counters["MB"] = double(written.size()) / 1e6;
}
BENCHMARK(BM_ReadLargeShow)->Unit(benchmark::kMillisecond);

// The same on a given number of threads (readShow takes the machine's cores): the states read ahead
// of the parse, shared out among them. Real time (the calling thread waits for the others), and
// the CPU time of all of them.
static void BM_ReadLargeShowOnThreads(benchmark::State& state) {
    const QByteArray written = writeShow(test::sampleShow(2000, 200));
    ShowReadSplit split;
    split.threads = int(state.range(0));
    for (auto _ : state) {
        ShowRead read = readShow(written, split);
        benchmark::DoNotOptimize(read.show.fixtures.data());
    }
    state.counters["MB"] = double(written.size()) / 1e6;
}
BENCHMARK(BM_ReadLargeShowOnThreads)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

BENCHMARK_MAIN();
