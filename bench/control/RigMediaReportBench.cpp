/*
 * Fills a store once with a generated show, then times the backdrop report and the media report
 * together, so the figure is the sum of both. The live look, the presets and the scenes name their
 * media by the same generated hash strings that the media list holds. Presets copy the live look
 * and scenes point at presets, so the fill has to keep its order.
 */
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "control/ApiStore.h"
#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

// GET /rig's two lists over a large show: 300 media items, 200 scenes and 100 presets that show
// them here and there, 500 fixtures, and live backdrops on 8 canvases.
static void BM_BackdropsAndMediaLists(benchmark::State& state) {
    test::QuietStore q;
    ShowFile show = test::sampleShow(500, 0);
    // A 64-character key: the item's number in hex, padded with zeros, so 255 gives 62 zeros and
    // "ff".
    const auto hash = [](int n) { return QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('0')); };
    for (int i = 0; i < 300; ++i) {
        MediaItem m;
        m.sha256 = hash(i);
        m.name = QStringLiteral("Item %1").arg(i);
        m.kind = i % 2 ? MediaItem::Kind::video : MediaItem::Kind::image;
        m.fileName = m.sha256 + ".mp4";
        m.duration = i % 2 ? std::optional(12.5) : std::nullopt;
        show.media.push_back(m);
    }
    const auto showing = [&](int canvas, int item) {
        Backdrop b;
        b.canvas = QStringLiteral("c%1").arg(canvas);
        b.media = ScreenMedia::imageMedia(hash(item));
        return b;
    };
    for (int c = 0; c < 8; ++c) {
        ScreenCanvas canvas;
        canvas.id = QStringLiteral("c%1").arg(c);
        canvas.backdrop = true;
        show.screens.canvases.push_back(canvas);
        show.live.backdrops.push_back(showing(c, c));
    }
    for (int p = 0; p < 100; ++p) {
        LightPreset preset;
        preset.id = QUuid::createUuid();
        preset.name = QStringLiteral("Preset %1").arg(p);
        preset.look = show.live;
        preset.look.backdrops = {showing(p % 8, 100 + p)};
        show.presets.push_back(preset);
    }
    for (int s = 0; s < 200; ++s) {
        VazarIcene scene;
        scene.id = QUuid::createUuid();
        scene.name = QStringLiteral("Scene %1").arg(s);
        scene.look = show.live;
        // The first backdrop draws on items 200 to 299, the second on items 0 to 199, and their
        // canvases differ. Scene 150 puts item 250 on canvas 6 and item 150 on canvas 7.
        scene.look.backdrops = {showing(s % 8, 200 + s % 100), showing((s + 1) % 8, s % 300)};
        // Odd scenes refer to a preset and own only the first of their two backdrops: scene 105
        // takes preset 5.
        if (s % 2) {
            scene.presetID = show.presets[size_t(s % 100)].id;
            scene.owned = OwnedAttributes{};
            scene.ownedBackdrops = {scene.look.backdrops.front().target()};
        }
        show.scenes.push_back(scene);
    }
    q.store->setShow(std::move(show));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LumoraAPI::backdropsReport(*q.store));
        benchmark::DoNotOptimize(LumoraAPI::mediaReport(*q.store));
    }
}
BENCHMARK(BM_BackdropsAndMediaLists)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
