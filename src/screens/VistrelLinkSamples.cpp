/*
 * Brings live colour samples and pushed events from the app into the link. While the events socket
 * is open, samples, health, layout and preview changes arrive through handleEvent; while it is
 * closed, pollSamples asks for samples at a steady pace. updateSampler decides from the latest
 * look and sample points how long samples are needed, and keeps that in sampleUntil_. The sampler
 * and the events each have an epoch, raised on stop, so answers to a stopped run are ignored.
 */
#include "screens/VistrelLink.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPointer>

#include "dmx/UptimeClock.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"

namespace lumora {

// While there are points and the look has an image, video or input layer, sampleUntil_ is
// infinite. When that need ends, it becomes a deadline that covers the fade: at uptime 200 with a
// fade of 3 and a linger of 1, it is 204.
void VistrelLink::updateSampler() {
    const bool anyPoints = latestSamples_ && !latestSamples_->empty();
    const bool lookNeeds = latestLook_ && std::any_of(latestLook_->layers.begin(), latestLook_->layers.end(), [](const ScreenLayer& l) {
                               return l.media.kind == ScreenMedia::Kind::image || l.media.kind == ScreenMedia::Kind::video ||
                                      l.media.kind == ScreenMedia::Kind::input;
                           });
    if (anyPoints && lookNeeds) {
        sampleUntil_ = std::numeric_limits<double>::infinity();
    } else {
        // Only the change from infinite sets the deadline, so later calls don't push it back.
        if (sampleUntil_ == std::numeric_limits<double>::infinity())
            sampleUntil_ = clock_.uptime() + (latestLook_ ? latestLook_->fade : 0) + timing_.sampleLinger;
        if (!anyPoints) sampleUntil_ = -std::numeric_limits<double>::infinity();
    }
    if (samplerRunning_ || !shouldPollSamples()) return;
    samplerRunning_ = true;
    const quint64 epoch = ++samplerEpoch_;
    const quint64 generation = generation_;
    samplerSleep_ = later(0, [this, epoch, generation] { pollSamples(epoch, generation); });
}

bool VistrelLink::shouldPollSamples() const {
    return connected() && !eventsOpen_ && latestSamples_ && !latestSamples_->empty() && clock_.uptime() < sampleUntil_;
}

// True for pushed samples as well as polled ones, unlike shouldPollSamples, which is false while
// events are open.
bool VistrelLink::samplesFlowing() const {
    if (samplerRunning_) return true;
    return connected() && eventsOpen_ && latestSamples_ && !latestSamples_->empty() && clock_.uptime() < sampleUntil_;
}

void VistrelLink::stopSampler() {
    ++samplerEpoch_;
    samplerRunning_ = false;
    if (samplerSleep_) samplerSleep_->cancel();
    samplerSleep_.reset();
}

void VistrelLink::pollSamples(quint64 epoch, quint64 generation) {
    if (samplerEpoch_ != epoch) return;
    if (generation_ != generation || !shouldPollSamples() || !client_) {
        // Only a pass of the current generation clears the flag.
        if (generation_ == generation) samplerRunning_ = false;
        return;
    }
    const double t0 = clock_.uptime();
    QPointer<VistrelLink> self(this);
    client_->send("GET", QStringLiteral("/samples"), [self, epoch, generation, t0](ScreensOutcome<QByteArray> r) {
        if (!self || self->samplerEpoch_ != epoch) return;
        if (r.ok() && self->generation_ == generation) {
            auto read = vistrel::readSamples(r.value());
            if (read.ok()) self->storeSamples(read.value());
        }
        // The time the request took is taken off the pause, with a floor of 5 ms. With
        // timing_.samples at 0.04, an answer after 0.03 leaves a wait of 0.01, and one after 0.05
        // waits 0.005. A failed request keeps the same pace.
        const double wait = std::max(self->timing_.samples - (self->clock_.uptime() - t0), 0.005);
        self->samplerSleep_ = self->later(wait, [self, epoch, generation] {
            if (self) self->pollSamples(epoch, generation);
        });
    });
}

void VistrelLink::storeSamples(const std::vector<ScreenSample>& samples) {
    // Only points this console asked for: the app can't make the buffer grow at will.
    const bool allAsked =
        std::all_of(samples.begin(), samples.end(), [&](const ScreenSample& s) { return sampleIDs_.contains(s.id); });
    // The usual case passes the list on without copying it; otherwise just the asked points are
    // kept, and if none remain nothing is stored.
    if (allAsked) return samples_->store(samples, clock_.uptime());
    std::vector<ScreenSample> kept;
    for (const ScreenSample& s : samples)
        if (sampleIDs_.contains(s.id)) kept.push_back(s);
    if (!kept.empty()) samples_->store(kept, clock_.uptime());
}

void VistrelLink::addPreviewWanted(const std::vector<QString>& outputs) {
    // Only outputs of the layout sent: the app can't make the set grow at will.
    if (!latestLayout_) return;
    for (const QString& id : outputs)
        if (std::any_of(latestLayout_->outputs.begin(), latestLayout_->outputs.end(), [&](const ScreenOutput& o) { return o.id == id; }))
            previewWanted_.insert(id);
}

void VistrelLink::startEvents() {
    if (eventsRunning_ || !connected() || !client_ || !health_) return;
    // This app version has answered that it has no events socket, so it isn't tried again until
    // the version changes.
    if (eventsRefused_ && *eventsRefused_ == health_->version) return;
    eventsRunning_ = true;
    const quint64 epoch = ++eventsEpoch_;
    const quint64 generation = generation_;
    // Remembered from the start, because health_ may change before a refusal arrives, and the
    // refusal belongs to this version.
    const QString version = health_->version;
    QPointer<VistrelLink> self(this);
    auto client = client_;
    ScreensEvents::Timing t;
    t.retry = timing_.retry;
    t.retryMax = timing_.retryMax;
    t.ping = timing_.eventsPing;
    client->openEvents(t, [self, epoch, generation, client, version](const ScreensEvents::Update& u) {
        if (!self || self->eventsEpoch_ != epoch || self->generation_ != generation || !self->isCurrent(client)) return;
        self->handleEvent(u, version);
    });
}

void VistrelLink::stopEvents() {
    // Raised before closing, so an update caused by the close itself no longer reaches
    // handleEvent.
    ++eventsEpoch_;
    if (eventsRunning_ && client_) client_->closeEvents();
    eventsRunning_ = false;
}

void VistrelLink::handleEvent(const ScreensEvents::Update& update, const QString& version) {
    using UK = ScreensEvents::Update::Kind;
    if (update.kind == UK::opened) {
        qCInfo(lcVistrel) << "Vistrel's events are open: colours and health come pushed";
        assign(eventsOpen_, true, &VistrelLink::eventsOpenChanged);
        samples_->setLive(true, clock_.uptime());
        stopSampler();
        const std::set<QString> wanted = wantedPreviewOutputs();
        // From now on previewPass fetches marked outputs only, so all wanted ones are marked once
        // to get a first picture.
        previewWanted_ = wanted;
        if (latestLook_) {
            mark(Kind::info);
            pump(Lane::info);
        }
        return;
    }
    if (update.kind == UK::closed) {
        // Read before the assignment below: a socket that was open and dropped restarts the
        // monitor, while one that never opened and got a 404 marks the version as refused.
        const bool wasOpen = eventsOpen_;
        assign(eventsOpen_, false, &VistrelLink::eventsOpenChanged);
        samples_->setLive(false, clock_.uptime());
        restampPreviews();
        if ((wasOpen || update.failure.needsPairing) && started_) startMonitor();
        if (!wasOpen && update.failure.status == 404) {
            qCInfo(lcVistrel).noquote() << "Vistrel" << vistrel::peerText(version) << "has no events socket; asking for colours instead";
            eventsRefused_ = version;
            stopEvents();
        }
        // Both rely on eventsOpen_ being false by now: polling can start again, and preview passes
        // go back to asking for all wanted outputs.
        updateSampler();
        updatePreviewer();
        return;
    }
    if (!update.event) return;
    const auto& value = update.event->value;
    if (const auto* s = std::get_if<VistrelEvent::Samples>(&value)) {
        storeSamples(s->samples);
    } else if (const auto* h = std::get_if<VistrelEvent::Health>(&value)) {
        // Health is taken over only from the same app, version and host. If one of them differs,
        // the pushed value is not stored and the monitor starts again instead.
        if (health_ && health_->app == h->health.app && health_->version == h->health.version && health_->host == h->health.host) {
            assign(health_, std::optional<VistrelHealth>(h->health), &VistrelLink::healthChanged);
            checkLayoutRevision(h->health.layoutRevision);
        } else if (started_) {
            startMonitor();
        }
    } else if (const auto* l = std::get_if<VistrelEvent::Layout>(&value)) {
        checkLayoutRevision(l->revision);
    } else if (const auto* p = std::get_if<VistrelEvent::Preview>(&value)) {
        // This only marks the outputs. A loop already running picks them up on its next pass, and
        // updatePreviewer starts one if none is running.
        addPreviewWanted(p->outputs);
        updatePreviewer();
    }
}

}  // namespace lumora
