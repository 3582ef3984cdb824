/*
 * Finds Vistrel, connects to it and keeps watching it, while applying the settings that say where
 * to look. Each monitor pass runs from findBaseURL through connectTo to a health request, and the
 * outcome is a number of seconds to wait before the next pass. Raising monitorEpoch_ retires an
 * older loop, since its callbacks compare their own epoch and give up. checkHealth turns a good
 * reply into a connection and from there starts the heartbeat, the events and any resend that is
 * due. Setting changes go through applySettings, which drops the connection only when the place,
 * address or service name differs.
 */
#include "screens/VistrelLink.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "dmx/UptimeClock.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLauncher.h"
#include "screens/VistrelLog.h"
#include "screens/VistrelTokens.h"

namespace lumora {

namespace {

// "host:port", a host with a colon in brackets.
QString addressText(const QUrl& url) {
    // QUrl gives an IPv6 host without brackets, so host ::1 with port 8080 becomes [::1]:8080. A
    // URL without a port gets the default one.
    const QString host = url.host();
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return shown + u':' + QString::number(url.port(vistrel::defaultPort));
}

}  // namespace

void VistrelLink::setPlace(VistrelSettings::Place place) {
    VistrelSettings next = settings_;
    next.place = place;
    applySettings(next);
}

void VistrelLink::setStartWithLumora(bool on) {
    VistrelSettings next = settings_;
    next.startWithLumora = on;
    applySettings(next);
}

void VistrelLink::setPreloadMedia(bool on) {
    VistrelSettings next = settings_;
    next.preloadMedia = on;
    applySettings(next);
}

void VistrelLink::useAddress(const QString& typed) {
    VistrelSettings next = settings_;
    next.place = VistrelSettings::Place::otherMac;
    next.address = typed;
    // A remembered service name would make findBaseURL resolve that service and overwrite the
    // address just typed.
    next.serviceName.reset();
    applySettings(next);
}

// The edit works on a copy, because applySettings needs the old settings intact to see what
// changed.
void VistrelLink::applyEditedSettings(const std::function<void(VistrelSettings&)>& edit) {
    VistrelSettings next = settings_;
    edit(next);
    applySettings(next);
}

void VistrelLink::applySettings(const VistrelSettings& next) {
    if (next == settings_) return;
    // Worked out before settings_ is overwritten on the next step; afterwards the comparison would
    // find no difference.
    const bool reconnect =
        next.place != settings_.place || next.address != settings_.address || next.serviceName != settings_.serviceName;
    assign(settings_, next, &VistrelLink::settingsChanged);
    settingsStore_->save(settings_);
    updateBrowsing();
    if (reconnect) {
        qCInfo(lcVistrel).noquote() << "vistrel settings:" << QString::fromLatin1(json::enumToName(settings_.place, vistrelPlaceNames)) << vistrel::peerText(settings_.address);
        refused_.reset();
        // Must come before disconnectTo: forgetInfo needs the client and the connected status, and
        // returns without sending once either is gone.
        forgetInfo(0);
        disconnectTo(settings_.place != VistrelSettings::Place::off ? Status::Kind::connecting : Status::Kind::off);
        if (started_) {
            startAppIfWanted();
            startMonitor();
        }
        return;
    }
    // No reconnect is needed here, but startWithLumora may just have been turned on while Vistrel
    // isn't running.
    if (started_ && !connected()) startAppIfWanted();
    if (settings_.preloadMedia)
        preloadAhead();
    else
        stopPreloading();
}

void VistrelLink::setBrowsingRequested(bool requested) {
    browsingRequested_ = requested;
    updateBrowsing();
}

void VistrelLink::updateBrowsing() {
    if (!browser_) return;
    // Browsing is wanted when someone asked for it, or when a saved service name has to be matched
    // against found_. Neither counts before the link is started.
    const bool wanted = started_ && (browsingRequested_ || (settings_.place == VistrelSettings::Place::otherMac &&
                                                             settings_.serviceName.has_value()));
    if (wanted) {
        // An installed callback doubles as the mark that browsing is already under way, so
        // repeated calls don't start it again.
        if (browser_->hasOnChange()) return;
        QPointer<VistrelLink> self(this);
        browser_->setOnChange([self](const std::vector<VistrelServiceBrowser::Found>& list) {
            if (self) self->assign(self->found_, list, &VistrelLink::foundChanged);
        });
        browser_->start();
        return;
    }
    // Clearing the callback also resets that mark, and the emptied list keeps findBaseURL from
    // resolving services seen earlier.
    browser_->setOnChange({});
    browser_->stop();
    assign(found_, {}, &VistrelLink::foundChanged);
}

void VistrelLink::startApp(bool force) {
    if (settings_.place != VistrelSettings::Place::thisMac) return;
    if (!launcher_->isInstalled() || launcher_->isRunning()) return;
    const double now = clock_.uptime();
    // force skips only this cooldown, not the checks above. With a cooldown of 30, a launch at 100
    // blocks an unforced one at 120 and allows it at 130.
    if (!force && lastLaunch_ && now - *lastLaunch_ < timing_.launchCooldown) return;
    lastLaunch_ = now;
    assign(launchedAt_, std::optional<QDateTime>(QDateTime::currentDateTimeUtc()), &VistrelLink::launchedAtChanged);
    qCInfo(lcVistrel) << "starting Vistrel";
    launcher_->launch();
}

void VistrelLink::startAppIfWanted() {
    if (settings_.place == VistrelSettings::Place::thisMac && settings_.startWithLumora) startApp(false);
}

void VistrelLink::startMonitor() {
    // Starting again while a loop is running is fine: the old loop's health request may still be
    // answered, but its epoch no longer matches and its chain ends there.
    const quint64 epoch = ++monitorEpoch_;
    if (monitorSleep_) monitorSleep_->cancel();
    monitorRunning_ = true;
    // Begins as a task of its own, so a caller inside a reply never runs a pass within itself.
    monitorSleep_ = later(0, [this, epoch] { runMonitorPass(epoch); });
}

void VistrelLink::runMonitorPass(quint64 epoch) {
    QPointer<VistrelLink> self(this);
    monitorStep(epoch, [self, epoch](double wait) {
        if (!self || self->monitorEpoch_ != epoch) return;
        // The floor lets a step return 0 for "ask again right away" and still go through a timer,
        // not straight back into itself.
        self->monitorSleep_ = self->later(std::max(wait, 0.01), [self, epoch] {
            if (self && self->monitorEpoch_ == epoch) self->runMonitorPass(epoch);
        });
    });
}

double VistrelLink::growRetryWait() {
    // Grows by half each time up to retryMax: a first wait of 2 is followed by 3, then 4.5. Zero
    // means no wait has been used since the last reset.
    retryWait_ = retryWait_ == 0 ? timing_.retry : std::min(retryWait_ * 1.5, timing_.retryMax);
    return retryWait_;
}

// Calls next with the seconds to wait. When the epoch has moved on it returns without calling
// next, which is how a replaced loop dies out.
void VistrelLink::monitorStep(quint64 epoch, std::function<void(double)> next) {
    if (settings_.place == VistrelSettings::Place::off) {
        disconnectTo(Status::Kind::off);
        return next(timing_.health);
    }
    QPointer<VistrelLink> self(this);
    findBaseURL([self, epoch, next = std::move(next)](std::optional<QUrl> url) {
        if (!self || self->monitorEpoch_ != epoch) return;
        if (!url) {
            self->notFound(QStringLiteral("Type Vistrel’s address, or pick it from the ones found."));
            return next(self->growRetryWait());
        }
        auto asked = self->connectTo(*url);
        // Taken before the request leaves, so checkHealth can tell whether this reply could
        // already know of a layout that landed meanwhile.
        const double startedAt = self->clock_.uptime();
        asked->health([self, epoch, asked, startedAt, url = *url, next](ScreensOutcome<ScreensClient::HealthReply> r) {
            if (!self || self->monitorEpoch_ != epoch) return;
            // The client was replaced while the request was out, so the reply says nothing about
            // the current one; ask again at once.
            if (!self->isCurrent(asked)) return next(0);
            if (r.ok()) return next(self->checkHealth(r.value(), asked, startedAt));
            const ScreensFailure& f = r.failure();
            // A status other than 0 means something did answer at that address. It isn't counted
            // as a miss, and Vistrel isn't launched for it.
            if (f.status != 0) {
                const QString host = url.host().isEmpty() ? QStringLiteral("that address") : url.host();
                self->setProblem(QStringLiteral("Something at ") + host + QStringLiteral(" answered, but not as Vistrel does (") +
                                 vistrel::peerText(f.message) + QStringLiteral(")."));
                return next(self->timing_.retryMax);
            }
            ++self->misses_;
            // One lost reply while connected is forgiven and checked again within half a second. A
            // second miss before a good reply goes on to notFound.
            if (self->connected() && self->misses_ <= 1) return next(std::min(self->timing_.health, 0.5));
            self->notFound(f.message);
            self->startAppIfWanted();
            next(self->growRetryWait());
        });
    });
}

// done may run before this returns, or later when a service has to be resolved. Having no usable
// address is reported as nullopt.
void VistrelLink::findBaseURL(std::function<void(std::optional<QUrl>)> done) {
    switch (settings_.place) {
    case VistrelSettings::Place::thisMac:
        return done(thisMacURL_);
    case VistrelSettings::Place::off:
        return done(std::nullopt);
    case VistrelSettings::Place::otherMac:
        break;
    }
    const std::optional<QUrl> typed = VistrelSettings::urlForAddress(settings_.address);
    if (!settings_.serviceName) return done(typed);
    const auto service = std::find_if(found_.begin(), found_.end(),
                                      [&](const VistrelServiceBrowser::Found& f) { return f.name == *settings_.serviceName; });
    // While the service isn't in the found list, the saved address serves as the fallback.
    if (service == found_.end() || !browser_) return done(typed);
    const bool settled = status_.kind() == Status::Kind::connected || status_.kind() == Status::Kind::needsPairing;
    // Skips resolving on each pass while the present address keeps answering. A single miss makes
    // misses_ nonzero, and the next pass resolves anew in case the service has moved.
    if (baseURL_ && misses_ == 0 && settled && typed && *baseURL_ == *typed) return done(baseURL_);
    QPointer<VistrelLink> self(this);
    browser_->resolve(*service, 3, [self, done = std::move(done)](std::optional<QUrl> resolved) {
        if (!self) return;
        if (!resolved) return done(VistrelSettings::urlForAddress(self->settings_.address));
        const QString text = addressText(*resolved);
        if (text != self->settings_.address) {
            // Saved directly and not through applySettings, which would take the new address for a
            // user's change and tear down the connection being made. The saved text then serves as
            // the fallback when the service can't be resolved.
            VistrelSettings next = self->settings_;
            next.address = text;
            self->assign(self->settings_, next, &VistrelLink::settingsChanged);
            self->settingsStore_->save(self->settings_);
        }
        done(resolved);
    });
}

std::shared_ptr<VistrelClient> VistrelLink::connectTo(const QUrl& url) {
    // The same address keeps its client, with its token, and also keeps the grown retry wait,
    // which is reset further down only for a new client.
    if (client_ && client_->baseURL() == url) return client_;
    auto made = makeClient_(url);
    // A token goes only to the address it was paired at.
    if (health_)
        if (auto token = tokens_->token(health_->host, url)) made->setToken(token);
    stopEvents();
    retire(std::move(client_));
    client_ = made;
    assign(baseURL_, std::optional<QUrl>(url), &VistrelLink::baseURLChanged);
    retryWait_ = 0;
    // What was uploaded to the former address says nothing about the new one, so the record of
    // known media starts empty.
    knownMedia_.clear();
    assign(eventsOpen_, false, &VistrelLink::eventsOpenChanged);
    samples_->setLive(false, clock_.uptime());
    return made;
}

void VistrelLink::disconnectTo(Status status) {
    // Read before status is moved from on the next line.
    const bool clearsProblem = status.kind() == Status::Kind::off || status.kind() == Status::Kind::connecting;
    setStatus(std::move(status));
    // Moving out of client_ leaves it null, so replies still on their way no longer come from the
    // current client.
    retire(std::move(client_));
    assign(health_, std::optional<VistrelHealth>(), &VistrelLink::healthChanged);
    assign(isLocal_, false, &VistrelLink::isLocalChanged);
    assign(baseURL_, std::optional<QUrl>(), &VistrelLink::baseURLChanged);
    assign(claimProblem_, std::optional<QString>(), &VistrelLink::claimProblemChanged);
    // A fresh connection gets its own forgiven miss.
    misses_ = 0;
    if (clearsProblem) setProblemText(std::nullopt);
}

void VistrelLink::retire(std::shared_ptr<VistrelClient> client) {
    // Dropped from inside one of its own replies (a slot of ours acting on a change), the client
    // would be freed under the reply still being delivered: it lives until the next turn.
    if (client) later(0, [client = std::move(client)] {});
}

// Drops the health but keeps client_ and baseURL_, so the next pass asks through the same client
// and the retry wait goes on growing. Logged only on entering the state, not on each failed pass.
void VistrelLink::notFound(const QString& why) {
    if (status_.kind() != Status::Kind::notFound) qCInfo(lcVistrel).noquote() << "Vistrel not found:" << vistrel::peerText(why);
    setStatus(Status::Kind::notFound);
    assign(health_, std::optional<VistrelHealth>(), &VistrelLink::healthChanged);
    assign(isLocal_, false, &VistrelLink::isLocalChanged);
}

// Judges a reply in order: is it Vistrel, is it new enough, was this version refused before, and
// may we talk to it. Returns the seconds until the next poll, where 0 asks again at once.
double VistrelLink::checkHealth(const ScreensClient::HealthReply& reply, const std::shared_ptr<VistrelClient>& asked,
                                double startedAt) {
    misses_ = 0;
    const VistrelHealth& h = reply.health;
    if (h.app != QStringLiteral("Vistrel")) {
        setProblem(QStringLiteral("That’s ") + vistrel::peerText(h.app) + QStringLiteral(", not Vistrel."));
        return timing_.retryMax;
    }
    if (!versionAtLeast(h.version, QStringLiteral("0.1.0"))) {
        setProblem(QStringLiteral("Vistrel ") + vistrel::peerText(h.version) +
                   QStringLiteral(" is too old for this Lumora. Update it to 0.1.0 or newer."));
        return timing_.retryMax;
    }
    // requestFailed remembers the version that couldn't read our data. If 0.3.0 was refused, each
    // reply from 0.3.0 shows the same message without connecting; a reply from 0.3.1 clears the
    // refusal and goes on.
    if (refused_) {
        if (refused_->version == h.version) {
            setProblem(refused_->message);
            return timing_.retryMax;
        }
        refused_.reset();
    }
    // A changed version ends a pending update request. This has to precede the assignment of
    // health_, which holds the old version to compare with.
    if (health_ && health_->version != h.version && updateRequest_.kind != UpdateKind::idle)
        assign(updateRequest_, UpdateRequest{}, &VistrelLink::updateRequestChanged);
    assign(health_, std::optional<VistrelHealth>(h), &VistrelLink::healthChanged);
    assign(isLocal_, reply.local, &VistrelLink::isLocalChanged);
    // A local Vistrel counts as connected without a token; a remote one must report that it
    // accepted ours.
    if (reply.local || reply.authorized) {
        if (!connected()) didConnect();
        releaseCheckDue(false);
        // Detects a Vistrel that has lost our layout. If revision 7 landed at 100, a reply asked
        // for at 101 that reports 5 sends 7 again, while one asked for at 99 is ignored because it
        // may predate the landing. Clearing the sent revision keeps later polls from queuing it
        // again before it lands.
        if (latestLayout_ && sentLayoutRevision_ && *sentLayoutRevision_ == latestLayout_->revision &&
            startedAt > layoutLandedAt_ && h.layoutRevision != latestLayout_->revision) {
            sentLayoutRevision_.reset();
            mark(Kind::layout);
            pump(Lane::state);
        }
        // Called on each good reply because isLocal_ may have changed, which starts or stops the
        // heartbeat.
        updateHeartbeat();
        startEvents();
        if (latestLook_ && infoSentAt_ && clock_.uptime() - *infoSentAt_ >= timing_.infoRefresh) {
            mark(Kind::info);
            pump(Lane::info);
        }
        return eventsOpen_ ? timing_.healthWithEvents : timing_.health;
    }
    const std::optional<QString> stored = tokens_->token(h.host, asked->baseURL());
    // A stored token the client isn't using yet is set and tried at once. If it is already in use
    // and still not authorized, pairing is needed, so this can't loop on the same token.
    if (stored && asked->token() != stored) {
        asked->setToken(stored);
        return 0;
    }
    if (status_.kind() != Status::Kind::needsPairing)
        qCInfo(lcVistrel).noquote() << "Vistrel on" << vistrel::peerText(h.host) << "needs pairing";
    setStatus(Status::Kind::needsPairing);
    return timing_.health;
}

}  // namespace lumora
