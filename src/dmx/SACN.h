#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>

#include <QString>
#include <QUuid>

#include "dmx/Bytes.h"

// The E1.31 (streaming ACN) data packet with the null start code; no sync or discovery packets.
namespace lumora::SACN {

inline constexpr uint16_t kPort = 5568;
inline constexpr uint8_t kStreamTerminated = 0x40;
inline constexpr uint8_t kMaxPriority = 200;
// The universes E1.31 data may use; 0 and 64000 and above are reserved.
inline constexpr int kMinUniverse = 1;
inline constexpr int kMaxUniverse = 63999;
inline constexpr qsizetype kSourceNameBytes = 63;

// 126 + n bytes for n ≤ 512 slots. The universe is clamped to 0…65535, the priority to at most 200,
// the source name cut to 63 bytes at a character boundary.
Bytes dataPacket(ByteView values, int universe, uint8_t sequence, const QUuid& cid, const QString& sourceName,
                 uint8_t priority, uint8_t options);

// A source's CID and name as a data packet carries them, encoded once for every packet it sends.
struct Source {
    std::array<uint8_t, 16> cid{};
    QByteArray name;  // UTF-8, at most 63 bytes

    static Source of(const QUuid& cid, const QString& sourceName);
};

// The same packet written over `out`, reusing its storage.
void writeDataPacket(Bytes& out, ByteView values, int universe, uint8_t sequence, const Source& source,
                     uint8_t priority, uint8_t options);

struct DataPacket {
    int universe = 0;
    uint8_t sequence = 0;
    uint8_t priority = 0;
    uint8_t options = 0;
    QString sourceName;
    QUuid cid;
    Bytes slotValues;  // "slots" is a Qt keyword macro

    bool operator==(const DataPacket&) const = default;

    // Nothing unless this is a well-formed data packet of at most 512 slots, on a universe of 1 to
    // 63999, with a priority of at most 200, whose layer lengths agree with its size.
    static std::optional<DataPacket> fromBytes(ByteView data);
};

// "239.255.hi.lo" of the universe's low 16 bits.
QString multicastGroup(int universe);

}  // namespace lumora::SACN
