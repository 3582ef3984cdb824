/*
 * Builds and parses sACN data packets: a 126-byte header that ends with the start code, then up to
 * 512 slot values. Three nested layers begin at offsets 16, 38 and 115, each with a
 * flags-and-length field that reaches to the end of the packet. The writer clamps values that are
 * out of range, while the parser rejects the packet.
 */
#include "dmx/SACN.h"

#include <algorithm>
#include <cstring>

#include "dmx/WireText.h"

namespace lumora::SACN {

namespace {

constexpr uint8_t kPacketID[12] = {0x41, 0x53, 0x43, 0x2D, 0x45, 0x31, 0x2E, 0x31, 0x37, 0x00, 0x00, 0x00};

void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
// A full packet has 638 bytes, so the layer at 16 is 622 long and its field is 0x726E.
void putFlagsAndLength(uint8_t* p, size_t length) { put16(p, uint16_t(0x7000 | (length & 0x0FFF))); }
void put32(uint8_t* p, uint32_t v) {
    put16(p, uint16_t(v >> 16));
    put16(p + 2, uint16_t(v));
}
// Neither this nor get16 checks bounds, so callers must test the packet size first.
uint32_t get32(ByteView d, size_t i) { return uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3]; }
uint16_t get16(ByteView d, size_t i) { return uint16_t(d[i] << 8 | d[i + 1]); }

// A flags-and-length field: the flags 0x7 and a length that reaches exactly to the end of the packet.
bool layerSpansRest(ByteView d, size_t at) {
    const uint16_t field = get16(d, at);
    return (field >> 12) == 0x7 && size_t(field & 0x0FFF) == d.size() - at;
}

}  // namespace

// Converts the CID and name once, so that a sender can reuse the result for each packet.
Source Source::of(const QUuid& cid, const QString& sourceName) {
    Source source;
    const QByteArray id = cid.toRfc4122();
    std::memcpy(source.cid.data(), id.constData(), 16);
    source.name = wire::utf8Prefix(sourceName, kSourceNameBytes);
    return source;
}

Bytes dataPacket(ByteView values, int universe, uint8_t sequence, const QUuid& cid, const QString& sourceName,
                 uint8_t priority, uint8_t options) {
    Bytes out;
    writeDataPacket(out, values, universe, sequence, Source::of(cid, sourceName), priority, options);
    return out;
}

void writeDataPacket(Bytes& out, ByteView values, int universe, uint8_t sequence, const Source& source,
                     uint8_t priority, uint8_t options) {
    const size_t n = std::min<size_t>(values.size(), 512);
    const size_t total = 126 + n;
    // Zeroes the whole buffer, which may hold an earlier packet. The name padding, the start code
    // at 125 and the fields not written below depend on it.
    out.assign(total, 0);
    uint8_t* p = out.data();
    put16(p + 0, 0x0010);
    std::memcpy(p + 4, kPacketID, sizeof kPacketID);
    putFlagsAndLength(p + 16, total - 16);
    put32(p + 18, 4);
    std::memcpy(p + 22, source.cid.data(), 16);
    putFlagsAndLength(p + 38, total - 38);
    put32(p + 40, 2);
    const qsizetype nameBytes = std::min(source.name.size(), kSourceNameBytes);
    std::memcpy(p + 44, source.name.constData(), size_t(nameBytes));
    p[108] = std::min(priority, kMaxPriority);
    p[111] = sequence;
    p[112] = options;
    // Clamped, since a plain cast would wrap: 70000 becomes 65535 and not 4464.
    put16(p + 113, uint16_t(std::clamp(universe, 0, 65535)));
    putFlagsAndLength(p + 115, total - 115);
    p[117] = 0x02;
    p[118] = 0xA1;
    put16(p + 121, 0x0001);
    // The count includes the start code, so 512 slots give 513 and none gives 1.
    put16(p + 123, uint16_t(n + 1));
    // An empty view may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) std::memcpy(p + 126, values.data(), n);
}

std::optional<DataPacket> DataPacket::fromBytes(ByteView d) {
    // Covers every fixed offset read below, the highest being the start code at 125.
    if (d.size() < 126) return std::nullopt;
    if (std::memcmp(d.data() + 4, kPacketID, sizeof kPacketID) != 0) return std::nullopt;
    if (get32(d, 18) != 4 || get32(d, 40) != 2 || d[117] != 0x02 || d[125] != 0x00) return std::nullopt;
    // For 512 slots the count is 513 and the packet must be exactly 125 + 513 = 638 bytes.
    const size_t count = get16(d, 123);
    // The start code plus at most 512 slots, and nothing after them.
    if (count < 1 || count > 513 || d.size() != 125 + count) return std::nullopt;
    // Each layer's length must agree with the packet, or the layers could be read from different bytes.
    if (!layerSpansRest(d, 16) || !layerSpansRest(d, 38) || !layerSpansRest(d, 115)) return std::nullopt;
    const int universe = get16(d, 113);
    if (universe < kMinUniverse || universe > kMaxUniverse || d[108] > kMaxPriority) return std::nullopt;
    DataPacket packet;
    packet.sourceName = wire::decodeUntilNul(d.subspan(44, 64));
    packet.cid = QUuid::fromRfc4122(QByteArrayView(d.data() + 22, 16));
    packet.priority = d[108];
    packet.sequence = d[111];
    packet.options = d[112];
    packet.universe = universe;
    // Starts after the start code and copies count - 1 values, none when count is 1.
    packet.slotValues.assign(d.begin() + 126, d.begin() + std::ptrdiff_t(125 + count));
    return packet;
}

QString multicastGroup(int universe) {
    // The high and low bytes become the last two octets: universe 300 gives 1 and 44.
    const unsigned u = unsigned(universe) & 0xFFFF;
    return QStringLiteral("239.255.%1.%2").arg(u >> 8).arg(u & 0xFF);
}

}  // namespace lumora::SACN
