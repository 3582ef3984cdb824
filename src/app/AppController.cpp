#include "app/AppController.h"

#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QUuid>

#include "app/ApiMediaPicks.h"
#include "app/ApiMediaSearch.h"
#include "app/AppLog.h"
#include "app/DemoShow.h"
#include "app/IndexPaletteSource.h"
#include "app/LumoraUpdater.h"
#include "control/ControlPairing.h"
#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "control/MainPairingAuthority.h"
#include "control/PairingGuard.h"
#include "control/StoreControlTarget.h"
#include "dmx/RDMManager.h"
#include "dmx/RDMTransport.h"
#include "dmx/RDMUID.h"
#include "dmx/Scheduler.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "keys/KeyShortcutStore.h"
#include "media/copies/LumoraHotMedia.h"
#include "keys/LumoraShortcut.h"
#include "keys/ShortcutListReport.h"
#include "media/index/MediaIndexer.h"
#include "media/index/WordNetEmbedder.h"
#include "media/search/LumoraMediaSearch.h"
#include "media/show/MediaFileCheck.h"
#include "screens/ScreensShowMedia.h"
#include "media/show/MediaImportService.h"
#include "midi/MainScheduler.h"
#include "midi/MidiBeatInput.h"
#include "midi/MidiFeedbackPort.h"
#include "midi/MidiFeedbackSender.h"
#include "midi/MidiLog.h"
#include "midi/MidiSetupWatch.h"
#include "midi/MidiTempoTarget.h"
#include "midi/PadLightUpdates.h"
#include "midi/PadLightsFromStore.h"
#include "midi/RtMidiBackend.h"
#include "model/show/SettingsStore.h"
#include "screens/AvahiVistrelBrowser.h"
#include "screens/ScreenLookBuilder.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLauncher.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelRelease.h"
#include "screens/VistrelScreenColorSource.h"
#include "screens/VistrelTokens.h"
#include "store/ShowStore.h"
#include "store/StoreTasks.h"
#include "ui/main/UpdateQuestion.h"

namespace lumora {

AppSetup::AppSetup() = default;
AppSetup::~AppSetup() = default;
AppSetup::AppSetup(AppSetup&&) noexcept = default;
AppSetup& AppSetup::operator=(AppSetup&&) noexcept = default;

namespace {

// How long a control request may wait for the main thread before it is answered "not ready".
constexpr std::chrono::milliseconds pairingHopLimit{2000};

}  // namespace

AppController::AppController(AppSetup setup) : demoRun(setup.demo) {
    const QString folder = setup.supportFolder.isEmpty() ? ShowStore::appSupportFolder() : setup.supportFolder;

    // The store: the user's show, or the sample rig in memory with no file at all.
    ShowStore::Options options;
    if (!demoRun) options.fileURL = QDir(folder).filePath(QStringLiteral("show.json"));
    options.engine = std::move(setup.engine);
    ShowStore::Environment environment;
    // The demo's user defaults live in memory: locking the demo, or any setting made in it, leaves
    // the real console's settings as they were.
    if (demoRun) demoSettings = std::make_unique<InMemorySettingsStore>();
    environment.settings = demoRun ? demoSettings.get() : setup.settings;
    environment.uptime = setup.uptime;
    environment.tasks = setup.tasks;
    // Pictures and videos dropped on the window or asked for by the API come into the show's
    // media folder; the demo's is a temporary one, so it imports as well.
    environment.services.media = std::make_shared<ScreensShowMedia>(std::make_shared<MediaImportService>());
    store_ = std::make_unique<ShowStore>(std::move(options), std::move(environment));
    // The frame's screen layers come from the look's backdrops in every run, with a link or
    // without: the stage draws them and the fixtures that take a screen's colour read them.
    {
        LightingEngine& engine = store_->engine();
        std::lock_guard hold(engine.lock);
        engine.layerBuilder = std::make_shared<ScreenLookBuilder>();
    }
    // The sample rig turns its own output on: it is there to be seen on the wire.
    if (demoRun) (setup.fillDemo ? setup.fillDemo : makeDemoShow)(*store_);
    // One key store for the run: the store, the windows and the control API all read it. A demo
    // run keeps the catalogue's own keys, unsaved.
    keys_ = std::make_shared<KeyShortcutStore>(lumora_shortcuts::catalog(), demoRun ? nullptr : &store_->settings(),
                                               QStringLiteral("keyboardShortcuts"));
    store_->setKeys(keys_);

    target_ = std::make_shared<StoreControlTarget>(*store_);
    target_->setShortcutList([store = QPointer<ShowStore>(store_.get())] {
        const auto* keys = store ? dynamic_cast<const KeyShortcutStore*>(store->keys().get()) : nullptr;
        return keys ? shortcut_list::report(*keys) : QJsonObject();
    });

    // A pairing file that does not read is set aside by the pairing itself, so the next save
    // cannot write over what it held; the operator hears of it in the log.
    pairing_ = std::make_unique<ControlPairing>(demoRun ? QString() : QDir(folder).filePath(QStringLiteral("pairing.json")));

    LightingEngine& engine = store_->engine();
    rdmScheduler = std::make_unique<QtScheduler>(store_.get());
    rdmTransport = std::make_unique<OutputRDMTransport>(engine.output(), engine.queue(), store_->uptime());
    rdm_ = std::make_unique<RDMManager>(*rdmTransport, *rdmScheduler, RDMUID::controller(store_->settings()));

    // Start: DMX first, as soon as the show is read, so the rig is on the wire before anyone can ask
    // for a change, and before the media index opens or the window is painted.
    store_->startOutput();

    if (!demoRun)
        updater_ = std::make_unique<LumoraUpdater>([this] { return isSendingDMX(); },
                                                   [](LumoraUpdater::Install install) { askToInstallUpdate(install); });

    // The show's media kept on this computer's own disk, so they play when their share is away.
    if (!demoRun) {
        hotMedia_ = LumoraHotMedia::create(QDir(folder).filePath(QStringLiteral("HotMedia")), MediaHotCache::Options());
        store_->setHotMedia(hotMedia_);
    }

    // The demo's in-memory pairing is no lock against the network: it answers on this machine only.
    ControlServer::Options serverOptions;
    serverOptions.port = setup.port;
    serverOptions.advertise = !demoRun;
    serverOptions.address = demoRun ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
    serverOptions.clock = setup.uptime;
    auto authority = std::make_shared<MainPairingAuthority>(*pairing_, pairingHopLimit);
    auto router = std::make_shared<ControlRouter>(target_, authority, demoRun ? HostCheck() : HostCheck::forThisMachine(),
                                                  store_->uptime());
    server_ = std::make_unique<ControlServer>(router, serverOptions);

    if (!setup.main) ownMain = std::make_unique<QtMainScheduler>();
    mainScheduler = setup.main ? setup.main : ownMain.get();
    if (!setup.midiIn) ownMidiIn = std::make_unique<RtMidiBackend>();
    if (!setup.midiOut) ownMidiOut = std::make_unique<RtMidiBackend>();
    MidiBackend& midiIn = setup.midiIn ? *setup.midiIn : *ownMidiIn;
    MidiBackend& midiOut = setup.midiOut ? *setup.midiOut : *ownMidiOut;
    tempo = std::make_shared<EngineTempoTarget>(engine);
    midi_ = MidiBeatInput::create(tempo, midiIn, *mainScheduler, store_->uptime());
    midiFeedback_ = std::make_unique<MidiFeedbackPort>(midiOut);

    // The media search: the demo's index is a fresh temporary folder, watched by nobody.
    if (demoRun) {
        demoIndexFolder = QDir(QDir::tempPath()).filePath(QStringLiteral("Lumora-demo-index-") +
                                                          QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        mediaSearch_ = makeMediaSearch(*demoIndexFolder, false);
    } else {
        mediaSearch_ = makeMediaSearch(QDir(folder).filePath(QStringLiteral("MediaIndex")), store_->settings(), true,
                                       LumoraMediaSearch::desktopURL());
    }
    store_->setMediaSearch(mediaSearch_);
    // "Colour the Lights from This…" takes a picture's colours from the index, else from its file.
    store_->setPaletteSource(std::make_shared<IndexPaletteSource>(mediaSearch_));
    target_->setMediaSearcher([search = std::weak_ptr<LumoraMediaSearch>(mediaSearch_)](const std::map<QString, QString>& query,
                                                                                       const ShowStore& store) {
        const std::shared_ptr<LumoraMediaSearch> service = search.lock();
        return LumoraAPI::searchMedia(query, store, service.get());
    });
    target_->setMediaFoldersSection([search = std::weak_ptr<LumoraMediaSearch>(mediaSearch_)] {
        const std::shared_ptr<LumoraMediaSearch> service = search.lock();
        return LumoraAPI::mediaFoldersSection(service.get());
    });
    target_->setMediaResolver([search = std::weak_ptr<LumoraMediaSearch>(mediaSearch_)](
                                  const QJsonObject& body, ShowStore& store, std::function<void(ScreensMediaStep)> done) {
        LumoraAPI::resolveScreensMedia(body, store, search, std::move(done));
    });

    // The control API once the media search is in place; DMX started long before.
    server_->start();
    if (const auto error = server_->lastError())
        qCWarning(lcAppShow).noquote() << "the control API isn't available:" << *error;
    // The screens link after the control server and before the media search; none in a demo run.
    if (!demoRun) wireScreens();
    if (hotMedia_) hotMedia_->startRefresh();
    mediaSearch_->start();
    wireMidi();
    // What could not open at the start (no JACK server yet) is tried again at each look.
    midiOn = midi_->isOpen() && midiFeedback_->isStarted();
    midiWatch = std::make_unique<MidiSetupWatch>(setup.midiWatchMs);
    midiWatch->watch(
        midiIn,
        [this] {
            midi_->setupChanged();
            noteMidiState();
        },
        // Also a source joined to the virtual input, or parted from it, by another program's
        // patchbay: no port name changes then, yet the sources must be connected again.
        [this] { return midi_->isInStep(); });
    midiWatch->watch(
        midiOut,
        [this] {
            midiFeedback_->setupChanged();  // pads are sent again once it opens
            noteMidiState();
        },
        [this] { return midiFeedback_->isStarted(); });
}

void AppController::checkMidiSetup() {
    if (midiWatch) midiWatch->check();
}

void AppController::noteMidiState() {
    const bool on = midi_->isOpen() && midiFeedback_->isStarted();
    if (on == midiOn) return;
    midiOn = on;
    if (on) qCInfo(lcMidi, "MIDI is on");
    else qCWarning(lcMidi, "MIDI is off until the MIDI system is back");
}

void AppController::wireMidi() {
    QPointer<ShowStore> store = store_.get();
    midi_->onPress = [store](const MidiMessage& message, int value, bool tapped) {
        if (store) store->handleMidiMessage(message, value, tapped);
    };
    midi_->onRelease = [store](const MidiMessage& message) {
        if (store) store->buskRelease(message);
    };
    midi_->onControl = [store](const MidiMessage& message, int value) {
        if (store) store->buskReceive(message, value);
    };
    // MIDI input reads its configuration on its own thread; setConfig takes the input's lock.
    store_->setMidiConfigChanged([input = std::weak_ptr<MidiBeatInput>(midi_)](const std::set<MidiMessage>& taps,
                                                                              bool followsClock, bool learning) {
        if (const auto in = input.lock()) in->setConfig({taps, followsClock, learning});
    });
    midi_->start(demoRun ? QStringLiteral("Lumora Demo") : QStringLiteral("Lumora"));

    // A set-up change (a controller plugged in) sets every controller up again with all its pads.
    midiFeedback_->onSetupChanged = [this] { resendPadFeedback(); };
    midiFeedback_->start();

    feedbackSender_ = std::make_unique<MidiFeedbackSender>(*midiFeedback_);
    pads = PadLightUpdates::create(*mainScheduler, *feedbackSender_,
                                   {[store] { return store ? store->show().midiFeedback : std::vector<MidiFeedbackOutput>{}; },
                                    [store] { return store ? wantedPadLights(padLightShow(*store)) : PadLights{}; }});
    // Pads follow every change of what they show, whoever made it (the windows, the control API,
    // the controller app, MIDI), at most once a frame; the busking session's own state, which
    // announces nothing, is told by the store.
    const std::weak_ptr<PadLightUpdates> weakPads = pads;
    store_->setPadFeedback([weakPads] {
        if (const auto p = weakPads.lock()) p->schedule();
    });
    QObject::connect(store_.get(), &ShowStore::fieldChanged, store_.get(), [weakPads](ShowStore::Field field) {
        using Field = ShowStore::Field;
        if (field != Field::show && field != Field::blackout && field != Field::selection) return;
        if (const auto p = weakPads.lock()) p->schedule();
    });
    pads->send();
}

void AppController::wireScreens() {
    VistrelLink::Services services;
    services.settingsStore = std::make_shared<DefaultsVistrelSettings>(store_->settings());
    services.tokens = std::make_shared<SystemVistrelTokens>(QStringLiteral("com.orvane.lumora.vistrel-pairing"),
                                                            SystemVistrelTokens::defaultFallbackFile());
    services.launcher = std::make_shared<SystemVistrelLauncher>();
    services.browser = std::make_shared<AvahiVistrelBrowser>();
    services.releases = std::make_shared<VistrelReleaseFeed>(QUrl(QString::fromLatin1(VistrelLink::releaseFeedURL)));
    services.tasks = &store_->tasks();
    services.clock = &store_->uptime();
    const QString host = QHostInfo::localHostName();
    services.hostName = host.isEmpty() ? QStringLiteral("this computer") : host;
    services.thisMacURL = vistrel::thisMac();
    screens_ = std::make_shared<VistrelLink>(std::move(services));
    // Once a share file is known to match, the look goes again, so the file it was held back from
    // is asked for and sent.
    shareFileCheck = MediaFileCheck::create([store = QPointer<ShowStore>(store_.get())] {
        if (!store) return;
        store->screenSender().reset();
        store->sendLook(0);
    });
    screens_->setMedia(screensMedia(*store_, shareFileCheck));
    {
        LightingEngine& engine = store_->engine();
        std::lock_guard hold(engine.lock);
        engine.screenSource = std::make_shared<VistrelScreenColorSource>(screens_->samples(), store_->uptime(), 1.5);
    }
    store_->setScreensReporter(screens_);
    store_->attachScreens(screens_);
    screens_->start();
}

VistrelLink::MediaLookup AppController::screensMedia(ShowStore& store, std::shared_ptr<MediaFileCheck> check) {
    return [store = QPointer<ShowStore>(&store), check](const QString& sha256) -> std::optional<VistrelLink::MediaFile> {
        if (!store) return std::nullopt;
        const std::optional<MediaItem> item = store->mediaOrHeld(sha256);
        if (!item) return std::nullopt;
        const QString path = store->fileURL(*item);
        // The show's own copies are named by their hash when imported and the local copies are
        // checked as they are made; a path from the show file is checked here.
        if (check && item->origin && item->origin->contains(path)) {
            switch (check->verdict(path, sha256)) {
            case MediaFileCheck::Verdict::matches: break;
            case MediaFileCheck::Verdict::differs:
                qCWarning(lcAppShow).noquote() << "not sending" << sha256.left(12) << "to the screens: its file on the share has other bytes";
                return std::nullopt;
            case MediaFileCheck::Verdict::unknown: return std::nullopt;
            }
        }
        return VistrelLink::MediaFile{path, item->name};
    };
}

void AppController::unwireScreens() {
    if (!screens_) return;
    store_->screenSender().setSink(nullptr);
    store_->setScreensReporter({});
    {
        // The source reads the store's clock from the engine's thread.
        LightingEngine& engine = store_->engine();
        std::lock_guard hold(engine.lock);
        engine.screenSource.reset();
    }
    screens_.reset();
}

void AppController::resendPadFeedback() {
    if (pads) pads->setupChanged();
}

bool AppController::isSendingDMX() const { return store_ && store_->show().output.enabled; }

void AppController::quit() {
    if (quitDone) return;
    quitDone = true;
    // The show first: whatever happens after, the last change is on disk.
    if (const auto problem = store_->saveAtQuit())
        qCCritical(lcAppShow).noquote() << "the show couldn't be saved at quit:" << *problem;
    feedbackSender_->clearPads();
    store_->engine().stop();
    if (hotMedia_) hotMedia_->cancelRefresh();
    mediaSearch_->stop();
    // Facts withdrawn and the screens let go, a fifth of a second at most: a screens app slow to
    // answer is not waited for (its claim lapses without the heartbeat).
    if (screens_) screens_->quit(0.2);
    removeDemoIndex();
}

void AppController::removeDemoIndex() {
    if (!demoIndexFolder) return;
    // The runs are waited for first: none may write into a folder that is going.
    mediaSearch_->closeIndex();
    QDir(*demoIndexFolder).removeRecursively();
    demoIndexFolder.reset();
}

std::shared_ptr<LumoraMediaSearch> AppController::makeMediaSearch(const QString& indexFolder, SettingsStore& defaults, bool watches,
                                                                  std::optional<QString> desktop) {
    // Qt's timers on the main thread: the network folders' loop. The scheduler keeps no state.
    static QtTaskScheduler timers;
    MediaSearchEnvironment environment;
    environment.tasks = &timers;
    // A large index takes a good part of a second to check and count: the window does not wait.
    environment.opensAside = true;
    environment.makeLabeller = MediaIndexer::defaultLabeller;
    return std::make_shared<LumoraMediaSearch>(indexFolder, std::make_unique<UserDefaultsMediaFolderSettings>(defaults),
                                               WordNetEmbedder::english(), nullptr, watches, std::move(desktop), environment);
}

std::shared_ptr<LumoraMediaSearch> AppController::makeMediaSearch(const QString& indexFolder, bool watches) {
    return std::make_shared<LumoraMediaSearch>(indexFolder, std::make_unique<MemoryMediaFolderSettings>(), WordNetEmbedder::english(),
                                               MediaIndexer::defaultLabeller(), watches, std::nullopt);
}

AppController::~AppController() {
    if (mediaSearch_) removeDemoIndex();
    // The pad updates and the MIDI input call back into the store: they go before it does.
    if (store_) store_->setPadFeedback({});
    if (store_) unwireScreens();
    midiWatch.reset();
    pads.reset();
    if (midi_) {
        midi_->onPress = {};
        midi_->onRelease = {};
        midi_->onControl = {};
    }
}

}  // namespace lumora
