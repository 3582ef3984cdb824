/*
 * Feeds datagrams into DMXOutput's Art-Net and sACN listeners and checks what its status and its
 * RDM callback make of them. A fake network delivers a datagram, the manual queue then runs the
 * handling, and a later frame sweeps out whatever has expired by the manual clock. The order
 * deliver, run the queue, send a frame therefore matters wherever conflicts or expiry are checked.
 * The node list, the conflict list and the received RDM messages are the three results observed.
 */
#include <gtest/gtest.h>

#include "NodeReplies.h"
#include "WireBytes.h"
#include "dmx/DMXOutput.h"
#include "dmx/SACN.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/ManualQueue.h"

using namespace lumora;
using lumora::test::PollReplyFields;

namespace {

// Given to the output as its own sACN identity, and reused in a packet that must be recognised as
// its own and left out of the conflicts.
const QUuid kOwnCid = QUuid::fromString(QStringLiteral("{6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d}"));

// The output is declared after the queue, network and clock it is built on, so it is destroyed
// before them.
struct Listening : ::testing::Test {
    ManualQueue queue;
    FakeNetwork net;
    ManualClock clock{1000};
    std::unique_ptr<DMXOutput> out;
    std::vector<DMXOutput::RDMIncoming> rdm;

    void SetUp() override {
        net.interfaceList = {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}};
        out = std::make_unique<DMXOutput>(queue, net, clock);
        // One route per protocol, on different universes: Art-Net address 0:0:1 and sACN universe
        // 3. Conflicts can arise only on these two unless a test opens other settings.
        UniverseRoute artNet(1);
        artNet.artNetAddress = 0x0001;
        UniverseRoute sacn(3);
        sacn.artNet = false;
        sacn.sacn = true;
        sacn.sacnUniverse = 3;
        OutputSettings s;
        s.universes = {artNet, sacn};
        s.cid = kOwnCid;
        out->openSockets(s);
        out->setOnRDM([this](const DMXOutput::RDMIncoming& in) { rdm.push_back(in); });
    }

    void artNet(const Bytes& datagram, const QString& from) {
        // A failed assertion here leaves just this helper, not the test that called it.
        ASSERT_TRUE(net.deliver(6454, datagram, from));
        // Delivery leaves the handling on the queue, so without this run the status would still be
        // the old one.
        queue.runAll();
    }
    void sacn(const Bytes& datagram, const QString& from) {
        ASSERT_TRUE(net.deliver(5568, datagram, from, 50000));
        queue.runAll();
    }
    // A frame of the engine at the clock's time: sweeps expired nodes and conflicts.
    void frameAfter(double seconds) {
        // The clock moves first and its reading is passed as the frame time, so arrival times and
        // the sweep share one time base.
        clock.advance(seconds);
        out->send({}, clock.uptime());
    }
    std::vector<QString> nodeIdentities() const {
        std::vector<QString> ids;
        for (const auto& n : out->status().nodes) ids.push_back(n.identity());
        return ids;
    }
};

Bytes artDmxTo(uint16_t address) { return ArtNet::makeArtDmx(Bytes(512, 9), address, 1, 0); }

QString id(const char* ip, int bind, const char* first) {
    // Mirrors the node identity: IP, bind index and first output address, joined by middle dots.
    return QStringLiteral("%1\u00B7%2\u00B7%3").arg(ip).arg(bind).arg(first);
}

}  // namespace

TEST_F(Listening, ListsNodesByNumericIpWithEveryBindIndex) {
    PollReplyFields a;
    a.ip[3] = 10;
    PollReplyFields b;
    b.ip[3] = 9;
    b.outputUniverses = {2};
    PollReplyFields b2 = b;
    b2.bindIndex = 2;
    b2.outputUniverses = {3};
    artNet(test::pollReply(a), "10.0.0.10");
    artNet(test::pollReply(b2), "10.0.0.9");
    artNet(test::pollReply(b), "10.0.0.9");
    const auto ids = nodeIdentities();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_TRUE(ids[0].startsWith("10.0.0.9\u00B7"));
    EXPECT_TRUE(ids[1].startsWith("10.0.0.9\u00B7"));
    EXPECT_EQ(ids[2], id("10.0.0.10", 0, "0:0:1"));

    // A repeated reply replaces the node rather than adding it.
    a.shortName = "Renamed";
    artNet(test::pollReply(a), "10.0.0.10");
    EXPECT_EQ(out->status().nodes.size(), 3u);
    EXPECT_EQ(out->status().nodes[2].shortName, "Renamed");
}

TEST_F(Listening, IgnoresThisMachinesOwnReplyWithoutOutputs) {
    PollReplyFields own;
    own.ip[3] = 2;
    // The machine's own reply is skipped only while it offers no outputs. With output 4 it is
    // listed like another node, even though the sender address is the same.
    own.outputUniverses = {};
    artNet(test::pollReply(own), "10.0.0.2");
    EXPECT_TRUE(out->status().nodes.empty());
    own.outputUniverses = {4};
    artNet(test::pollReply(own), "10.0.0.2");
    EXPECT_EQ(nodeIdentities(), std::vector<QString>{id("10.0.0.2", 0, "0:0:4")});
}

TEST_F(Listening, ForgetsANodeThirtySecondsAfterItsLastReply) {
    artNet(test::pollReply({}), "10.0.0.5");
    frameAfter(20);
    artNet(test::pollReply({}), "10.0.0.5");
    // The second reply at 20 seconds restarts the count. Exactly 30 seconds later the node is
    // still listed, and at 30.5 it is gone.
    frameAfter(30);
    EXPECT_EQ(out->status().nodes.size(), 1u);
    frameAfter(0.5);
    EXPECT_TRUE(out->status().nodes.empty());
}

TEST_F(Listening, KeepsTheNodeTableBounded) {
    for (size_t i = 0; i < DMXOutput::kMaxNodes + 10; ++i) {
        PollReplyFields f;
        // The index is spread over two IP bytes so that every reply describes a different node:
        // 256 becomes 1 and 0. The sender address stays the same throughout, so the reply's own
        // fields tell the nodes apart.
        f.ip[2] = uint8_t(i >> 8);
        f.ip[3] = uint8_t(i);
        ASSERT_TRUE(net.deliver(6454, test::pollReply(f), "10.0.0.5"));
    }
    queue.runAll();
    EXPECT_EQ(out->status().nodes.size(), DMXOutput::kMaxNodes);
    // A node already listed still refreshes; room comes back as nodes expire.
    frameAfter(31);
    EXPECT_TRUE(out->status().nodes.empty());
    artNet(test::pollReply({}), "10.0.0.5");
    EXPECT_EQ(out->status().nodes.size(), 1u);
}

TEST_F(Listening, NamesAnotherArtNetSenderOnAnOutputUniverse) {
    artNet(artDmxTo(0x0001), "127.0.0.1");
    artNet(artDmxTo(0x0001), "10.0.0.2");
    artNet(artDmxTo(0x0002), "10.0.0.7");
    frameAfter(0);
    EXPECT_TRUE(out->status().conflicts.empty());

    artNet(artDmxTo(0x0001), "10.0.0.7");
    frameAfter(1);
    EXPECT_EQ(out->status().conflicts, std::vector<QString>{"Art-Net 0:0:1 from 10.0.0.7"});
    // Five seconds have now passed since the foreign packet and the conflict still stands; the
    // extra half second ends it.
    frameAfter(4);
    EXPECT_EQ(out->status().conflicts.size(), 1u);
    frameAfter(0.5);
    EXPECT_TRUE(out->status().conflicts.empty());
}

TEST_F(Listening, MatchesAnArtNetRouteByItsWireAddress) {
    UniverseRoute high(1);
    // On the wire 0x8005 goes out as 0x0005, so comparing the stored value with an incoming
    // address would miss this sender.
    high.artNetAddress = 0x8005;
    OutputSettings s;
    s.universes = {high};
    s.cid = kOwnCid;
    out->openSockets(s);
    artNet(artDmxTo(0x0005), "10.0.0.7");
    frameAfter(0);
    EXPECT_EQ(out->status().conflicts, std::vector<QString>{"Art-Net 0:0:5 from 10.0.0.7"});
}

TEST_F(Listening, NamesOtherSacnSourcesOnOutputUniverses) {
    const QUuid other = QUuid::createUuid();
    // Three of the six packets count. Universe 4 is not routed, kOwnCid marks the output's own
    // stream, and a terminated stream is leaving rather than competing.
    sacn(SACN::dataPacket(Bytes(512, 1), 3, 1, other, "Desk", 100, 0), "10.0.0.9");
    sacn(SACN::dataPacket(Bytes(512, 1), 3, 1, other, "", 120, 0), "10.0.0.8");
    sacn(SACN::dataPacket(Bytes(512, 1), 3, 1, other, "Bad\x1b[2Jname", 90, 0), "10.0.0.6");
    sacn(SACN::dataPacket(Bytes(512, 1), 4, 1, other, "Elsewhere", 100, 0), "10.0.0.9");
    sacn(SACN::dataPacket(Bytes(512, 1), 3, 1, kOwnCid, "Lumora", 100, 0), "10.0.0.2");
    sacn(SACN::dataPacket(Bytes(512, 1), 3, 1, other, "Leaving", 100, SACN::kStreamTerminated), "10.0.0.5");
    frameAfter(0);
    // The order is not that of arrival. An empty source name leaves the bare address, and the
    // escape character is stripped from a name before it is shown, leaving "[2J" as plain text.
    EXPECT_EQ(out->status().conflicts, (std::vector<QString>{"sACN 3 from 10.0.0.8, priority 120",
                                                             "sACN 3 from Bad[2Jname (10.0.0.6), priority 90",
                                                             "sACN 3 from Desk (10.0.0.9), priority 100"}));
}

TEST_F(Listening, KeepsTheConflictListBounded) {
    for (size_t i = 0; i < DMXOutput::kMaxConflicts + 5; ++i)
        net.deliver(5568, SACN::dataPacket({}, 3, 1, QUuid::createUuid(), QString::number(i), 100, 0), "10.0.0.9");
    queue.runAll();
    frameAfter(0);
    EXPECT_EQ(out->status().conflicts.size(), DMXOutput::kMaxConflicts);
}

TEST_F(Listening, HandsTodDataAndRdmResponsesToTheRdmSide) {
    // Four datagrams follow but two reach the callback: the device list and the get response. A
    // get request is another controller's question, not an answer.
    artNet(test::todData(0x0001, 2, {{0x7A70, 1}, {0x7A70, 2}}), "10.0.0.5");
    RDMPacket reply;
    reply.destination = {0x7FF0, 9};
    reply.source = {0x7A70, 1};
    reply.commandClass = uint8_t(RDM::CommandClass::getResponse);
    reply.pid = uint16_t(RDM::PID::deviceLabel);
    reply.data = {'A'};
    artNet(ArtNet::makeArtRdm(reply.encoded(), 0x0001), "10.0.0.5");
    RDMPacket request = reply;
    request.commandClass = uint8_t(RDM::CommandClass::get);
    artNet(ArtNet::makeArtRdm(request.encoded(), 0x0001), "10.0.0.6");
    Bytes corrupt = ArtNet::makeArtRdm(reply.encoded(), 0x0001);
    // Flipping the last byte breaks the RDM checksum, so the packet must be dropped.
    corrupt.back() ^= 0xFF;
    artNet(corrupt, "10.0.0.5");

    ASSERT_EQ(rdm.size(), 2u);
    EXPECT_EQ(rdm[0], DMXOutput::RDMIncoming::todFrom({{0x0001}, 2, {{0x7A70, 1}, {0x7A70, 2}}}, "10.0.0.5"));
    EXPECT_EQ(rdm[1], DMXOutput::RDMIncoming::replyFrom(reply, {0x0001}, "10.0.0.5"));
}

TEST_F(Listening, DropsWhatItDoesNotListenFor) {
    // Covers valid Art-Net packets that are meant for nodes, bytes without any Art-Net header, and
    // a header that stops before its terminating zero.
    for (const Bytes& d : {ArtNet::makeArtPoll(), ArtNet::makeArtTodRequest({{1}}), ArtNet::makeArtTodControl(1),
                           Bytes{1, 2, 3}, test::ascii("Art-Net")})
        artNet(d, "10.0.0.7");
    sacn(test::ascii("not sACN"), "10.0.0.7");
    frameAfter(0);
    const auto status = out->status();
    EXPECT_TRUE(status.nodes.empty());
    EXPECT_TRUE(status.conflicts.empty());
    EXPECT_TRUE(rdm.empty());
}
