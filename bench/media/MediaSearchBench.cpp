/*
 * Times text search and "more like this" over one shared indexer, each both warm and straight
 * after a write. The first benchmark to run builds the corpus and the indexer, and the later ones
 * reuse them. The two write benchmarks change a stored vector in that shared store, so the warm
 * ones make an untimed call first to fill the caches again, whatever ran before them.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "media/MediaSearchCorpus.h"
#include "media/index/MediaIndexer.h"
#include "media/index/WordNetEmbedder.h"
#include "media/search/NaturalMediaQuery.h"

using namespace lumora;
using namespace lumora::bench;

namespace {

// The corpus, the indexer and the later writes all use the same embedder, so stored vectors carry
// the version the indexer works with. The indexer gets no sources and a null labeller: what it
// searches comes from the prepared corpus alone.
struct SearchBench {
    std::shared_ptr<const MediaEmbedder> embedder = WordNetEmbedder::english();
    std::unique_ptr<MediaIndexer> indexer;
    SearchBench() {
        if (!embedder) embedder = std::make_shared<NoMediaEmbedder>();
        indexer = std::make_unique<MediaIndexer>(searchCorpus(*embedder), MediaIndexer::Sources{}, embedder, nullptr,
                                                 MediaIndexOptions{2, {}}, true);
    }
};

// A function-local static is built on the first call, which comes after main has created the
// application object. The benchmarks make that call before their loops, so building isn't timed.
SearchBench& searchBench() {
    static SearchBench bench;
    return bench;
}

// Parsed once, before main starts, so the timings cover the search and not the parsing of the
// sentence.
const MediaSearchQuery threeWords = NaturalMediaQuery::parse("slow blue loops").query;

}  // namespace

// A three-word sentence over warm caches: the facets, vectors and prints of the generation.
static void BM_SearchThreeWordsWarm(benchmark::State& state) {
    MediaIndexer& indexer = *searchBench().indexer;
    benchmark::DoNotOptimize(indexer.search(threeWords));
    for (auto _ : state) benchmark::DoNotOptimize(indexer.search(threeWords));
    state.counters["results"] = double(indexer.search(threeWords).size());
}
BENCHMARK(BM_SearchThreeWordsWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first search after a write: the caches of the old generation are read again.
static void BM_FirstSearchAfterAWrite(benchmark::State& state) {
    MediaIndexer& indexer = *searchBench().indexer;
    const QString sha = corpusKey(0);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The sign flips each round, -0.0625 first and then 0.0625, so each write differs from the
        // one before. With 256 equal components the vector has length 1, as 256 × 0.0625² = 1.
        indexer.store().storeEmbedding(sha, MediaVector(256, round++ % 2 ? 0.0625f : -0.0625f), searchBench().embedder->version(), "bench");
        state.ResumeTiming();
        benchmark::DoNotOptimize(indexer.search(threeWords));
    }
}
BENCHMARK(BM_FirstSearchAfterAWrite)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// More like one item over warm caches: look and meaning rankings of every item.
static void BM_SimilarWarm(benchmark::State& state) {
    MediaIndexer& indexer = *searchBench().indexer;
    const QString sha = corpusKey(42);
    benchmark::DoNotOptimize(indexer.similar(sha, {}, 60));
    for (auto _ : state) benchmark::DoNotOptimize(indexer.similar(sha, {}, 60));
}
BENCHMARK(BM_SimilarWarm)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// More like one item after a write: the generation's table of vectors is laid out again.
static void BM_FirstSimilarAfterAWrite(benchmark::State& state) {
    MediaIndexer& indexer = *searchBench().indexer;
    const QString sha = corpusKey(42);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The write goes to item 0 while the query is about item 42, so the queried item's own
        // vector stays the same from round to round.
        indexer.store().storeEmbedding(corpusKey(0), MediaVector(256, round++ % 2 ? 0.0625f : -0.0625f),
                                       searchBench().embedder->version(), "bench");
        state.ResumeTiming();
        benchmark::DoNotOptimize(indexer.similar(sha, {}, 60));
    }
}
BENCHMARK(BM_FirstSimilarAfterAWrite)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
