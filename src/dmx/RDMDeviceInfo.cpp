/*
 * Decodes the big-endian bytes of a DEVICE_INFO reply into numbers and names the product category
 * from its high byte.
 */
#include "dmx/RDMDeviceInfo.h"

namespace lumora {

std::optional<RDMDeviceInfo> RDMDeviceInfo::fromParameterData(ByteView d) {
    // The last byte read is d[18], so this one check covers each index below.
    if (d.size() < 19) return std::nullopt;
    const auto be16 = [&](size_t i) { return uint16_t(d[i] << 8 | d[i + 1]); };
    RDMDeviceInfo info;
    info.modelID = be16(2);
    info.productCategory = be16(4);
    // The high half is widened before the shift: 0x0102 and 0x0304 give 0x01020304.
    info.softwareVersion = uint32_t(be16(6)) << 16 | be16(8);
    info.footprint = be16(10);
    info.personality = d[12];
    info.personalityCount = d[13];
    const int start = be16(14);
    // A value outside 1 to 512, such as 0 or 0xFFFF, leaves startAddress empty.
    if (start >= 1 && start <= 512) info.startAddress = start;
    info.subDevices = be16(16);
    info.sensors = d[18];
    return info;
}

QString RDMDeviceInfo::categoryName() const {
    // For example, category 0x0501 shifts down to 0x05 and reads "Dimmer".
    switch (productCategory >> 8) {
    case 0x01: return QStringLiteral("Fixture");
    case 0x02: return QStringLiteral("Fixture accessory");
    case 0x03: return QStringLiteral("Projector");
    case 0x04: return QStringLiteral("Atmospheric");
    case 0x05: return QStringLiteral("Dimmer");
    case 0x06: return QStringLiteral("Power");
    case 0x07: return QStringLiteral("Scenic");
    case 0x08: return QStringLiteral("Data");
    case 0x09: return QStringLiteral("A/V");
    case 0x0A: return QStringLiteral("Monitor");
    case 0x70: return QStringLiteral("Control");
    case 0x71: return QStringLiteral("Test");
    default: return QStringLiteral("Other");
    }
}

}  // namespace lumora
