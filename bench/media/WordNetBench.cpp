#include <benchmark/benchmark.h>

#include <memory>

#include "media/index/WordNetEmbedder.h"

using namespace lumora;

// Reading the database, as the embedder's thread does after every start.
static void BM_WordNetLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(WordNetData::load(QString::fromLatin1(WordNetEmbedder::defaultFolder)));
}
BENCHMARK(BM_WordNetLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Letting the loaded database go, as the console does at every quit.
static void BM_WordNetRelease(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<WordNetData>(WordNetData::load(QString::fromLatin1(WordNetEmbedder::defaultFolder)));
        state.ResumeTiming();
        data.reset();
    }
}
BENCHMARK(BM_WordNetRelease)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
