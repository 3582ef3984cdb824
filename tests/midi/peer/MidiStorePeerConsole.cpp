// The console's MIDI road into the show store, for a real MIDI peer: presses go to the store's
// dispatch, releases and controller values to busking. The show has one dimmer on universe 1,
// routed by Art-Net to 127.0.0.1 on a port of this program's own, and a flash on note 60 of
// channel 1. Prints every change of that dimmer's slot as it arrives in an ArtDmx packet, with the
// kernel's monotonic time of arrival in nanoseconds: "dmx <value> <ns>", and the first changed
// packet's header bytes; and when each press or release of note 60 reached the main thread:
// "heard on|off <ns>".
// Pads: a red key on note 11 and a green key on note 88, shown on any destination named "LPX" as
// a Launchpad X, from the live look (the dimmer red at full); cleared at quit. Note 62 recalls the
// scene "Half", the dimmer at half with no fade.
// Quits when note 127 on channel 16 arrives, or after 60 seconds (or as many as its one argument says).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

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
#include "support/SampleShow.h"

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

long long nanoseconds(const timespec& t) { return (long long)t.tv_sec * 1000000000 + t.tv_nsec; }

// The ArtDmx listener: a socket on 127.0.0.1 whose packets carry the kernel's time of arrival, so
// how soon this program's main thread gets round to reading them does not count.
class StampedReceiver {
public:
    struct Datagram {
        QByteArray bytes;
        long long at = 0;  // monotonic ns
    };

    bool bind() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        return fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 &&
               ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
               ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && (port = ntohs(a.sin_port)) != 0;
    }
    ~StampedReceiver() {
        if (fd >= 0) ::close(fd);
    }

    std::optional<Datagram> next() {
        char data[1024];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec io{data, sizeof data};
        msghdr m{};
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &m, 0);
        if (n < 0) return std::nullopt;
        long long at = monotonicNs();
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            // Stamped on the wall clock: moved onto the monotonic one by how long ago it was.
            timespec stamp, wall;
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            ::clock_gettime(CLOCK_REALTIME, &wall);
            at -= nanoseconds(wall) - nanoseconds(stamp);
        }
        return Datagram{QByteArray(data, int(n)), at};
    }

    int fd = -1;
    quint16 port = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SystemUptimeClock uptime;
    QtMainScheduler main;

    StampedReceiver receiver;
    if (!receiver.bind()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    DMXPorts ports;
    ports.artNet = 0;
    ports.artNetDestination = receiver.port;

    ShowStore::Options options;
    options.engine = std::make_unique<LightingEngine>(120, uptime, PosixNetwork::shared(), ports);
    ShowStore::Environment environment;
    environment.uptime = &uptime;
    ShowStore store(std::move(options), std::move(environment));

    ShowFile show = store.show();
    const QUuid houseID = test::addHouseDimmer(show);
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
    show.live.states[houseID] = red;
    VazarIcene half;
    half.id = QUuid::createUuid();
    half.name = "Half";
    half.fadeSeconds = 0;
    FixtureState halfState = red;
    halfState.intensity = 0.5;
    half.look.states[houseID] = halfState;
    show.scenes = {half};
    show.midiTriggers = {MidiTrigger{QUuid::createUuid(), {MidiMessage::Kind::note, 0, 62},
                                     MidiTrigger::Action{MidiTrigger::Action::Scene{half.id}}}};
    store.setShow(show);
    store.pushRig();
    store.lookChanged(false, true, false);
    store.startOutput();

    int last = -1;
    bool headerShown = false;
    QSocketNotifier readable(receiver.fd, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        while (const auto datagram = receiver.next()) {
            const QByteArray& d = datagram->bytes;
            const long long at = datagram->at;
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
    store.setPadFeedback([&] { pads->schedule(); });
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
        if (m.kind == MidiMessage::Kind::note && m.channel == 0 && m.number == 60) std::printf("heard on %lld\n", monotonicNs());
        store.handleMidiMessage(m, v, tapped);
    };
    input->onRelease = [&](const MidiMessage& m) {
        if (m.kind == MidiMessage::Kind::note && m.channel == 0 && m.number == 60) std::printf("heard off %lld\n", monotonicNs());
        store.buskRelease(m);
    };
    input->onControl = [&](const MidiMessage& m, int v) { store.buskReceive(m, v); };
    store.setMidiConfigChanged([&](const std::set<MidiMessage>& taps, bool clock, bool learning) {
        input->setConfig({taps, clock, learning});
    });
    input->start(QStringLiteral("Lumora"));
    MidiSetupWatch setup(50);
    // As the console: what could not open (no server yet, or it stopped) is tried at each look.
    setup.watch(backend, [&] { input->setupChanged(); }, [&] { return input->isInStep(); });
    setup.watch(outBackend, [&] { port.setupChanged(); }, [&] { return port.isStarted(); });

    // A long measurement (hundreds of notes) outlasts the usual minute.
    const int limitSeconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 3600) : 60;
    QTimer::singleShot(limitSeconds * 1000, &app, [] { QCoreApplication::exit(2); });
    const int status = app.exec();
    sender.clearPads();
    return status;
}
