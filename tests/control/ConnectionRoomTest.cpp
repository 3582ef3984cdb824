/*
 * Checks how open connections are shared out between strangers, paired addresses and loopback.
 * admit asks for a place and release gives it back under the same standing, while notePaired and
 * standing decide which standing an address has. Times are plain seconds passed in by the test, so
 * no clock is involved.
 */
#include <gtest/gtest.h>

#include "control/ConnectionRoom.h"

using namespace lumora;
using Standing = ConnectionRoom::Standing;

namespace {

// Small enough to fill by hand: 4 general places and 2 reserved make 6 in all, with 2 for one
// address.
const ConnectionRoom::Limits small{.general = 4, .perPeer = 2, .reserved = 2, .rememberedPeers = 2, .rememberSeconds = 60};

}  // namespace

TEST(ConnectionRoom, EachAddressHasItsShareAndStrangersTheGeneralRoom) {
    ConnectionRoom room(small);
    EXPECT_TRUE(room.admit("10.0.0.5", Standing::stranger));
    EXPECT_TRUE(room.admit("10.0.0.5", Standing::stranger));
    EXPECT_FALSE(room.admit("10.0.0.5", Standing::stranger));
    EXPECT_TRUE(room.admit("10.0.0.6", Standing::stranger));
    EXPECT_TRUE(room.admit("10.0.0.7", Standing::stranger));
    // The general room is full: a new stranger waits, loopback and paired peers still come in.
    EXPECT_FALSE(room.admit("10.0.0.8", Standing::stranger));
    EXPECT_TRUE(room.admit("10.0.0.9", Standing::paired));
    EXPECT_TRUE(room.admit("127.0.0.1", Standing::local));
    // Past the reserved room too: nobody.
    EXPECT_FALSE(room.admit("127.0.0.1", Standing::local));
    EXPECT_FALSE(room.admit("10.0.0.9", Standing::paired));
    // Four strangers, one paired peer and one loopback connection: 4 + 2 = 6, the full total.
    EXPECT_EQ(room.open(), 6);

    room.release("10.0.0.5", Standing::stranger);
    room.release("127.0.0.1", Standing::local);
    EXPECT_EQ(room.openFrom("10.0.0.5"), 1);
    // Four connections remain, yet a stranger gets in: only three of them are strangers, and the
    // paired one does not use up the general room.
    EXPECT_TRUE(room.admit("10.0.0.8", Standing::stranger));
    EXPECT_EQ(room.open(), 5);
}

TEST(ConnectionRoom, APairedPeerKeepsItsOwnShareAndTrustedLoopbackHasNone) {
    ConnectionRoom room(small);
    EXPECT_TRUE(room.admit("10.0.0.9", Standing::paired));
    EXPECT_TRUE(room.admit("10.0.0.9", Standing::paired));
    EXPECT_FALSE(room.admit("10.0.0.9", Standing::paired));
    // Loopback goes past the share of 2, and is stopped only by the total: 2 paired + 4 local = 6.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(room.admit("127.0.0.1", Standing::local)) << i;
    EXPECT_FALSE(room.admit("127.0.0.1", Standing::local));
}

TEST(ConnectionRoom, AnAddressStaysPairedForAWhileAndOnlyTheMostRecentAreKept) {
    ConnectionRoom room(small);
    EXPECT_EQ(room.standing("10.0.0.9", false, 0), Standing::stranger);
    EXPECT_EQ(room.standing("10.0.0.9", true, 0), Standing::local);
    room.notePaired("10.0.0.9", 100);
    EXPECT_EQ(room.standing("10.0.0.9", false, 159), Standing::paired);
    // Noted at 100 and remembered for 60 seconds, the address is still paired at 159 and a
    // stranger at exactly 160.
    EXPECT_EQ(room.standing("10.0.0.9", false, 160), Standing::stranger);
    room.notePaired("10.0.0.9", 150);
    room.notePaired("10.0.0.10", 151);
    room.notePaired("10.0.0.11", 152);
    // Only two addresses are remembered, so the third note pushes out the oldest, noted at 150,
    // long before its 60 seconds are over.
    EXPECT_EQ(room.standing("10.0.0.9", false, 153), Standing::stranger);
    EXPECT_EQ(room.standing("10.0.0.10", false, 153), Standing::paired);
    EXPECT_EQ(room.standing("10.0.0.11", false, 153), Standing::paired);
}
