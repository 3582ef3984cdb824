// The zip pack road's speed: a 10,000-entry central directory read (aim: 5 ms median at most),
// and a 256 MiB pack of 64 files checked, unpacked and filed (aim: 1.0 s median at most).
#include <benchmark/benchmark.h>

#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include "media/sites/MediaFileDownload.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaZipArchive.h"

namespace {

using namespace lumora;

// A pack of `count` stored files of `bytes` each, written by libzip.
void writePack(const QString& path, int count, qsizetype bytes) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Filled four bytes at a time, so bytes must be a multiple of 4, as the callers' 0 and 4 MiB
    // are. The fixed seed gives the same contents in every run.
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
        const quint32 v = random.generate();
        std::memcpy(data.data() + i, &v, 4);
    }
    for (int i = 0; i < count; ++i) {
        // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees
        // it. All entries read from the same data, which must therefore stay alive and unchanged
        // until zip_close, where the archive is actually written.
        zip_source_t* source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        const QByteArray name = QStringLiteral("Pack/Clip %1 4K.mp4").arg(i).toUtf8();
        const zip_int64_t index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
        // Stored rather than deflated, so unpacking is not timed with decompression in it.
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(zip);
}

void BM_ReadTenThousandEntryDirectory(benchmark::State& state) {
    QTemporaryDir dir;
    const QString pack = dir.filePath("many.zip");
    // Empty entries keep the pack small, so that nearly all of it is names and directory records.
    writePack(pack, 10000, 0);
    for (auto _ : state) benchmark::DoNotOptimize(MediaZipArchive::read(pack, MediaZipUnpacker::maxDirectoryBytes));
}
BENCHMARK(BM_ReadTenThousandEntryDirectory)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

void BM_CheckUnpackAndFile256MiBPack(benchmark::State& state) {
    QTemporaryDir dir;
    const QString original = dir.filePath("original.zip");
    // 64 files of 4 MiB make the 256 MiB. The pack is written once and copied for each round.
    writePack(original, 64, 4 * 1024 * 1024);
    const MediaSite site = MediaSite::custom(QUrl("https://grace.test/"), QString("Grace"));
    MediaDownloadDetails details;
    details.provider = site.name;
    details.providerID = site.id;
    details.pack = "Pack";
    MediaDownloadContext context;
    context.suggestedFilename = "pack.zip";
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A folder of its own for each round, with a fresh copy of the pack staged while the timer
        // is paused. Neither the copying nor files from an earlier round count towards the result.
        const QString folder = dir.filePath(QString::number(round++));
        const QString staged = MediaDownloadFiling::stagingPath(folder, "pack.zip");
        QDir().mkpath(QFileInfo(staged).absolutePath());
        QFile::copy(original, staged);
        state.ResumeTiming();
        const auto filed = fileDownload(staged, context, details, site, folder, std::nullopt, true);
        // A filing that returns without all 64 files would look fast, so it is reported as an
        // error instead.
        if (filed.unpacked.size() != 64) state.SkipWithError("the pack did not unpack");
        state.PauseTiming();
        // Also untimed; it keeps the rounds from piling up hundreds of megabytes in the temporary
        // folder.
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckUnpackAndFile256MiBPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
