/*
 * Stands between the main thread and the shared copy cache: questions go straight to the cache,
 * and its news comes back through onMain as a queued call. A change passes through scheduleRedraw
 * to redraw, which raises the revision, sends the signals and calls onChange. The refresh goes
 * round from timer to worker queue and back to the main thread, where each finished round arms the
 * next. When the cache could not be opened, cache_ stays null and the methods give fallback
 * answers or do nothing.
 */
#include "media/copies/LumoraHotMedia.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "dmx/Scheduler.h"
#include "dmx/SerialQueue.h"

namespace lumora {

namespace {

// Runs `task` on the main thread when the service still exists; callable from any thread.
void onMain(std::weak_ptr<LumoraHotMedia> weak, void (LumoraHotMedia::*task)()) {
    // Without an application object there is no event loop to run the task on, so it is dropped.
    QObject* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [weak = std::move(weak), task] {
            // Locked here and not by the caller, so a cache thread never holds the service and
            // can't be the one that destroys it.
            if (const auto self = weak.lock()) (self.get()->*task)();
        },
        Qt::QueuedConnection);
}

}  // namespace

std::shared_ptr<LumoraHotMedia> LumoraHotMedia::create(const QString& folder, MediaHotCache::Options options,
                                                       MediaHotCache::LocalityFunction locality, Setup setup) {
    std::shared_ptr<LumoraHotMedia> self(new LumoraHotMedia(setup));
    try {
        self->cache_ = MediaHotCache::open(folder, options, std::move(locality), setup.clocks);
    } catch (const MediaHotOpenError& error) {
        self->problem_ = QStringLiteral("The copies on this computer couldn’t be kept: ") + QString::fromLocal8Bit(error.what());
        self->summary_ = *self->problem_;
        return self;
    }
    self->summary_ = self->cache_->summary();
    // The service owns the cache and the cache owns this hook; a strong pointer in it would close
    // a circle and keep both alive for good.
    self->cache_->setOnChange([weak = std::weak_ptr<LumoraHotMedia>(self)] { onMain(weak, &LumoraHotMedia::scheduleRedraw); });
    return self;
}

LumoraHotMedia::LumoraHotMedia(Setup setup) {
    if (!setup.scheduler) ownScheduler = std::make_unique<QtScheduler>(this);
    // A scheduler handed in is not owned and must outlive the service.
    scheduler = setup.scheduler ? setup.scheduler : ownScheduler.get();
}

LumoraHotMedia::~LumoraHotMedia() {
    // A refresh still on the queue may hold the cache a little longer than the service lives.
    if (cache_) cache_->setOnChange({});
}

std::optional<HotMediaService::Update> LumoraHotMedia::newestUpdate(const QString& sha256) const {
    if (!cache_) return std::nullopt;
    const std::optional<MediaHotUpdate> u = cache_->latestUpdate(sha256.toLower());
    if (!u) return std::nullopt;
    return Update{u->old, u->newer, u->path, u->at, u->bytes};
}

std::optional<HotMediaService::SourceStamp> LumoraHotMedia::sourceStamp(const QString& sha256) const {
    if (!cache_) return std::nullopt;
    const std::optional<MediaHotEntry> e = cache_->entry(sha256);
    // Size and time count only as a pair; with one of them missing there is no stamp.
    if (!e || !e->sourceSize || !e->sourceModified) return std::nullopt;
    return SourceStamp{*e->sourceSize, e->sourceModified->unixSeconds()};
}

std::optional<QString> LumoraHotMedia::localURL(const QString& sha256) const {
    if (!cache_) return std::nullopt;
    return cache_->localURL(sha256.toLower());
}

MediaLocality LumoraHotMedia::placeLocality(const QString& path) const {
    return cache_ ? cache_->locality(path) : MediaHotCache::defaultLocality(path);
}

void LumoraHotMedia::declareShowWants(const std::vector<ShowMediaWant>& wants) {
    std::vector<MediaHotWant> hot;
    hot.reserve(wants.size());
    for (const ShowMediaWant& w : wants) hot.emplace_back(w.sha256, w.sources, w.fileExtension, w.follows);
    declare(hot);
}

void LumoraHotMedia::declare(const std::vector<MediaHotWant>& wants) {
    if (!cache_) return;
    // An empty first list equals the initial lastWants, so `told` is what lets it reach the cache.
    if (told && wants == lastWants) return;
    told = true;
    lastWants = wants;
    cache_->declare(wants, showOwner);
}

MediaHotState LumoraHotMedia::state(const QString& hash, MediaLocality locality) const {
    if (cache_) return cache_->state(hash, locality);
    // Without a cache there are no copies to ask about, and the place of the file alone decides.
    switch (locality) {
    case MediaLocality::local: return MediaHotState::of(MediaHotState::Kind::onThisComputer);
    case MediaLocality::remote: return MediaHotState::of(MediaHotState::Kind::remoteOnly);
    case MediaLocality::away: break;
    }
    return MediaHotState::of(MediaHotState::Kind::unavailable);
}

void LumoraHotMedia::scheduleRedraw() {
    // Further changes join the redraw already waiting: ten within 0.1 s give one redraw.
    if (redrawPending) return;
    redrawPending = true;
    std::weak_ptr<LumoraHotMedia> weak = weak_from_this();
    scheduler->after(redrawDelay, [weak] {
        if (const auto self = weak.lock()) self->redraw();
    });
}

void LumoraHotMedia::redraw() {
    // Cleared before the signals, so a change made by one of their handlers gets a redraw of its
    // own.
    redrawPending = false;
    ++revision_;
    emit revisionChanged(revision_);
    const QString next = problem_ ? *problem_ : cache_ ? cache_->summary() : QString();
    if (next != summary_) {
        summary_ = next;
        emit summaryChanged(summary_);
    }
    // Called last, when revision and summary already hold their new values.
    if (onChange) onChange();
}

void LumoraHotMedia::startRefresh() {
    // A second call must not start a second round of timers beside the first.
    if (refreshing || !cache_) return;
    refreshing = true;
    // On Linux, setpriority with a thread's id changes that thread alone, so the nice value of 10
    // falls on the thread running this hook and not on the whole program.
    refreshQueue = std::make_unique<SerialQueue>(
        "com.orvane.media-hot-refresh", [] { ::setpriority(PRIO_PROCESS, pid_t(::gettid()), 10); }, "media-hot-fresh");
    scheduleRefresh();
}

void LumoraHotMedia::cancelRefresh() {
    // A timer already running still fires, but runRefresh then returns at once.
    refreshCancelled = true;
    // The copy thread must not outlive the program's own ending.
    if (cache_) cache_->stop();
}

void LumoraHotMedia::scheduleRefresh() {
    std::weak_ptr<LumoraHotMedia> weak = weak_from_this();
    scheduler->after(refreshPeriod, [weak] {
        if (const auto self = weak.lock()) self->runRefresh();
    });
}

void LumoraHotMedia::runRefresh() {
    if (refreshCancelled) return;
    // The job holds the cache strongly, so it can finish when the service is gone, and the service
    // weakly.
    refreshQueue->post([cache = cache_, weak = weak_from_this()] {
        cache->refresh();
        onMain(weak, &LumoraHotMedia::refreshed);
    });
}

void LumoraHotMedia::refreshed() {
    // A refresh that changed nothing still redraws once: its states may read differently now.
    scheduleRedraw();
    // The next period starts when a refresh has ended, so two never overlap: a refresh of 30 s
    // puts the starts about 150 s apart.
    if (!refreshCancelled) scheduleRefresh();
}

}  // namespace lumora
