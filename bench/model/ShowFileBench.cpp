#include <chrono>
#include <ctime>

#include <benchmark/benchmark.h>

#include "support/SampleShow.h"

using namespace lumora;

// Every figure here is what the user waits for and what the machine spends on it: wall time,
// and the processor time of the whole process (the read shares its work out to other threads, so
// the calling thread's own time would leave most of it out).
namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallSeconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Measures the loop's wall and process time itself and reports the throughput on each: MB/s of
// wall time, MB/s per processor second (what one core gets through) and the cores kept busy.
class ShowFileThroughput {
public:
    explicit ShowFileThroughput(benchmark::State& state) : state_(state), wall_(wallSeconds()), cpu_(processCpuSeconds()) {}
    void report(double bytesEach) {
        const double wall = wallSeconds() - wall_, cpu = processCpuSeconds() - cpu_;
        const double mb = bytesEach * double(state_.iterations()) / 1e6;
        state_.counters["MB"] = bytesEach / 1e6;
        state_.counters["MB_per_s"] = mb / wall;
        state_.counters["MB_per_cpu_s"] = mb / cpu;
        state_.counters["cores"] = cpu / wall;
    }

private:
    benchmark::State& state_;
    double wall_, cpu_;
};

}  // namespace

// A large show (2,000 fixtures, 200 scenes) written to bytes and read back.
static void BM_WriteLargeShow(benchmark::State& state) {
    const ShowFile show = test::sampleShow(2000, 200);
    size_t bytes = 0;
    ShowFileThroughput throughput(state);
    for (auto _ : state) {
        const QByteArray written = writeShow(show);
        bytes = size_t(written.size());
        benchmark::DoNotOptimize(written.data());
    }
    throughput.report(double(bytes));
}
BENCHMARK(BM_WriteLargeShow)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// As the program reads a show: on the machine's cores (at most 4).
static void BM_ReadLargeShow(benchmark::State& state) {
    const QByteArray written = writeShow(test::sampleShow(2000, 200));
    ShowFileThroughput throughput(state);
    for (auto _ : state) {
        ShowRead read = readShow(written);
        benchmark::DoNotOptimize(read.show.fixtures.data());
    }
    throughput.report(double(written.size()));
}
BENCHMARK(BM_ReadLargeShow)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same on a given number of threads: the states read alongside the parse, shared out among them.
static void BM_ReadLargeShowOnThreads(benchmark::State& state) {
    const QByteArray written = writeShow(test::sampleShow(2000, 200));
    ShowReadSplit split;
    split.threads = int(state.range(0));
    ShowFileThroughput throughput(state);
    for (auto _ : state) {
        ShowRead read = readShow(written, split);
        benchmark::DoNotOptimize(read.show.fixtures.data());
    }
    throughput.report(double(written.size()));
}
BENCHMARK(BM_ReadLargeShowOnThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

BENCHMARK_MAIN();
