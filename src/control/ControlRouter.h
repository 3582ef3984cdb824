#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QString>

#include "control/ControlResponse.h"
#include "control/HTTPRequest.h"
#include "control/PairingGuard.h"

namespace lumora {

class LumoraControlTarget;
class PairingAuthority;
class UptimeClock;

// Turns one complete request into one reply: checks the host, the control header and the bearer
// token, answers health and pairing itself and sends every other route to the target.
class ControlRouter {
public:
    ControlRouter(std::weak_ptr<LumoraControlTarget> target, std::shared_ptr<PairingAuthority> pairing, HostCheck hosts,
                  const UptimeClock& clock);

    // The reply, and whether a paired controller vouched for the peer: its token was good, or it
    // has just paired. The transport keeps room for such peers.
    struct Routed {
        ControlResponse response;
        bool byPairedPeer = false;
        bool operator==(const Routed&) const = default;
    };

    // `localAddress`: the address of this machine the request came in on, when known.
    ControlResponse route(const HTTPRequest& request, bool isLocal, const QString& peerAddress, const QString& localAddress = {});
    Routed answer(const HTTPRequest& request, bool isLocal, const QString& peerAddress, const QString& localAddress = {});

    static std::optional<QString> bearerToken(const QString& header);
    static std::map<QString, QString> queryItems(const QString& path);
    // Percent-encoding undone; nothing when a "%" is not followed by two hex digits or the result is not UTF-8.
    static std::optional<QString> percentDecoded(const QString& text);
    // A POST /look whose screens ask for a media search or name media by content hash.
    static bool asksForMediaWork(const HTTPRequest& request);
    // The application's version, and its "lumoraBuild" property; "?" for either when it is not text.
    static QString appVersion();
    static QString appBuild();

private:
    ControlResponse dispatch(const HTTPRequest& request, bool isLocal, const QString& peerAddress, const QString& localAddress,
                             bool& byPairedPeer);
    ControlResponse requestCode(const QJsonObject& body, const QString& peerAddress);
    ControlResponse pair(const QJsonObject& body, const QString& peerAddress);
    ControlResponse routeToTarget(LumoraControlTarget& target, const HTTPRequest& request, const QString& path,
                                  const QJsonObject& body, bool bodyIsObject);

    std::weak_ptr<LumoraControlTarget> target_;
    std::shared_ptr<PairingAuthority> pairing_;
    HostCheck hosts_;
    PairingGuard guard_;
};

}  // namespace lumora
