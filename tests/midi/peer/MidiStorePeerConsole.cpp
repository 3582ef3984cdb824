// The console's MIDI road into the show store, for a real MIDI peer: presses go to the store's
// dispatch, releases and controller values to busking. The show has one dimmer on universe 1,
// routed by Art-Net to 127.0.0.1 on a port of this program's own, and a flash on note 60 of
// channel 1. Prints every change of that dimmer's slot as it arrives in an ArtDmx packet, with the
// monotonic time in nanoseconds: "dmx <value> <ns>", and the first changed packet's header bytes.
// Pads: a red key on note 11 and a green key on note 88, shown on any destination named "LPX" as
// a Launchpad X, from the live look (the dimmer red at full); cleared at quit. Note 62 recalls the
// scene "Half", the dimmer at half with no fade.
// Quits when note 127 on channel 16 arrives, or after 60 seconds.
#include <chrono>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>

#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiFeedbackSender.h"
#include "midi/PadLightUpdates.h"
#include "midi/PadLightsFromStore.h"
#include "midi/MidiSetupWatch.h"
#include "midi/MidiTempoTarget.h"
#include "midi/RtMidiBackend.h"
#include "store/ShowStore.h"

using namespace lumora;

namespace {

// MIDI clock and taps move the engine's beat clock under the engine's lock, never under MIDI's.
class EngineTempo : public MidiTempoTarget {
public:
    explicit EngineTempo(LightingEngine& engine) : engine(engine) {}
    void tap(double t) override {
        std::lock_guard hold(engine.lock);
        engine.clock.tap(t);
    }
    void clockTick(double t) override {
        std::lock_guard hold(engine.lock);
        engine.clock.clockTick(t);
    }
    void restart(double t) override {
        std::lock_guard hold(engine.lock);
        engine.clock.restart(t);
    }
    LightingEngine& engine;
};

long long monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SystemUptimeClock uptime;
    QtMainScheduler main;

    QUdpSocket receiver;
    if (!receiver.bind(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    DMXPorts ports;
    ports.artNet = 0;
    ports.artNetDestination = receiver.localPort();

    ShowStore::Options options;
    options.engine = std::make_unique<LightingEngine>(120, uptime, PosixNetwork::shared(), ports);
    ShowStore::Environment environment;
    environment.uptime = &uptime;
    ShowStore store(std::move(options), std::move(environment));

    ShowFile show = store.show();
    FixtureProfile dimmer;
    dimmer.id = "dimmer";
    dimmer.model = "Dimmer";
    ChannelDef dim;
    dim.name = "Dimmer";
    dim.function = ChannelFunction::intensity;
    dimmer.channels["Dimmer"] = dim;
    dimmer.modes = {FixtureProfile::ModeDef{"1ch", {QString("Dimmer")}}};
    show.profiles["dimmer"] = dimmer;
    PatchedFixture f;
    f.id = QUuid::createUuid();
    f.number = 1;
    f.name = "House";
    f.profileID = "dimmer";
    f.mode = "1ch";
    f.universe = 1;
    f.address = 1;
    show.fixtures = {f};
    show.output.enabled = true;
    show.output.frameRate = 44;
    UniverseRoute route(1);
    route.artNetUnicast = QStringLiteral("127.0.0.1");
    show.output.universes = {route};
    const BuskTarget all{BuskTarget::All{}};
    show.buskMappings = {
        BuskMapping{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 60}, BuskAction{BuskAction::Flash{}}, all},
        BuskMapping{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 11},
                    BuskAction{BuskAction::Color{{1, 0, 0}, "Red", std::nullopt}}, all},
        BuskMapping{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 88},
                    BuskAction{BuskAction::Color{{0, 1, 0}, "Green", std::nullopt}}, all},
    };
    FixtureState red;
    red.intensity = 0;
    red.color = {1, 0, 0};
    show.live.states[f.id] = red;
    VazarIcene half;
    half.id = QUuid::createUuid();
    half.name = "Half";
    half.fadeSeconds = 0;
    FixtureState halfState = red;
    halfState.intensity = 0.5;
    half.look.states[f.id] = halfState;
    show.scenes = {half};
    show.midiTriggers = {MidiTrigger{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 62},
                                     MidiTrigger::Action{MidiTrigger::Action::Scene{half.id}}}};
    store.setShow(show);
    store.pushRig();
    store.lookChanged(false, true, false);
    store.startOutput();

    int last = -1;
    bool headerShown = false;
    QObject::connect(&receiver, &QUdpSocket::readyRead, [&] {
        while (receiver.hasPendingDatagrams()) {
            QByteArray d(int(receiver.pendingDatagramSize()), 0);
            receiver.readDatagram(d.data(), d.size());
            const long long at = monotonicNs();
            if (d.size() < 19 || !d.startsWith(QByteArray("Art-Net\0", 8)) || uint8_t(d[8]) != 0x00 ||
                uint8_t(d[9]) != 0x50)
                continue;
            const int value = uint8_t(d[18]);
            if (value == last) continue;
            if (last >= 0 && !headerShown) {
                headerShown = true;
                QByteArray head = d.left(18);
                head[12] = 0;  // the sequence number changes from packet to packet
                std::printf("header %s\n", head.toHex(' ').toUpper().constData());
            }
            last = value;
            std::printf("dmx %d %lld\n", value, at);
            std::fflush(stdout);
        }
    });

    auto tempo = std::make_shared<EngineTempo>(store.engine());
    RtMidiBackend backend;
    RtMidiBackend outBackend;
    MidiFeedbackPort port(outBackend);
    MidiFeedbackSender sender(port);
    auto pads = PadLightUpdates::create(
        main, sender,
        {[&] {
             std::vector<MidiFeedbackOutput> outputs;
             for (const QString& d : port.destinations())
                 if (d.contains(u"LPX")) outputs.push_back({d, MidiFeedbackStyle::launchpadX, false});
             return outputs;
         },
         [&] { return wantedPadLights(padLightShow(store)); }});
    port.onSetupChanged = [&] { pads->setupChanged(); };
    port.start();
    store.setPadFeedback([&] { pads->send(); });
    auto input = MidiBeatInput::create(tempo, backend, main, uptime);
    input->onPress = [&](const MidiMessage& m, int v, bool tapped) {
        if (m.kind == MidiMessage::Kind::note && m.channel == 15 && m.number == 127) {
            std::printf("bpm %.1f\n", [&] {
                std::lock_guard hold(store.engine().lock);
                return store.engine().clock.bpm;
            }());
            std::fflush(stdout);
            app.quit();
            return;
        }
        store.handleMidiMessage(m, v, tapped);
    };
    input->onRelease = [&](const MidiMessage& m) { store.buskRelease(m); };
    input->onControl = [&](const MidiMessage& m, int v) { store.buskReceive(m, v); };
    store.setMidiConfigChanged([&](const std::set<MidiMessage>& taps, bool clock, bool learning) {
        input->setConfig({taps, clock, learning});
    });
    input->start(QStringLiteral("Lumora"));
    MidiSetupWatch setup(50);
    setup.watch(backend, [&] { input->setupChanged(); });
    setup.watch(outBackend, [&] { port.setupChanged(); });

    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(2); });
    const int status = app.exec();
    sender.clearPads();
    return status;
}
