// The busking window over the console's MIDI road, for a real MIDI peer on JACK. The show has two
// RGBW pars on universe 1, both selected, sent by Art-Net to a port of this program's own on
// 127.0.0.1. The window is shown offscreen; as the operator would, the program reads "Last heard"
// and clicks the quick map's "Learn" for the colours when the peer's note D2 arrives. It writes
// `<folder>/armed` once learning and `<folder>/mapped` once the twelve mappings are stored, and prints:
//   "heard <the card's lines, joined by | >" for every message heard,
//   "mapped <count> <first key> <last key> rows <rows of the mappings list>",
//   "live <intensity> <r> <g> <b>" of the first par in the live look after each press,
//   "dmx <dimmer> <red> <green> <blue>" for every change of the first par's firstSlots on the wire.
//   "stop heard" when note 127 of channel 16 arrives, writes `<folder>/stopped` and quits;
// also quits when the peer's `<folder>/done` appears, or after 60 seconds.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUdpSocket>

#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiSetupWatch.h"
#include "midi/MidiTempoTarget.h"
#include "midi/RtMidiBackend.h"
#include "store/ShowStore.h"
#include "support/SampleShow.h"
#include "ui/busking/BuskingView.h"
#include "ui/busking/LastHeardCard.h"
#include "ui/busking/MappingsCard.h"
#include "ui/busking/QuickMapCard.h"
#include "ui/kit/Palette.h"

using namespace lumora;

namespace {

class NoTempo : public MidiTempoTarget {
public:
    void tap(double) override {}
    void clockTick(double) override {}
    void restart(double) override {}
};

void touch(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyDarkAppearance(app);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    SystemUptimeClock uptime;
    QtMainScheduler main;

    QUdpSocket wire;
    if (!wire.bind(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    DMXPorts ports;
    ports.artNet = 0;
    ports.artNetDestination = wire.localPort();
    ShowStore::Options options;
    options.engine = std::make_unique<LightingEngine>(120, uptime, PosixNetwork::shared(), ports);
    ShowStore::Environment environment;
    environment.uptime = &uptime;
    ShowStore store(std::move(options), std::move(environment));

    ShowFile show = test::sampleShow(2, 0);
    show.live = LookState{};
    show.output.enabled = true;
    show.output.frameRate = 44;
    UniverseRoute route(1);
    route.artNetUnicast = QStringLiteral("127.0.0.1");
    show.output.universes = {route};
    store.setShow(show);
    store.pushRig();
    store.lookChanged(false, true, false);
    store.startOutput();
    std::set<QUuid> everyone;
    for (const PatchedFixture& f : store.show().fixtures) everyone.insert(f.id);
    store.setSelection(everyone);
    const QUuid first = store.show().fixtures.front().id;

    QByteArray lastSlots;
    QObject::connect(&wire, &QUdpSocket::readyRead, [&] {
        while (wire.hasPendingDatagrams()) {
            QByteArray d(int(wire.pendingDatagramSize()), 0);
            wire.readDatagram(d.data(), d.size());
            if (d.size() < 22 || !d.startsWith(QByteArray("Art-Net\0", 8)) || uint8_t(d[8]) != 0x00 || uint8_t(d[9]) != 0x50)
                continue;
            const QByteArray firstSlots = d.mid(18, 4);
            if (firstSlots == lastSlots) continue;
            lastSlots = firstSlots;
            std::printf("dmx %d %d %d %d\n", uint8_t(firstSlots[0]), uint8_t(firstSlots[1]), uint8_t(firstSlots[2]), uint8_t(firstSlots[3]));
            std::fflush(stdout);
        }
    });

    auto tempo = std::make_shared<NoTempo>();
    RtMidiBackend backend;
    RtMidiBackend outBackend;
    MidiFeedbackPort port(outBackend);
    port.start();
    auto input = MidiBeatInput::create(tempo, backend, main, uptime);

    BuskingView view(&store, BuskingDevices{[&] { return input->sourceNames(); }, [&] { return input->destinationName(); },
                                            [&] { return port.destinations(); }, [&] { return input->isRunning(); }});
    view.resize(720, 760);
    view.show();

    bool armed = false;
    bool mapped = false;
    QObject::connect(&store, &ShowStore::fieldChanged, [&](ShowStore::Field f) {
        if (f == ShowStore::Field::lastMidi) {
            std::printf("heard %s\n", view.lastHeard()->lines().join(" | ").toUtf8().constData());
            std::fflush(stdout);
        }
        if (f == ShowStore::Field::show && armed && !mapped && store.show().buskMappings.size() == 12) {
            mapped = true;
            QCoreApplication::processEvents();  // the list builds its rows after the change
            const auto& m = store.show().buskMappings;
            QTimer::singleShot(0, [&] {
                std::printf("mapped %zu %s %s rows %zu\n", m.size(), m.front().message.shortLabel().toUtf8().constData(),
                            m.back().message.shortLabel().toUtf8().constData(), view.mappings()->rows().size());
                std::fflush(stdout);
                touch(folder + "/mapped");
            });
        }
    });

    input->onPress = [&](const MidiMessage& m, int v, bool tapped) {
        if (m.kind == MidiMessage::Kind::note && m.channel == 15 && m.number == 127) {
            std::printf("stop heard\n");
            std::fflush(stdout);
            touch(folder + "/stopped");
            app.quit();
            return;
        }
        store.handleMidiMessage(m, v, tapped);
        if (!armed && m == MidiMessage{MidiMessage::Kind::note, 0, 50}) {
            // The operator's click on the colours' Learn, as the window offers it.
            QPushButton* learn = view.quickMaps()->learnRow(buskview::QuickSection::colors).learn;
            if (learn) learn->click();
            armed = store.buskLearning().has_value();
            std::printf("armed %s\n", view.quickMaps()->learnRow(buskview::QuickSection::colors).text->text().toUtf8().constData());
            std::fflush(stdout);
            touch(folder + "/armed");
            return;
        }
        if (mapped) {
            const FixtureState s = store.show().live.states.count(first) ? store.show().live.states.at(first) : FixtureState{};
            std::printf("live %.2f %.2f %.2f %.2f\n", s.intensity, s.color.r, s.color.g, s.color.b);
            std::fflush(stdout);
        }
    };
    input->onRelease = [&](const MidiMessage& m) { store.buskRelease(m); };
    input->onControl = [&](const MidiMessage& m, int v) { store.buskReceive(m, v); };
    store.setMidiConfigChanged([&](const std::set<MidiMessage>& taps, bool clock, bool learning) {
        input->setConfig({taps, clock, learning});
    });
    input->start(QStringLiteral("Lumora"));
    MidiSetupWatch setup(50);
    setup.watch(backend, [&] { input->setupChanged(); }, [&] { return input->isInStep(); });

    // The peer also says it is done in a file, so a lost last note cannot hold the run to its timeout.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &app, [&] {
        if (QFile::exists(folder + "/done")) app.quit();
    });
    done.start(50);
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(2); });
    const int status = app.exec();
    store.engine().stop();
    return status;
}
