#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include <QString>
#include <QStringList>

namespace lumora {

class UptimeClock;

// Limits how often one peer address may ask for codes and send wrong ones, so that the codes
// cannot be searched: a few codes per ten minutes, and a growing wait after every five wrong codes.
class PairingGuard {
public:
    explicit PairingGuard(const UptimeClock& clock);

    // Each answers the seconds the peer must wait, or nothing when the attempt may go on (and is counted).
    std::optional<double> admitCodeRequest(const QString& peer);
    std::optional<double> admitPairAttempt(const QString& peer);
    void noteWrongCode(const QString& peer);
    void notePaired(const QString& peer);

    static constexpr double windowSeconds = 600;
    static constexpr int codeRequestsPerWindow = 3;
    static constexpr int wrongCodesBeforeWait = 5;
    static constexpr double firstWaitSeconds = 60;
    static constexpr double longestWaitSeconds = 3600;

private:
    struct Peer {
        std::deque<double> codeRequests;
        std::deque<double> wrongCodes;
        double blockedUntil = 0;
        int strikes = 0;
    };
    Peer& peerAt(const QString& peer, double now);
    void forgetQuietPeers(double now);

    const UptimeClock& clock_;
    std::mutex mutex_;
    std::map<QString, Peer> peers_;
};

// Which Host and Origin headers name this machine; others are refused, so that a web page cannot
// reach the console through a name that resolves to it.
class HostCheck {
public:
    // Loopback literals and "localhost" always; `names` adds the machine's names and addresses.
    explicit HostCheck(const QStringList& names = {});
    static HostCheck forThisMachine();

    // `localAddress` is the address the request came in on: the machine's own even when its
    // addresses have changed since the check was made.
    bool allowsHost(const QString& hostHeader, const QString& localAddress = {}) const;
    bool allowsOrigin(const QString& origin, const QString& localAddress = {}) const;

private:
    bool allowsName(QString name, const QString& localAddress) const;
    QStringList names_;
};

}  // namespace lumora
