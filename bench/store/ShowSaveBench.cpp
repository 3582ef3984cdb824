// The quit-time save of the show file benchmarks' show (2,000 fixtures, 200 scenes, about 477 MB)
// as the writer does it: its text made a megabyte at a time and streamed to a temporary file on
// the disk under TMPDIR, synced and renamed. Beside it, the same text made with nowhere to go, and
// the same bytes written and synced with no text to make: the save can be no faster than the
// slower of the two, and no slower than both in turn.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "store/ShowWriter.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

const ShowFile& largeShow() {
    static const ShowFile show = test::sampleShow(2000, 200);
    return show;
}

void reportBytes(benchmark::State& state, double bytesEach) {
    state.counters["MB"] = bytesEach / 1e6;
    state.counters["MB_per_s"] = benchmark::Counter(bytesEach / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

QString saveFolderPath() {
    const char* tmp = std::getenv("TMPDIR");
    return QString::fromLocal8Bit(tmp && *tmp ? tmp : "/tmp") + QStringLiteral("/show-save-XXXXXX");
}

}  // namespace

static void BM_SaveLargeShowDurably(benchmark::State& state) {
    const ShowFile& show = largeShow();
    QTemporaryDir folder(saveFolderPath());
    const QString path = folder.path() + QStringLiteral("/show.json");
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        writeFileDurably(path, [&](const FilePieces& sink) {
            writeShow(show, [&](const char* data, size_t size) {
                bytes += size;
                sink(data, size);
            });
        });
    }
    reportBytes(state, double(bytes));
}
BENCHMARK(BM_SaveLargeShowDurably)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_MakeLargeShowTextOnly(benchmark::State& state) {
    const ShowFile& show = largeShow();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        writeShow(show, [&](const char* data, size_t size) {
            bytes += size;
            benchmark::DoNotOptimize(data);
        });
    }
    reportBytes(state, double(bytes));
}
BENCHMARK(BM_MakeLargeShowTextOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same number of bytes written a megabyte at a time and synced, as dd conv=fsync does.
static void BM_WriteAndSyncSameBytesOnly(benchmark::State& state) {
    const QByteArray text = writeShow(largeShow());
    QTemporaryDir folder(saveFolderPath());
    const QByteArray path = QFile::encodeName(folder.path() + QStringLiteral("/plain.json"));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            break;
        }
        for (qsizetype at = 0; at < text.size(); at += 1 << 20) {
            const size_t size = size_t(std::min<qsizetype>(1 << 20, text.size() - at));
            if (::write(fd, text.constData() + at, size) != ssize_t(size)) state.SkipWithError("short write");
        }
        ::fsync(fd);
        ::close(fd);
    }
    reportBytes(state, double(text.size()));
}
BENCHMARK(BM_WriteAndSyncSameBytesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
