/*
 * Times the import of one video into an emptied media folder, and the hashing of the same video
 * alone for comparison. Both benchmarks take their input from a helper that has ffmpeg make the
 * clip when it is not there yet, before the timed loop starts. The import folder is removed with
 * the timer paused, so an earlier round's file is never found there.
 */
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "media/show/MediaImport.h"

using namespace lumora;

namespace {

// A 60 s 1920×1080 H.264 clip, letterboxed, a keyframe every 2 s, about 45 MB; made once and kept
// under TMPDIR.
QString letterboxedClip() {
    const QString folder = QDir::tempPath() + "/lumora-media-bench/import";
    const QString clip = folder + "/letterboxed.mp4";
    if (QFile::exists(clip)) return clip;
    QDir().mkpath(folder);
    QProcess p;
    // The 800-line picture gets 140 lines of black above and below, 1080 in all. At 25 frames a
    // second, 50 frames make the 2 s between keyframes, and 6 Mbit/s over 60 s gives the 45 MB.
    // The container is named because the ending .part does not tell ffmpeg which one to write.
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=1920x800:rate=25:duration=60", "-vf", "scroll=horizontal=0.01,pad=1920:1080:0:140:black",
                       "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "6M", "-g", "50", "-pix_fmt", "yuv420p", "-f", "mp4",
                       clip + ".part"});
    // No time limit: the default wait of 30 s could end before the encoding does.
    p.waitForFinished(-1);
    QFile::rename(clip + ".part", clip);
    return clip;
}

}  // namespace

// One import into an empty media folder: hash, copy, probe, thumbnail and black bars.
static void BM_ImportALetterboxedClip(benchmark::State& state) {
    const QString clip = letterboxedClip();
    const QString folder = QDir::tempPath() + "/lumora-media-bench/import-media";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
        try {
            const MediaItem item = MediaImport::importFile(clip, folder);
            if (!item.bars) state.SkipWithError("no bars found");
        } catch (const MediaImport::Failure& f) {
            state.SkipWithError(f.message.toStdString().c_str());
            break;
        }
    }
    state.counters["MB"] = double(QFile(clip).size()) / 1e6;
}
BENCHMARK(BM_ImportALetterboxedClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

static void BM_HashTheClip(benchmark::State& state) {
    const QString clip = letterboxedClip();
    for (auto _ : state) benchmark::DoNotOptimize(MediaImport::sha256(clip, "letterboxed.mp4"));
}
BENCHMARK(BM_HashTheClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
