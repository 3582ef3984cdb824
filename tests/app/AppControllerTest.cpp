#include <csignal>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "app/AppController.h"
#include "app/IndexPaletteSource.h"
#include "app/WindowedApp.h"
#include "media/index/MediaIndexStore.h"
#include "media/index/MediaIndexer.h"
#include "media/search/LumoraMediaSearch.h"
#include "store/PaletteSource.h"
#include "ui/main/AppWindows.h"
#include "ui/stage/StagePreviewWatch.h"
#include "app/QuitSignals.h"
#include "control/ControlPairing.h"
#include "control/ControlServer.h"
#include "control/StoreControlTarget.h"
#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/BuiltInProfiles.h"
#include "model/screens/ScreenLayout.h"
#include "model/screens/ScreenTemplate.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelScreenColorSource.h"
#include "keys/KeyShortcutStore.h"
#include "media/copies/LumoraHotMedia.h"
#include "midi/FakeMidi.h"
#include "midi/MidiLogLines.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/PadLightBytes.h"
#include "midi/PadLightUpdates.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/ArtDmxListener.h"
#include "support/QuietStore.h"
#include "support/SampleShow.h"

// The application controller over doubles that record what the services did: MIDI in memory, the
// engine sending to a listener of the test's own on 127.0.0.1, a show folder of the test's own.
namespace lumora::test {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A free TCP port on 127.0.0.1 for the control server, so that the test can knock on it while
// the controller is still being built.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool listensOn(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// A MIDI output that lets the test look at the world at the moment something is sent.
class WatchedBackend : public FakeBackend {
public:
    std::function<void()> onSend;
    std::function<void()> onVirtualInput;
    void send(const QString& id, const std::vector<std::vector<uint8_t>>& messages) override {
        FakeBackend::send(id, messages);
        if (onSend) onSend();
    }
    int openVirtualInput(const QString& name, const Receive& receive) override {
        if (onVirtualInput) onVirtualInput();
        return FakeBackend::openVirtualInput(name, receive);
    }
};

const MidiMessage blackoutNote = note(60);
const MidiMessage sceneNote = note(61);
const MidiMessage flashNote = note(62);
const MidiMessage masterFader = cc(7);
const MidiMessage selectNote = note(63);

// A show with one dimmer, pads to light on a controller named "Pads", a flash, a pad that selects
// everything and a grand master fader, sending universe 1 to 127.0.0.1.
QByteArray showWithPads() {
    ShowFile show;
    const QUuid houseID = test::addHouseDimmer(show);
    show.live.states[houseID] = FixtureState{};
    const BuskTarget all{BuskTarget::All{}};
    show.buskMappings = {BuskMapping{QUuid::createUuid(), flashNote, BuskAction{BuskAction::Flash{}}, all},
                         BuskMapping{QUuid::createUuid(), masterFader, BuskAction{BuskAction::GrandMaster{}}, all},
                         BuskMapping{QUuid::createUuid(), selectNote, BuskAction{BuskAction::Select{}}, all}};
    show.output.enabled = true;
    UniverseRoute route(1);
    route.artNetUnicast = QStringLiteral("127.0.0.1");
    show.output.universes = {route};
    VazarIcene scene;
    scene.id = QUuid::createUuid();
    scene.name = QStringLiteral("Welcome");
    show.scenes = {scene};
    show.midiTriggers = {MidiTrigger{QUuid::createUuid(), blackoutNote, {MidiTrigger::Action::Blackout{}}},
                         MidiTrigger{QUuid::createUuid(), sceneNote, {MidiTrigger::Action::Scene{scene.id}}}};
    show.midiFeedback = {MidiFeedbackOutput{QStringLiteral("Pads"), MidiFeedbackStyle::launchpadX, false}};
    return QJsonDocument(toJson(show).toObject()).toJson();
}

struct Rig {
    explicit Rig(bool demo = false) : demo(demo) {
        show = dir.filePath(QStringLiteral("show.json"));
        pairingFile = dir.filePath(QStringLiteral("pairing.json"));
        writeFile(show, showWithPads());
        midiOut.listed = {{QStringLiteral("pads-1"), QStringLiteral("Pads"), false, std::nullopt}};
        port = freePort();
    }

    AppController& start() {
        AppSetup setup;
        setup.demo = demo;
        setup.supportFolder = dir.path();
        setup.settings = &settings;
        setup.uptime = &uptime;
        setup.tasks = &tasks;
        DMXPorts ports;
        ports.artNet = 0;
        ports.sacn = 0;
        ports.artNetDestination = listener.port();
        auto made = std::make_unique<LightingEngine>(120, uptime, PosixNetwork::shared(), ports);
        engine = made.get();
        setup.engine = std::move(made);
        setup.midiIn = &midiIn;
        setup.midiOut = &midiOut;
        setup.main = &main;
        setup.midiWatchMs = 0;
        setup.port = port;
        if (fillDemo) setup.fillDemo = fillDemo;
        controller = std::make_unique<AppController>(std::move(setup));
        return *controller;
    }

    // Runs what MIDI input handed to the main thread.
    void deliverMidi(std::vector<uint8_t> bytes) {
        midiIn.play(std::move(bytes));
        midiClock.advance(1);
        main.runDue();
    }

    QTemporaryDir dir;
    QString show;
    QString pairingFile;
    bool demo = false;
    quint16 port = 0;
    InMemorySettingsStore settings;
    SystemUptimeClock uptime;
    NoTasks tasks;  // no autosave: only the quit writes the show
    ArtDmxListener listener;
    ManualClock midiClock{100};
    ManualMainThread main{midiClock};
    WatchedBackend midiIn;
    WatchedBackend midiOut;
    LightingEngine* engine = nullptr;
    std::function<void(ShowStore&)> fillDemo;
    std::unique_ptr<AppController> controller;
};

TEST(AppControllerStart, DMXAndTheControlServerAreUpBeforeMIDIIsListenedTo) {
    Rig rig;
    bool engineRan = false, serverListened = false;
    rig.midiIn.onVirtualInput = [&] {
        engineRan = rig.engine->timerRunning();
        serverListened = listensOn(rig.port);
    };
    AppController& app = rig.start();
    EXPECT_TRUE(engineRan);
    EXPECT_TRUE(serverListened);
    EXPECT_EQ(rig.midiIn.virtualName, "Lumora");
    EXPECT_FALSE(app.server().lastError().has_value());
    EXPECT_EQ(app.server().listenAddress(), (ListenAddress{QHostAddress::Any, rig.port}));
    EXPECT_NE(app.updater(), nullptr);
    // The show's media are kept on this computer, in the folder beside the show.
    ASSERT_NE(app.hotMedia(), nullptr);
    EXPECT_EQ(app.store().hotMedia().get(), app.hotMedia());
    EXPECT_FALSE(app.hotMedia()->problem());
    EXPECT_TRUE(QFileInfo(rig.dir.path() + "/HotMedia").isDir());
    // The show's output is on: its look reaches the wire.
    EXPECT_TRUE(app.isSendingDMX());
    EXPECT_TRUE(rig.listener.waitFor(0, [](const auto& frames) { return !frames.empty(); }));
    // The wanted pad lights went out at start.
    ASSERT_FALSE(rig.midiOut.sent.empty());
    EXPECT_EQ(rig.midiOut.sent.front().first, "pads-1");
    app.quit();
}

// The file already holds the show it was read as: quitting leaves it alone, the pads still go dark.
TEST(AppControllerQuit, AnUnchangedShowIsNotWrittenAgain) {
    Rig rig;
    const QByteArray before = readAll(rig.show);
    const QFileInfo file(rig.show);
    const QDateTime modified = file.lastModified();
    AppController& app = rig.start();
    rig.midiOut.sent.clear();
    app.quit();
    EXPECT_EQ(app.store().savesWritten(), 0);
    EXPECT_EQ(QFileInfo(rig.show).lastModified(), modified);
    EXPECT_EQ(readAll(rig.show), before);
    EXPECT_FALSE(rig.midiOut.sent.empty()) << "the lit pads are cleared";
    EXPECT_FALSE(rig.engine->timerRunning());
}

TEST(AppControllerQuit, SavesFirstThenDarkensThePadsThenStopsTheEngine) {
    Rig rig;
    AppController& app = rig.start();
    app.store().changeShow([](ShowFile& show) { show.houseFade = 7.5; });
    ASSERT_NE(QJsonDocument::fromJson(readAll(rig.show)).object().value("houseFade").toDouble(), 7.5);

    rig.midiOut.sent.clear();
    bool savedBeforePads = false, engineRanAtPads = false;
    rig.midiOut.onSend = [&] {
        if (rig.midiOut.sent.size() != 1) return;
        savedBeforePads = QJsonDocument::fromJson(readAll(rig.show)).object().value("houseFade").toDouble() == 7.5;
        engineRanAtPads = rig.engine->timerRunning();
    };
    app.quit();
    ASSERT_FALSE(rig.midiOut.sent.empty()) << "the lit pads are cleared";
    EXPECT_TRUE(savedBeforePads);
    EXPECT_TRUE(engineRanAtPads);
    EXPECT_FALSE(rig.engine->timerRunning());
    EXPECT_TRUE(app.hasQuit());

    // Once only: a second quit neither saves nor sends again.
    const int saves = app.store().savesWritten();
    const size_t sends = rig.midiOut.sent.size();
    app.quit();
    EXPECT_EQ(app.store().savesWritten(), saves);
    EXPECT_EQ(rig.midiOut.sent.size(), sends);
}

TEST(AppControllerDemo, NeitherReadsNorWritesTheShowOrThePairingAndListensOnLoopbackOnly) {
    Rig rig(true);
    ControlPairing paired(rig.pairingFile);
    ASSERT_TRUE(std::holds_alternative<QString>(
        [&] {
            paired.newCode(std::nullopt, Date::now());
            return paired.pair(paired.code()->code, QStringLiteral("ipad"), QStringLiteral("iPad"), Date::now());
        }()));
    ASSERT_TRUE(QFile::exists(rig.pairingFile));
    const QByteArray showBefore = readAll(rig.show), pairingBefore = readAll(rig.pairingFile);
    const QDateTime showTime = QFileInfo(rig.show).lastModified(), pairingTime = QFileInfo(rig.pairingFile).lastModified();
    const QStringList filesBefore = QDir(rig.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    int filled = 0;
    rig.fillDemo = [&](ShowStore& store) {
        ++filled;
        EXPECT_FALSE(store.fileURL().has_value());
    };
    AppController& app = rig.start();
    EXPECT_EQ(filled, 1);
    EXPECT_TRUE(app.demo());
    EXPECT_FALSE(app.store().hasShowFile());
    EXPECT_TRUE(app.store().show().midiTriggers.empty()) << "the user's show was read";
    EXPECT_TRUE(app.pairing().clients().empty()) << "the user's pairing was read";
    EXPECT_EQ(app.updater(), nullptr);
    EXPECT_EQ(app.hotMedia(), nullptr);
    EXPECT_EQ(rig.midiIn.virtualName, "Lumora Demo");
    EXPECT_TRUE(listensOn(rig.port));
    // What the Orvane tab shows as its address.
    EXPECT_EQ(app.server().listenAddress(), (ListenAddress{QHostAddress::LocalHost, rig.port}));
    app.store().changeShow([](ShowFile& show) { show.houseFade = 9; });
    app.quit();

    EXPECT_EQ(readAll(rig.show), showBefore);
    EXPECT_EQ(readAll(rig.pairingFile), pairingBefore);
    EXPECT_EQ(QFileInfo(rig.show).lastModified(), showTime);
    EXPECT_EQ(QFileInfo(rig.pairingFile).lastModified(), pairingTime);
    EXPECT_EQ(QDir(rig.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), filesBefore);
}

// The demo and the real console share no user defaults: locking the demo (or setting its live
// change time) leaves the next ordinary start unlocked, with its own time.
TEST(AppControllerDemo, KeepsItsSettingsApartFromTheRealConsoles) {
    Rig rig(true);
    rig.fillDemo = [](ShowStore&) {};
    rig.settings.setValue(QStringLiteral("liveFadeSeconds"), 2.0);
    AppController& demo = rig.start();
    demo.store().setLocked(true);
    demo.store().setLiveFadeSeconds(6);
    EXPECT_TRUE(demo.store().locked());
    demo.quit();
    EXPECT_FALSE(rig.settings.contains(QStringLiteral("locked")));
    EXPECT_EQ(rig.settings.value(QStringLiteral("liveFadeSeconds")).toDouble(), 2.0);

    rig.controller.reset();
    rig.demo = false;
    rig.port = freePort();
    AppController& real = rig.start();
    EXPECT_FALSE(real.store().locked());
    EXPECT_EQ(real.store().liveFadeSeconds(), 2.0);
    real.quit();
}

// One key store for the run: the store holds the one the windows are given, and the control
// API's list of shortcuts shows a key given through it. Only an ordinary run keeps the keys.
TEST(AppControllerKeys, TheStoreTheWindowsAndTheControlAPIShareOneKeyStore) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "ordinary run");
        Rig rig(demo);
        rig.fillDemo = [](ShowStore&) {};
        AppController& app = rig.start();
        EXPECT_EQ(app.store().keys().get(), static_cast<KeyShortcuts*>(&app.keys()));

        const QString tapTempo = QStringLiteral("vazari.tapTempo");
        app.keys().setKey(KeyCombo(QStringLiteral("j"), KeyModifiers::command()), tapTempo);
        const auto list = app.target()->shortcutList();
        ASSERT_TRUE(list.has_value());
        QJsonObject entry;
        for (const QJsonValue& a : list->value("actions").toArray())
            if (a.toObject().value("id").toString() == tapTempo) entry = a.toObject();
        EXPECT_TRUE(entry.value("changed").toBool());
        QStringList keys;
        for (const QJsonValue& k : entry.value("keys").toArray()) keys << k.toObject().value("key").toString();
        EXPECT_TRUE(keys.contains(QStringLiteral("cmd+j"))) << keys.join(' ').toStdString();
        EXPECT_EQ(rig.settings.contains(QStringLiteral("keyboardShortcuts")), !demo);
        app.quit();
    }
}

TEST(AppControllerPairing, AFileThatDoesNotReadStartsEmptyAndIsKeptAsideFromTheNextSave) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{{ not json"},
        {"an object", R"({"id":"a","name":"iPad"})"},
        {"an array of something else", R"([1, "two", {"id": 3}])"},
        {"cut short", R"([{"id":"a","name":"iPad","tokenHash":"ab)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        writeFile(rig.pairingFile, c.bytes);
        AppController& app = rig.start();
        EXPECT_TRUE(app.pairing().clients().empty());
        EXPECT_FALSE(app.pairing().loadProblem().isEmpty());
        const QString aside = rig.pairingFile + ".unreadable";
        EXPECT_EQ(readAll(aside), c.bytes);

        // Pairing a controller saves the list; what the file held stays where it was put.
        app.pairing().newCode(std::nullopt, Date::now());
        ASSERT_TRUE(std::holds_alternative<QString>(
            app.pairing().pair(app.pairing().code()->code, QStringLiteral("ipad"), QStringLiteral("iPad"), Date::now())));
        EXPECT_EQ(readAll(aside), c.bytes);
        EXPECT_EQ(app.pairing().clients().size(), 1u);
        app.quit();
    }
}

TEST(AppControllerPairing, AGoodFileGivesItsClients) {
    Rig rig;
    {
        ControlPairing before(rig.pairingFile);
        before.newCode(std::nullopt, Date::now());
        ASSERT_TRUE(std::holds_alternative<QString>(
            before.pair(before.code()->code, QStringLiteral("ipad"), QStringLiteral("iPad"), Date::now())));
    }
    AppController& app = rig.start();
    ASSERT_EQ(app.pairing().clients().size(), 1u);
    EXPECT_EQ(app.pairing().clients().front().name, "iPad");
    EXPECT_TRUE(app.pairing().loadProblem().isEmpty());
    app.quit();
}

TEST(AppControllerMidi, ASetUpChangeResendsEveryPadLightNotOnlyTheChangedOnes) {
    Rig rig;
    AppController& app = rig.start();
    const auto atStart = rig.midiOut.sent;
    ASSERT_FALSE(atStart.empty());

    // Nothing changed in the show, so only starting afresh sends the pads again.
    rig.midiOut.sent.clear();
    app.resendPadFeedback();
    const auto resent = rig.midiOut.sent;
    rig.midiOut.sent.clear();
    rig.midiOut.listed.push_back({QStringLiteral("other-1"), QStringLiteral("Other"), false, std::nullopt});
    app.midiFeedback().setupChanged();
    EXPECT_EQ(resent, atStart);
    EXPECT_EQ(rig.midiOut.sent, atStart);
    app.quit();
}

// The pads show what is on stage whoever changed it (the controller app, the control API, the
// windows), not only after the next MIDI press; a burst of changes is one update a frame later.
TEST(AppControllerMidi, PadsFollowEveryChangeOfTheShowOnceAFrame) {
    Rig rig;
    AppController& app = rig.start();
    const QUuid house = app.store().show().fixtures.front().id;
    const QUuid welcome = app.store().show().scenes.front().id;
    // A generic controller, which lights any note: the Launchpad has no pad for the blackout note.
    app.store().changeShow([](ShowFile& show) { show.midiFeedback.front().style = MidiFeedbackStyle::generic; });
    rig.midiClock.advance(PadLightUpdates::interval);
    rig.main.runDue();
    const RGB red{1, 0, 0}, green{0, 1, 0}, selectBlue{0.2, 0.6, 1.0};
    const auto light = [](const MidiMessage& pad, RGB color, bool on) {
        return padMessages(MidiFeedbackStyle::generic, pad, MidiLight{color, on}, false);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        MidiMessage pad;
        RGB color;
    } cases[] = {
        {"blackout from the windows", [&] { app.store().setBlackout(true); }, blackoutNote, red},
        {"a scene recalled by the API", [&] { app.store().takeScene(welcome); }, sceneNote, green},
        {"a selection on stage", [&] { app.store().setSelection({house}); }, selectNote, selectBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.midiOut.sent.clear();
        c.change();
        rig.main.runDue();
        EXPECT_TRUE(rig.midiOut.sent.empty()) << "not before the frame is over";
        rig.midiClock.advance(PadLightUpdates::interval);
        rig.main.runDue();
        ASSERT_EQ(rig.midiOut.sent.size(), 1u);
        EXPECT_EQ(rig.midiOut.sent[0].first, "pads-1");
        EXPECT_EQ(rig.midiOut.sent[0].second, light(c.pad, c.color, true));
    }

    rig.midiOut.sent.clear();
    app.store().setBlackout(false);
    app.store().setSelection({});
    app.store().setBlackout(true);
    app.store().setBlackout(false);
    rig.midiClock.advance(PadLightUpdates::interval);
    rig.main.runDue();
    ASSERT_EQ(rig.midiOut.sent.size(), 1u) << "one update for the burst";
    std::vector<std::vector<uint8_t>> dimmed = light(blackoutNote, red, false);
    for (auto& m : light(selectNote, selectBlue, false)) dimmed.push_back(m);
    EXPECT_EQ(rig.midiOut.sent[0].second, dimmed);
    app.quit();
}

TEST(AppControllerMidi, PressesReleasesAndControllersReachTheStore) {
    Rig rig;
    AppController& app = rig.start();
    ASSERT_FALSE(app.store().blackout());
    rig.deliverMidi({0x90, uint8_t(blackoutNote.number), 127});
    EXPECT_TRUE(app.store().blackout());
    rig.deliverMidi({0x80, uint8_t(blackoutNote.number), 0});  // a release is no press
    EXPECT_TRUE(app.store().blackout());
    rig.deliverMidi({0x90, uint8_t(blackoutNote.number), 127});
    EXPECT_FALSE(app.store().blackout());

    // A flash lasts while the pad is held: the release ends it through busking.
    rig.deliverMidi({0x90, uint8_t(flashNote.number), 127});
    EXPECT_TRUE(app.store().busking().flashing.contains(flashNote));
    rig.deliverMidi({0x80, uint8_t(flashNote.number), 0});
    EXPECT_FALSE(app.store().busking().flashing.contains(flashNote));

    // A controller value reaches busking's fader.
    rig.deliverMidi({0xB0, uint8_t(masterFader.number), 0});
    EXPECT_DOUBLE_EQ(app.store().grandMaster(), 0);
    app.quit();
}

// A controller the console connected itself, joined to its virtual input too by another program's
// patchbay (no port name changes): at the next look it is heard there alone, so one press toggles
// blackout once; parted again, it is connected again.
TEST(AppControllerMidi, ASourceRepatchedToTheVirtualInputIsHeardOnce) {
    Rig rig;
    const QString keys = QStringLiteral("Keys");
    rig.midiIn.sources = {keys};
    AppController& app = rig.start();
    const auto pressBlackout = [&] {
        const bool before = app.store().blackout();
        rig.midiIn.playFrom(keys, {0x90, uint8_t(blackoutNote.number), 127});
        rig.midiClock.advance(1);
        rig.main.runDue();
        return app.store().blackout() != before;
    };
    ASSERT_TRUE(pressBlackout());

    rig.midiIn.sendingToVirtual = {keys};
    app.checkMidiSetup();
    EXPECT_TRUE(pressBlackout()) << "heard twice, the press toggles back";

    rig.midiIn.sendingToVirtual.clear();
    app.checkMidiSetup();
    EXPECT_TRUE(pressBlackout()) << "parted from the virtual input, it is connected again";
    app.quit();
}

TEST(AppControllerMidi, TheShowsTapTriggersReachTheInputWhichTapsOnItsOwnThread) {
    Rig rig;
    AppController& app = rig.start();
    const auto taps = [&] {
        std::lock_guard hold(app.store().engine().lock);
        return app.store().engine().clock.taps.size();
    };
    // A tap trigger added to the show: the store tells MIDI input, which taps as the note
    // arrives, before the main thread hears of it, and the store then does not tap again.
    app.store().changeShow([](ShowFile& show) {
        show.midiTriggers.push_back(MidiTrigger{QUuid::createUuid(), note(70), {MidiTrigger::Action::Tap{}}});
    });
    app.store().announceMidiConfig();
    rig.midiIn.play({0x90, 70, 127});
    EXPECT_EQ(taps(), 1u);
    rig.midiClock.advance(1);
    rig.main.runDue();
    EXPECT_EQ(taps(), 1u);
    app.quit();
}

// The MIDI system (a JACK server) starts after the console, stops during the service and starts
// again: MIDI comes on each time at the next look, with every pad lit afresh, and the log says so
// once each way, not once per look.
TEST(AppControllerMidi, MidiComesOnWhenItsSystemStartsAfterTheConsole) {
    Rig rig;
    rig.midiIn.clientStatus = 2;
    rig.midiOut.clientStatus = 2;
    MidiLogLines log;
    AppController& app = rig.start();
    const std::vector<QString> atStart = log.lines;
    EXPECT_EQ(atStart, (std::vector<QString>{QStringLiteral("MIDI client failed: 2"),
                                             QStringLiteral("MIDI feedback client failed: 2")}));
    for (int look = 0; look < 5; ++look) app.checkMidiSetup();
    EXPECT_EQ(log.lines, atStart);
    EXPECT_FALSE(app.midi().isOpen());
    EXPECT_FALSE(rig.midiIn.fromVirtual);
    EXPECT_TRUE(rig.midiOut.sent.empty());

    const std::vector<QString> on{QStringLiteral("MIDI is on")};
    const std::vector<QString> off{QStringLiteral("MIDI is off until the MIDI system is back")};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        log.lines.clear();
        rig.midiIn.serverStarts();
        rig.midiOut.serverStarts();
        app.checkMidiSetup();
        app.checkMidiSetup();
        EXPECT_EQ(log.lines, on);
        EXPECT_EQ(rig.midiIn.virtualName, QStringLiteral("Lumora"));
        const auto lit = rig.midiOut.sent;
        ASSERT_FALSE(lit.empty());
        rig.midiOut.sent.clear();
        app.resendPadFeedback();
        EXPECT_EQ(lit, rig.midiOut.sent) << "every pad, as on first contact";

        ASSERT_TRUE(rig.midiIn.fromVirtual);
        const bool blackout = app.store().blackout();
        rig.deliverMidi({0x90, uint8_t(blackoutNote.number), 127});
        EXPECT_NE(app.store().blackout(), blackout);

        log.lines.clear();
        rig.midiIn.serverStops();
        rig.midiOut.serverStops();
        rig.midiOut.sent.clear();
        for (int look = 0; look < 3; ++look) app.checkMidiSetup();
        EXPECT_EQ(log.lines, off);
        EXPECT_FALSE(app.midi().isOpen());
        EXPECT_TRUE(app.midiFeedback().destinations().empty());
        app.resendPadFeedback();
        EXPECT_TRUE(rig.midiOut.sent.empty());
    }
    app.quit();
}

TEST(QuitSignalsTest, TheFirstSignalQuitsThroughTheLoop) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        int quits = 0;
        QuitSignals quitSignals([&] { ++quits; });
        EXPECT_FALSE(QuitSignals::received());
        std::raise(number);
        EXPECT_TRUE(QuitSignals::received());
        EXPECT_EQ(quits, 0) << "nothing runs inside the handler";
        QDeadlineTimer deadline(5000);
        while (quits == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(quits, 1);
    }
}

TEST(QuitSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QuitSignals quitSignals([] {});
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        testing::ExitedWithCode(128 + SIGINT), "");
}


}  // namespace
}  // namespace lumora::test

namespace lumora::test {
namespace {

QJsonObject vistrelReport(AppController& app) {
    const std::optional<QJsonObject> report = app.target()->stateReport();
    return report ? report->value("screens").toObject().value("vistrel").toObject() : QJsonObject();
}

// Runs the main thread's queue until `done` holds or ten seconds have gone: the import's worker
// hands its answer back through it.
bool runUntil(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

TEST(AppControllerScreens, TheWindowedConsoleMakesOneStartedLinkAndWiresItIn) {
    Rig rig;
    AppController& app = rig.start();
    VistrelLink* link = app.screens();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isStarted());
    EXPECT_EQ(app.store().screensReporter().get(), static_cast<ScreensVistrelReporting*>(link));
    EXPECT_EQ(app.store().screenSender().sink(), static_cast<ScreenLookSink*>(link));

    // The state report carries the link's own summary, not the note of a console without one.
    const QJsonObject vistrel = vistrelReport(app);
    EXPECT_EQ(vistrel, link->summaryJSON());
    EXPECT_EQ(vistrel.value("where").toString(), "thisMac");
    EXPECT_FALSE(vistrel.contains("note"));

    // The engine reads the link's samples, held 1.5 s after they were stored.
    std::shared_ptr<const ScreenColorSource> source;
    {
        std::lock_guard hold(rig.engine->lock);
        source = rig.engine->screenSource;
    }
    ASSERT_NE(dynamic_cast<const VistrelScreenColorSource*>(source.get()), nullptr);
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    ScreenLayout layout;
    layout.canvases = {wall};
    const ScreenSamplePoint point{QStringLiteral("fixture-1"), wall.id, 10, 10};
    ScreenLayer picture;
    picture.id = QStringLiteral("p");
    picture.canvas = wall.id;
    picture.media = ScreenMedia::imageMedia(QString(64, u'a'));
    struct Case {
        double age;
        ScreenColorReading::Kind kind;
    };
    for (const Case c : {Case{1.3, ScreenColorReading::Kind::fromVistrel}, Case{1.7, ScreenColorReading::Kind::needsVistrel}}) {
        SCOPED_TRACE(c.age);
        link->samples()->store({ScreenSample{point.id, {1, 0.5, 0, 1}}}, rig.uptime.uptime() - c.age);
        EXPECT_EQ(source->reading(point, {picture}, layout, 0).kind, c.kind);
    }

    app.quit();
    EXPECT_FALSE(link->isStarted());
}

TEST(AppControllerScreens, ADemoRunHasNoLinkAndTheReportSaysSo) {
    Rig rig(true);
    AppController& app = rig.start();
    EXPECT_EQ(app.screens(), nullptr);
    EXPECT_EQ(app.store().screensReporter(), nullptr);
    EXPECT_FALSE(app.store().screenSender().hasSink());
    const QJsonObject vistrel = vistrelReport(app);
    EXPECT_EQ(vistrel.value("status").toString(), "off");
    EXPECT_EQ(vistrel.value("note").toString(), "No link to Vistrel in this Lumora.");
    app.quit();
}

// The link leans on the store's clock and timers: it ends before them, after a quit or without one.
// The engine builds its screen layers from the live look's backdrops in both kinds of run, and in
// the windowed one a light set into the wall and taking its colour from it takes the wall's red.
TEST(AppControllerScreens, TheEngineBuildsTheScreensLayersOfTheLooksBackdrops) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "windowed");
        Rig rig(demo);
        AppController& app = rig.start();
        ShowStore& store = app.store();
        const ScreenLayout wall = screenTemplateLayout(ScreenTemplate::videoWall, store.show().stage);
        store.setScreens(wall.canvases, wall.outputs, wall.inputs);
        const ScreenCanvas& canvas = store.show().screens.canvases.front();
        const ScreenPlane plane = canvas.planes().front().plane;
        const QUuid par = store.addFixtures(builtInRGBPar(), QStringLiteral("3ch RGB"), 1, 2).fixtures.front().id;
        store.moveFixtures({{par, plane.center + plane.facing() * 0.2}});  // set into the wall
        store.setColorFromScreen(true, {par});
        Backdrop red;
        red.canvas = canvas.id;
        red.media = ScreenMedia::colorMedia({1, 0, 0, 1});
        ASSERT_TRUE(store.setBackdrop(red, BackdropTarget{canvas.id, std::nullopt}));

        std::lock_guard hold(rig.engine->lock);
        const double t = rig.uptime.uptime();
        const LightingEngine::ScreensNow now = rig.engine->screensNow(t);
        ASSERT_EQ(now.layers.size(), 1u);
        EXPECT_EQ(now.layers.front().canvas, canvas.id);
        EXPECT_EQ(now.layers.front().media, red.media);
        if (!demo) {
            LightingEngine::States states = rig.engine->targetStates(t);
            const auto readings = rig.engine->screenColors(states, std::nullopt, std::nullopt, 1, t);
            ASSERT_TRUE(readings.contains(par));
            EXPECT_EQ(readings.at(par), ScreenColorReading::color({1, 0, 0, 1}));
        }
    }
}

TEST(AppControllerScreens, TheLinkEndsBeforeTheStoreItLeansOn) {
    for (const bool quits : {true, false}) {
        SCOPED_TRACE(quits);
        Rig rig;
        AppController& app = rig.start();
        ASSERT_NE(app.screens(), nullptr);
        app.store().screenSender().sendPreload({QString(64, u'b')});
        if (quits) app.quit();
        rig.controller.reset();
    }
}

// A picture and a video given to the store are imported into the show's media folder, and the
// link's lookup finds each by its hash until the store is gone.
TEST(AppControllerMedia, ImportsPicturesAndVideosAndTheLinkFindsThem) {
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo);
        Rig rig(demo);
        AppController& app = rig.start();
        const QString picture = rig.dir.filePath("Candles.png");
        const QString video = rig.dir.filePath("Opening.mp4");
        auto ffmpeg = [](const QStringList& arguments) {
            return QProcess::execute("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments) == 0;
        };
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=navy:s=80x60", "-frames:v", "1", picture}));
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "1", "-pix_fmt", "yuv420p", video}));

        std::optional<std::pair<std::vector<MediaItem>, QStringList>> answer;
        app.store().importMedia({picture, video}, [&](std::vector<MediaItem> items, QStringList problems) {
            answer.emplace(std::move(items), std::move(problems));
        });
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
        EXPECT_TRUE(answer->second.isEmpty()) << answer->second.join(" / ").toStdString();
        ASSERT_EQ(answer->first.size(), 2u);
        EXPECT_EQ(app.store().show().media, answer->first);

        const VistrelLink::MediaLookup lookup = AppController::screensMedia(app.store());
        for (const MediaItem& item : answer->first) {
            const auto found = lookup(item.sha256);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->path, app.store().fileURL(item));
            EXPECT_EQ(found->name, item.name);
            EXPECT_TRUE(QFileInfo::exists(found->path));
        }
        EXPECT_FALSE(lookup(QString(64, u'f')).has_value());
        const QString folder = app.store().mediaFolder();
        const QString hash = answer->first.front().sha256;
        app.quit();
        rig.controller.reset();
        EXPECT_FALSE(lookup(hash).has_value());
        if (demo) QDir(folder).removeRecursively();
    }
}


// The lights come first: the show is on the wire while the media index is still being opened off
// the main thread, and a search asked meanwhile says so rather than that nothing is indexed.
TEST(AppControllerStart, TheLightsAreOutBeforeTheMediaIndexOpensAndASearchMeanwhileSaysSo) {
    Rig rig;
    {
        MediaIndexStore index(rig.dir.filePath("MediaIndex"), true);
        MediaIndexStore::ItemRecord sunrise;
        sunrise.sha = QString(64, u'5');
        index.saveDescription(sunrise, {MediaPath{rig.dir.filePath("Sunrise.jpg"), "folder", std::nullopt, {}, {}}});
    }
    AppController& app = rig.start();
    LumoraMediaSearch& search = app.mediaSearch();
    // The index comes in only through the main loop, which has not run yet.
    EXPECT_TRUE(search.opening());
    EXPECT_EQ(search.indexer(), nullptr);
    EXPECT_TRUE(rig.engine->timerRunning());
    EXPECT_TRUE(rig.listener.waitFor(0, [](const auto& frames) { return !frames.empty(); }));
    ASSERT_TRUE(search.opening());

    const std::optional<ActionOutcome> early = app.target()->searchMedia({{"q", "sunrise"}});
    ASSERT_TRUE(early);
    EXPECT_EQ(early->failure, std::nullopt);
    EXPECT_EQ(early->object.value("note").toString(), "The media index is still being opened: ask again in a moment.");
    EXPECT_TRUE(early->object.value("results").toArray().isEmpty());
    EXPECT_EQ(early->object.value("index").toObject().value("status").toString(), "Opening the media index…");

    // In: what it holds is counted as it comes, and nothing is wrong with it.
    std::optional<int> countedAtOpen;
    QObject::connect(&search, &LumoraMediaSearch::changed, [&] {
        if (!search.opening() && !countedAtOpen) countedAtOpen = search.itemCount();
    });
    ASSERT_TRUE(runUntil([&] { return !search.opening(); }));
    EXPECT_EQ(countedAtOpen, 1);
    EXPECT_NE(search.indexer(), nullptr);
    EXPECT_EQ(search.problem(), std::nullopt);
    const std::optional<ActionOutcome> later = app.target()->searchMedia({{"q", "sunrise"}});
    ASSERT_TRUE(later);
    EXPECT_NE(later->object.value("note").toString(), "The media index is still being opened: ask again in a moment.");
    app.quit();
}

// Everything the store and the windows lean on comes from the console itself, each service asked a
// real question: none is left to the stand-in that knows nothing.
TEST(AppControllerComposition, EveryServiceOfTheStoreAndTheWindowsAnswersFromTheRealThing) {
    Rig rig;
    AppController& app = rig.start();
    ShowStore& store = app.store();
    const auto palette = [&](const QString& sha) {
        std::optional<std::vector<PaletteSwatch>> colours;
        store.loadPalette(sha, [&](std::vector<PaletteSwatch> found) { colours = std::move(found); });
        EXPECT_TRUE(runUntil([&] { return colours.has_value(); }));
        return colours.value_or(std::vector<PaletteSwatch>{});
    };

    // "Colour the Lights from This…" on a plain red picture of the show: its colour, read from its file.
    const QString redFile = rig.dir.filePath("Red.png");
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(QColor(220, 20, 20));
    ASSERT_TRUE(red.save(redFile));
    std::optional<std::vector<MediaItem>> imported;
    store.importMedia({redFile}, [&](std::vector<MediaItem> items, QStringList) { imported = std::move(items); });
    ASSERT_TRUE(runUntil([&] { return imported.has_value(); }));
    ASSERT_EQ(imported->size(), 1u);
    const std::vector<RGB> reds = paletteColors(palette(imported->front().sha256), 5);
    ASSERT_EQ(reds.size(), 1u);
    EXPECT_NEAR(reds.front().r, 1, 0.01);
    EXPECT_LT(reds.front().g, 0.2);

    // A sunrise the media index holds: its four orange swatches, from the index.
    ASSERT_TRUE(runUntil([&] { return !app.mediaSearch().opening(); }));
    ASSERT_NE(app.mediaSearch().indexer(), nullptr);
    // The labeller made on the opening thread is the one the probe allows.
    EXPECT_EQ(app.mediaSearch().indexer()->pictureLabeller() != nullptr, MediaIndexer::defaultLabeller() != nullptr);
    MediaIndexStore::ItemRecord sunrise;
    sunrise.sha = QString(64, u'5');
    sunrise.colors = {{{1, 0.55, 0.1}, 0.4}, {{0.95, 0.5, 0.05}, 0.3}, {{0.9, 0.45, 0.1}, 0.2}, {{1, 0.6, 0.2}, 0.1}};
    MediaPath place;
    place.path = rig.dir.filePath("Sunrise.jpg");
    place.sourceID = QStringLiteral("folder");
    app.mediaSearch().indexer()->store().saveDescription(sunrise, {place});
    EXPECT_EQ(palette(sunrise.sha), IndexPaletteSource::swatches(sunrise.colors));

    // The store's other services are the application's own.
    EXPECT_EQ(store.mediaSearch().get(), static_cast<MediaSearchService*>(&app.mediaSearch()));
    EXPECT_EQ(store.mediaSearch()->indexedPlaces(sunrise.sha), std::vector<QString>{place.path});
    // Where a library item lies comes from the index: one in a folder of this computer is here.
    EXPECT_EQ(store.mediaSearch()->locality(sunrise.sha), MediaLocality::local);
    EXPECT_EQ(store.mediaSearch()->locality(QString(64, u'6')), std::nullopt);
    MediaItem referenced;
    referenced.sha256 = sunrise.sha;
    referenced.origin = QStringList{place.path};
    EXPECT_EQ(store.hotState(referenced).kind, MediaHotState::Kind::onThisComputer);
    ASSERT_TRUE(store.hotMedia());
    EXPECT_TRUE(store.hotMedia()->hasCache());
    ASSERT_TRUE(store.keys());
    EXPECT_EQ(store.keys()->keyLabel(QStringLiteral("edit.find")), app.keys().keyLabel(QStringLiteral("edit.find")));
    EXPECT_TRUE(store.keys()->keyLabel(QStringLiteral("edit.find")).has_value());
    ASSERT_TRUE(store.screensReporter());
    EXPECT_TRUE(store.screensReporter()->summaryJSON().contains("where"));

    // The windows get the same services, each answering.
    AppWindows windows(&store);
    const WindowServices services = windowServices(app, windows, {});
    const WindowEnvironment& env = services.window;
    EXPECT_EQ(env.store, &store);
    EXPECT_EQ(env.keys, &app.keys());
    EXPECT_EQ(env.pairing, &app.pairing());
    EXPECT_EQ(env.rdm, &app.rdm());
    EXPECT_EQ(env.screens, app.screens());
    ASSERT_TRUE(env.stagePreviews);
    const QUuid watch = env.stagePreviews->watch({QStringLiteral("output-1")});
    EXPECT_FALSE(watch.isNull());
    env.stagePreviews->unwatch(watch);
    EXPECT_FALSE(env.stagePreviews->picture(QStringLiteral("output-1")).has_value());  // nothing has come
    EXPECT_TRUE(env.openWindow && env.openSettings && env.openSettingsTab && env.showAbout);
    const SettingsEnvironment& settings = services.settings;
    EXPECT_EQ(settings.store, &store);
    EXPECT_EQ(settings.midi, &app.midi());
    EXPECT_EQ(settings.midiFeedback, &app.midiFeedback());
    EXPECT_EQ(settings.screens, app.screens());
    ASSERT_TRUE(settings.listening);
    EXPECT_EQ(settings.listening(), app.server().listenAddress());
    ASSERT_TRUE(settings.announced);
    EXPECT_EQ(settings.announced(), app.server().isAnnounced());
    ASSERT_TRUE(services.busking.sourceNames && services.busking.midiRuns);
    EXPECT_EQ(services.busking.sourceNames(), app.midi().sourceNames());
    EXPECT_EQ(services.busking.midiRuns(), app.midi().isRunning());
    app.quit();
}

}  // namespace
}  // namespace lumora::test
