/*
 * Converts RDM messages to and from the bytes carried inside ArtRdm, and maps raw response,
 * parameter and NACK codes to enums or text. encoded and fromBytes share one layout without the
 * start code, so each field sits one byte earlier than in a full message. The length byte and the
 * checksum still count the start code.
 */
#include "dmx/RDMPacket.h"

#include <array>

#include "dmx/WireText.h"

namespace lumora {
namespace RDM {

std::optional<ResponseType> responseTypeFrom(uint8_t raw) {
    if (raw > 0x03) return std::nullopt;
    return ResponseType(raw);
}

namespace {
struct PidEntry {
    PID pid;
    const char* name;
};
// Both lookups below scan this table. A PID missing here is unknown to pidFrom, and pidName shows
// it as hex.
constexpr std::array<PidEntry, 15> kPids{{
    {PID::supportedParameters, "supportedParameters"},
    {PID::deviceInfo, "deviceInfo"},
    {PID::deviceModelDescription, "deviceModelDescription"},
    {PID::manufacturerLabel, "manufacturerLabel"},
    {PID::deviceLabel, "deviceLabel"},
    {PID::softwareVersionLabel, "softwareVersionLabel"},
    {PID::dmxPersonality, "dmxPersonality"},
    {PID::dmxPersonalityDescription, "dmxPersonalityDescription"},
    {PID::dmxStartAddress, "dmxStartAddress"},
    {PID::slotInfo, "slotInfo"},
    {PID::slotDescription, "slotDescription"},
    {PID::defaultSlotValue, "defaultSlotValue"},
    {PID::deviceHours, "deviceHours"},
    {PID::lampHours, "lampHours"},
    {PID::identifyDevice, "identifyDevice"},
}};
}  // namespace

std::optional<PID> pidFrom(uint16_t raw) {
    for (const auto& e : kPids)
        if (uint16_t(e.pid) == raw) return e.pid;
    return std::nullopt;
}

QString pidName(PID pid) {
    for (const auto& e : kPids)
        if (e.pid == pid) return QString::fromLatin1(e.name);
    return QStringLiteral("0x%1").arg(uint16_t(pid), 4, 16, QLatin1Char('0'));
}

QString nackReasonText(uint16_t code) {
    // The position is the NACK code, so the order must not change. Code 11 is past the end and
    // gives "error 0xb".
    static const std::array<const char*, 11> texts{
        "unknown parameter", "bad format",   "hardware fault",  "proxy rejected",
        "write protected",   "not supported in this command class",
        "value out of range", "buffer full", "packet too big",   "sub-device out of range",
        "proxy buffer full"};
    if (code < texts.size()) return QString::fromLatin1(texts[code]);
    return QStringLiteral("error 0x") + QString::number(code, 16);
}

}  // namespace RDM

Bytes RDMPacket::encoded() const {
    // 24 + 231 is 255, the most the length byte can hold.
    const size_t n = std::min(data.size(), kRDMMaxParameterData);
    Bytes out;
    out.reserve(25 + n);
    out.push_back(0x01);
    out.push_back(uint8_t(24 + n));
    destination.appendTo(out);
    source.appendTo(out);
    out.push_back(transaction);
    out.push_back(portOrResponse);
    out.push_back(messageCount);
    out.push_back(uint8_t(subDevice >> 8));
    out.push_back(uint8_t(subDevice));
    out.push_back(commandClass);
    out.push_back(uint8_t(pid >> 8));
    out.push_back(uint8_t(pid));
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin(), data.begin() + std::ptrdiff_t(n));
    // The sum starts with the start code, although that byte is not in out, and covers everything
    // written so far.
    uint16_t sum = kRDMStartCode;
    for (uint8_t b : out) sum = uint16_t(sum + b);
    out.push_back(uint8_t(sum >> 8));
    out.push_back(uint8_t(sum));
    return out;
}

std::optional<RDMPacket> RDMPacket::fromBytes(ByteView b) {
    const size_t L = b.size();
    // 25 bytes is a message without parameter data: 23 header bytes and the checksum.
    if (L < 25 || b[0] != 0x01) return std::nullopt;
    const size_t M = b[1];
    // M below L guarantees that b[M], the last checksum byte, exists. Bytes after it are ignored.
    if (M < 24 || M >= L) return std::nullopt;
    // With two data bytes M is 26: b[22] is 2, the data is b[23] and b[24], and the checksum is
    // b[25] and b[26].
    if (b[22] != M - 24) return std::nullopt;
    const uint16_t received = uint16_t(b[M - 1] << 8 | b[M]);
    uint16_t sum = 0;
    // Stops before b[M - 1], where the checksum begins.
    for (size_t i = 0; i + 1 < M; ++i) sum = uint16_t(sum + b[i]);
    // Some nodes leave the start code out of the sum; both forms are accepted.
    if (received != sum && received != uint16_t(sum + kRDMStartCode)) return std::nullopt;
    RDMPacket p;
    p.destination = RDMUID::read(&b[2]);
    p.source = RDMUID::read(&b[8]);
    p.transaction = b[14];
    p.portOrResponse = b[15];
    p.messageCount = b[16];
    p.subDevice = uint16_t(b[17] << 8 | b[18]);
    p.commandClass = b[19];
    p.pid = uint16_t(b[20] << 8 | b[21]);
    p.data.assign(b.begin() + 23, b.begin() + std::ptrdiff_t(M - 1));
    return p;
}

QString RDMPacket::labelText(ByteView data) {
    // The cut to 32 bytes comes first, so a text without a 0x00 still ends there.
    return wire::trimSpacesAndTabs(wire::decodeUntilNul(data.first(std::min<size_t>(data.size(), 32))));
}

}  // namespace lumora
