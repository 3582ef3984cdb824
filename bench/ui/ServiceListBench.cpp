#include <benchmark/benchmark.h>

#include <QApplication>

#include "support/QuietStore.h"
#include "support/SampleShow.h"
#include "ui/scenes/ScenesPanel.h"
#include "ui/scenes/ServiceList.h"
#include "ui/scenes/model/ServiceRows.h"

using namespace lumora;

namespace {

// A 60-item service over 200 own scenes and 50 presets on a 500-fixture rig: a third of the items
// have looks of their own (each with two sub-scenes), a third follow their type's preset, the rest
// have nothing. The controller was heard just now and a song is on air.
struct ServiceRig : test::QuietStore {
    ServiceRig() {
        ShowFile show = test::sampleShow(500, 200);
        for (int i = 0; i < 50; ++i) {
            LightPreset p;
            p.id = QUuid::createUuid();
            p.name = QStringLiteral("Preset %1").arg(i);
            p.look = show.scenes[size_t(i)].look;
            if (i > 0 && i % 5 != 0) {
                p.parentID = show.presets.back().id;
                p.owned = OwnedAttributes{};
            }
            if (i == 0) p.types = {SceneType::worship};
            show.presets.push_back(p);
        }
        store->setShow(std::move(show));
        SharedSceneList list;
        list.show = SharedShowInfo{QStringLiteral("sun"), QStringLiteral("Sunday"), {}, {}, {}, {}};
        for (int i = 0; i < 60; ++i) {
            SharedScene s;
            s.id = QStringLiteral("item-%1").arg(i);
            s.name = QStringLiteral("Item %1").arg(i);
            if (i % 3 == 1) s.type = SceneType::worship;
            s.lengthSeconds = 240;
            s.parts = {{s.id + "-v", QStringLiteral("Verse"), std::nullopt}, {s.id + "-c", QStringLiteral("Chorus"), std::nullopt}};
            list.scenes.push_back(s);
        }
        list.fillLineages();
        store->setOrvaneList(list);
        for (int i = 0; i < 60; i += 3) {
            const auto made = store->makeLookForOrvaneScene(list.scenes[size_t(i)], {});
            if (!made) continue;
            store->saveLiveAsScene(QStringLiteral("Verse"), {}, made->id);
            store->saveLiveAsScene(QStringLiteral("Chorus"), {}, made->id);
        }
        SharedShowTiming timing;
        timing.showID = QStringLiteral("sun");
        timing.serviceStartedAt = now.unixSeconds() - 600;
        store->setOrvaneTiming(timing);
        if (const auto look = store->orvaneLook(list.scenes[9]); look.scene) store->takeScene(look.scene->id, 0);
        store->setOrvaneHeardAt(now);
    }
    Date now{800'000'000};
};

}  // namespace

// The rows at a tick of the list's timeline when nothing changed since the last one.
static void BM_ServiceRowsTickUnchanged(benchmark::State& state) {
    ServiceRig rig;
    ServiceRows rows(*rig.store);
    rows.build(rig.now, {});
    double t = 0;
    for (auto _ : state) {
        t = t > 20 ? 0 : t + 5;
        benchmark::DoNotOptimize(rows.build(Date{rig.now.seconds + t}, {}).size());
    }
    state.counters["rows"] = double(rows.build(rig.now, {}).size());
}
BENCHMARK(BM_ServiceRowsTickUnchanged)->Unit(benchmark::kMillisecond);

// The whole list's 5-second rebuild in the panel: rows, header, own scenes and footer.
static void BM_ServiceListTickUnchanged(benchmark::State& state) {
    ServiceRig rig;
    ScenesPanel panel(rig.store.get());
    double t = 0;
    panel.setClock([&] { return Date{rig.now.seconds + t}; });
    panel.resize(300, 760);
    panel.show();
    panel.refresh();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        t = t > 20 ? 0 : t + 5;
        panel.serviceList()->rebuild(false);
    }
}
BENCHMARK(BM_ServiceListTickUnchanged)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
