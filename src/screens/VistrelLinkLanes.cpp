/*
 * Sends the latest layout, look, tempo, sample points, facts and media keep list to Vistrel
 * through separate lanes. Each take method stores its value, marks the kind dirty and pumps its
 * lane; a lane has one request out at a time, so values that arrive meanwhile collapse into the
 * newest. When a request ends, true lets the lane go on to its next dirty kind, while false marks
 * the kind dirty again and stops the lane until something pumps it. requestFailed gives that
 * verdict for refusals, and generation_ keeps runs from an earlier connection from touching the
 * current lanes.
 */
#include "screens/VistrelLink.h"

#include <utility>

#include <QJsonArray>
#include <QPointer>

#include "dmx/UptimeClock.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"

namespace lumora {

namespace {

QString refusedWhat(VistrelLink::Kind kind) {
    switch (kind) {
    case VistrelLink::Kind::layout:
        return QStringLiteral("the screens' layout");
    case VistrelLink::Kind::look:
        return QStringLiteral("the backdrop");
    case VistrelLink::Kind::tempo:
        return QStringLiteral("the tempo");
    // Reached for samples: requestFailed handles keep, forget and info before it asks for this
    // text.
    default:
        return QStringLiteral("the sample points");
    }
}

}  // namespace

void VistrelLink::takeLayout(const ScreenLayout& layout) {
    latestLayout_ = layout;
    mark(Kind::layout);
    pump(Lane::state);
    updatePreviewer();
}

void VistrelLink::takeLook(const ScreenLook& look) {
    // Compared before latestLook_ is overwritten. Only the look's name goes into the facts, so
    // other changes to a look don't send them again.
    const bool factsDue = !latestLook_ || latestLook_->name != look.name;
    latestLook_ = look;
    const double now = clock_.uptime();
    // Records when each asset was last part of a live look.
    for (const ScreenLayer& layer : look.layers)
        if (layer.media.asset) lastLive_[*layer.media.asset] = now;
    mark(Kind::look);
    pump(Lane::state);
    if (factsDue) {
        mark(Kind::info);
        pump(Lane::info);
    }
    updateSampler();
}

void VistrelLink::takeSamples(const std::vector<ScreenSamplePoint>& points) {
    latestSamples_ = points;
    sampleIDs_.clear();
    for (const ScreenSamplePoint& p : points) sampleIDs_.insert(p.id);
    mark(Kind::samples);
    pump(Lane::samples);
    updateSampler();
}

void VistrelLink::takeTempo(const ScreenTempo& tempo) {
    latestTempo_ = tempo;
    mark(Kind::tempo);
    pump(Lane::tempo);
}

void VistrelLink::takePreload(const QStringList& hashes) {
    preloadList_ = hashes;
    preloadAhead();
}

void VistrelLink::takeKeep(const QStringList& hashes) {
    latestKeep_ = hashes;
    mark(Kind::keep);
    pump(Lane::keep);
}

void VistrelLink::forget(const QString& hash) {
    // A hash already waiting isn't queued twice, and text that isn't a media hash is dropped.
    if (!isMediaHash(hash) || forgetting_.contains(hash)) return;
    forgetting_.append(hash);
    mark(Kind::forget);
    pump(Lane::keep);
}

void VistrelLink::pump(Lane lane) {
    // Without a connection the kind simply stays dirty, so nothing is lost and a later pump sends
    // the value that is newest then.
    if (!connected() || !client_) return;
    if (pumping_.contains(lane) || !nextKind(lane)) return;
    pumping_.insert(lane);
    QPointer<VistrelLink> self(this);
    auto client = client_;
    const quint64 generation = generation_;
    // A task of its own, as the lanes' requests are: a pump never sends from inside its caller.
    later(0, [self, lane, client, generation] {
        if (self) self->runLane(lane, client, generation);
    });
}

// The order in each list is the priority: a waiting layout goes before a look, and a keep list
// before single removals.
std::optional<VistrelLink::Kind> VistrelLink::nextKind(Lane lane) const {
    auto first = [this](std::initializer_list<Kind> kinds) -> std::optional<Kind> {
        for (Kind k : kinds)
            if (dirty_.contains(k)) return k;
        return std::nullopt;
    };
    switch (lane) {
    case Lane::state:
        return first({Kind::layout, Kind::look});
    case Lane::tempo:
        return first({Kind::tempo});
    case Lane::samples:
        return first({Kind::samples});
    case Lane::info:
        return first({Kind::info});
    case Lane::keep:
        return first({Kind::keep, Kind::forget});
    }
    return std::nullopt;
}

void VistrelLink::runLane(Lane lane, std::shared_ptr<VistrelClient> client, quint64 generation) {
    // Checked again because the connection may have changed since the pump or the last reply.
    const auto kind = generation_ == generation && connected() && isCurrent(client) ? nextKind(lane) : std::nullopt;
    if (!kind) {
        // With another generation running, the lane's entry belongs to a newer run and must not be
        // erased here.
        if (generation_ == generation) pumping_.erase(lane);
        return;
    }
    // Cleared before sending, not after: a value taken while the request is out marks the kind
    // again and is sent next, where a later clear would wipe that mark.
    dirty_.erase(*kind);
    QPointer<VistrelLink> self(this);
    sendKind(*kind, client, [self, lane, client, generation, kind = *kind](bool goOn) {
        if (!self) return;
        if (goOn) return self->runLane(lane, client, generation);
        // The kind goes back to dirty even when the generation has moved on, so the next
        // connection still sends it.
        self->mark(kind);
        if (self->generation_ == generation) self->pumping_.erase(lane);
    });
}

// Reads the newest value at the time of sending. Having nothing to send counts as done(true), or
// the lane would stop before its other kinds.
void VistrelLink::sendKind(Kind kind, const std::shared_ptr<VistrelClient>& client, std::function<void(bool)> done) {
    QPointer<VistrelLink> self(this);
    // A refusal's verdict, or true for a request whose outcome is applied by `applied`.
    auto judge = [self, kind, client, done](const ScreensFailure& f) {
        if (self) done(self->requestFailed(f, kind, client));
    };
    switch (kind) {
    case Kind::layout: {
        if (!latestLayout_) return done(true);
        // Copied now, since latestLayout_ may hold a newer revision by the time the reply comes,
        // and that one hasn't been sent.
        const qint64 revision = latestLayout_->revision;
        client->sendJSON("PUT", QStringLiteral("/layout"), toJson(*latestLayout_),
                         [self, client, revision, done, judge](ScreensOutcome<QByteArray> r) {
                             if (!self) return;
                             if (!r.ok()) return judge(r.failure());
                             auto health = vistrel::readHealth(r.value());
                             if (!health.ok()) return judge(health.failure());
                             // The layout reached a client we no longer use, so the current one
                             // still needs it.
                             if (!self->isCurrent(client)) return done(false);
                             self->assign(self->health_, std::optional<VistrelHealth>(health.value()), &VistrelLink::healthChanged);
                             self->sentLayoutRevision_ = revision;
                             self->layoutLandedAt_ = self->clock_.uptime();
                             self->updatePreviewer();
                             done(true);
                         });
        return;
    }
    case Kind::look: {
        if (!latestLook_) return done(true);
        // A copy, because uploading the media can outlast this look; the copy is what the later
        // steps compare with and send.
        ScreenLook look = *latestLook_;
        sendLookMedia(look, client, [self, client, look, done, judge](std::optional<ScreensFailure> failed) {
            if (!self) return;
            if (failed) return judge(*failed);
            // A newer look arrived during the upload. The old one is skipped, and the lane goes on
            // to the newer one, or to a waiting layout first.
            if (!self->latestLook_ || *self->latestLook_ != look) {
                self->mark(Kind::look);
                return done(true);
            }
            client->sendLook(look, [self, client, look, done, judge](ScreensOutcome<ScreensClient::LookReply> r) {
                if (!self) return;
                if (!r.ok()) return judge(r.failure());
                if (!self->isCurrent(client)) return done(false);
                self->assign(self->health_, std::optional<VistrelHealth>(r.value().health), &VistrelLink::healthChanged);
                self->lookLanded();
                // Only hashes the look names: a peer's words never become a path of ours.
                std::vector<QString> missing;
                bool unsendable = false;
                for (const QString& hash : r.value().missingMedia) {
                    const bool named = std::any_of(look.layers.begin(), look.layers.end(), [&](const ScreenLayer& l) {
                        return l.media.asset == hash;
                    });
                    if (!named || !isMediaHash(hash)) {
                        unsendable = true;
                        continue;
                    }
                    // The reply may repeat a hash: A, A, B uploads A and B once each.
                    if (std::find(missing.begin(), missing.end(), hash) != missing.end()) continue;
                    // Vistrel says it lacks this file, which overrides our record that it has it.
                    self->knownMedia_.erase(hash);
                    missing.push_back(hash);
                }
                // The app lacks media of this look that no file of ours answers to: nothing is
                // sent for it, and the operator hears that the backdrop can't be shown.
                if (unsendable)
                    self->setProblemText(QStringLiteral(
                        "A backdrop names media that isn’t in the library any more, so Vistrel can’t show it."));
                // The look itself isn't sent again after this upload; only the missing files
                // follow it.
                self->uploadAll(missing, client, false, [self, done, judge](std::optional<ScreensFailure> failed) {
                    if (!self) return;
                    if (failed) return judge(*failed);
                    done(true);
                });
            });
        });
        return;
    }
    case Kind::tempo:
    case Kind::samples: {
        QJsonValue body;
        QString path;
        if (kind == Kind::tempo) {
            if (!latestTempo_) return done(true);
            body = toJson(*latestTempo_);
            path = QStringLiteral("/tempo");
        } else {
            if (!latestSamples_) return done(true);
            QJsonArray points;
            // An empty list still goes out, as an empty array, unlike the case where no samples
            // were ever taken.
            for (const ScreenSamplePoint& p : *latestSamples_) points.append(toJson(p));
            body = points;
            path = QStringLiteral("/samples");
        }
        client->sendJSON(kind == Kind::tempo ? "POST" : "PUT", path, body, [self, done, judge](ScreensOutcome<QByteArray> r) {
            if (!self) return;
            if (!r.ok()) return judge(r.failure());
            done(true);
        });
        return;
    }
    case Kind::info: {
        if (!latestLook_ || infoForgotten_) return done(true);
        // A version that refused the facts isn't asked again, but another version gets a new try.
        if (infoRefused_ && health_ && health_->version == *infoRefused_) return done(true);
        client->sendInfo(infoUpdate(), [self, client, done, judge](ScreensOutcome<ScreensDone> r) {
            if (!self) return;
            if (!r.ok()) return judge(r.failure());
            const bool same = self->isCurrent(client);
            // forgetInfo may have run while this request was out; stamping the time now would undo
            // its reset.
            if (same && !self->infoForgotten_) self->infoSentAt_ = self->clock_.uptime();
            done(same);
        });
        return;
    }
    case Kind::keep:
        return sendKeep(client, std::move(done));
    case Kind::forget:
        return sendForget(client, std::move(done));
    }
}

// Returns true when the lane may move on and the refused value is given up, and false when the
// value should stay dirty for a later try.
bool VistrelLink::requestFailed(const ScreensFailure& failure, Kind kind, const std::shared_ptr<VistrelClient>& client) {
    if (!isCurrent(client)) return false;
    if (failure.status == 0) {
        // No answer came, so a fresh monitor pass checks the connection now and not at its next
        // planned poll.
        if (started_) startMonitor();
        return false;
    }
    if (failure.needsPairing) {
        setStatus(Status::Kind::needsPairing);
        return false;
    }
    const std::optional<QString> version = health_ ? std::optional<QString>(health_->version) : std::nullopt;
    const QString message = vistrel::peerText(failure.message);
    if (kind == Kind::keep || kind == Kind::forget) {
        // Remembered apart from `keepRefused_`, which only a 404 sets: a 500 is logged once per version too.
        if (keepLoggedFor_ != version) {
            keepLoggedFor_ = version;
            qCInfo(lcVistrel).noquote() << "Vistrel" << versionText() << "didn't take the media keep list (" +
                                                                                QString::number(failure.status) + "):"
                                        << message;
        }
        // An empty string stands for an unknown version, which keeps it apart from nullopt,
        // meaning nothing was refused.
        if (failure.status == 404) keepRefused_ = version.value_or(QString());
        // Refused removals are dropped, or they would be sent again with the next one.
        if (kind == Kind::forget) forgetting_.clear();
        return true;
    }
    if (kind == Kind::info) {
        if (infoRefused_ != version.value_or(QString()))
            qCInfo(lcVistrel).noquote() << "Vistrel" << versionText() << "doesn't take facts for live text (" +
                                                                                QString::number(failure.status) + "):"
                                        << message;
        infoRefused_ = version.value_or(QString());
        return true;
    }
    // A status other than 400 turns down this one value and the connection stays. A 400 is taken
    // to mean that this version can't read our format, which ends the connection attempt until the
    // version changes.
    if (failure.status != 400) {
        setProblemText(QStringLiteral("Vistrel refused ") +
                       (kind == Kind::look ? QStringLiteral("the backdrop") : QStringLiteral("an update")) +
                       QStringLiteral(": ") + message);
        return true;
    }
    const QString shownVersion = version ? vistrel::peerText(*version) : QString();
    const QString text = QStringLiteral("Vistrel ") + shownVersion + QStringLiteral(" can’t read ") + refusedWhat(kind) +
                         QStringLiteral(" this Lumora sends (") + message + QStringLiteral("). Update the older of the two.");
    // checkHealth compares this version with each reply, so the refusal outlasts reconnects to the
    // same Vistrel.
    refused_ = Refusal{version.value_or(QString()), text};
    setProblem(text);
    return false;
}

// Acts only when the newest layout is the one that landed, since a newer one is already waiting to
// go. With a layoutSettle of 1 and a landing at 100, another revision reported at 100.5 is ignored
// as possibly outdated; at 102 the layout is sent again.
void VistrelLink::checkLayoutRevision(qint64 revision) {
    if (!latestLayout_ || !sentLayoutRevision_ || *sentLayoutRevision_ != latestLayout_->revision ||
        revision == *sentLayoutRevision_)
        return;
    if (clock_.uptime() - layoutLandedAt_ <= timing_.layoutSettle) return;
    sentLayoutRevision_.reset();
    mark(Kind::layout);
    pump(Lane::state);
}

}  // namespace lumora
