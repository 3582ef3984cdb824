#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "dmx/Bytes.h"

namespace lumora {

// The DEVICE_INFO parameter of an RDM device.
struct RDMDeviceInfo {
    uint16_t modelID = 0;
    uint16_t productCategory = 0;
    uint32_t softwareVersion = 0;
    int footprint = 0;
    int personality = 0;
    int personalityCount = 0;
    std::optional<int> startAddress;  // 1...512; absent when the device reports none
    int subDevices = 0;
    int sensors = 0;

    bool operator==(const RDMDeviceInfo&) const = default;

    // Nothing for fewer than 19 bytes; bytes after the nineteenth are ignored.
    static std::optional<RDMDeviceInfo> fromParameterData(ByteView data);

    // "Fixture", "Dimmer", … by the high byte of the product category; "Other" for the rest.
    QString categoryName() const;
};

}  // namespace lumora
