// Looking through one big folder: an unpacked pack of N clips, each with its JSON sidecar (2N
// entries), walked with the default text providers and the file system's cache warm. The time
// grows with N, not with its square (aim: 20,000 entries in 2 s at most).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/index/FolderMediaSource.h"

namespace {

using namespace lumora;

void BM_WalkOneBigFolder(benchmark::State& state) {
    const int clips = int(state.range(0));
    QTemporaryDir dir;
    const QString pack = dir.filePath("Pack");
    QDir().mkpath(pack);
    for (int i = 0; i < clips; ++i) {
        const QString name = QStringLiteral("%1/Clip %2.mp4").arg(pack).arg(i, 5, 10, QChar('0'));
        QFile(name).open(QIODevice::WriteOnly);
        QFile sidecar(name + ".json");
        sidecar.open(QIODevice::WriteOnly);
        sidecar.write(QStringLiteral(R"({"title": "Clip %1", "tags": "loop, easter"})").arg(i).toUtf8());
    }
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
