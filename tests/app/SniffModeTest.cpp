/*
 * Checks a listen-only run that reports Art-Net and sACN traffic once a second, down to the exact
 * lines it prints. Most tests hand runSniff a fake network, which records the prints, sleeps,
 * group joins and port sharing; packets are delivered from its whileSleeping hook, so they land
 * between the listening line and the next report. Others feed packet bytes straight to a
 * SniffTally and take one report, with no socket or clock involved. The last ones call the text
 * helpers alone.
 */
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ToolTestNetwork.h"
#include "app/SniffMode.h"
#include "dmx/ArtNet.h"
#include "dmx/SACN.h"

using namespace lumora;
using namespace lumora::CLI;
using lumora::test::ToolTestNetwork;

namespace {

// One sender identity for every sACN packet here, so that two desks in a test differ only by name,
// address and priority.
const QUuid cid("{6f1d5d8e-3b8a-4d0e-9a63-0c3a2b7e5f11}");

Bytes sacn(int universe, const QString& name, uint8_t priority, uint8_t sequence, const Bytes& values) {
    return SACN::dataPacket(values, universe, sequence, cid, name, priority, 0);
}

}  // namespace

// The run sleeps in whole seconds while the deadline is still ahead, so the count of reports is
// rounded up: 2.5 s starts a second at 0, 1 and 2 and gives three. Zero and negative times print
// the listening line and nothing more.
TEST(Sniff, ReportsOncePerSecondUntilTheDeadline) {
    struct Case {
        double seconds;
        // The printed time is cut towards zero, not rounded: 2.5 reads 2, -1.7 reads -1, and 0.2
        // reads 0 although one report follows.
        const char* listening;
        int reports;
    } cases[] = {{2.5, "2", 3}, {10, "10", 10}, {1, "1", 1}, {0, "0", 0}, {-1.7, "-1", 0}, {0.2, "0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ToolTestNetwork net;
        runSniff(c.seconds, net.env());
        QStringList expected{QString("listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for %1 s…")
                                 .arg(c.listening)};
        for (int i = 0; i < c.reports; ++i) expected << "…nothing yet";
        EXPECT_EQ(net.printed, expected);
        // Even the last sleep is a full second, so the 2.5 s run really lasts three.
        EXPECT_EQ(net.sleeps, std::vector<double>(size_t(c.reports), 1.0));
        EXPECT_TRUE(net.sent.empty()) << "the sniffer only listens";
        EXPECT_EQ(net.openSockets, 0) << "both sockets are closed at the end";
    }
}

TEST(Sniff, OpensArtNetAloneAndSacnShared) {
    ToolTestNetwork net;
    // A run of zero seconds still opens both sockets and succeeds, which is enough to see how each
    // port was asked for.
    EXPECT_TRUE(runSniff(0, net.env()));
    EXPECT_EQ(net.sharing, (std::map<uint16_t, PortSharing>{{6454, PortSharing::exclusive}, {5568, PortSharing::shared}}));
}

TEST(Sniff, JoinsTheGroupsOfUniversesOneToSixteenOnEveryInterface) {
    const std::vector<NetworkInterface> two{{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")},
                                            {"wlan0", "192.168.1.4", "255.255.255.0", QString("192.168.1.255")}};
    const QString listening = "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 0 s…";
    // Printed only when not a single join was taken; one interface that accepts is enough to keep
    // it away.
    const QString none = "no network let this computer join the sACN multicast groups: only sACN sent straight to it "
                         "is heard";
    struct Case {
        const char* what;
        std::vector<NetworkInterface> interfaces;
        std::set<QString> refusing;
        std::vector<QString> joinedOn;  // per group, in order
        QStringList printed;
    } cases[] = {
        {"two interfaces", two, {}, {"10.0.0.2", "192.168.1.4"}, {listening}},
        // No default route: the any-address is refused, each interface still takes the groups.
        {"one refuses", two, {"0.0.0.0", "192.168.1.4"}, {"10.0.0.2"}, {listening}},
        {"no interface listed", {}, {}, {"0.0.0.0"}, {listening}},
        {"every join refused", two, {"10.0.0.2", "192.168.1.4"}, {}, {listening, none}},
        {"no interface, refused", {}, {"0.0.0.0"}, {}, {listening, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolTestNetwork net;
        net.interfaces = c.interfaces;
        net.joinsFailOn = c.refusing;
        EXPECT_TRUE(runSniff(0, net.env()));
        std::vector<std::pair<QString, QString>> expected;
        for (int u = 1; u <= 16; ++u)
            for (const QString& address : c.joinedOn) expected.emplace_back(QString("239.255.0.%1").arg(u), address);
        EXPECT_EQ(net.joinedGroups, expected);
        EXPECT_EQ(net.printed, c.printed);
    }
}

TEST(Sniff, CountsPerUniverseAndKeepsQuietUniversesListed) {
    ToolTestNetwork net;
    net.whileSleeping = [&](double now) {
        // The hook sees 1, 2 and 3 in this run. The first call delivers, the second stays silent
        // and the third brings two new universes, so each report has its own traffic.
        const double second = now - 100;
        if (second < 1.5) {  // during the first second
            net.deliver(6454, ArtNet::makeArtDmx(Bytes{255, 128, 0, 0, 0, 0, 40}, 0x0001, 7, 0), "10.0.0.5");
            net.deliver(6454, ArtNet::makeArtDmx(Bytes{255, 128, 0, 0, 0, 0, 41}, 0x0001, 8, 0), "10.0.0.5");
            net.deliver(5568, sacn(1, "Desk", 100, 3, Bytes(512, 0)), "10.0.0.9");
        } else if (second > 2.5) {  // during the third second
            net.deliver(5568, sacn(10, "Desk", 100, 1, Bytes{0, 9}), "10.0.0.9");
            net.deliver(5568, sacn(2, "Desk", 100, 1, Bytes{1}), "10.0.0.9");
        }
    };
    runSniff(3, net.env());
    // A report sets the counts back to zero but keeps the line: the rate falls from 2 to 0 while
    // sender, sequence and levels stay at the last packet heard, here seq 8 with slot 7 at 41.
    // Lines are in text order, which puts sACN 10 before sACN 2.
    const QStringList expected{
        "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 3 s…",
        "Art-Net 0:0:1  2 pkt/s  from 10.0.0.5  seq 8  1=255 2=128 7=41",
        "sACN 1  1 pkt/s  from Desk @ 10.0.0.9  prio 100 seq 3  (all zero)",
        "Art-Net 0:0:1  0 pkt/s  from 10.0.0.5  seq 8  1=255 2=128 7=41",
        "sACN 1  0 pkt/s  from Desk @ 10.0.0.9  prio 100 seq 3  (all zero)",
        "Art-Net 0:0:1  0 pkt/s  from 10.0.0.5  seq 8  1=255 2=128 7=41",
        "sACN 1  0 pkt/s  from Desk @ 10.0.0.9  prio 100 seq 3  (all zero)",
        "sACN 10  1 pkt/s  from Desk @ 10.0.0.9  prio 100 seq 1  2=9",
        "sACN 2  1 pkt/s  from Desk @ 10.0.0.9  prio 100 seq 1  1=1",
    };
    EXPECT_EQ(net.printed, expected);
}

// Lines belong to a universe, not to a sender: both desks count towards the 2 pkt/s, and name,
// address, priority and levels come from Desk B, heard last.
TEST(Sniff, TwoSendersOnOneUniverseShareALineThatShowsTheLatest) {
    SniffTally tally;
    tally.hearSacn(sacn(1, "Desk A", 100, 5, Bytes{10}), "10.0.0.1");
    tally.hearSacn(sacn(1, "Desk B", 150, 9, Bytes{20}), "10.0.0.2");
    tally.hearArtNet(ArtNet::makeArtDmx(Bytes{3}, 0x0000, 1, 0), "10.0.0.3");
    // Port address 0x0010 is sub-net 1, universe 0, and reads 0:1:0. It is heard before 0x0002 but
    // listed after it, so the report is ordered by address and not by arrival.
    tally.hearArtNet(ArtNet::makeArtDmx(Bytes{3}, 0x0010, 1, 0), "10.0.0.3");
    tally.hearArtNet(ArtNet::makeArtDmx(Bytes{3}, 0x0002, 1, 0), "10.0.0.3");
    EXPECT_EQ(tally.takeReport(), (QStringList{
                                      "Art-Net 0:0:0  1 pkt/s  from 10.0.0.3  seq 1  1=3",
                                      "Art-Net 0:0:2  1 pkt/s  from 10.0.0.3  seq 1  1=3",
                                      "Art-Net 0:1:0  1 pkt/s  from 10.0.0.3  seq 1  1=3",
                                      "sACN 1  2 pkt/s  from Desk B @ 10.0.0.2  prio 150 seq 9  1=20",
                                  }));
}

// Node lines come out while packets are being taken in, ahead of that second's report, and do not
// count as traffic: the report still says that nothing was heard.
TEST(Sniff, PrintsNodesAsTheyAnswerAndIgnoresOtherPackets) {
    ToolTestNetwork net;
    net.whileSleeping = [&](double) {
        test::PollReply reply;
        reply.ip = "2.0.0.99";  // what it claims; where it sent from is what counts
        reply.shortName = "Truss \x1b[31mDL";
        reply.longName = "Downstage left";
        reply.outputUniverses = {1, 2};
        // The sub-net goes into each output's address: 3 with universes 1 and 2 gives 0:3:1 and
        // 0:3:2.
        reply.subNet = 3;
        net.deliver(6454, test::pollReplyBytes(reply), "2.0.0.7");
        // The same node answering again is printed again, here with an empty list of outputs.
        reply.outputUniverses = {};
        net.deliver(6454, test::pollReplyBytes(reply), "2.0.0.7");
        // A poll, three stray bytes and 200 zero bytes on the sACN port must neither print a line
        // nor be counted.
        net.deliver(6454, ArtNet::makeArtPoll(), "2.0.0.1");
        net.deliver(6454, Bytes{1, 2, 3}, "2.0.0.1");
        net.deliver(5568, Bytes(200, 0), "2.0.0.1");
    };
    runSniff(1, net.env());
    EXPECT_EQ(net.printed, (QStringList{
                               "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 1 s…",
                               "node: 2.0.0.7 Truss [31mDL — Downstage left outputs [\"0:3:1\", \"0:3:2\"]",
                               "node: 2.0.0.7 Truss [31mDL — Downstage left outputs []",
                               "…nothing yet",
                           }));
}

// E1.31 data runs on universes 1 to 63999 with priorities 0 to 200; packets outside these are
// dropped without leaving a line behind.
TEST(Sniff, DropsSacnOutsideTheUniversesAndPrioritiesE131Allows) {
    SniffTally tally;
    for (int universe : {0, 64000, 65535}) tally.hearSacn(sacn(universe, "Odd", 100, 1, Bytes{1}), "10.0.0.1");
    Bytes loud = sacn(5, "Loud", 100, 1, Bytes{1});
    // Byte 108 holds the priority in an E1.31 packet, so an otherwise good packet now claims 255.
    loud[108] = 255;
    tally.hearSacn(loud, "10.0.0.1");
    Bytes stretched = sacn(6, "Long", 100, 1, Bytes{1});
    // One byte more than the lengths inside the packet account for.
    stretched.push_back(0);
    tally.hearSacn(stretched, "10.0.0.1");
    EXPECT_EQ(tally.takeReport(), QStringList{"…nothing yet"});
    // The highest universe and priority allowed still pass, so the limits themselves are included.
    tally.hearSacn(sacn(63999, "Top", 200, 1, Bytes{1}), "10.0.0.1");
    EXPECT_EQ(tally.takeReport(), QStringList{"sACN 63999  1 pkt/s  from Top @ 10.0.0.1  prio 200 seq 1  1=1"});
}

// Only the control bytes, escape and bell, are taken out. The printable rest of the sequence
// stays, so the name reads Evil]0;title and the terminal sees plain text.
TEST(Sniff, SourceNamesReachTheTerminalWithoutControlCharacters) {
    SniffTally tally;
    tally.hearSacn(sacn(3, "Evil\x1b]0;title\x07", 100, 1, Bytes{1}), "10.0.0.1");
    EXPECT_EQ(tally.takeReport(),
              QStringList{"sACN 3  1 pkt/s  from Evil]0;title @ 10.0.0.1  prio 100 seq 1  1=1"});
}

// Slots are numbered from 1 and zero ones skipped; no values at all reads the same as all zeros.
// Of forty slots at 1 only slots 1 to 16 are written.
TEST(Sniff, SlotTextListsTheFirstSixteenNonZeroSlots) {
    Bytes forty(40, 1);
    QStringList first16;
    for (int i = 1; i <= 16; ++i) first16 << QString("%1=1").arg(i);
    struct Case {
        Bytes values;
        QString text;
    } cases[] = {
        {Bytes(512, 0), "(all zero)"},
        {Bytes{}, "(all zero)"},
        {Bytes{255, 128, 0, 0, 0, 0, 40}, "1=255 2=128 7=40"},
        {forty, first16.join(' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(slotText(c.values), c.text);
    }
}

// Whichever of the two ports is refused, the run returns false after a single line, before any
// listening line or sleep, and leaves no socket open.
TEST(Sniff, SocketThatCannotOpenEndsTheRunWithOneLine) {
    for (uint16_t port : {6454, 5568}) {
        SCOPED_TRACE(port);
        ToolTestNetwork net;
        net.refusedPorts[port] = portHeldText(port);
        EXPECT_FALSE(runSniff(5, net.env()));
        EXPECT_EQ(net.printed, QStringList{"can't listen: " + portHeldText(port)});
        EXPECT_TRUE(net.sleeps.empty());
        EXPECT_EQ(net.openSockets, 0);
    }
}

// Converting a double beyond the integer's range is undefined in C++, so such times must be held
// at the 64-bit limits first, and a NaN counts as 0.
TEST(Sniff, HugeSecondsPrintAWholeNumberWithoutOverflow) {
    EXPECT_EQ(sniffListeningLine(1e300),
              "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 9223372036854775807 s…");
    EXPECT_EQ(sniffListeningLine(-1e300),
              "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for -9223372036854775808 s…");
    EXPECT_EQ(sniffListeningLine(std::nan("")),
              "listening on UDP 6454 (Art-Net) and 5568 (sACN, universes 1–16) for 0 s…");
}
