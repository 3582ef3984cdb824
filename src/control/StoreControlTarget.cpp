/*
 * Carries requests from the server's threads to the main thread, where the show store is used, and
 * brings the answers back. Most operations go through onMain, which holds the caller until the
 * work has run or the hop limit has passed; noteHeard only queues its work. A look action can take
 * three hops: a lock check, the media step and then perform. The setters store their callbacks
 * without a lock, so call them before requests start to arrive.
 */
#include "control/StoreControlTarget.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <QJsonArray>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "control/LumoraAPI.h"
#include "control/StoreControlScenes.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/ShowStore.h"

namespace lumora {

const QString StoreControlTarget::mainThreadMediaSentence =
    QStringLiteral("media_search runs from the control server, not the main thread.");

const QString StoreControlTarget::lockedSentence = QStringLiteral(
    "Lumora is locked, so its looks and scenes can't be changed until someone unlocks it there. Recalling scenes still works.");

namespace {
// Seconds between the Unix epoch and the show's dates' reference, 1 January 2001.
constexpr double unixToShowDate = 978307200;
}  // namespace

// Members are built in the order the class declares them, and anchor_ comes before hop_, so the
// pointer handed to hop_ is already valid. Swapping the declarations would break that.
StoreControlTarget::StoreControlTarget(ShowStore& store, std::shared_ptr<ControlScenes> scenes,
                                       std::chrono::milliseconds hopLimit)
    : anchor_(std::make_unique<QObject>()),
      store_(&store),
      scenes_(scenes ? std::move(scenes) : std::make_shared<StoreControlScenes>()),
      hopLimit_(hopLimit),
      hop_(anchor_.get(), hopLimit) {}

StoreControlTarget::~StoreControlTarget() {
    // The last holder may be a request on the server's thread: the main thread deletes its own object.
    if (QThread::currentThread() != anchor_->thread()) anchor_.release()->deleteLater();
}

void StoreControlTarget::setShortcutList(std::function<QJsonObject()> list) { shortcutList_ = std::move(list); }

// Queued without a wait, so the request goes on at once. The lambda holds a copy of the store
// pointer and not `this`, because it may run after this object has gone.
void StoreControlTarget::noteHeard() {
    QMetaObject::invokeMethod(
        anchor_.get(),
        [store = store_] {
            if (store) store->setOrvaneHeardAt(Date{store->unixNow() - unixToShowDate});
        },
        Qt::QueuedConnection);
}

std::optional<QJsonObject> StoreControlTarget::statusSnapshot() {
    return onMain([this](ShowStore& store) { return LumoraAPI::statusReport(store, *scenes_); });
}

// The hop wraps the scene side's own optional in a second one. value_or flattens them, so a hop
// that did not run and a scene side that gives nothing both come out as none.
std::optional<SceneTaken> StoreControlTarget::takeScene(const SceneCue& cue) {
    return onMain([&](ShowStore& store) { return scenes_->takeScene(store, cue); }).value_or(std::nullopt);
}

std::optional<SceneListReceipt> StoreControlTarget::receiveScenes(const QJsonObject& body) {
    return onMain([&](ShowStore& store) { return scenes_->receiveScenes(store, body); }).value_or(std::nullopt);
}

std::optional<QJsonObject> StoreControlTarget::stateReport() {
    return onMain([this](ShowStore& store) {
        QJsonObject report = LumoraAPI::stateReport(store, *scenes_);
        // Inserting replaces a key that is already there, so a section set here wins over the
        // report's own.
        if (mediaFolders_) report.insert(QStringLiteral("media_folders"), mediaFolders_());
        return report;
    });
}

std::optional<QJsonObject> StoreControlTarget::shortcutList() {
    return onMain([this](ShowStore&) { return shortcutList_ ? shortcutList_() : QJsonObject(); });
}

// The lambda returns by value, so the waiting thread gets its own copy of the layout and does not
// read the show while the main thread may change it.
std::optional<ScreenLayout> StoreControlTarget::screensLayout() {
    return onMain([](ShowStore& store) { return store.show().screens; });
}

std::optional<QByteArray> StoreControlTarget::previewJPEG(const QString& outputID) {
    auto ask = [&] {
        return onMain([&](ShowStore& store) -> std::optional<QByteArray> {
            const auto reporter = store.screensReporter();
            return reporter ? reporter->previewJPEG(outputID) : std::nullopt;
        }).value_or(std::nullopt);
    };
    // The first ask starts the link fetching that output; off the main thread a later one finds it.
    if (QThread::currentThread() == anchor_->thread()) return ask();
    // The deadline is looked at after an ask, so at least one is made. With 1500 ms of waiting and
    // 100 ms between tries there are at most sixteen. Each ask is a hop with its own limit, so a
    // busy main thread can stretch the total past previewWait.
    const auto deadline = std::chrono::steady_clock::now() + previewWait;
    for (;;) {
        if (auto jpeg = ask()) return jpeg;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(previewRetry);
    }
}

// No media index to search yet: answered as a search that is not ready.
void StoreControlTarget::setMediaSearcher(MediaSearcher searcher) { mediaSearcher_ = std::move(searcher); }

void StoreControlTarget::setMediaFoldersSection(std::function<QJsonObject()> section) { mediaFolders_ = std::move(section); }

// A refusal is caught inside the work and becomes an outcome with its sentence; none is left to
// mean that the hop gave no answer.
std::optional<ActionOutcome> StoreControlTarget::searchMedia(const std::map<QString, QString>& query) {
    return onMain([&](ShowStore& store) -> ActionOutcome {
        if (!mediaSearcher_) return {{}, QStringLiteral("Media search isn't set up in this Lumora.")};
        try {
            return {mediaSearcher_(query, store), std::nullopt};
        } catch (const LumoraAPI::Failure& refusal) {
            return {{}, refusal.message};
        }
    });
}

void StoreControlTarget::setMediaResolver(ScreensMediaResolver resolver) { mediaResolver_ = std::move(resolver); }

ActionOutcome StoreControlTarget::runLookAction(LookAction action, const QJsonObject& body) {
    const ActionOutcome notReady{{}, QStringLiteral("not ready")};
    QJsonObject asked = body;
    std::vector<QJsonObject> notes;
    // The lock is checked here, ahead of anything that could add files, and again in perform,
    // since the console can be locked while the media step runs.
    if (action == LookAction::look && LumoraAPI::needsMediaStep(body)) {
        // A locked console takes nothing into its library either.
        const auto locked = onMain([](ShowStore& store) { return store.locked(); });
        if (!locked) return notReady;
        if (*locked) return {{}, lockedSentence};
        std::optional<ScreensMediaStep> step = resolveOnMain(body);
        // resolveOnMain gives none both on the main thread and after a failed wait; the current
        // thread tells which sentence fits.
        if (!step) return QThread::currentThread() == anchor_->thread() ? ActionOutcome{{}, mainThreadMediaSentence} : notReady;
        if (step->failure) return {{}, *step->failure};
        asked = std::move(step->body);
        notes = std::move(step->notes);
    }
    ActionOutcome outcome = onMain([&](ShowStore& store) { return perform(store, *scenes_, action, asked); }).value_or(notReady);
    // Notes are added only to a look that was applied. Those with an "asked" key are searches, the
    // others copies: two with the key and one without give a "media_search" of two and a
    // "media_copied_in" of one.
    if (outcome.failure || notes.empty()) return outcome;
    QJsonArray searched, copiedIn;
    for (const QJsonObject& note : notes) (note.contains(QLatin1String("asked")) ? searched : copiedIn).append(note);
    if (!searched.isEmpty()) outcome.object.insert(QStringLiteral("media_search"), searched);
    if (!copiedIn.isEmpty()) outcome.object.insert(QStringLiteral("media_copied_in"), copiedIn);
    return outcome;
}

namespace {

// Without a media search an entry naming a hash goes on to be read as it is; a search cannot run.
void withoutMediaSearch(const QJsonObject& body, ShowStore&, const std::function<void(ScreensMediaStep)>& done) {
    // One entry that asks for a search refuses the whole body. A body without screens entries
    // skips the loop and passes unchanged.
    for (const QJsonObject& entry : LumoraAPI::screensEntries(body).value_or(std::vector<QJsonObject>{}))
        if (entry.contains(QLatin1String("media_search")))
            return done({{}, {}, QStringLiteral("Media search isn't set up in this Lumora.")});
    done({body, {}, std::nullopt});
}

// Carries the step's result from the main thread to the waiting thread; either may leave first.
struct MediaStepBox {
    std::mutex mutex;
    // Still empty after a release when the store had gone, which the waiting thread passes on as
    // none.
    std::optional<ScreensMediaStep> value;
    QSemaphore done;
};

}  // namespace

std::optional<ScreensMediaStep> StoreControlTarget::resolveOnMain(const QJsonObject& body) {
    // A wait here would hold up the very thread that has to run the step.
    if (QThread::currentThread() == anchor_->thread()) return std::nullopt;
    // Shared by the waiting thread and the queued work, so a result that comes after the wait has
    // ended still has somewhere to land.
    auto box = std::make_shared<MediaStepBox>();
    ScreensMediaResolver resolver = mediaResolver_ ? mediaResolver_ : ScreensMediaResolver(withoutMediaSearch);
    QMetaObject::invokeMethod(
        anchor_.get(),
        [box, resolver, body, store = store_] {
            if (!store) {
                box->done.release();
                return;
            }
            resolver(body, *store, [box](ScreensMediaStep step) {
                std::lock_guard hold(box->mutex);
                // The first result stands; a second call of the callback changes nothing and does
                // not release the semaphore again.
                if (box->value) return;
                box->value = std::move(step);
                box->done.release();
            });
        },
        Qt::QueuedConnection);
    // Giving up does not cancel the step. It may still finish later, and its result then stays
    // unread in the box.
    if (!box->done.tryAcquire(1, int(hopLimit_.count()))) return std::nullopt;
    std::lock_guard hold(box->mutex);
    return box->value;
}

ActionOutcome StoreControlTarget::perform(ShowStore& store, ControlScenes& scenes, LookAction action, const QJsonObject& body) {
    if (action != LookAction::recall && store.locked()) return {{}, lockedSentence};
    // The earlier value is kept, and not assumed to be false, so a force already in place outlasts
    // this action. PutBack restores it on each way out, a thrown refusal included.
    const bool wasForced = store.forcedLive();
    store.setForcedLive(true);
    struct PutBack {
        ShowStore& store;
        bool was;
        ~PutBack() { store.setForcedLive(was); }
    } putBack{store, wasForced};
    try {
        switch (action) {
        case LookAction::look:
            return {LumoraAPI::applyLook(store, body), std::nullopt};
        case LookAction::save:
            return {LumoraAPI::saveScene(store, scenes, body), std::nullopt};
        case LookAction::recall:
            return {LumoraAPI::recallScene(store, scenes, body), std::nullopt};
        case LookAction::restore:
            return {LumoraAPI::restoreSnapshot(store, body), std::nullopt};
        case LookAction::media:
            return {LumoraAPI::editClip(store, body), std::nullopt};
        }
    } catch (const LumoraAPI::Failure& refusal) {
        return {{}, refusal.message};
    }
    // Reached only by an action outside the enum.
    return {{}, QStringLiteral("not ready")};
}

// The lambda returns true because onMain wraps the result in an optional, which cannot hold void.
// The result is dropped, so a hop that does not run leaves the tempo as it was without telling the
// caller.
void StoreControlTarget::setBPM(double bpm) {
    onMain([bpm](ShowStore& store) {
        const double now = store.uptime().uptime();
        std::lock_guard guard(store.engine().lock);
        // setTempo counts the beats so far at the old tempo first, so the count does not jump.
        store.engine().clock.setTempo(BeatClock::limitedTempo(bpm), BeatClock::Source::song, now);
        return true;
    });
}

void StoreControlTarget::tap() {
    onMain([](ShowStore& store) {
        // The time is read before the engine's lock is taken, so a wait for the lock does not
        // shift the tap.
        const double now = store.uptime().uptime();
        std::lock_guard guard(store.engine().lock);
        store.engine().clock.tap(now);
        return true;
    });
}

void StoreControlTarget::setBlackout(bool on) {
    onMain([on](ShowStore& store) {
        store.setBlackout(on);
        return true;
    });
}

}  // namespace lumora
