// The MIDI thread's work per message (clock ticks move the beat clock under a lock, presses are
// handed to the main thread), and one pad-light update of a full controller.
#include <mutex>

#include <benchmark/benchmark.h>

#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"
#include "engine/BeatClock.h"
#include "midi/FakeMidi.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackSender.h"
#include "midi/MidiPalette.h"

using namespace lumora;

namespace {

// Counts what is handed to the main thread and drops it unrun, so the benchmarks measure the
// handing over but not the work itself.
class Discard : public MainScheduler {
public:
    void post(std::function<void()>) override { ++posted; }
    void postAfter(double, std::function<void()>) override { ++posted; }
    long posted = 0;
};

// Takes the lock around each call to the beat clock, so its cost is part of a tick's time. Nothing
// else contends for it here.
class Clock : public MidiTempoTarget {
public:
    void tap(double t) override {
        std::lock_guard hold(lock);
        clock.tap(t);
    }
    void clockTick(double t) override {
        std::lock_guard hold(lock);
        clock.clockTick(t);
    }
    void restart(double t) override {
        std::lock_guard hold(lock);
        clock.restart(t);
    }
    std::mutex lock;
    BeatClock clock;
};

// Its one destination has the name the pad benchmark's output asks for; keep the two the same.
// Touching the data stops the compiler from dropping the messages as unused.
class NoSink : public MidiFeedbackSink {
public:
    std::vector<QString> destinations() const override { return {QStringLiteral("LPX MIDI")}; }
    void send(const std::vector<MidiBytes>& m, const QString&) override { benchmark::DoNotOptimize(m.data()); }
};

// Feeds one message over and over, 0.02 s apart on the manual clock, so the times seen do not
// depend on the machine's speed. At MIDI's 24 ticks a beat that is 0.48 s a beat, or 125 BPM. The
// clock, scheduler and backend are declared before the input, so they outlive it.
void runInput(benchmark::State& state, std::vector<uint8_t> message) {
    ManualClock uptime;
    Discard main;
    test::FakeBackend backend;
    auto tempo = std::make_shared<Clock>();
    auto input = MidiBeatInput::create(tempo, backend, main, uptime);
    input->start(QStringLiteral("Lumora"));
    double t = 0;
    for (auto _ : state) {
        uptime.set(t += 0.02);
        input->receiveBytes(message);
    }
}

void BM_ClockTick(benchmark::State& state) { runInput(state, {0xF8}); }
void BM_NotePress(benchmark::State& state) { runInput(state, {0x90, 60, 100}); }
void BM_ControllerValue(benchmark::State& state) { runInput(state, {0xB0, 7, 99}); }

void BM_PadUpdateOneChanged(benchmark::State& state) {
    NoSink sink;
    MidiFeedbackSender sender(sink);
    PadLights lights;
    for (const MidiMessage& pad : padsOf(MidiFeedbackStyle::launchpadX)) lights[pad] = {{1, 0.5, 0}, true};
    const std::vector<MidiFeedbackOutput> outputs{{QStringLiteral("LPX MIDI"), MidiFeedbackStyle::launchpadX, false}};
    // The full set of lights goes out before timing starts, so the loop measures only later
    // updates.
    sender.send(outputs, lights);
    bool on = false;
    for (auto _ : state) {
        // Flips one pad each time, so every update differs from the one before in exactly one
        // light.
        lights.begin()->second.on = on = !on;
        sender.send(outputs, lights);
    }
}

void BM_PaletteIndex(benchmark::State& state) {
    double x = 0;
    for (auto _ : state) {
        // Sweeps the first value up and the second down in steps of 0.013, starting over once past
        // 1, so the lookup is not timed on a single colour.
        x = x > 1 ? 0 : x + 0.013;
        benchmark::DoNotOptimize(padPaletteIndex(x, 1 - x, 0.3));
    }
}

}  // namespace

BENCHMARK(BM_ClockTick);
BENCHMARK(BM_NotePress);
BENCHMARK(BM_ControllerValue);
BENCHMARK(BM_PadUpdateOneChanged);
BENCHMARK(BM_PaletteIndex);
BENCHMARK_MAIN();
