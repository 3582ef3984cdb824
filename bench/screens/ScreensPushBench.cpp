#include <mutex>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "engine/LightingEngine.h"
#include "screens/ScreensShowMedia.h"
#include "support/QuietStore.h"
#include "support/RecordingScreens.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// 500 colour fixtures, 8 canvases whose backdrops follow them, the screens link attached.
test::QuietStore& screensPushRig() {
    static test::QuietStore q(std::nullopt, StoreServices{std::make_shared<ScreensShowMedia>(), {}, {}, {}});
    static std::shared_ptr<test::ScreensSinkRecorder> sink = std::make_shared<test::ScreensSinkRecorder>();
    if (!q.store->show().live.backdrops.empty()) return q;
    ShowFile show = test::sampleShow(500, 0);
    for (int i = 0; i < 8; ++i) {
        ScreenCanvas canvas;
        canvas.id = QStringLiteral("c%1").arg(i);
        canvas.backdrop = true;
        canvas.size = {1920, 1080};
        canvas.placement = ScreenPlacement{{0, 3, -4}, 6, double(i * 20)};
        show.screens.canvases.push_back(canvas);
        Backdrop b;
        b.canvas = canvas.id;
        b.media = ScreenMedia::imageMedia(QString(64, QLatin1Char('a')));
        const auto mode = std::array{BackdropFollow::Mode::color, BackdropFollow::Mode::gradient, BackdropFollow::Mode::tint}[i % 3];
        b.follow = BackdropFollow{mode, std::nullopt, 0.5};
        show.live.backdrops.push_back(b);
    }
    q.store->setShow(std::move(show));
    q.store->attachScreens(sink);
    return q;
}

// One push after a rig or layout edit: the engine's two writes, the layout, the look and the
// sample points offered to the sender (which drops what is unchanged).
void BM_PushScreens(benchmark::State& state) {
    test::QuietStore& q = screensPushRig();
    for (auto _ : state) q.store->pushScreens();
}
BENCHMARK(BM_PushScreens)->Unit(benchmark::kMicrosecond);

// What the push does under the engine's lock, and nothing else: the live look handed over and the
// preview set, each from a look resolved before the lock was taken.
void BM_PushScreensUnderTheEngineLock(benchmark::State& state) {
    test::QuietStore& q = screensPushRig();
    LightingEngine& engine = q.store->engine();
    const LookState live = q.store->resolveFollowingBackdrops(q.store->show().live);
    for (auto _ : state) {
        state.PauseTiming();
        LookState look = live;
        std::optional<LookState> preview = live;
        state.ResumeTiming();
        LightingEngine::States shown;
        {
            std::lock_guard guard(engine.lock);
            shown = engine.setLook(true, std::move(look), 0, q.clock.uptime());
        }
        {
            std::lock_guard guard(engine.lock);
            preview = std::exchange(engine.preview, std::move(preview));
        }
        state.PauseTiming();
        shown = {};
        preview.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PushScreensUnderTheEngineLock)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
