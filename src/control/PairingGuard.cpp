/*
 * Limits how often a peer may ask for or try pairing codes, and checks that a request names this
 * machine. A caller asks for admission first, then reports a wrong code or a success, which sets
 * how long later attempts must wait. The peer table is shared under one mutex, and refusals are
 * given as the seconds left. The host check works apart from this, on a list of names fixed when
 * it is built.
 */
#include "control/PairingGuard.h"

#include <algorithm>
#include <cmath>

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QUrl>

#include "control/ControlLog.h"
#include "dmx/UptimeClock.h"

namespace lumora {

PairingGuard::PairingGuard(const UptimeClock& clock) : clock_(clock) {}

// Call with the mutex held, and use the reference only under it. Forgetting comes first, so the
// entry returned can't be the one erased; a forgotten peer starts again with no strikes.
PairingGuard::Peer& PairingGuard::peerAt(const QString& peer, double now) {
    forgetQuietPeers(now);
    return peers_[peer];
}

void PairingGuard::forgetQuietPeers(double now) {
    for (auto it = peers_.begin(); it != peers_.end();) {
        Peer& p = it->second;
        // Times are appended in order, so the oldest is in front and trimming can stop at the
        // first recent one.
        for (auto* times : {&p.codeRequests, &p.wrongCodes})
            while (!times->empty() && times->front() <= now - windowSeconds) times->pop_front();
        // Strikes are kept while a wait runs and for a window after it.
        const bool quiet = p.codeRequests.empty() && p.wrongCodes.empty() && p.blockedUntil + windowSeconds <= now;
        it = quiet ? peers_.erase(it) : std::next(it);
    }
}

std::optional<double> PairingGuard::admitCodeRequest(const QString& peer) {
    std::lock_guard lock(mutex_);
    const double now = clock_.uptime();
    Peer& p = peerAt(peer, now);
    if (p.blockedUntil > now) return p.blockedUntil - now;
    if (int(p.codeRequests.size()) >= codeRequestsPerWindow) {
        qCWarning(lcControl, "pairing code refused to %s: too many requests", qUtf8Printable(peer));
        return p.codeRequests.front() + windowSeconds - now;
    }
    // Only admitted requests are counted, so asking again while refused doesn't lengthen the wait.
    p.codeRequests.push_back(now);
    return std::nullopt;
}

std::optional<double> PairingGuard::admitPairAttempt(const QString& peer) {
    std::lock_guard lock(mutex_);
    const double now = clock_.uptime();
    Peer& p = peerAt(peer, now);
    if (p.blockedUntil > now) {
        qCWarning(lcControl, "pairing refused to %s: waiting after wrong codes", qUtf8Printable(peer));
        return p.blockedUntil - now;
    }
    return std::nullopt;
}

void PairingGuard::noteWrongCode(const QString& peer) {
    std::lock_guard lock(mutex_);
    const double now = clock_.uptime();
    Peer& p = peerAt(peer, now);
    p.wrongCodes.push_back(now);
    qCWarning(lcControl, "wrong pairing code from %s", qUtf8Printable(peer));
    if (int(p.wrongCodes.size()) < wrongCodesBeforeWait) return;
    // Each strike doubles the wait: strikes 0, 1 and 2 give 1, 2 and 4 times the first wait, up to
    // the longest. Capping the exponent keeps the power bounded.
    const double wait = std::min(longestWaitSeconds, firstWaitSeconds * std::pow(2.0, std::min(p.strikes, 16)));
    p.blockedUntil = now + wait;
    ++p.strikes;
    // Starts a fresh count, so the next wait takes a full set of wrong codes again.
    p.wrongCodes.clear();
}

void PairingGuard::notePaired(const QString& peer) {
    std::lock_guard lock(mutex_);
    const double now = clock_.uptime();
    Peer& p = peerAt(peer, now);
    p.wrongCodes.clear();
    p.strikes = 0;
}

HostCheck::HostCheck(const QStringList& names) {
    for (const QString& n : names) names_ << n.toLower();
}

HostCheck HostCheck::forThisMachine() {
    QStringList names;
    const QString host = QHostInfo::localHostName().toLower();
    if (!host.isEmpty()) names << host << host.section(u'.', 0, 0) + QStringLiteral(".local");
    const QString domain = QHostInfo::localDomainName().toLower();
    if (!host.isEmpty() && !domain.isEmpty()) names << host + u'.' + domain;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        QHostAddress plain = a;
        // Link-local IPv6 addresses carry an interface scope; it is dropped here and in allowsName
        // so that both sides compare alike.
        plain.setScopeId({});
        names << plain.toString();
    }
    return HostCheck(names);
}

bool HostCheck::allowsName(QString name, const QString& localAddress) const {
    name = name.toLower();
    // A fully qualified name may end in a dot: "localhost." is taken as "localhost".
    if (name.endsWith(u'.')) name.chop(1);
    if (name.isEmpty()) return false;
    if (name == QLatin1String("localhost")) return true;
    QHostAddress address;
    if (address.setAddress(name)) {
        if (address.isLoopback()) return true;
        address.setScopeId({});
        QHostAddress local(localAddress);
        local.setScopeId({});
        if (!local.isNull() && (local == address || local.toString() == address.toString())) return true;
        // Looks up the address as Qt writes it, so another spelling of the same IPv6 address still
        // matches.
        return names_.contains(address.toString());
    }
    return names_.contains(name);
}

bool HostCheck::allowsHost(const QString& hostHeader, const QString& localAddress) const {
    QString host = hostHeader.trimmed();
    // An IPv6 literal stands in brackets: "[::1]:8080" gives "::1", and only a port may follow the
    // bracket.
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0) return false;
        const QString rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) return false;
        return allowsName(host.mid(1, close - 1), localAddress);
    }
    // A single colon sets off a port; several mean a bare IPv6 address, which must stay whole.
    if (host.count(u':') == 1) host = host.section(u':', 0, 0);
    return allowsName(host, localAddress);
}

bool HostCheck::allowsOrigin(const QString& origin, const QString& localAddress) const {
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    // An origin of "null" has no host and is refused here; scheme and port play no part.
    if (!url.isValid() || url.host().isEmpty()) return false;
    return allowsName(url.host(), localAddress);
}

}  // namespace lumora
