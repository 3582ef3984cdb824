#pragma once

#include <optional>
#include <variant>

#include <QString>

namespace lumora {

enum class PairingRefusal { noCode, wrongCode, expired };

// What the control server knows of pairing. Operations may throw ControlNotReady when their hop
// to the main thread runs out of time.
class PairingAuthority {
public:
    virtual ~PairingAuthority() = default;
    virtual void requestCode(const QString& requestedBy) = 0;
    // The new token, or why not.
    virtual std::variant<QString, PairingRefusal> pair(const QString& code, const QString& id, const QString& name) = 0;
    virtual bool isAuthorized(const std::optional<QString>& token) = 0;
};

}  // namespace lumora
