/*
 * Times how the store works out what to preload and what to keep, over one large show that both
 * benchmarks share. `preloadShow` builds that show on its first call, which comes from inside a
 * benchmark and so after `main` has made the application object. Later calls return the same
 * store, and neither benchmark edits the show between passes.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/QuietStore.h"
#include "support/RecordingScreens.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// The index as 64 hex digits padded with zeros, so 299 ends in 12b. Backdrops and media items both
// use it, which is how a backdrop's index finds its item.
QString benchHash(int i) { return QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')); }

Backdrop benchBackdrop(const QString& canvas, int media) {
    Backdrop b;
    b.canvas = canvas;
    b.media = ScreenMedia::imageMedia(benchHash(media));
    return b;
}

// 500 fixtures, 200 scenes (half of them steps of a parent), 100 presets and 300 media items,
// a third of them on a share; the screens link and the local copies listening.
test::QuietStore& preloadShow() {
    // Both recorders are declared before the store, so at exit they are destroyed after it.
    static std::shared_ptr<test::ScreensSinkRecorder> sink = std::make_shared<test::ScreensSinkRecorder>();
    static std::shared_ptr<test::HotMediaRecorder> hot = std::make_shared<test::HotMediaRecorder>();
    static test::QuietStore q;
    if (!q.store->show().media.empty()) return q;
    ShowFile show = test::sampleShow(500, 200);
    for (int i = 0; i < 300; ++i) {
        MediaItem m;
        m.sha256 = benchHash(i);
        m.name = QStringLiteral("Clip %1").arg(i);
        m.fileName = m.sha256 + ".mp4";
        m.added = Date{double(i % 50)};
        if (i % 3 == 0) m.origin = QStringList{QStringLiteral("/mnt/share/clip%1.mp4").arg(i)};
        show.media.push_back(m);
    }
    for (size_t i = 0; i < show.scenes.size(); ++i) {
        VazarIcene& scene = show.scenes[i];
        // Each odd scene hangs under the one before it (1 under 0, 3 under 2), so these chains are
        // one level deep.
        if (i % 2 && i > 0) scene.parentID = show.scenes[i - 1].id;
        scene.look.backdrops = {benchBackdrop("main", int(i) % 300), benchBackdrop("side", int(i * 7) % 300)};
    }
    show.presets.clear();
    for (int i = 0; i < 100; ++i) {
        LightPreset p;
        p.id = QUuid::createUuid();
        p.name = QStringLiteral("Preset %1").arg(i);
        // Presets chain deeper than scenes: 1, 2 and 3 each hang under the one before, and 4
        // starts a new root.
        if (i % 4 && !show.presets.empty()) p.parentID = show.presets.back().id;
        // The indexes are multiples of three up to 297, which are the items given an origin above.
        p.look.backdrops = {benchBackdrop("main", (i * 3) % 300)};
        show.presets.push_back(p);
    }
    // With 200 scenes, no scene or preset uses item 299, so the live look alone brings it in.
    show.live.backdrops = {benchBackdrop("main", 299)};
    q.store->setShow(std::move(show));
    q.store->screenSender().setSink(sink);
    q.store->setHotMedia(hot);
    return q;
}

// One preload pass as 0.5 s after an edit runs it: the lists worked out afresh and handed over.
void BM_PreloadPass(benchmark::State& state) {
    test::QuietStore& q = preloadShow();
    for (auto _ : state) q.store->sendPreloadAndKeep();
}
BENCHMARK(BM_PreloadPass)->Unit(benchmark::kMillisecond);

void BM_KeepList(benchmark::State& state) {
    test::QuietStore& q = preloadShow();
    for (auto _ : state) benchmark::DoNotOptimize(q.store->keepList());
}
BENCHMARK(BM_KeepList)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
