#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "dmx/Bytes.h"
#include "dmx/RDMUID.h"

namespace lumora {

namespace RDM {

enum class CommandClass : uint8_t {
    discovery = 0x10,
    discoveryResponse = 0x11,
    get = 0x20,
    getResponse = 0x21,
    set = 0x30,
    setResponse = 0x31,
};

enum class ResponseType : uint8_t { ack = 0x00, ackTimer = 0x01, nackReason = 0x02, ackOverflow = 0x03 };
std::optional<ResponseType> responseTypeFrom(uint8_t raw);

// The parameters the console speaks.
enum class PID : uint16_t {
    supportedParameters = 0x0050,
    deviceInfo = 0x0060,
    deviceModelDescription = 0x0080,
    manufacturerLabel = 0x0081,
    deviceLabel = 0x0082,
    softwareVersionLabel = 0x00C0,
    dmxPersonality = 0x00E0,
    dmxPersonalityDescription = 0x00E1,
    dmxStartAddress = 0x00F0,
    slotInfo = 0x0120,
    slotDescription = 0x0121,
    defaultSlotValue = 0x0122,
    deviceHours = 0x0400,
    lampHours = 0x0401,
    identifyDevice = 0x1000,
};
std::optional<PID> pidFrom(uint16_t raw);
// The case name ("deviceInfo"), used when a request gets no answer.
QString pidName(PID pid);

// The text of a NACK reason code, "error 0x…" for codes it does not know.
QString nackReasonText(uint16_t code);

}  // namespace RDM

// One RDM message, request or reply, as carried inside ArtRdm (without the 0xCC start code).
struct RDMPacket {
    RDMUID destination;
    RDMUID source;
    uint8_t transaction = 0;
    uint8_t portOrResponse = 0;
    uint8_t messageCount = 0;
    uint16_t subDevice = 0;
    uint8_t commandClass = 0;
    uint16_t pid = 0;
    Bytes data;

    bool operator==(const RDMPacket&) const = default;

    // 25 + n bytes; parameter data beyond 231 bytes is left out so the length fits its byte.
    Bytes encoded() const;
    // Nothing when the bytes are short, inconsistent or fail both checksum forms.
    static std::optional<RDMPacket> fromBytes(ByteView bytes);

    std::optional<RDM::ResponseType> responseType() const { return RDM::responseTypeFrom(portOrResponse); }

    // Label and description parameters as text: at most 32 bytes up to a 0x00, spaces and tabs trimmed.
    static QString labelText(ByteView data);
};

inline constexpr uint8_t kRDMStartCode = 0xCC;
inline constexpr size_t kRDMMaxParameterData = 231;

}  // namespace lumora
