#include "control/StoreControlTarget.h"

#include <chrono>
#include <mutex>
#include <thread>

#include <QMetaObject>
#include <QThread>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "control/LumoraAPI.h"
#include "control/StoreControlScenes.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "store/ShowStore.h"

namespace lumora {

const QString StoreControlTarget::lockedSentence = QStringLiteral(
    "Lumora is locked, so its looks and scenes can't be changed until someone unlocks it there. Recalling scenes still works.");

namespace {
// Seconds between the Unix epoch and the show's dates' reference, 1 January 2001.
constexpr double unixToShowDate = 978307200;
}  // namespace

StoreControlTarget::StoreControlTarget(ShowStore& store, std::shared_ptr<ControlScenes> scenes,
                                       std::chrono::milliseconds hopLimit)
    : anchor_(std::make_unique<QObject>()),
      store_(&store),
      scenes_(scenes ? std::move(scenes) : std::make_shared<StoreControlScenes>()),
      hop_(anchor_.get(), hopLimit) {}

StoreControlTarget::~StoreControlTarget() {
    // The last holder may be a request on the server's thread: the main thread deletes its own object.
    if (QThread::currentThread() != anchor_->thread()) anchor_.release()->deleteLater();
}

void StoreControlTarget::setShortcutList(std::function<QJsonObject()> list) { shortcutList_ = std::move(list); }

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

std::optional<SceneTaken> StoreControlTarget::takeScene(const SceneCue& cue) {
    return onMain([&](ShowStore& store) { return scenes_->takeScene(store, cue); }).value_or(std::nullopt);
}

std::optional<SceneListReceipt> StoreControlTarget::receiveScenes(const QJsonObject& body) {
    return onMain([&](ShowStore& store) { return scenes_->receiveScenes(store, body); }).value_or(std::nullopt);
}

std::optional<QJsonObject> StoreControlTarget::stateReport() {
    return onMain([this](ShowStore& store) {
        QJsonObject report = LumoraAPI::stateReport(store, *scenes_);
        if (mediaFolders_) report.insert(QStringLiteral("media_folders"), mediaFolders_());
        return report;
    });
}

std::optional<QJsonObject> StoreControlTarget::shortcutList() {
    return onMain([this](ShowStore&) { return shortcutList_ ? shortcutList_() : QJsonObject(); });
}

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

ActionOutcome StoreControlTarget::runLookAction(LookAction action, const QJsonObject& body) {
    const auto outcome = onMain([&](ShowStore& store) { return perform(store, *scenes_, action, body); });
    return outcome.value_or(ActionOutcome{{}, QStringLiteral("not ready")});
}

ActionOutcome StoreControlTarget::perform(ShowStore& store, ControlScenes& scenes, LookAction action, const QJsonObject& body) {
    if (action != LookAction::recall && store.locked()) return {{}, lockedSentence};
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
            // Clip trimming comes with the media library.
            return {{}, QStringLiteral("not ready")};
        }
    } catch (const LumoraAPI::Failure& refusal) {
        return {{}, refusal.message};
    }
    return {{}, QStringLiteral("not ready")};
}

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
