#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

// Universal MIDI Packet words per message, by message type (the top four bits of the first word).
size_t umpMessageWords(uint32_t firstWord);

// Calls `each` with the first word of every whole message in a packet, in order. A message that
// the packet's end cuts short is not read: nothing past `words` is ever touched.
template <class Each>
void walkUmpPacket(std::span<const uint32_t> words, Each&& each) {
    for (size_t at = 0; at < words.size();) {
        const size_t length = umpMessageWords(words[at]);
        if (length > words.size() - at) return;
        each(words[at]);
        at += length;
    }
}

// One MIDI 1.0 byte message as group-0 packet words: channel voice as type 2, system common and
// real time as type 1, system exclusive as type 3; nothing for anything else.
std::vector<uint32_t> umpFromMidi1(std::span<const uint8_t> bytes);

// The words of one feedback message (channel voice or system exclusive only; other first bytes,
// and an empty message, give none).
std::vector<uint32_t> feedbackWords(std::span<const uint8_t> bytes);

// Back to MIDI 1.0 bytes, for transports that carry bytes: one byte message per channel voice
// message, one per complete system-exclusive run; the rest is left out.
std::vector<std::vector<uint8_t>> midi1FromUmp(std::span<const uint32_t> words);

}  // namespace lumora
