// Looking through one big folder: an unpacked pack of N clips, each with its JSON sidecar (2N
// entries), walked with the default text providers and the file system's cache warm. The time
// grows with N, not with its square (aim: 20,000 entries in 2 s at most); a cancel in the middle
// of it ends the scan at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/index/FolderMediaSource.h"

namespace {

using namespace lumora;

// A pack of `clips` clips and their sidecars in one folder.
void makePack(const QString& pack, int clips) {
    QDir().mkpath(pack);
    for (int i = 0; i < clips; ++i) {
        const QString name = QStringLiteral("%1/Clip %2.mp4").arg(pack).arg(i, 5, 10, QChar('0'));
        QFile(name).open(QIODevice::WriteOnly);
        QFile sidecar(name + ".json");
        sidecar.open(QIODevice::WriteOnly);
        sidecar.write(QStringLiteral(R"({"title": "Clip %1", "tags": "loop, easter"})").arg(i).toUtf8());
    }
}

void BM_WalkOneBigFolder(benchmark::State& state) {
    const int clips = int(state.range(0));
    QTemporaryDir dir;
    const QString pack = dir.filePath("Pack");
    makePack(pack, clips);
    const FolderMediaSource source("folder-1", std::nullopt, {pack});
    const std::function<bool()> never = [] { return false; };
    (void)source.scan(std::nullopt, never);  // warms the cache
    for (auto _ : state) {
        const MediaSourceScan scan = source.scan(std::nullopt, never);
        if (scan.files.size() != size_t(clips) || scan.files.front().provided.empty())
            state.SkipWithError("not every clip was found with its sidecar");
        benchmark::DoNotOptimize(scan);
    }
    state.counters["entries"] = double(2 * clips);
}
BENCHMARK(BM_WalkOneBigFolder)
    ->Arg(500)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// Quitting in the middle of that folder: the time from the run's cancellation to the scan's end
// (aim: well under 1 s).
void BM_CancelInTheMiddleOfABigFolder(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pack = dir.filePath("Pack");
    makePack(pack, 10000);
    const FolderMediaSource source("folder-1", std::nullopt, {pack});
    double slowest = 0;
    for (auto _ : state) {
        int asked = 0;
        std::chrono::steady_clock::time_point cancelledAt;
        const std::function<bool()> cancelHalfway = [&] {
            if (++asked == 10000) cancelledAt = std::chrono::steady_clock::now();
            return asked >= 10000;
        };
        const MediaSourceScan scan = source.scan(std::nullopt, cancelHalfway);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelledAt).count();
        if (scan.files.size() >= 10000u) state.SkipWithError("the cancellation was not seen in the folder");
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slowest_ms"] = slowest * 1000;
}
BENCHMARK(BM_CancelInTheMiddleOfABigFolder)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
