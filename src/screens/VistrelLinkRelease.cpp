/*
 * Looks up the newest Vistrel release, compares it with the connected app and asks that app to
 * update itself. releaseCheckDue fills release_ from the feed, availableUpdate sets it against the
 * version in health_, and requestUpdate sends the request and publishes its outcome in
 * updateRequest_. A failed lookup leaves the release found earlier in place.
 */
#include "screens/VistrelLink.h"

#include <utility>

#include <QPointer>

#include "dmx/UptimeClock.h"
#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"

namespace lumora {

// force skips the waiting time but not the check for a lookup under way, so two never overlap.
void VistrelLink::releaseCheckDue(bool force) {
    if (!releases_ || releaseCheck_ == ReleaseCheck::checking) return;
    const double now = clock_.uptime();
    if (!force && lastReleaseCheck_ && now - *lastReleaseCheck_ < timing_.releaseCheck) return;
    // Noted at the start, so a failed lookup also counts and the next unforced one waits the full
    // interval.
    lastReleaseCheck_ = now;
    assign(releaseCheck_, ReleaseCheck::checking, &VistrelLink::releaseCheckChanged);
    QPointer<VistrelLink> self(this);
    // The feed is not captured: it holds this answer until it comes, so the pair would keep each other.
    releases_->fetchLatest([self](std::optional<VistrelRelease> latest) {
        if (!self) return;
        if (!latest) return self->assign(self->releaseCheck_, ReleaseCheck::failed, &VistrelLink::releaseCheckChanged);
        if (self->release_ != latest)
            qCInfo(lcVistrel).noquote() << "Vistrel" << vistrel::peerText(latest->version) << "is the newest release";
        self->assign(self->release_, latest, &VistrelLink::releaseChanged);
        self->assign(self->releaseCheck_, ReleaseCheck::done, &VistrelLink::releaseCheckChanged);
    });
}

std::optional<VistrelRelease> VistrelLink::availableUpdate() const {
    if (!connected() || !release_ || !health_) return std::nullopt;
    // An app already at the newest version, or beyond it, gets no offer; the release is returned
    // only if the app is behind.
    if (versionAtLeast(health_->version, release_->version)) return std::nullopt;
    return release_;
}

void VistrelLink::requestUpdate() {
    if (!connected() || !client_) return;
    assign(updateRequest_, UpdateRequest{UpdateKind::asking, {}}, &VistrelLink::updateRequestChanged);
    QPointer<VistrelLink> self(this);
    auto client = client_;
    client->requestUpdateCheck([self, client](ScreensOutcome<ScreensDone> r) {
        // The link may have moved to another app meanwhile, and this answer says nothing about
        // that one.
        if (!self || !self->isCurrent(client)) return;
        if (r.ok()) {
            qCInfo(lcVistrel).noquote() << "asked Vistrel on" << (self->health_ ? vistrel::peerText(self->health_->host) : "?")
                                        << "to check for updates";
            return self->assign(self->updateRequest_, UpdateRequest{UpdateKind::asked, {}}, &VistrelLink::updateRequestChanged);
        }
        const ScreensFailure& f = r.failure();
        QString why = vistrel::peerText(f.message);
        // The need to pair is tested before the status, so it wins over a 404. Failures that are
        // neither show the peer's own message.
        if (f.needsPairing)
            why = QStringLiteral("Pair with Vistrel first.");
        else if (f.status == 404)
            why = QStringLiteral("This Vistrel is too old to update itself. Download the new one onto its computer from ") +
                  QString::fromLatin1(makerSite) + u'.';
        self->assign(self->updateRequest_, UpdateRequest{UpdateKind::failed, why}, &VistrelLink::updateRequestChanged);
    });
}

}  // namespace lumora
