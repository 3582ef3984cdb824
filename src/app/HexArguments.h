#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace lumora::CLI {

// One or more hex digits, an optional leading "+" ("-" only for zero), nothing else, no "0x";
// nothing when the text does not read or the value is above `max`.
std::optional<uint64_t> readHex(QStringView text, uint64_t max);

// The words of "--rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]" that must read before anything is sent.
struct RdmArguments {
    uint16_t manufacturer = 0;
    uint32_t device = 0;
    uint16_t pid = 0;
    std::vector<uint8_t> data;
    bool operator==(const RdmArguments&) const = default;
};

// The largest parameter data one RDM message carries.
inline constexpr qsizetype maxRdmData = 231;

// Nothing when the UID, the PID or the data does not read: the caller prints the usage line.
// The data is pairs of hex digits, after an optional leading "0x"; an odd digit, a pair that is
// not hex or more than one message can carry refuses the whole command rather than send
// something the operator did not type.
std::optional<RdmArguments> readRdmArguments(const QString& uid, const QString& pid, const QString& data);

// Four decimal numbers of 0 to 255 joined by dots, without leading zeros or anything else: what
// the system's address conversion takes.
bool isDottedQuad(const QString& text);

inline const char* const rdmUsageLine = "usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]";

}  // namespace lumora::CLI
