#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "support/QuietStore.h"
#include "support/SampleShow.h"

using namespace lumora;

namespace {

// A store over a sample rig of `fixtures` pars with a flash on note 60 and a level fader on
// controller 7, both on everything.
struct BuskRigBench : test::QuietStore {
    explicit BuskRigBench(int fixtures) {
        ShowFile show = test::sampleShow(fixtures, 0);
        const BuskTarget all{BuskTarget::All{}};
        show.buskMappings = {
            BuskMapping{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 60}, BuskAction{BuskAction::Flash{}}, all},
            BuskMapping{QUuid::createUuid(), {MidiMessage::Kind::controlChange, 0, 7},
                        BuskAction{BuskAction::Intensity{}}, all},
        };
        store->setShow(std::move(show));
        store->pushRig();
    }
};

}  // namespace

// A flash key pressed and let go: the store's share of MIDI-note-to-ArtDmx latency (dispatch,
// look write, hand-over to the engine), twice per iteration.
static void BM_FlashPressAndRelease(benchmark::State& state) {
    BuskRigBench rig(int(state.range(0)));
    const MidiMessage note{MidiMessage::Kind::note, 0, 60};
    for (auto _ : state) {
        rig.store->handleMidiMessage(note, 127, false);
        rig.store->buskRelease(note);
    }
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_FlashPressAndRelease)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

// One coalesced fader value on everything.
static void BM_LevelFader(benchmark::State& state) {
    BuskRigBench rig(int(state.range(0)));
    const MidiMessage cc{MidiMessage::Kind::controlChange, 0, 7};
    int value = 0;
    for (auto _ : state) rig.store->buskReceive(cc, ++value % 128);
    state.counters["fixtures"] = double(state.range(0));
}
BENCHMARK(BM_LevelFader)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
