// The console's MIDI side on its own, for a real peer: prints what the input hears, follows MIDI
// clock on a beat clock, and lights a Launchpad-style destination with a known set of pads.
// Quits when note 127 on channel 16 arrives, or after 30 seconds.
#include <cstdio>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QTimer>

#include "dmx/UptimeClock.h"
#include "engine/BeatClock.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiFeedbackSender.h"
#include "midi/MidiSetupWatch.h"
#include "midi/MidiTempoTarget.h"
#include "midi/RtMidiBackend.h"

using namespace lumora;

namespace {

class LockedClock : public MidiTempoTarget {
public:
    void tap(double t) override {
        std::lock_guard hold(lock);
        clock.tap(t);
    }
    void clockTick(double t) override {
        std::lock_guard hold(lock);
        clock.clockTick(t);
        ++ticks;
    }
    void restart(double t) override {
        std::lock_guard hold(lock);
        clock.restart(t);
    }
    std::mutex lock;
    BeatClock clock;
    int ticks = 0;
};

const char* kindWord(MidiMessage::Kind k) {
    return k == MidiMessage::Kind::note ? "note" : k == MidiMessage::Kind::controlChange ? "cc" : "program";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SystemUptimeClock uptime;
    QtMainScheduler main;
    auto tempo = std::make_shared<LockedClock>();
    tempo->clock.bpm = 60;

    RtMidiBackend inBackend;
    RtMidiBackend outBackend;
    auto input = MidiBeatInput::create(tempo, inBackend, main, uptime);
    input->onPress = [&](const MidiMessage& m, int v, bool tapped) {
        std::printf("press %s %d %d %d%s\n", kindWord(m.kind), m.channel, m.number, v, tapped ? " tapped" : "");
        if (m.kind == MidiMessage::Kind::note && m.channel == 15 && m.number == 127) {
            std::lock_guard hold(tempo->lock);
            std::printf("clock %d ticks %.1f bpm\n", tempo->ticks, tempo->clock.bpm);
            std::fflush(stdout);
            app.quit();
        }
        std::fflush(stdout);
    };
    input->onRelease = [](const MidiMessage& m) {
        std::printf("release %s %d %d\n", kindWord(m.kind), m.channel, m.number);
        std::fflush(stdout);
    };
    input->onControl = [](const MidiMessage& m, int v) {
        std::printf("control %d %d %d\n", m.channel, m.number, v);
        std::fflush(stdout);
    };
    input->setConfig({{{MidiMessage::Kind::note, 0, 36}}, true, false});
    input->start(QStringLiteral("Lumora"));

    MidiFeedbackPort port(outBackend);
    MidiFeedbackSender sender(port);
    port.onSetupChanged = [&] { sender.forget(); };
    port.start();
    const PadLights lights{{{MidiMessage::Kind::note, 0, 11}, {{1, 0, 0}, true}},
                           {{MidiMessage::Kind::note, 0, 88}, {{0, 1, 0}, false}},
                           {{MidiMessage::Kind::controlChange, 0, 91}, {{1, 1, 1}, true}}};

    MidiSetupWatch setup(50);
    // As the console: what could not open (no server yet, or it stopped) is tried at each look.
    setup.watch(inBackend, [&] { input->setupChanged(); }, [&] { return input->isInStep(); });
    setup.watch(outBackend, [&] { port.setupChanged(); }, [&] { return port.isStarted(); });
    // The show's updates, here a fixed set of lights sent to whichever Launchpad is there.
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, [&] {
        std::vector<MidiFeedbackOutput> outputs;
        for (const QString& d : port.destinations())
            if (d.contains(u"LPX")) outputs.push_back({d, MidiFeedbackStyle::launchpadX, false});
        sender.send(outputs, lights);
    });
    update.start(50);
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(2); });
    const int status = app.exec();
    sender.clearPads();
    return status;
}
