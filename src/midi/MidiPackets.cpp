/*
 * Translates between MIDI 1.0 byte messages and Universal MIDI Packet words, in both directions.
 * Byte messages are sorted by their first byte, and words are walked by the length that their top
 * four bits give. System-exclusive messages are the one case that spans several packets, so the
 * way back gathers them until their last packet.
 */
#include "midi/MidiPackets.h"

#include <algorithm>

#include "model/busking/UmpSysex.h"

namespace lumora {
namespace {

// Indexed by a four-bit type, so no lookup can run past the end. No entry is 0, so a walk over
// words moves on at each step.
constexpr size_t kUmpWordsOfType[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};

// Needs at least the status byte; missing data bytes become 0. With type 2, the bytes 90 3C 7F
// become 0x20903C7F.
uint32_t voiceWord(uint32_t type, std::span<const uint8_t> bytes) {
    const uint32_t d1 = bytes.size() > 1 ? bytes[1] & 0x7F : 0;
    const uint32_t d2 = bytes.size() > 2 ? bytes[2] & 0x7F : 0;
    return type << 28 | uint32_t(bytes[0]) << 16 | d1 << 8 | d2;
}

// Data bytes that follow a channel voice status.
size_t voiceDataBytes(uint8_t status) {
    const uint8_t command = status & 0xF0;
    return command == 0xC0 || command == 0xD0 ? 1 : 2;
}

}  // namespace

size_t umpMessageWords(uint32_t firstWord) { return kUmpWordsOfType[firstWord >> 28]; }

std::vector<uint32_t> umpFromMidi1(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    const uint8_t status = bytes[0];
    if (status >= 0x80 && status <= 0xEF) return {voiceWord(2, bytes)};
    if (status == 0xF0) return umpSysexWords(bytes);
    // A lone F7 only ends a system-exclusive message, so it yields nothing.
    if (status > 0xF0 && status != 0xF7) return {voiceWord(1, bytes)};
    return {};
}

std::vector<uint32_t> feedbackWords(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    if (bytes[0] == 0xF0) return umpSysexWords(bytes);
    if (bytes[0] >= 0x80 && bytes[0] <= 0xEF) return {voiceWord(2, bytes)};
    return {};
}

std::vector<std::vector<uint8_t>> midi1FromUmp(std::span<const uint32_t> words) {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> sysex;
    bool inSysex = false;
    for (size_t at = 0; at < words.size();) {
        const uint32_t w = words[at];
        const size_t length = umpMessageWords(w);
        // Stops at a message that is cut short, which also guarantees that `words[at + 1]` exists
        // for type 3 below.
        if (length > words.size() - at) break;
        const uint32_t type = w >> 28;
        if (type == 2) {
            const uint8_t status = uint8_t(w >> 16);
            if (status >= 0x80 && status <= 0xEF) {
                std::vector<uint8_t> m{status, uint8_t((w >> 8) & 0x7F)};
                if (voiceDataBytes(status) == 2) m.push_back(uint8_t(w & 0x7F));
                out.push_back(std::move(m));
            }
        } else if (type == 3) {
            const uint32_t status = (w >> 20) & 0xF;
            // The count field can say up to 15, but a packet holds only six data bytes.
            const size_t count = std::min<size_t>((w >> 16) & 0xF, 6);
            const uint32_t second = words[at + 1];
            const uint8_t data[6] = {uint8_t(w >> 8), uint8_t(w), uint8_t(second >> 24),
                                     uint8_t(second >> 16), uint8_t(second >> 8), uint8_t(second)};
            // Status 0 is a whole message, 1 a start, 2 a continuation and 3 an end. Eight data
            // bytes arrive as a start with six and an end with two. A new start discards an
            // unfinished run.
            if (status == 0 || status == 1) {
                sysex.assign({0xF0});
                inSysex = true;
            }
            if (inSysex) {
                for (size_t i = 0; i < count; ++i) sysex.push_back(data[i] & 0x7F);
                if (status == 0 || status == 3) {
                    sysex.push_back(0xF7);
                    out.push_back(std::move(sysex));
                    sysex.clear();
                    inSysex = false;
                }
            }
        }
        at += length;
    }
    return out;
}

}  // namespace lumora
