// Reading the holdings back: scanFolder over 5,000 sidecars in a download folder of 50 packs,
// with the file system's cache warm (aim: 200 ms median at most).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaLibraryHoldings.h"

namespace {

using namespace lumora;

// The fixture is built once, ahead of the timed loop, so creating 10,000 files costs the
// measurement nothing. Each round repeats the warming scan's arguments and checks the count,
// because a scan that missed sidecars would otherwise pass for a fast one.
void BM_ScanFiveThousandSidecars(benchmark::State& state) {
    QTemporaryDir dir;
    MediaDownloadDetails details;
    details.provider = "Grace Media";
    details.providerID = "custom-grace.test";
    details.tags = {"easter", "sunrise", "loop"};
    details.variant = MediaVariant{"4K", QString("4K"), QString("H.264"), std::nullopt, std::nullopt, false};
    details.sourceURL = QUrl("https://grace.test/12345/calm-waters/");
    for (int i = 0; i < 5000; ++i) {
        // Integer division puts a hundred clips in each pack: clips 0 to 99 go to Pack 0 and clip
        // 4999 to Pack 49, which makes the 50 packs.
        const QString folder = dir.filePath(QStringLiteral("Grace Media/Pack %1").arg(i / 100));
        QDir().mkpath(folder);
        const QString name = QStringLiteral("Clip %1.mp4").arg(i);
        details.ids = {{"asset", QString::number(i)}, {"pack", QString::number(i / 100)}};
        QFile media(QDir(folder).filePath(name));
        // Opening for writing is enough to create the clip; it stays empty, and only the sidecar
        // gets content.
        media.open(QIODevice::WriteOnly);
        QFile sidecar(QDir(folder).filePath(name + ".json"));
        sidecar.open(QIODevice::WriteOnly);
        // The sidecar's buffered bytes reach the disk when the QFile is destroyed at the end of
        // this pass, so all 5,000 are complete before the first scan.
        sidecar.write(MediaDownloadSidecar::make(details, name, Date::now(), QString("Lumora")).jsonData());
    }
    MediaLibraryHoldings::scanFolder({dir.path()}, {"Grace Media"}, 3);  // warms the cache
    for (auto _ : state) {
        const auto found = MediaLibraryHoldings::scanFolder({dir.path()}, {"Grace Media"}, 3);
        if (found.size() != 5000) state.SkipWithError("not every sidecar was read");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ScanFiveThousandSidecars)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
