#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// A MIDI 1.0 system-exclusive message (F0 ... F7) as Universal MIDI Packet 64-bit data
// messages, two words each, six data bytes to a message.
std::vector<uint32_t> umpSysexWords(std::span<const uint8_t> message);

// Whole messages gathered into packets of at most `maxWords` words; a longer message stands alone.
std::vector<std::vector<uint32_t>> umpPackets(std::span<const uint32_t> words, int maxWords);

}  // namespace lumora
