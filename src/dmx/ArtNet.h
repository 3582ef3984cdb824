#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>

#include "dmx/Bytes.h"
#include "dmx/RDMPacket.h"
#include "dmx/RDMUID.h"

// Art-Net (protocol version 14): the seven packet kinds the console builds and reads.
// Builders return bytes; parsers return nothing for a packet they reject.
namespace lumora::ArtNet {

inline constexpr uint16_t kPort = 6454;

// A 15-bit port address: net in bits 14–8, sub-net in bits 7–4, universe in bits 3–0.
struct PortAddress {
    uint16_t value = 0;

    auto operator<=>(const PortAddress&) const = default;

    int net() const { return (value >> 8) & 0x7F; }
    int subNet() const { return (value >> 4) & 0x0F; }
    int universe() const { return value & 0x0F; }
    // "net:sub-net:universe" in decimal, 0x0123 as 1:2:3.
    QString description() const;
};

QJsonValue toJson(const PortAddress& a);
PortAddress portAddressFromJson(const QJsonValue& v);

// One answer to an ArtPoll: one per node and bind index.
struct Node {
    QString ip;
    QString shortName;
    QString longName;
    QString report;
    std::optional<QString> mac;
    std::vector<PortAddress> outputs;
    uint16_t esta = 0;
    uint16_t oem = 0;
    uint8_t style = 0;
    uint8_t bindIndex = 0;
    bool rdmCapable = false;
    std::vector<PortAddress> rdmOff;

    bool operator==(const Node&) const = default;

    // ip·bindIndex·first output, for example 10.0.0.5·1·0:0:1; nothing after the second dot without outputs.
    QString identity() const;
};

// One ArtTodData: the devices a node knows on one of its ports.
struct TodData {
    PortAddress address;
    int total = 0;
    std::vector<RDMUID> uids;

    bool operator==(const TodData&) const = default;
};

enum class Kind { poll, pollReply, dmx, todRequest, todData, todControl, rdm, other };

// "Art-Net", 0x00, the kind's OpCode little-endian, protocol version 14.
Bytes artNetHeader(Kind kind);

// 14 bytes: nodes reply whenever their conditions change, diagnostics priority 0x10.
Bytes makeArtPoll();
// At most 512 slots, padded with zeros to an even count of at least 2.
Bytes makeArtDmx(ByteView values, uint16_t address, uint8_t sequence, uint8_t physical);
// The same packet written over `out`, reusing its storage.
void writeArtDmx(Bytes& out, ByteView values, uint16_t address, uint8_t sequence, uint8_t physical);
// 56 bytes: the addresses on the first address's net, at most 32.
Bytes makeArtTodRequest(const std::vector<PortAddress>& addresses);
// 24 bytes: flush the node's table of devices on that port and discover anew.
Bytes makeArtTodControl(uint16_t address);
// An RDM message (as RDMPacket::encoded gives it) for the node's port.
Bytes makeArtRdm(ByteView message, uint16_t address);

Kind artNetKind(ByteView data);

std::optional<Node> parsePollReply(ByteView data);

struct Dmx {
    PortAddress address;
    uint8_t sequence = 0;
    Bytes slotValues;  // "slots" is a Qt keyword macro
    bool operator==(const Dmx&) const = default;
};
std::optional<Dmx> parseArtDmx(ByteView data);

std::optional<TodData> parseTodData(ByteView data);

struct Rdm {
    PortAddress address;
    RDMPacket packet;
    bool operator==(const Rdm&) const = default;
};
std::optional<Rdm> parseArtRdm(ByteView data);

// A fixed-size text field: up to its first 0x00, lenient UTF-8, spaces and tabs trimmed;
// "" when the field lies beyond the packet.
QString fixedText(ByteView data, size_t start, size_t length);

}  // namespace lumora::ArtNet
