#pragma once

#include <cstring>
#include <vector>

#include <QString>

#include "dmx/ArtNet.h"

namespace lumora::test {

// What a node puts in its ArtPollReply, written at the offsets of the Art-Net document.
struct PollReplyFields {
    uint8_t ip[4] = {10, 0, 0, 5};
    const char* shortName = "Node";
    const char* longName = "";
    uint8_t net = 0;
    uint8_t subNet = 0;
    std::vector<uint8_t> outputUniverses{1};  // SwOut of each output port
    std::vector<bool> rdmOff;                  // GoodOutputB bit 7 per port
    uint8_t bindIndex = 0;
    bool rdm = true;
};

inline Bytes pollReply(const PollReplyFields& f) {
    Bytes b(239, 0);
    std::memcpy(b.data(), "Art-Net", 8);
    b[9] = 0x21;
    std::memcpy(b.data() + 10, f.ip, 4);
    b[18] = f.net;
    b[19] = f.subNet;
    b[23] = f.rdm ? 0x02 : 0x00;
    std::memcpy(b.data() + 26, f.shortName, std::min<size_t>(std::strlen(f.shortName), 17));
    std::memcpy(b.data() + 44, f.longName, std::min<size_t>(std::strlen(f.longName), 63));
    b[173] = uint8_t(f.outputUniverses.size());
    for (size_t i = 0; i < f.outputUniverses.size() && i < 4; ++i) {
        b[174 + i] = 0x80;
        b[190 + i] = f.outputUniverses[i];
        if (i < f.rdmOff.size() && f.rdmOff[i]) b[213 + i] = 0x80;
    }
    b[211] = f.bindIndex;
    return b;
}

// An ArtTodData for one port, laid out byte by byte.
inline Bytes todData(uint16_t address, int total, const std::vector<RDMUID>& uids) {
    Bytes b(28, 0);
    std::memcpy(b.data(), "Art-Net", 8);
    b[9] = 0x81;
    b[11] = 14;
    b[12] = 1;
    b[21] = uint8_t(address >> 8);
    b[23] = uint8_t(address);
    b[24] = uint8_t(total >> 8);
    b[25] = uint8_t(total);
    b[26] = 1;
    b[27] = uint8_t(uids.size());
    for (const RDMUID& uid : uids) uid.appendTo(b);
    return b;
}

}  // namespace lumora::test
