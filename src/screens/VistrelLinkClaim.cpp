/*
 * Keeps a claim on a local Vistrel alive by posting to /claim over and over, withdraws it at quit,
 * and builds or empties the facts sent to /info. The heartbeat is a chain, not a repeating timer:
 * each pass sends a claim, and the end of that claim schedules the next pass. An epoch counter,
 * raised on start and on stop, makes callbacks left over from an earlier chain do nothing. A
 * successful claim sets lastClaim_, which letGoAtQuit reads to decide whether there is anything to
 * withdraw.
 */
#include "screens/VistrelLink.h"

#include <utility>

#include <QPointer>

#include "model/screens/VistrelHealth.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"

namespace lumora {

namespace {

QJsonValue claimBody(const QString& hostName) {
    VistrelClaim c;
    c.app = ScreenSource::lumora;
    c.host = hostName;
    return toJson(c);
}

}  // namespace

void VistrelLink::updateHeartbeat() {
    if (connected() && isLocal_) {
        // checkHealth calls this after each good reply, so a running chain must be left alone or
        // every poll would restart it and claim at once.
        if (heartbeatRunning_) return;
        heartbeatRunning_ = true;
        const quint64 epoch = ++heartbeatEpoch_;
        heartbeat_ = later(0, [this, epoch] { heartbeatPass(epoch); });
        return;
    }
    stopHeartbeat();
    assign(claimProblem_, std::optional<QString>(), &VistrelLink::claimProblemChanged);
}

void VistrelLink::stopHeartbeat() {
    // Cancelling the timer doesn't stop a claim still awaiting its reply; the raised epoch keeps
    // that reply from scheduling another pass.
    ++heartbeatEpoch_;
    heartbeatRunning_ = false;
    if (heartbeat_) heartbeat_->cancel();
    heartbeat_.reset();
}

void VistrelLink::heartbeatPass(quint64 epoch) {
    QPointer<VistrelLink> self(this);
    claim([self, epoch] {
        if (!self || self->heartbeatEpoch_ != epoch) return;
        self->heartbeat_ = self->later(self->timing_.heartbeat, [self, epoch] {
            if (self && self->heartbeatEpoch_ == epoch) self->heartbeatPass(epoch);
        });
    });
}

void VistrelLink::claim(std::function<void()> done) {
    // done runs here too, so a heartbeat that finds no connection still schedules its next pass.
    if (!client_ || !connected()) return done();
    QPointer<VistrelLink> self(this);
    auto client = client_;
    client->sendJSON("POST", QStringLiteral("/claim"), claimBody(hostName_), [self, client, done](ScreensOutcome<QByteArray> r) {
        if (!self) return;
        std::optional<ScreensFailure> failed;
        std::optional<VistrelHealth> health;
        if (!r.ok()) {
            failed = r.failure();
        } else {
            auto read = vistrel::readHealth(r.value());
            if (read.ok())
                health = read.value();
            else
                failed = read.failure();
        }
        if (!self->isCurrent(client)) return done();
        if (health) {
            self->assign(self->health_, health, &VistrelLink::healthChanged);
            self->assign(self->lastClaim_, std::optional<QDateTime>(QDateTime::currentDateTimeUtc()), &VistrelLink::lastClaimChanged);
            self->assign(self->claimProblem_, std::optional<QString>(), &VistrelLink::claimProblemChanged);
        } else if (failed->status != 0) {
            // Status 0 means no answer came at all, so it skips this branch and leaves the problem
            // text as it was.
            const QString message = vistrel::peerText(failed->message);
            if (self->claimProblem_ != message) qCCritical(lcVistrel).noquote() << "claim refused:" << message;
            self->assign(self->claimProblem_, std::optional<QString>(message), &VistrelLink::claimProblemChanged);
        }
        done();
    });
}

void VistrelLink::letGoAtQuit(double wait) {
    if (!client_ || !isLocal_ || !lastClaim_) return;
    // Stopped before the DELETE, so that no later pass claims again.
    stopHeartbeat();
    client_->sendAndWait("DELETE", QStringLiteral("/claim"), claimBody(hostName_), wait);
    assign(lastClaim_, std::optional<QDateTime>(), &VistrelLink::lastClaimChanged);
}

ScreenInfoUpdate VistrelLink::infoUpdate() const {
    ScreenInfoUpdate u;
    u.source = QStringLiteral("lumora");
    u.replace = true;
    if (latestLook_ && latestLook_->name && !latestLook_->name->isEmpty())
        u.values[QStringLiteral("lumora.look")] = ScreenInfoValue::ofText(*latestLook_->name);
    return u;
}

void VistrelLink::forgetInfo(double wait) {
    if (!client_ || !connected() || infoForgotten_ || (!infoSentAt_ && !pumping_.contains(Lane::info))) return;
    // Set before sending: an info request still waiting in its lane sees the flag in sendKind and
    // sends nothing, so it can't refill what is emptied here.
    infoForgotten_ = true;
    infoSentAt_.reset();
    ScreenInfoUpdate empty;
    empty.source = QStringLiteral("lumora");
    empty.replace = true;
    client_->sendAndWait("PUT", QStringLiteral("/info"), toJson(empty), wait);
}

}  // namespace lumora
