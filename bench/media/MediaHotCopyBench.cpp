/*
 * Times two costs of the hot cache: copying a 1 GiB file into it, and declaring what a show wants
 * when it already holds many copies. Both benchmarks open the cache with a callback that calls
 * every path remote, so files in the local temporary folder play the part of a share. The copy
 * benchmark declares one want, blocks until the queue has been worked through and sets its time
 * against command line tools. The declare benchmark writes a manifest and its files first, then
 * opens the cache over them.
 */
#include <benchmark/benchmark.h>

#include <future>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "media/copies/MediaHotCache.h"
#include "model/media/Sha256.h"

using namespace lumora;

namespace {

// True only when the program started, ended normally and returned 0. The wait has no time limit,
// since QProcess would otherwise give up after 30 seconds.
bool runHotTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    return p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One GiB of pseudo-random bytes made once under TMPDIR, with its hash.
std::pair<QString, QString> gibibyteSource() {
    const QString folder = QDir::tempPath() + "/lumora-media-bench/hot";
    QDir().mkpath(folder);
    const QString file = folder + "/one-gibibyte.mov";
    // Testing the size instead of mere existence means a file left short by an interrupted run is
    // written again; a missing one reports 0 and takes the same path.
    if (QFile(file).size() != (qint64(1) << 30)) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QRandomGenerator random(7);
        QByteArray piece(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < 1024; ++i) {
            // fillRange counts 32-bit words, not bytes: a piece of 1,048,576 bytes takes 262,144
            // of them. 1,024 such pieces make the GiB.
            random.fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
            out.write(piece);
        }
    }
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    Sha256 sha;
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    // The hash is taken from the file on every call, reused or new, so it matches what is on disk.
    // The loop ends on 0 at the end of the file and on -1 after a read error.
    for (qint64 n; (n = in.read(buffer.data(), buffer.size())) > 0;) sha.add(buffer.constData(), size_t(n));
    return {file, sha.finishHex()};
}

// Turns the cache's callback into a blocking wait. The lambda holds the promise by reference, so
// this function must not return before the callback has run; a promise also takes just one value,
// so the callback may run only once.
void waitForCopies(MediaHotCache& cache) {
    std::promise<void> done;
    cache.afterQueued([&] { done.set_value(); });
    done.get_future().wait();
}

// What `cp` and two runs of `openssl dgst -sha256` of the copy take, in seconds.
double toolsSeconds(const QString& source, const QString& folder) {
    QElapsedTimer tools;
    tools.start();
    // At the copy thread's own low priority, so a busy machine weighs on both alike.
    runHotTool("nice", {"-n", "10", "cp", source, folder + "/cp-copy"});
    runHotTool("nice", {"-n", "10", "openssl", "dgst", "-sha256", folder + "/cp-copy"});
    runHotTool("nice", {"-n", "10", "openssl", "dgst", "-sha256", folder + "/cp-copy"});
    // The clock is read before the copy is removed, so the deletion isn't charged to the tools.
    const double seconds = double(tools.nsecsElapsed()) / 1e9;
    QFile::remove(folder + "/cp-copy");
    return seconds;
}

// A wanted 1 GiB file on a share copied and checked twice, against `cp` and two runs of `openssl
// dgst -sha256` on the same file, in paired rounds (the machine is shared): the copy should take no
// longer.
void BM_CopyOneGibibyteFromAShare(benchmark::State& state) {
    const auto [source, hash] = gibibyteSource();
    QTemporaryDir place(QDir::tempPath() + "/lumora-media-bench/hot/cacheXXXXXX");
    double ours = 0, tools = 0;
    int round = 0;
    for (auto _ : state) {
        // The tools run inside each round, next to the copy they are compared with, but with the
        // benchmark's clock stopped; they are timed by their own timer.
        state.PauseTiming();
        tools += toolsSeconds(source, place.path());
        state.ResumeTiming();
        // Each round gets a new folder (HotMedia0, HotMedia1, HotMedia2), so the cache starts
        // empty and has to make the copy again.
        const QString folder = place.path() + QStringLiteral("/HotMedia%1").arg(round++);
        MediaHotCache::Options options;
        options.reserveBytes = 0;
        QElapsedTimer timer;
        timer.start();
        const auto cache = MediaHotCache::open(folder, options, [](const QString&) { return MediaLocality::remote; });
        cache->declare({MediaHotWant(hash, {source})}, "bench");
        waitForCopies(*cache);
        // Opening the cache, declaring the want and waiting for the copy all count towards our
        // time.
        ours += double(timer.nsecsElapsed()) / 1e9;
        if (!cache->entry(hash)) state.SkipWithError("the file was not copied");
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["tools_s"] = tools / round;
    // A ratio of the sums over all rounds, where less than 1 means the cache was faster: 6 s of
    // ours against 8 s of tools gives 0.75.
    state.counters["ours_over_tools"] = ours / tools;
}
BENCHMARK(BM_CopyOneGibibyteFromAShare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The show declares 500 wanted files to a cache of 2,000 copies on the main thread; the manifest's
// save is part of it.
void BM_DeclareFiveHundredOverTwoThousand(benchmark::State& state) {
    QTemporaryDir place;
    const QString folder = place.path() + "/HotMedia";
    QDir().mkpath(folder);
    MediaHotManifest manifest;
    std::vector<MediaHotWant> wants, others;
    for (int i = 0; i < 2000; ++i) {
        Sha256 sha;
        // Hashing the number's text gives 2,000 distinct keys without any media to read.
        sha.add(QByteArray::number(i));
        MediaHotEntry e;
        e.sha256 = sha.finishHex();
        e.fileExtension = "mov";
        // Only the manifest carries these sizes; the files created below are empty, so about 2 TB
        // of copies take hardly any disk.
        e.bytes = 1'000'000'000 + i;
        e.copiedAt = Date::now();
        e.lastUsed = e.copiedAt;
        e.sourcePath = QStringLiteral("/mnt/share/Sunday services/background %1.mov").arg(i);
        e.sourceSize = e.bytes;
        e.sourceModified = e.copiedAt;
        manifest.entries[e.sha256] = e;
        QFile touch(folder + "/" + e.fileName());
        touch.open(QIODevice::WriteOnly);
        // Two sets with no entry in common: 0 to 499 and 500 to 999. The remaining thousand are
        // held by the manifest but never declared.
        if (i < 500) wants.emplace_back(e.sha256, std::vector<QString>{*e.sourcePath}, "mov");
        else if (i < 1000) others.emplace_back(e.sha256, std::vector<QString>{*e.sourcePath}, "mov");
    }
    QFile out(folder + "/HotMedia.json");
    out.open(QIODevice::WriteOnly);
    out.write(encodeMediaHotManifest(manifest));
    // The file object is still in scope when the cache opens, so without this close part of the
    // manifest could still sit in its buffer.
    out.close();
    const auto cache = MediaHotCache::open(folder, {}, [](const QString&) { return MediaLocality::remote; });
    bool flip = false;
    for (auto _ : state) {
        // Alternating the sets makes each declaration replace all 500 wants of the one before;
        // repeating one set would time a declaration that changes nothing.
        cache->declare(flip ? others : wants, "lumora-show");
        flip = !flip;
    }
}
// Each repetition reports the mean of its five declarations, so "max" is the slowest of nine such
// means, not the slowest single declaration.
BENCHMARK(BM_DeclareFiveHundredOverTwoThousand)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(9)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
