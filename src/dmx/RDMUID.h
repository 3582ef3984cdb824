#pragma once

#include <compare>
#include <cstdint>
#include <optional>

#include <QJsonValue>
#include <QString>

#include "dmx/Bytes.h"

namespace lumora {

class SettingsStore;

// An RDM device identity: ESTA manufacturer id and device number.
struct RDMUID {
    uint16_t manufacturer = 0;
    uint32_t device = 0;

    auto operator<=>(const RDMUID&) const = default;

    // "%04X:%08X", for example 7FF0:0000002A.
    QString text() const;
    // The text form back, four and eight hex digits around a colon; anything else is nothing.
    static std::optional<RDMUID> fromText(const QString& text);

    // FFFF:FFFFFFFF, every device.
    static constexpr RDMUID broadcast() { return {0xFFFF, 0xFFFFFFFF}; }

    // The console's own UID: manufacturer 0x7FF0 and a device number drawn once and kept under
    // `rdmControllerDeviceID` in the given user defaults.
    static RDMUID controller(SettingsStore& defaults);

    // Six bytes, both numbers big-endian.
    void appendTo(Bytes& out) const;
    static RDMUID read(const uint8_t* sixBytes);
};

QJsonValue toJson(const RDMUID& uid);
RDMUID rdmUIDFromJson(const QJsonValue& v);

}  // namespace lumora
