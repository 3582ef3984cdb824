/*
 * Packs a system-exclusive message into 64-bit data messages and groups finished messages into
 * packets. The second step reads each message's length from its first word, so it takes words of
 * other message types too and never splits a complete message between packets.
 */
#include "model/busking/UmpSysex.h"

#include <algorithm>
#include <utility>

namespace lumora {
namespace {

// Words per message by message type, as the Universal MIDI Packet format fixes them.
constexpr size_t wordsOfType[16] = {1, 1, 1, 2, 2, 4, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};

}  // namespace

std::vector<uint32_t> umpSysexWords(std::span<const uint8_t> message) {
    std::span<const uint8_t> data = message;
    if (!data.empty()) {
        data = data.subspan(1);  // the start byte, whatever it holds
        if (!data.empty() && data.back() == 0xF7) data = data.first(data.size() - 1);
    }
    // Rounds up: 14 data bytes make three messages of 6, 6 and 2. At least one is made, so an
    // empty input still yields a complete message with no data.
    const size_t chunks = std::max<size_t>(1, (data.size() + 5) / 6);
    std::vector<uint32_t> words;
    words.reserve(chunks * 2);
    for (size_t c = 0; c < chunks; ++c) {
        const auto chunk = data.subspan(c * 6, std::min<size_t>(6, data.size() - c * 6));
        // 0 is a complete message, 1 the start, 2 a continuation and 3 the end.
        const uint32_t status = chunks == 1 ? 0 : c == 0 ? 1 : c + 1 == chunks ? 3 : 2;
        uint32_t b[6] = {};
        for (size_t i = 0; i < chunk.size(); ++i) b[i] = chunk[i] & 0x7F;
        // Type 3, group 0, status, byte count, then data: F0 01 02 F7 becomes 30020102 00000000.
        words.push_back(0x30000000u | status << 20 | uint32_t(chunk.size()) << 16 | b[0] << 8 | b[1]);
        words.push_back(b[2] << 24 | b[3] << 16 | b[4] << 8 | b[5]);
    }
    return words;
}

std::vector<std::vector<uint32_t>> umpPackets(std::span<const uint32_t> words, int maxWords) {
    std::vector<std::vector<uint32_t>> packets;
    std::vector<uint32_t> current;
    for (size_t at = 0; at < words.size();) {
        // The top four bits give the type; a message cut short at the end keeps the words it has.
        const size_t length = std::min(wordsOfType[words[at] >> 28], words.size() - at);
        if (!current.empty() && int64_t(current.size() + length) > maxWords)
            packets.push_back(std::exchange(current, {}));
        current.insert(current.end(), words.begin() + at, words.begin() + at + length);
        at += length;
    }
    if (!current.empty()) packets.push_back(std::move(current));
    return packets;
}

}  // namespace lumora
