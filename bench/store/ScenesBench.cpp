#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include "engine/LightingEngine.h"
#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// A show of `fixtures` pars with `scenes` own scenes (half of them partial on a preset) and the
// controller's list naming every scene, with renamed and new entries, as a service list would.
struct MirrorRig : test::QuietStore {
    MirrorRig(int fixtures, int scenes) {
        ShowFile show = test::sampleShow(fixtures, 0);
        LightPreset base;
        base.id = QUuid::createUuid();
        base.name = "Base";
        base.look = show.live;
        base.types = {SceneType::worship};
        show.presets = {base};
        for (int i = 0; i < scenes; ++i) {
            VazarIcene s;
            s.id = QUuid::createUuid();
            s.name = QStringLiteral("Song %1").arg(i);
            s.look = show.live;
            if (i % 2) {
                s.owned = OwnedAttributes{};
                s.sceneType = SceneType::worship;
            }
            show.scenes.push_back(s);
        }
        show.mirroredOrvaneSince = Date{1};
        store->setShow(std::move(show));
        store->pushRig();
        for (int i = 0; i < scenes; ++i) {
            SharedScene shared;
            shared.id = QStringLiteral("orvane-%1").arg(i);
            shared.name = QStringLiteral("Song %1").arg(i);
            shared.type = SceneType::worship;
            list.scenes.push_back(shared);
        }
        list.fillLineages();
    }
    SharedSceneList list;
};

// A show of `fixtures` pars and two whole scenes that differ in every fixture.
struct TakeRig : test::QuietStore {
    explicit TakeRig(int fixtures) {
        ShowFile show = test::sampleShow(fixtures, 0);
        for (int i = 0; i < 2; ++i) {
            VazarIcene s;
            s.id = QUuid::createUuid();
            s.name = QStringLiteral("Scene %1").arg(i);
            s.look = show.live;
            for (auto& [id, st] : s.look.states) st.intensity = i == 0 ? 1 - st.intensity : st.intensity;
            s.fadeSeconds = 2;
            show.scenes.push_back(s);
            ids[i] = s.id;
        }
        store->setShow(std::move(show));
        store->pushRig();
    }
    QUuid ids[2];
};

}  // namespace

// The first mirror of a list into a show is timed once per iteration on a fresh copy of the show;
// later mirrors find every scene by its source id.
static void BM_MirrorList(benchmark::State& state) {
    MirrorRig rig(int(state.range(0)), int(state.range(1)));
    const ShowFile start = rig.store->show();
    for (auto _ : state) {
        state.PauseTiming();
        rig.store->setShow(start);
        state.ResumeTiming();
        rig.store->mirrorOrvaneList(rig.list, Date{2});
    }
    state.counters["fixtures"] = double(state.range(0));
    state.counters["scenes"] = double(state.range(1));
}
BENCHMARK(BM_MirrorList)->Args({2000, 200})->Unit(benchmark::kMillisecond);

static void BM_MirrorListAgain(benchmark::State& state) {
    MirrorRig rig(int(state.range(0)), int(state.range(1)));
    rig.store->mirrorOrvaneList(rig.list, Date{2});
    for (auto _ : state) rig.store->mirrorOrvaneList(rig.list, Date{3});
    state.counters["fixtures"] = double(state.range(0));
    state.counters["scenes"] = double(state.range(1));
}
BENCHMARK(BM_MirrorListAgain)->Args({2000, 200})->Unit(benchmark::kMillisecond);

// Taking a scene live: the store's side (its full look, the stage refit, pre-positions) and the
// engine's hand-over, alternating two scenes.
static void BM_TakeScene(benchmark::State& state) {
    TakeRig rig(int(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        rig.clock.advance(0.025);
        rig.store->takeScene(rig.ids[++i % 2]);
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_TakeScene)->Arg(500)->Unit(benchmark::kMicrosecond);

// The engine's part alone: the recall under its lock, for the same look.
static void BM_TakeSceneHandOver(benchmark::State& state) {
    TakeRig rig(int(state.range(0)));
    LookState looks[2] = {*rig.store->sceneLook(rig.ids[0]), *rig.store->sceneLook(rig.ids[1])};
    size_t i = 0;
    for (auto _ : state) {
        rig.clock.advance(0.025);
        rig.store->engine().recallLook(looks[++i % 2], {}, true, 2, 3, rig.clock.uptime());
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_TakeSceneHandOver)->Arg(500)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
