#pragma once

#include "control/MainThreadHop.h"
#include "control/PairingAuthority.h"

namespace lumora {

class ControlPairing;

// The pairing the control server is given: every operation runs on the main thread, where
// ControlPairing lives, with a bounded wait.
class MainPairingAuthority : public PairingAuthority {
public:
    MainPairingAuthority(ControlPairing& pairing, std::chrono::milliseconds limit);

    void requestCode(const QString& requestedBy) override;
    std::variant<QString, PairingRefusal> pair(const QString& code, const QString& id, const QString& name) override;
    bool isAuthorized(const std::optional<QString>& token) override;

private:
    ControlPairing& pairing_;
    MainThreadHop hop_;
};

}  // namespace lumora
