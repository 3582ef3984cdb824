#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

// 500 colour fixtures and 8 backdrops following them (colour, gradient and tint, some on a
// group): one resolve of the live look, as each push to the engine and the screens makes.
static test::QuietStore& followingRig() {
    static test::QuietStore q;
    if (!q.store->show().live.backdrops.empty()) return q;
    ShowFile show = test::sampleShow(500, 0);
    for (int i = 0; i < 8; ++i) {
        ScreenCanvas canvas;
        canvas.id = QStringLiteral("c%1").arg(i);
        canvas.backdrop = true;
        canvas.placement = ScreenPlacement{{0, 3, -4}, 6, double(i * 20)};
        show.screens.canvases.push_back(canvas);
        Backdrop b;
        b.canvas = canvas.id;
        b.media = ScreenMedia::imageMedia(QString(64, QLatin1Char('a')));
        const auto mode = std::array{BackdropFollow::Mode::color, BackdropFollow::Mode::gradient, BackdropFollow::Mode::tint}[i % 3];
        b.follow = BackdropFollow{mode, i % 2 && !show.groups.empty() ? std::optional(show.groups.front().id) : std::nullopt, 0.5};
        show.live.backdrops.push_back(b);
    }
    q.store->setShow(std::move(show));
    return q;
}

static void BM_ResolveFollowingBackdrops(benchmark::State& state) {
    test::QuietStore& q = followingRig();
    const LookState live = q.store->show().live;
    for (auto _ : state) benchmark::DoNotOptimize(q.store->resolveFollowingBackdrops(live));
}
BENCHMARK(BM_ResolveFollowingBackdrops)->Unit(benchmark::kMicrosecond);

// The copy of the live look that every resolve is handed, for comparison: the engine takes one anyway.
static void BM_CopyOfTheLiveLook(benchmark::State& state) {
    test::QuietStore& q = followingRig();
    const LookState live = q.store->show().live;
    for (auto _ : state) {
        LookState copy = live;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyOfTheLiveLook)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
