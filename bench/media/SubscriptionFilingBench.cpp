// Filing a finished 2 GiB subscription download from its staging folder into the site's folder
// (aim: 20 ms median at most): a move on one disk, never a copy of the bytes.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "media/sites/MediaFileDownload.h"
#include "media/sites/MediaSite.h"

namespace {

using namespace lumora;

constexpr qint64 subscriptionFilingBytes = qint64(2) << 30;

void BM_FileStagedTwoGiBDownload(benchmark::State& state) {
    QTemporaryDir dir;
    const MediaSite site = MediaSite::custom(QUrl("https://grace.test/"), QString("Grace"));
    MediaDownloadDetails details;
    details.provider = site.name;
    details.providerID = site.id;
    details.title = "Easter Morning Loop";
    MediaDownloadContext context;
    context.suggestedFilename = "easter.mov";
    context.downloadURL = QUrl("https://grace.test/files/easter.mov");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = dir.filePath(QString::number(round++));
        const QString staged = MediaDownloadFiling::stagingPath(folder, "easter.mov");
        QDir().mkpath(QFileInfo(staged).absolutePath());
        // Sparse: made at once, yet a copy would still read all 2 GiB.
        QFile file(staged);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(subscriptionFilingBytes)) state.SkipWithError("no staged file");
        file.close();
        state.ResumeTiming();
        const auto filed = fileDownload(staged, context, details, site, folder, QString("Lumora bench"), true);
        if (QFileInfo(filed.media).size() != subscriptionFilingBytes) state.SkipWithError("the file was not filed whole");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileStagedTwoGiBDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
