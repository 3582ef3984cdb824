/*
 * Pairs the link with a Vistrel app and undoes the pairing. askForCode has the app show a code,
 * pair exchanges the entered code for a token kept in tokens_, and unpair removes that token.
 * Progress is published through pairing_, which ends up empty on success or failed with the peer's
 * message. If the link is started, the monitor is restarted after a token is gained or dropped.
 */
#include "screens/VistrelLink.h"

#include <utility>

#include <QPointer>

#include "screens/ScreensProtocol.h"
#include "screens/VistrelLog.h"
#include "screens/VistrelTokens.h"

namespace lumora {

void VistrelLink::askForCode() {
    if (!client_) return;
    assign(pairing_, Pairing{PairingKind::asking, {}}, &VistrelLink::pairingChanged);
    QPointer<VistrelLink> self(this);
    client_->requestPairing(QStringLiteral("Lumora on ") + hostName_, [self](ScreensOutcome<ScreensDone> r) {
        if (!self) return;
        const Pairing next = r.ok() ? Pairing{PairingKind::codeShowing, {}}
                                    : Pairing{PairingKind::failed, vistrel::peerText(r.failure().message)};
        self->assign(self->pairing_, next, &VistrelLink::pairingChanged);
    });
}

void VistrelLink::pair(const QString& code) {
    if (!client_) return;
    assign(pairing_, Pairing{PairingKind::pairing, {}}, &VistrelLink::pairingChanged);
    QPointer<VistrelLink> self(this);
    // Held for the whole request, because client_ may be replaced before the answer comes.
    auto client = client_;
    client->pair(code, settings_.clientID, QStringLiteral("Lumora on ") + hostName_, [self, client](ScreensOutcome<QString> r) {
        if (!self) return;
        if (!r.ok()) {
            self->assign(self->pairing_, Pairing{PairingKind::failed, vistrel::peerText(r.failure().message)},
                         &VistrelLink::pairingChanged);
            return;
        }
        // Filed under the app this client paired with, never under one the link moved to meanwhile.
        QString key = client->baseURL().host();
        // The host from health wins, then the host in the URL, then a fixed name, so the key is
        // never empty. unpair removes by the health host, so a token filed under another key
        // wouldn't be found there.
        if (self->isCurrent(client) && self->health_) key = self->health_->host;
        if (key.isEmpty()) key = QStringLiteral("Vistrel");
        self->tokens_->save(r.value(), key, client->baseURL());
        qCInfo(lcVistrel).noquote() << "paired with Vistrel on" << vistrel::peerText(key);
        self->assign(self->pairing_, Pairing{}, &VistrelLink::pairingChanged);
        if (self->started_) self->startMonitor();
    });
}

void VistrelLink::cancelPairing() { assign(pairing_, Pairing{}, &VistrelLink::pairingChanged); }

void VistrelLink::unpair() {
    // Without health there is no host name to find the token by.
    if (!health_) return;
    tokens_->remove(health_->host);
    if (client_) client_->setToken(std::nullopt);
    if (started_) startMonitor();
}

}  // namespace lumora
