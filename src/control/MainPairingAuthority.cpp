/*
 * Forwards pairing calls through a hop whose context is the pairing object itself. The lambdas may
 * capture arguments by reference because the hop returns or throws only once they have finished or
 * been withdrawn.
 */
#include "control/MainPairingAuthority.h"

#include "control/ControlPairing.h"

namespace lumora {

MainPairingAuthority::MainPairingAuthority(ControlPairing& pairing, std::chrono::milliseconds limit)
    : pairing_(pairing), hop_(&pairing, limit) {}

void MainPairingAuthority::requestCode(const QString& requestedBy) {
    // The time is read inside the hop, so waiting for the main thread doesn't age the code.
    hop_.run([&] { pairing_.newCode(requestedBy, Date::now()); });
}

std::variant<QString, PairingRefusal> MainPairingAuthority::pair(const QString& code, const QString& id, const QString& name) {
    return hop_.run([&] { return pairing_.pair(code, id, name, Date::now()); });
}

bool MainPairingAuthority::isAuthorized(const std::optional<QString>& token) {
    return hop_.run([&] { return pairing_.isAuthorized(token); });
}

}  // namespace lumora
