/*
 * Checks the conversions between MIDI bytes and the 32-bit words of Universal MIDI Packets, in
 * both directions. The first hex digit of a word is the message type and fixes how many words
 * belong to the message, which the walk relies on to find the next one. Device input and feedback
 * output have separate conversions, since feedback takes only voice and exclusive messages. The
 * round trip joins the two directions.
 */
#include <gtest/gtest.h>

#include "midi/MidiPackets.h"

namespace lumora {
namespace {

// Collects what the walk reports, so that its visits can be compared as a plain list.
std::vector<uint32_t> firstWords(std::vector<uint32_t> packet) {
    std::vector<uint32_t> seen;
    walkUmpPacket(packet, [&](uint32_t w) { seen.push_back(w); });
    return seen;
}

TEST(MidiPackets, WalkReadsTheFirstWordOfEveryWholeMessage) {
    struct Case {
        const char* what;
        std::vector<uint32_t> packet;
        std::vector<uint32_t> firsts;
    };
    // Types 1 and 2 take one word, type 4 two, type B three, types 5 and F four. In the three-word
    // case the two words after 0xB0000000 look like notes but are data and must be stepped over. A
    // message with words missing at the end is not reported at all, not even its first word.
    const std::vector<Case> cases{
        {"one note", {0x20903C64}, {0x20903C64}},
        {"MIDI 2.0 voice is skipped whole", {0x40903C00, 0xFFFF0000, 0x20903C64}, {0x40903C00, 0x20903C64}},
        {"128-bit data", {0x50000000, 1, 2, 3, 0x10F80000}, {0x50000000, 0x10F80000}},
        {"three-word types", {0xB0000000, 0x20903C64, 0x20903C64, 0x20913C64}, {0xB0000000, 0x20913C64}},
        {"cut short at the end", {0x20903C64, 0x40903C00}, {0x20903C64}},
        {"four-word message cut short", {0xF0000000, 0, 0}, {}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstWords(c.packet), c.firsts);
    }
}

TEST(MidiPackets, DeviceBytesBecomeGroupZeroWords) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> words;
    };
    // In 0x20923C64 the 2 is the type, the 0 the group and the rest the three bytes as they came.
    // System messages take type 1 instead. The short exclusive becomes 0x3002 plus its data: type
    // 3, complete in one packet, 2 bytes, without the F0 and F7 around them.
    const std::vector<Case> cases{
        {"note on", {0x92, 0x3C, 0x64}, {0x20923C64}},
        {"program change", {0xC3, 0x05}, {0x20C30500}},
        {"data bytes masked", {0xB0, 0xFF, 0x80}, {0x20B07F00}},
        {"clock", {0xF8}, {0x10F80000}},
        {"start", {0xFA}, {0x10FA0000}},
        {"song position", {0xF2, 0x10, 0x20}, {0x10F21020}},
        {"no status", {0x3C, 0x64}, {}},
        {"lone end of exclusive", {0xF7}, {}},
        {"empty", {}, {}},
        {"short system exclusive", {0xF0, 0x01, 0x02, 0xF7}, {0x30020102, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(umpFromMidi1(c.bytes), c.words);
    }
}

TEST(MidiPackets, FeedbackWordsCarryOnlyVoiceAndExclusiveMessages) {
    // An APC exact colour: 14 payload bytes in chunks of 6, 6 and 2.
    const std::vector<uint8_t> apc{0xF0, 0x47, 0x7F, 0x4F, 0x24, 0x00, 0x08, 0x05, 0x05,
                                   0x01, 0x7F, 0x01, 0x7F, 0x01, 0x7F, 0xF7};
    // The third hex digit gives the place of a chunk and the fourth its length: 0x3016 starts with
    // 6 bytes, 0x3026 continues with 6 and 0x3032 ends with 2. Unused bytes are zero.
    EXPECT_EQ(feedbackWords(apc), (std::vector<uint32_t>{0x3016477F, 0x4F240008, 0x30260505, 0x017F017F,
                                                         0x3032017F, 0x00000000}));
    EXPECT_EQ(feedbackWords(std::vector<uint8_t>{0x90, 0x64, 0x01}), std::vector<uint32_t>{0x20906401});
    // A missing data byte is filled with 0. The clock byte below gives nothing here, although the
    // device conversion accepts it.
    EXPECT_EQ(feedbackWords(std::vector<uint8_t>{0x90, 0x64}), std::vector<uint32_t>{0x20906400});
    EXPECT_TRUE(feedbackWords(std::vector<uint8_t>{}).empty());
    EXPECT_TRUE(feedbackWords(std::vector<uint8_t>{0xF8}).empty());
    EXPECT_TRUE(feedbackWords(std::vector<uint8_t>{0x40, 0x01}).empty());
}

TEST(MidiPackets, WordsGoBackToTheSameBytes) {
    const std::vector<std::vector<uint8_t>> messages{
        {0x90, 0x0B, 0x05},
        {0xC0, 0x07},
        {0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x03, 0x03, 0x0B, 0x7F, 0x7F, 0x7F, 0xF7},
        {0xF0, 0x47, 0x7F, 0x4F, 0x24, 0x00, 0x08, 0x05, 0x05, 0x01, 0x7F, 0x01, 0x7F, 0x01, 0x7F, 0xF7},
        {0xF0, 0xF7},
    };
    // The words of all the messages are joined before going back, so the boundaries must be found
    // from the words alone. The program change must return with two bytes, and the empty exclusive
    // must not vanish.
    std::vector<uint32_t> words;
    for (const auto& m : messages) {
        const auto w = feedbackWords(m);
        words.insert(words.end(), w.begin(), w.end());
    }
    EXPECT_EQ(midi1FromUmp(words), messages);
}

// The first word holds status 0xF8, above the voice range of 0x80 to 0xEF, and the second holds
// 0x10, below it.
TEST(MidiPackets, OnlyChannelVoiceStatusesBecomeVoiceBytes) {
    // A type-2 word with a system status or with no status byte at all.
    EXPECT_TRUE(midi1FromUmp(std::vector<uint32_t>{0x29F84949, 0x20103C64}).empty());
}

TEST(MidiPackets, ExclusiveContinuationWithoutAStartIsDropped) {
    // continue then end, with no start: nothing to deliver
    EXPECT_TRUE(midi1FromUmp(std::vector<uint32_t>{0x30260505, 0, 0x30320101, 0}).empty());
}

}  // namespace
}  // namespace lumora
