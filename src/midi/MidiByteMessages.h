#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumora {

// Data bytes that follow a status byte of MIDI 1.0 (real-time and system-exclusive bytes: none).
constexpr size_t midiDataBytes(uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 1 : 2;  // program change, channel pressure: one
    switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
    }
}

// Calls `each` with every whole message in one event of a byte transport (a JACK event), in order,
// as a span that lives for the call. Real-time bytes (F8 to FF) count wherever they stand, even
// inside another message. A system-exclusive message is skipped up to its F7 or up to the next
// status byte, which ends it and starts a message of its own: a sender's unterminated F0 never
// swallows what comes after it. Running status is honoured; data bytes without a status, and a
// message the event's end cuts short, are dropped.
template <class Each>
void forEachMidiMessage(std::span<const uint8_t> bytes, Each&& each) {
    uint8_t message[3] = {};
    size_t have = 0;
    size_t need = 0;
    uint8_t running = 0;  // 0: none
    bool inSysex = false;
    for (const uint8_t b : bytes) {
        if (b >= 0xF8) {
            each(std::span<const uint8_t>(&b, 1));
            continue;
        }
        if (b >= 0x80) {
            inSysex = b == 0xF0;
            running = b < 0xF0 ? b : 0;  // system messages cancel running status
            have = 0;
            if (b == 0xF0 || b == 0xF7) continue;
            message[0] = b;
            have = 1;
            need = midiDataBytes(b);
        } else {
            if (inSysex) continue;
            if (have == 0) {
                if (running == 0) continue;
                message[0] = running;
                have = 1;
                need = midiDataBytes(running);
            }
            message[have++] = b;
        }
        if (have == need + 1) {
            each(std::span<const uint8_t>(message, have));
            have = 0;
        }
    }
}

}  // namespace lumora
