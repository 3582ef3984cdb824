/*
 * Builds the link from its services and moves it between its states. start() begins the search for
 * the screens app, didConnect() sets the sending and watching work going, and setStatus() tears
 * that work down again. The latest values handed over are kept across a lost connection, so a new
 * one can be brought fully up to date. Epoch and generation counters mark work begun earlier as
 * outdated.
 */
#include "screens/VistrelLink.h"

#include <utility>

#include <QPointer>
#include <QThreadPool>

#include "dmx/UptimeClock.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLauncher.h"
#include "screens/VistrelLog.h"
#include "screens/VistrelPeerValues.h"
#include "screens/VistrelTokens.h"

namespace lumora {

VistrelLink::VistrelLink(Services s, QObject* parent)
    : QObject(parent),
      hostName_(std::move(s.hostName)),
      thisMacURL_(std::move(s.thisMacURL)),
      settingsStore_(std::move(s.settingsStore)),
      tokens_(std::move(s.tokens)),
      launcher_(s.launcher ? std::move(s.launcher) : std::make_shared<NoVistrelLauncher>()),
      browser_(std::move(s.browser)),
      releases_(std::move(s.releases)),
      timing_(s.timing),
      tasks_(*s.tasks),
      clock_(*s.clock),
      makeClient_(std::move(s.makeClient)),
      media_([](const QString&) { return std::optional<MediaFile>(); }),
      decodePreview_(std::move(s.decodePreview)) {
    if (!makeClient_)
        makeClient_ = [](const QUrl& url) { return std::make_shared<NetworkVistrelClient>(url); };
    settings_ = settingsStore_->load();
    if (!decodePreview_)
        decodePreview_ = [self = QPointer<VistrelLink>(this)](QByteArray jpeg, std::function<void(std::optional<QImage>)> done) {
            // Off the main thread: a large picture takes a while to decode.
            QThreadPool::globalInstance()->start([self, jpeg = std::move(jpeg), done = std::move(done)]() mutable {
                std::optional<QImage> image = vistrel::decodePreviewJPEG(jpeg);
                if (!self) return;
                QMetaObject::invokeMethod(self.data(), [done = std::move(done), image = std::move(image)] { done(image); },
                                          Qt::QueuedConnection);
            });
        };
}

StoreTaskHandle VistrelLink::later(double seconds, std::function<void()> body) {
    // Finished tasks, and those cancelled while still waiting, are dropped here on the next call.
    // A task at stage 1 stays even if cancelled: its body may be what is calling later() now, and
    // dropping its handle could end the timer inside its own run.
    std::erase_if(timed_, [](const Timed& t) { return *t.stage == 2 || (*t.stage == 0 && t.task->isCancelled()); });
    auto stage = std::make_shared<int>(0);
    StoreTaskHandle task = tasks_.after(seconds, [stage, body = std::move(body)] {
        *stage = 1;
        // The stage is shared by the task and its entry in timed_, so setting it afterwards
        // doesn't touch the link.
        body();
        *stage = 2;
    });
    // A scheduler that gives no handle never runs the work: there is nothing to cancel later.
    if (task) timed_.push_back({task, stage});
    return task;
}

VistrelLink::~VistrelLink() {
    for (const Timed& t : timed_) t.task->cancel();
    // Timed work holds the link by address: none of it may run after this.
    if (monitorSleep_) monitorSleep_->cancel();
    stopHeartbeat();
    stopSampler();
    stopEvents();
    stopPreloading();
    stopPreviewer();
    if (browser_) {
        // The callback is taken away before stopping, so the browser, which others may share,
        // can't call into a link that is going away.
        browser_->setOnChange({});
        browser_->stop();
    }
}

bool VistrelLink::versionAtLeast(const QString& version, const QString& least) {
    return vistrel::versionAtLeast(version, least);
}

QString VistrelLink::versionText() const { return health_ ? vistrel::peerText(health_->version) : QStringLiteral("?"); }

void VistrelLink::start() {
    if (started_) return;
    started_ = true;
    // With the place set to off, the status stays as it is instead of showing a connection
    // attempt.
    if (settings_.place != VistrelSettings::Place::off) setStatus(Status::Kind::connecting);
    updateBrowsing();
    startAppIfWanted();
    startMonitor();
}

void VistrelLink::stop() {
    started_ = false;
    // A monitor pass carries the epoch it began with, so raising the number outdates one whose
    // reply is still to come; cancelling the sleep covers the one that is waiting.
    ++monitorEpoch_;
    monitorRunning_ = false;
    if (monitorSleep_) monitorSleep_->cancel();
    monitorSleep_.reset();
    updateBrowsing();
    forgetInfo(0);
    disconnectTo(Status::Kind::off);
}

// The two steps share the time: the default 0.2 gives each 0.1. They come before stop(), which
// ends in disconnectTo().
void VistrelLink::quit(double wait) {
    forgetInfo(wait / 2);
    letGoAtQuit(wait / 2);
    stop();
}

// Only the change signal depends on the status being different; the teardown runs on every call,
// even with an equal status. Raising the generation outdates replies still on their way, and
// emptying pumping_ leaves no lane marked as busy for the next connection.
void VistrelLink::setStatus(Status status) {
    assign(status_, std::move(status), &VistrelLink::statusChanged);
    ++generation_;
    stopHeartbeat();
    stopSampler();
    pumping_.clear();
    stopEvents();
    assign(eventsOpen_, false, &VistrelLink::eventsOpenChanged);
    samples_->setLive(false, clock_.uptime());
    previewWanted_.clear();
    stopPreviewer();
    previews_.clear();
    emit previewsChanged();
    stopPreloading();
}

void VistrelLink::setProblem(const QString& text) {
    const Status next = Status::mismatch(text);
    // Status compares kind and text, so the same problem found on each health check is logged
    // once, while a new text is logged again.
    if (status_ != next) qCCritical(lcVistrel).noquote() << "Vistrel:" << text;
    setStatus(next);
}

void VistrelLink::didConnect() {
    qCInfo(lcVistrel).noquote() << "connected to Vistrel" << (health_ ? vistrel::peerText(health_->version) : QStringLiteral("?"))
                                << "on"
                                << (health_ ? vistrel::peerText(health_->host) : QStringLiteral("?")) +
                                       (isLocal_ ? QStringLiteral(" (this computer)") : QString());
    // Assigned directly, because setStatus() would raise the generation and stop the very work
    // that is started below.
    assign(status_, Status(Status::Kind::connected), &VistrelLink::statusChanged);
    assign(launchedAt_, std::optional<QDateTime>(), &VistrelLink::launchedAtChanged);
    setProblemText(std::nullopt);
    assign(updateRequest_, UpdateRequest{}, &VistrelLink::updateRequestChanged);
    // What the last connection had sent proves nothing about this one, as the app may have
    // restarted or be another one. So the known media and the sent layout revision are forgotten,
    // and each value still held is marked for sending.
    knownMedia_.clear();
    sentLayoutRevision_.reset();
    if (latestLayout_) mark(Kind::layout);
    if (latestLook_) mark(Kind::look);
    if (latestTempo_) mark(Kind::tempo);
    if (latestSamples_) mark(Kind::samples);
    infoSentAt_.reset();
    infoForgotten_ = false;
    if (latestLook_) mark(Kind::info);
    if (latestKeep_) mark(Kind::keep);
    if (!forgetting_.isEmpty()) mark(Kind::forget);
    // The lanes are pumped only after all marks are set, so each starts with its full set of
    // pending kinds.
    for (Lane lane : {Lane::state, Lane::tempo, Lane::samples, Lane::info, Lane::keep}) pump(lane);
    // Cleared before preloadAhead() below, so that failures from an earlier connection don't carry
    // over.
    preloadFailed_.clear();
    startEvents();
    updateSampler();
    updatePreviewer();
    preloadAhead();
}

}  // namespace lumora
