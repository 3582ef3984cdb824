/*
 * Builds the store, takes it apart and guards the show it owns. The constructor fills empty slots
 * with defaults, reads the show when there is a file path, then sets up the engine and pushes the
 * rig and the first look; later steps use what earlier ones set. Edits get the show from
 * mutableShow(), which raises the version and moves to a copy while another holder shares the
 * current one; setShow() replaces it whole. The screen and media calls at the end forward to the
 * media service.
 */
#include "store/ShowStore.h"

#include <atomic>
#include <chrono>

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/AppSupportFolder.h"
#include "store/ShowWriter.h"
#include "store/UndoRegistrar.h"

namespace lumora {

namespace {

double systemUnixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

template <class T>
std::shared_ptr<T> orDefault(std::shared_ptr<T> given) {
    return given ? std::move(given) : std::make_shared<T>();
}

}  // namespace

// Defaulted here, where FixtureLibrary and LightingEngine are complete types, as the unique_ptr
// members need to delete them.
ShowStoreOptions::ShowStoreOptions() = default;
ShowStoreOptions::~ShowStoreOptions() = default;
ShowStoreOptions::ShowStoreOptions(ShowStoreOptions&&) noexcept = default;
ShowStoreOptions& ShowStoreOptions::operator=(ShowStoreOptions&&) noexcept = default;

QString ShowStore::appSupportFolder() { return lumora::appSupportFolder(); }

ShowStore::ShowStore(Options options, Environment environment, QObject* parent)
    : QObject(parent), show_(std::make_shared<ShowFile>(ShowFile::empty())) {
    history_ = std::make_shared<UndoRegistrar>();
    // 1. Starting values, the world around the store, and the two user defaults read here.
    services = std::move(environment.services);
    services.media = orDefault(std::move(services.media));
    services.orvane = orDefault(std::move(services.orvane));
    services.busking = orDefault(std::move(services.busking));
    keys_ = orDefault(std::move(services.keys));
    services.keys.reset();
    if (environment.settings) {
        settings_ = environment.settings;
    } else {
        ownSettings = std::make_unique<QSettingsStore>();
        settings_ = ownSettings.get();
    }
    if (environment.uptime) {
        uptime_ = environment.uptime;
    } else {
        ownUptime = std::make_unique<SystemUptimeClock>();
        uptime_ = ownUptime.get();
    }
    if (environment.tasks) {
        tasks_ = environment.tasks;
    } else {
        ownTasks = std::make_unique<QtTaskScheduler>();
        tasks_ = ownTasks.get();
    }
    unixNow_ = environment.unixNow ? std::move(environment.unixNow) : systemUnixNow;
    screenSender_ = std::make_unique<ScreenSender>(*tasks_, *uptime_, 0.1);
    liveFadeSeconds_ = settings_->value(QStringLiteral("liveFadeSeconds")).toDouble();
    locked_ = settings_->value(QStringLiteral("locked")).toBool();

    // 2. to 5.
    fileURL_ = std::move(options.fileURL);
    drawer_.load(fileURL_ ? settings_ : nullptr);
    if (options.mediaFolder)
        mediaFolder_ = *options.mediaFolder;
    else if (fileURL_)
        mediaFolder_ = QFileInfo(*fileURL_).absolutePath() + QStringLiteral("/Media");
    else {
        // The fresh UUID keeps in-memory stores apart, so deleting this folder at the end can't
        // take another store's media.
        mediaFolder_ = QDir::tempPath() + QStringLiteral("/Lumora-media-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        ownsMediaFolder_ = true;
    }
    if (options.library) {
        library_ = std::move(options.library);
    } else {
        library_ = std::make_unique<FixtureLibrary>(FixtureLibrary::profilesFolder(appSupportFolder()));
        library_->loadImported();
    }

    // 6. to 8.
    std::optional<FileStamp> fileBeforeRead;
    if (fileURL_) {
        writer = std::make_unique<ShowWriter>();
        // Queued, so takeSaveOutcomes() runs in the store's own thread whichever thread the writer
        // calls from; a call still waiting when the store is destroyed is dropped.
        writer->onOutcome([this] { QMetaObject::invokeMethod(this, [this] { takeSaveOutcomes(); }, Qt::QueuedConnection); });
        // The stamp has to predate the read: one taken afterwards could describe content that
        // load() never saw.
        fileBeforeRead = fileStampOf(*fileURL_);
        load();
    }
    // A copy, not a reference: the refresh may change the profiles, and the comparison after it
    // tells whether they still equal what was read.
    const auto profilesAsRead = show_->profiles;
    refreshBuiltInProfiles();
    if (fileURL_) noteShowAsRead(fileBeforeRead, show_->profiles == profilesAsRead);

    // 9.
    if (fileURL_) {
        // Only a stored value counts: toBool() on a missing one would give false, while
        // followsOrvane_ starts as true.
        if (const QVariant follows = settings_->value(QStringLiteral("followOrvaneScenes")); follows.isValid())
            followsOrvane_ = follows.toBool();
        OrvaneListService::Restored restored = services.orvane->restoreOrvaneList(*settings_);
        orvaneList_ = std::move(restored.list);
        orvaneListAt_ = restored.at;
    }

    // 10. to 12.
    if (options.engine) {
        engine_ = std::move(options.engine);
    } else {
        UDPNetwork& network = environment.network ? *environment.network : PosixNetwork::shared();
        engine_ = std::make_unique<LightingEngine>(show_->beat.bpm, *uptime_, network);
    }
    pushRig();
    pushFirstLook();

    // 13.
    if (orvaneList_) services.orvane->firstMirror(*this, *orvaneList_, Date::now());
}

ShowStore::~ShowStore() {
    // A fader's last live change time is still the operator's: it reaches the defaults.
    if (liveFadeDefaultWrite_ && !liveFadeDefaultWrite_->isCancelled()) {
        // The pending task is cancelled and its write done here at once, so it can't fire after
        // the store is gone.
        liveFadeDefaultWrite_->cancel();
        writeLiveFadeDefault();
    }
    // Outstanding writes finish before the store goes; their outcome has nobody left to hear it.
    if (writer) writer->onOutcome({});
    writer.reset();
    // The engine reads the uptime clock the store may own: it goes first.
    engine_.reset();
    if (ownsMediaFolder_) QDir(mediaFolder_).removeRecursively();
}

ShowFile& ShowStore::mutableShow() {
    // Counts each call, whether or not the edit then changes a value, so an edit can't go
    // unnoticed.
    ++showVersion_;
    // The writer may still be encoding the show it was handed: edit a copy of our own then, the
    // one the writer made meanwhile if it is ready.
    if (show_.use_count() > 1) {
        std::shared_ptr<ShowFile> spare = writer ? writer->takeSpare(show_.get()) : nullptr;
        show_ = spare ? std::move(spare) : std::make_shared<ShowFile>(*show_);
    } else {
        // use_count() is a relaxed read that orders nothing by itself; the fence keeps the coming
        // edit from overlapping reads that ended when the other holder let go.
        std::atomic_thread_fence(std::memory_order_acquire);  // after the writer's last read of it
    }
    return *show_;
}

void ShowStore::setShow(ShowFile show) {
    emit fieldWillChange(Field::show);
    ++showVersion_;
    // A new object rather than an assignment into the old one, so a snapshot the writer still
    // holds stays as it was.
    show_ = std::make_shared<ShowFile>(std::move(show));
    emit fieldChanged(Field::show);
}

LookState ShowStore::resolveFollowingBackdrops(LookState look) const {
    return services.media->resolveFollowingBackdrops(*this, std::move(look));
}

void ShowStore::pushScreens() { services.media->pushScreens(*this); }

void ShowStore::sendLook(double fade) { services.media->sendLook(*this, fade); }

void ShowStore::sendSamplePoints() { services.media->sendSamplePoints(*this); }

void ShowStore::schedulePreload() { services.media->schedulePreload(*this); }

void ShowStore::followNewerVersions() { services.media->followNewerVersions(*this); }

}  // namespace lumora
