#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include "media/clips/ClipFrames.h"
#include "media/clips/ClipFrameSource.h"

using namespace lumora;

namespace {

// A 60 s 1920×1080 H.264 clip at 25 fps with a keyframe every 2 s; made once and kept under TMPDIR.
QString sixtySecondClip() {
    const QString folder = QDir::tempPath() + "/lumora-media-bench/clip-frames";
    const QString clip = folder + "/sixty.mp4";
    if (QFile::exists(clip)) return clip;
    QDir().mkpath(folder);
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc2=size=1920x1080:rate=25:duration=60", "-c:v", "libx264", "-preset", "veryfast", "-b:v",
                       "8M", "-g", "50", "-pix_fmt", "yuv420p", "-f", "mp4", clip + ".part"});
    p.waitForFinished(-1);
    QFile::rename(clip + ".part", clip);
    return clip;
}

}  // namespace

// The editor's exact frame at a random time: from the keyframe before it to the frame that covers it,
// scaled to at most 1280 on its longer side. The decoder stays open between requests, as the editor's does.
static void BM_ExactFrameAtARandomTime(benchmark::State& state) {
    const auto source = ffmpegClipSource(sixtySecondClip(), ClipFrames::largeSide)([] { return false; });
    if (!source->open()) {
        state.SkipWithError("the clip doesn't open");
        return;
    }
    QRandomGenerator random(7);
    for (auto _ : state) {
        const double t = random.bounded(59.9);
        if (!source->frameAt(t + ClipFrames::exactOffset)) state.SkipWithError("no frame");
    }
}
BENCHMARK(BM_ExactFrameAtARandomTime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One frame forward from the frame on show: the open decoder goes on without seeking.
static void BM_OneFrameForward(benchmark::State& state) {
    const auto source = ffmpegClipSource(sixtySecondClip(), ClipFrames::largeSide)([] { return false; });
    if (!source->open()) {
        state.SkipWithError("the clip doesn't open");
        return;
    }
    double t = 10;
    source->frameAt(t + ClipFrames::exactOffset);
    for (auto _ : state) {
        t += 0.04;
        if (!source->frameAt(t + ClipFrames::exactOffset)) state.SkipWithError("no frame");
    }
}
BENCHMARK(BM_OneFrameForward)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200)->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
