/*
 * Covers the two steps that carry a system exclusive message over Universal MIDI Packets. First
 * the bytes are cut into two-word messages with up to six data bytes each, then a flat list of
 * words is grouped into packets under a word limit without splitting a message. The last test
 * chains both steps.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "model/busking/UmpSysex.h"

using namespace lumora;

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint32_t>;

TEST(UmpSysexWords, OneChunkOrStartContinueEnd) {
    // In the first word, the top digit 3 marks seven-bit data, the third digit is the status (0
    // complete, 1 start, 2 continue, 3 end) and the fourth the byte count. So 0x30160102 starts a
    // message with six bytes, the first two being 1 and 2. Twelve bytes end on a full chunk, with
    // no empty one after it.
    struct Case { const char* name; Bytes bytes; Words words; } cases[] = {
        {"empty", {}, {0x30000000, 0x00000000}},
        {"start and end only", {0xF0, 0xF7}, {0x30000000, 0x00000000}},
        {"start only", {0xF0}, {0x30000000, 0x00000000}},
        {"three bytes", {0xF0, 0x01, 0x02, 0x03, 0xF7}, {0x30030102, 0x03000000}},
        {"no end byte keeps the last", {0xF0, 0x01, 0x02}, {0x30020102, 0x00000000}},
        {"any start byte is dropped", {0x90, 0x01, 0xF7}, {0x30010100, 0x00000000}},
        {"bytes masked to seven bits", {0xF0, 0xFF, 0x80, 0xF7}, {0x30027F00, 0x00000000}},
        {"six bytes fill one message", {0xF0, 1, 2, 3, 4, 5, 6, 0xF7}, {0x30060102, 0x03040506}},
        {"seven bytes", {0xF0, 1, 2, 3, 4, 5, 6, 7, 0xF7},
         {0x30160102, 0x03040506, 0x30310700, 0x00000000}},
        {"thirteen bytes", {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7},
         {0x30160102, 0x03040506, 0x30260708, 0x090A0B0C, 0x30310D00, 0x00000000}},
        {"twelve bytes end full", {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xF7},
         {0x30160102, 0x03040506, 0x30360708, 0x090A0B0C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(umpSysexWords(c.bytes), c.words);
    }
}

TEST(UmpPackets, WholeMessagesWithinTheLimit) {
    // The second word of each message is a counter, so a lost or reordered message would show.
    const Words sixTwoWord{0x30000000, 0, 0x30000000, 1, 0x30000000, 2, 0x30000000, 3, 0x30000000, 4, 0x30000000, 5};
    // The top digit of a message's first word gives its length: here 2 means one word, 3 and 4
    // two, B three, 5 and F four. A message longer than the limit goes out alone, so packets can
    // exceed it.
    struct Case { const char* name; Words words; int maxWords; std::vector<Words> packets; } cases[] = {
        {"empty", {}, 4, {}},
        {"six two-word messages by four", sixTwoWord, 4,
         {{0x30000000, 0, 0x30000000, 1}, {0x30000000, 2, 0x30000000, 3}, {0x30000000, 4, 0x30000000, 5}}},
        {"a four-word message is never split", {0x50000000, 1, 2, 3}, 2, {{0x50000000, 1, 2, 3}}},
        {"one-word messages", {0x20000001, 0x20000002, 0x20000003}, 2, {{0x20000001, 0x20000002}, {0x20000003}}},
        {"mixed lengths", {0x20000001, 0xB0000000, 1, 2, 0x40000000, 1}, 4,
         {{0x20000001, 0xB0000000, 1, 2}, {0x40000000, 1}}},
        {"a cut-off message ends the list", {0x20000001, 0xF0000000, 1}, 8, {{0x20000001, 0xF0000000, 1}}},
        {"a limit of zero", {0x20000001, 0x20000002}, 0, {{0x20000001}, {0x20000002}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(umpPackets(c.words, c.maxWords), c.packets);
    }
}

TEST(UmpPackets, SysexWordsPackTwoMessagesToAFourWordPacket) {
    // Thirteen data bytes make three messages, six words in total, so a limit of four gives
    // packets of four and two words.
    const Bytes message{0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xF7};
    const auto packets = umpPackets(umpSysexWords(message), 4);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].size(), 4u);
    EXPECT_EQ(packets[1], (Words{0x30310D00, 0x00000000}));
}
