#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/QuietStore.h"

using namespace lumora;

namespace {

ChannelDef benchChannel(const char* name, ChannelFunction function) {
    ChannelDef c;
    c.name = QString::fromUtf8(name);
    c.function = function;
    return c;
}

FixtureProfile benchProfile(const char* id, FixtureKind kind, std::vector<ChannelDef> channels, double pan) {
    FixtureProfile p;
    p.id = QString::fromUtf8(id);
    p.kind = kind;
    p.physical.panRange = pan;
    p.physical.tiltRange = pan / 2;
    p.physical.beamMin = 8;
    p.physical.beamMax = 40;
    FixtureProfile::ModeDef mode{QStringLiteral("Standard"), {}};
    for (const ChannelDef& c : channels) {
        p.channels[c.name] = c;
        mode.channels.push_back(c.name);
    }
    p.modes = {mode};
    return p;
}

// 500 RGBW moving washes lit in a look, and a spot whose look is pasted onto all of them.
struct PasteBenchRig : test::QuietStore {
    static constexpr int kTargets = 500;
    PasteBenchRig() {
        using F = ChannelFunction;
        ShowFile show;
        const FixtureProfile spot = benchProfile("spot", FixtureKind::spot,
                                                 {benchChannel("dim", F::intensity), benchChannel("red", F::red),
                                                  benchChannel("green", F::green), benchChannel("blue", F::blue),
                                                  benchChannel("pan", F::pan), benchChannel("tilt", F::tilt),
                                                  benchChannel("zoom", F::zoom), benchChannel("shutter", F::shutter)},
                                                 540);
        const FixtureProfile wash = benchProfile("wash", FixtureKind::wash,
                                                 {benchChannel("dim", F::intensity), benchChannel("red", F::red),
                                                  benchChannel("green", F::green), benchChannel("blue", F::blue),
                                                  benchChannel("white", F::white), benchChannel("pan", F::pan),
                                                  benchChannel("tilt", F::tilt), benchChannel("zoom", F::zoom)},
                                                 360);
        show.profiles[spot.id] = spot;
        show.profiles[wash.id] = wash;
        for (int n = 1; n <= kTargets + 1; ++n) {
            PatchedFixture f;
            f.id = QUuid::createUuid();
            f.number = n;
            f.name = QStringLiteral("Fixture %1").arg(n);
            f.profileID = n == 1 ? spot.id : wash.id;
            f.mode = QStringLiteral("Standard");
            f.universe = 1 + n / 50;
            f.address = 1 + (n % 50) * 10;
            f.position.x = n * 0.1;
            show.fixtures.push_back(f);
            FixtureState s;
            s.intensity = 0.5;
            if (n > 1) targets.insert(f.id);
            show.live.states[f.id] = s;
        }
        source = show.fixtures.front().id;
        store->setShow(std::move(show));
        store->pushRig();
    }
    QUuid source;
    std::set<QUuid> targets;
};

}  // namespace

// Everything of one spot pasted onto 500 washes of another type (colour, position fitted to the
// pan range, zoom kept at its beam angle): one look change, pushed once.
static void BM_PasteEverythingOntoAnotherType(benchmark::State& state) {
    PasteBenchRig rig;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new colour each time, so every paste changes the look.
        rig.store->setSelectionIntensityAndColor(std::set<QUuid>{rig.source}, 1, RGB{(++step % 100) / 100.0, 0.3, 0.8});
        rig.store->setSelectionPanTilt(std::set<QUuid>{rig.source}, 200, 30);
        rig.store->copyLook(std::set<QUuid>{rig.source});
        state.ResumeTiming();
        benchmark::DoNotOptimize(rig.store->paste(PastePart::everything, rig.targets));
    }
    state.counters["fixtures"] = PasteBenchRig::kTargets;
}
BENCHMARK(BM_PasteEverythingOntoAnotherType)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
