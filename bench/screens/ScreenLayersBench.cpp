#include <vector>

#include <benchmark/benchmark.h>

#include "model/screens/Backdrop.h"
#include "model/screens/ScreenLayout.h"
#include "screens/ScreenLookBuilder.h"

using namespace lumora;

namespace {

// Eight 1920 × 1080 canvases of seven areas each, and a look of 64 backdrops on them: per canvas
// one over the whole canvas and one per area, mixing colours, gradients, pictures and videos with
// an effect each, listed areas first so that every canvas is looked through in its own order.
struct EightCanvasLook {
    EightCanvasLook() {
        for (int c = 0; c < 8; ++c) {
            ScreenCanvas canvas;
            canvas.id = QStringLiteral("canvas-%1").arg(c);
            canvas.size = {1920, 1080};
            for (int a = 0; a < 7; ++a) {
                ScreenArea area;
                area.id = QStringLiteral("area-%1").arg(a);
                area.rect = {a * 270.0, 0, 270, 1080};
                canvas.areas.push_back(area);
            }
            canvases.push_back(canvas);
        }
        for (int c = 0; c < 8; ++c)
            for (int a = 6; a >= -1; --a) {
                Backdrop b;
                b.canvas = canvases[size_t(c)].id;
                if (a >= 0) b.area = canvases[size_t(c)].areas[size_t(a)].id;
                const int n = c * 8 + a + 1;
                switch (n % 4) {
                case 0: b.media = ScreenMedia::colorMedia({0.1 * (n % 10), 0.5, 0.2, 1}); break;
                case 1: b.media = ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0, 0, 1, 1}}, n * 10.0); break;
                case 2: b.media = ScreenMedia::imageMedia(QStringLiteral("%1").arg(n, 64, 10, QLatin1Char('0'))); break;
                default:
                    b.media.kind = ScreenMedia::Kind::video;
                    b.media.asset = QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('f'));
                    b.media.trim = ScreenVideoTrim{1, 20, 0, 0};
                }
                b.opacity = 0.9;
                b.effects = {{ScreenEffect::Kind::beatPulse, 0.5, std::nullopt, 1.0}};
                backdrops.push_back(b);
            }
    }
    std::vector<ScreenCanvas> canvases;
    std::vector<Backdrop> backdrops;
};

// What the engine does on every frame for the screens' layers.
void EngineLayersOfSixtyFourBackdrops(benchmark::State& state) {
    const EightCanvasLook look;
    const ScreenLookBuilder builder;
    for (auto _ : state) {
        std::vector<ScreenLayer> layers = builder.engineLayers(look.backdrops, look.canvases);
        benchmark::DoNotOptimize(layers.data());
    }
    state.counters["layers"] = double(builder.engineLayers(look.backdrops, look.canvases).size());
}
BENCHMARK(EngineLayersOfSixtyFourBackdrops)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
