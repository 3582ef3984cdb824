/*
 * Sends media to the app ahead of time, one file per pass, and makes that work give way to the
 * media of the live look. preloadAhead starts a chain of passes; preloadPass takes the best
 * candidate, sends it and schedules the next pass until no candidate is left. sendLookMedia
 * gathers what a look still lacks, waits for or sets aside the file in progress, and hands the
 * list to uploadAll. Two counters keep late answers out: preloadEpoch_ stands for the chain and
 * preloadUploadEpoch_ for the single file, so one file can be dropped without ending the chain.
 */
#include "screens/VistrelLink.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPointer>

#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"

namespace lumora {

// Leaves out invalid, already known, failed and repeated hashes, then puts the most recently live
// first. Hashes that were never live get minus infinity and come last, and the stable sort keeps
// list order among equals: for A, B, C with B live at 40 and C at 90, the result is C, B, A.
std::vector<QString> VistrelLink::preloadCandidates() const {
    std::vector<QString> kept;
    for (const QString& h : preloadList_)
        if (isMediaHash(h) && !knownMedia_.contains(h) && !preloadFailed_.contains(h) &&
            std::find(kept.begin(), kept.end(), h) == kept.end())
            kept.push_back(h);
    auto liveAt = [this](const QString& h) {
        const auto it = lastLive_.find(h);
        return it == lastLive_.end() ? -std::numeric_limits<double>::infinity() : it->second;
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const QString& a, const QString& b) { return liveAt(a) > liveAt(b); });
    return kept;
}

void VistrelLink::preloadAhead() {
    if (preloaderRunning_ || !settings_.preloadMedia || !connected() || !client_ || preloadCandidates().empty()) return;
    preloaderRunning_ = true;
    // A new epoch makes passes and answers of an earlier chain return without effect, so two
    // chains can't run side by side.
    const quint64 epoch = ++preloadEpoch_;
    const quint64 generation = generation_;
    preloadSleep_ = later(0, [this, epoch, generation] { preloadPass(epoch, generation); });
}

// Raising both counters comes down to disowning what is in flight: its answers no longer touch the
// state, and a stopped chain can't schedule another pass.
void VistrelLink::stopPreloading() {
    ++preloadEpoch_;
    ++preloadUploadEpoch_;
    preloaderRunning_ = false;
    if (preloadSleep_) preloadSleep_->cancel();
    preloadSleep_.reset();
    endPreloadFile();
}

void VistrelLink::endPreloadFile() {
    preloadingHash_.reset();
    assign(preloading_, std::optional<QString>(), &VistrelLink::preloadingChanged);
}

void VistrelLink::preloadPass(quint64 epoch, quint64 generation) {
    // A newer chain owns preloaderRunning_ now, so an outdated pass must leave without clearing
    // it.
    if (preloadEpoch_ != epoch) return;
    auto end = [this, generation] {
        if (generation_ == generation) preloaderRunning_ = false;
    };
    if (generation_ != generation || !connected() || !settings_.preloadMedia || !client_) return end();
    QPointer<VistrelLink> self(this);
    auto again = [self, epoch, generation](double after) {
        if (self && self->preloadEpoch_ == epoch)
            self->preloadSleep_ = self->later(after, [self, epoch, generation] {
                if (self) self->preloadPass(epoch, generation);
            });
    };
    // The live look goes first: nothing starts while it waits or is on its way.
    if (pumping_.contains(Lane::state) || dirty_.contains(Kind::layout) || dirty_.contains(Kind::look)) return again(0.05);
    const std::vector<QString> candidates = preloadCandidates();
    if (candidates.empty()) return end();
    const QString h = candidates.front();
    const std::optional<MediaFile> entry = media_(h);
    preloadingHash_ = h;
    const quint64 upload = ++preloadUploadEpoch_;
    auto client = client_;
    // Ends this file; `nullopt` for sent, a failure, or `noMedia`.
    auto finished = [self, epoch, generation, upload, h, entry, again](bool noMedia, std::optional<ScreensFailure> failed) {
        if (!self || self->preloadEpoch_ != epoch || self->preloadUploadEpoch_ != upload) return;
        if (self->generation_ != generation) return;
        if (!failed && !noMedia) {
            self->knownMedia_.insert(h);
        } else if (noMedia) {
            self->preloadFailed_.insert(h);
        } else if (failed->status == 0 || failed->needsPairing) {
            self->endPreloadFile();
            self->preloaderRunning_ = false;
            if (self->started_) self->startMonitor();
            return;
        } else {
            qCCritical(lcVistrel).noquote() << (entry ? entry->name : h) + QStringLiteral(" didn't go ahead of time:")
                                            << vistrel::peerText(failed->message);
            self->preloadFailed_.insert(h);
        }
        self->endPreloadFile();
        again(0);
    };
    client->hasMedia(h, [self, client, h, entry, finished, upload](ScreensOutcome<bool> has) {
        if (!self || self->preloadUploadEpoch_ != upload) return;
        if (!has.ok()) return finished(false, has.failure());
        if (has.value()) return finished(false, std::nullopt);
        // Checked after the peer's answer on purpose of order: a file missing from the library
        // still counts as known if the app already has it.
        if (!entry) return finished(true, std::nullopt);
        self->assign(self->preloading_, std::optional<QString>(entry->name), &VistrelLink::preloadingChanged);
        client->upload(entry->path, h, [self, name = entry->name, finished](ScreensOutcome<QString> up) {
            if (!self) return;
            if (!up.ok()) return finished(false, up.failure());
            qCInfo(lcVistrel).noquote() << "sent" << name << "to Vistrel ahead of time";
            finished(false, std::nullopt);
        });
    });
}

// Collects the image and video hashes of the look that aren't known yet, each once and in layer
// order. With nothing missing, done is called before the method returns.
void VistrelLink::sendLookMedia(const ScreenLook& look, std::shared_ptr<VistrelClient> client,
                                std::function<void(std::optional<ScreensFailure>)> done) {
    std::vector<QString> missing;
    for (const ScreenLayer& layer : look.layers)
        if ((layer.media.kind == ScreenMedia::Kind::image || layer.media.kind == ScreenMedia::Kind::video) && layer.media.asset &&
            isMediaHash(*layer.media.asset) && !knownMedia_.contains(*layer.media.asset) &&
            std::find(missing.begin(), missing.end(), *layer.media.asset) == missing.end())
            missing.push_back(*layer.media.asset);
    if (missing.empty()) return done(std::nullopt);
    QPointer<VistrelLink> self(this);
    if (preloadingHash_) {
        if (std::find(missing.begin(), missing.end(), *preloadingHash_) != missing.end()) {
            // That file is on its way already: wait for it rather than send it twice.
            later(0.02, [self, look, client, done] {
                if (self) self->sendLookMedia(look, client, done);
            });
            return;
        }
        qCInfo(lcVistrel) << "stopping a file going ahead of time: the live look's media first";
        // The dropped file enters neither knownMedia_ nor preloadFailed_ here, so it remains a
        // candidate for later.
        ++preloadUploadEpoch_;
        endPreloadFile();
        if (preloaderRunning_) {
            const quint64 epoch = preloadEpoch_;
            const quint64 generation = generation_;
            // The dropped file's answer is ignored and won't schedule the next pass, so the chain
            // is continued here. It keeps its epoch, or preloadPass would return at once.
            preloadSleep_ = later(0, [self, epoch, generation] {
                if (self) self->preloadPass(epoch, generation);
            });
        }
    }
    uploadAll(missing, client, true, std::move(done));
}

}  // namespace lumora
