/*
 * Fetches preview pictures of the outputs somebody is watching and hands them out while they still
 * match the screens. Watchers and short-lived watches decide what is wanted; updatePreviewer
 * starts a loop in which previewPass picks the outputs due and fetchPreviews asks for them one
 * after another, then sleeps until the next pass. With events open, only outputs marked in
 * previewWanted_ are fetched; without them, all wanted outputs are fetched on each pass.
 * previewerEpoch_ and generation_ make outdated passes and answers stop.
 */
#include "screens/VistrelLink.h"

#include <algorithm>
#include <utility>

#include <QPointer>
#include <QThreadPool>

#include "dmx/UptimeClock.h"
#include "screens/VistrelPeerValues.h"

namespace lumora {

namespace {

constexpr double briefWatchSeconds = 15;

}  // namespace

std::optional<QImage> VistrelLink::decodeJPEG(const QByteArray& bytes) { return vistrel::decodePreviewJPEG(bytes); }

// The returned id must go back to unwatchPreviews, or the outputs stay wanted. An empty set
// registers nothing and gives a null id.
QUuid VistrelLink::watchPreviews(const std::set<QString>& outputs) {
    if (outputs.empty()) return {};
    const QUuid id = QUuid::createUuid();
    previewWatchers_[id] = outputs;
    previewWanted_.insert(outputs.begin(), outputs.end());
    updatePreviewer();
    return id;
}

void VistrelLink::unwatchPreviews(const QUuid& watch) {
    previewWatchers_.erase(watch);
    updatePreviewer();
}

// Also removes brief watches that have run out, so asking changes state. Outputs not in the latest
// layout are left out; before there is a layout, nothing is filtered.
std::set<QString> VistrelLink::wantedPreviewOutputs() {
    const double now = clock_.uptime();
    std::erase_if(briefWatches_, [now](const auto& w) { return w.second <= now; });
    std::set<QString> wanted;
    for (const auto& [id, outputs] : previewWatchers_) wanted.insert(outputs.begin(), outputs.end());
    for (const auto& [output, until] : briefWatches_) wanted.insert(output);
    if (latestLayout_)
        std::erase_if(wanted, [this](const QString& id) {
            return std::none_of(latestLayout_->outputs.begin(), latestLayout_->outputs.end(),
                                [&](const ScreenOutput& o) { return o.id == id; });
        });
    return wanted;
}

void VistrelLink::updatePreviewer() {
    if (previewerRunning_ || !connected() || wantedPreviewOutputs().empty()) return;
    previewerRunning_ = true;
    const quint64 epoch = ++previewerEpoch_;
    const quint64 generation = generation_;
    previewerSleep_ = later(0, [this, epoch, generation] { previewPass(epoch, generation); });
}

void VistrelLink::stopPreviewer() {
    ++previewerEpoch_;
    previewerRunning_ = false;
    if (previewerSleep_) previewerSleep_->cancel();
    previewerSleep_.reset();
}

// Used when events close. While they are open, age doesn't matter to preview(); after that
// previewFresh applies, and without new stamps older pictures would vanish before the loop could
// ask again.
void VistrelLink::restampPreviews() {
    const double now = clock_.uptime();
    for (auto& [id, p] : previews_) {
        p.arrived = now;
        p.at = QDateTime::currentDateTimeUtc();
    }
}

void VistrelLink::lookLanded() {
    ++looksLanded_;
    // The watched outputs are asked again at once, whether or not the app says their picture changed.
    const std::set<QString> wanted = wantedPreviewOutputs();
    previewWanted_.insert(wanted.begin(), wanted.end());
    // The raised counter makes preview() hide the pictures stored so far, so listeners have to be
    // told even though no new picture has come.
    if (!previews_.empty()) emit previewsChanged();
    updatePreviewer();
}

void VistrelLink::previewPass(quint64 epoch, quint64 generation) {
    if (previewerEpoch_ != epoch) return;
    const std::set<QString> wanted = wantedPreviewOutputs();
    if (generation_ != generation || !connected() || !client_ || wanted.empty()) {
        if (generation_ == generation) previewerRunning_ = false;
        return;
    }
    std::vector<QString> due;
    for (const QString& id : wanted) {
        if (eventsOpen_ && !previewWanted_.contains(id)) continue;
        // Cleared before the request, so a change reported while the picture is on its way marks
        // the output again. With a and b wanted and only b marked, open events give b; closed
        // events give both.
        previewWanted_.erase(id);
        due.push_back(id);  // a std::set: already in ascending order
    }
    fetchPreviews(std::move(due), epoch, generation);
}

void VistrelLink::fetchPreviews(std::vector<QString> due, quint64 epoch, quint64 generation) {
    QPointer<VistrelLink> self(this);
    if (due.empty()) {
        previewerSleep_ = later(timing_.previews, [self, epoch, generation] {
            if (self) self->previewPass(epoch, generation);
        });
        return;
    }
    const QString id = due.front();
    due.erase(due.begin());
    auto next = [self, due, epoch, generation] {
        if (self && self->previewerEpoch_ == epoch) self->fetchPreviews(due, epoch, generation);
    };
    // Taken when asking, not when the answer comes. If a picture is asked for at count 4 and a
    // look lands meanwhile, it is stored with 4 while the count is 5, and preview() won't show it.
    const quint64 looks = looksLanded_;
    client_->preview(id, [self, id, epoch, generation, next, looks](ScreensOutcome<QByteArray> r) {
        if (!self || self->previewerEpoch_ != epoch) return;
        // A failed fetch skips this output only; the picture stored before it stays.
        if (!r.ok()) return next();
        if (self->generation_ != generation) return;
        QByteArray jpeg = std::move(r.value());
        self->decodePreview_(jpeg, [self, id, jpeg, epoch, generation, next, looks](std::optional<QImage> image) {
            if (!self || self->previewerEpoch_ != epoch || self->generation_ != generation) return;
            if (image) {
                self->previews_[id] = Preview{jpeg, *image, QDateTime::currentDateTimeUtc(), self->clock_.uptime(), looks};
                emit self->previewsChanged();
            }
            next();
        });
    });
}

std::optional<VistrelLink::Preview> VistrelLink::preview(const QString& outputID) const {
    if (!connected()) return std::nullopt;
    const auto it = previews_.find(outputID);
    if (it == previews_.end()) return std::nullopt;
    // A picture asked for before the last look landed shows what the screens showed before it.
    if (it->second.looks != looksLanded_) return std::nullopt;
    if (!eventsOpen_ && clock_.uptime() - it->second.arrived > timing_.previewFresh) return std::nullopt;
    return it->second;
}

std::optional<QByteArray> VistrelLink::previewJPEG(const QString& outputID) {
    if (auto p = preview(outputID)) return p->jpeg;
    if (!connected()) return std::nullopt;
    // Keeps the output wanted for 15 seconds, for callers that hold no watch: asked at uptime 100,
    // it runs out at 115. This call still returns nothing, so the caller has to ask again for the
    // picture.
    briefWatches_[outputID] = clock_.uptime() + briefWatchSeconds;
    previewWanted_.insert(outputID);
    updatePreviewer();
    return std::nullopt;
}

}  // namespace lumora
