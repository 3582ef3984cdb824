/*
 * Checks what DMXOutput puts on the network and what it reports about itself, using a fake
 * network, a manual queue and a manual clock. A test usually opens sockets from settings, sends a
 * frame of universe values at a chosen time, and inspects the datagrams the fake network
 * collected. Opening sockets again with new settings changes the running output in place, while
 * stop ends it until the next opening. Around this lie the rules on sequence numbers, polling,
 * stream endings, multicast joins, port recovery and interface changes. Errors of sending,
 * listening and node search are kept apart in the status, and several tests check that one does
 * not show up as another.
 */
#include <cerrno>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "NodeReplies.h"
#include "WireBytes.h"
#include "dmx/DMXOutput.h"
#include "dmx/SACN.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/ManualQueue.h"

using namespace lumora;

namespace {

// Fixed, so that expected sACN packets and the filter on the output's own packets can be compared
// byte for byte.
const QUuid kCid = QUuid::fromString(QStringLiteral("{6f1c0b9e-4c1e-4a55-9d0b-9e3c1a2b3c4d}"));

UniverseRoute route(int universe, bool artNet, bool sacn) {
    // The sACN universe follows the universe number unless a test sets it: route 1 with sACN goes
    // to group 239.255.0.1.
    UniverseRoute r(universe);
    r.artNet = artNet;
    r.sacn = sacn;
    return r;
}

OutputSettings settingsWith(std::vector<UniverseRoute> routes, bool enabled = true) {
    OutputSettings s;
    s.enabled = enabled;
    s.universes = std::move(routes);
    s.cid = kCid;
    return s;
}

// Values wrap at 256: ramp(3) starts at 3 and is back at 0 by index 253. Different starts give
// frames that cannot be mistaken for one another.
Bytes ramp(uint8_t start) {
    Bytes b(512);
    for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(start + i);
    return b;
}

struct Output : ::testing::Test {
    ManualQueue queue;
    FakeNetwork net;
    // The clock and the frame time passed to send are separate. Tests that only raise the frame
    // time leave the clock at 100, which shows which of the two a timer follows.
    ManualClock clock{100};
    std::unique_ptr<DMXOutput> out;

    void SetUp() override {
        net.interfaceList = {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}};
        out = std::make_unique<DMXOutput>(queue, net, clock);
    }

    std::vector<FakeNetwork::Datagram> frame(const std::map<int, Bytes>& universes, double t) {
        out->send(universes, t);
        // Taking the datagrams empties the collection, so each call returns what was sent since
        // the last one, including packets left over from opening or stopping.
        return net.takeSent();
    }
    static std::vector<FakeNetwork::Datagram> ofKind(const std::vector<FakeNetwork::Datagram>& sent, ArtNet::Kind kind) {
        std::vector<FakeNetwork::Datagram> out;
        // Matches the standard port as well as the packet kind, so packets sent to a custom
        // destination port are not found this way.
        for (const auto& d : sent)
            if (d.port == ArtNet::kPort && ArtNet::artNetKind(d.data) == kind) out.push_back(d);
        return out;
    }
    static std::vector<SACN::DataPacket> sacnOf(const std::vector<FakeNetwork::Datagram>& sent) {
        std::vector<SACN::DataPacket> out;
        for (const auto& d : sent)
            if (auto p = SACN::DataPacket::fromBytes(d.data)) out.push_back(*p);
        return out;
    }
};

}  // namespace

TEST_F(Output, SendsEachRouteAsArtDmxAndSacnAndPollsOnTheFirstFrame) {
    UniverseRoute r = route(1, true, true);
    r.artNetAddress = 0x0012;
    r.sacnUniverse = 5;
    r.sacnPriority = 150;
    OutputSettings s = settingsWith({r});
    s.sourceName = "Front of house";
    out->openSockets(s);
    const Bytes values = ramp(3);
    const auto sent = frame({{1, values}}, 100);

    // Within a frame the order is ArtDmx, sACN, then the poll; later tests index into the result
    // on that basis.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].data, ArtNet::makeArtDmx(values, 0x0012, 1, 0));
    EXPECT_EQ(sent[0].host, "10.255.255.255");
    EXPECT_EQ(sent[0].port, 6454);
    EXPECT_EQ(sent[0].fromPort, 6454);
    EXPECT_EQ(sent[1].data, SACN::dataPacket(values, 5, 1, kCid, "Front of house", 150, 0));
    // The multicast group carries the sACN universe in its last two bytes, here 0 and 5.
    EXPECT_EQ(sent[1].host, "239.255.0.5");
    EXPECT_EQ(sent[1].port, 5568);
    EXPECT_EQ(sent[2].data, ArtNet::makeArtPoll());
    EXPECT_EQ(sent[2].host, "10.255.255.255");

    const auto status = out->status();
    EXPECT_TRUE(status.enabled);
    // The poll is a third datagram, but it is not counted as a sent DMX packet.
    EXPECT_EQ(status.packetsSent, 2);
    EXPECT_EQ(status.artNetPort, 6454);
    EXPECT_EQ(status.interfaceAddress, "10.0.0.2");
    // Sockets may not send to a broadcast address unless this option is switched on.
    EXPECT_EQ(net.socketOn(status.artNetPort.value())->broadcast, true);
}

TEST_F(Output, SendsToTheDestinationPortsWhenGivenAndBindsItsOwn) {
    // In order: the Art-Net and sACN ports to bind, then the Art-Net and sACN ports to send to.
    // Separate pairs let the output talk to a listener on the same machine without both needing
    // the same port.
    DMXPorts ports{7000, 7001, 7100, 7101};
    out = std::make_unique<DMXOutput>(queue, net, clock, ports);
    out->openSockets(settingsWith({route(1, true, true)}));
    const auto sent = frame({{1, ramp(0)}}, 100);
    ASSERT_EQ(sent.size(), 3u);  // ArtDmx, sACN, ArtPoll
    EXPECT_EQ(sent[0].fromPort, 7000);
    EXPECT_EQ(sent[0].port, 7100);
    EXPECT_EQ(sent[1].port, 7101);
    EXPECT_EQ(sent[2].port, 7100);
    EXPECT_EQ(out->status().artNetPort, 7000);
    EXPECT_NE(net.socketOn(7001), nullptr);  // the sACN listener
}

TEST_F(Output, SendsToUnicastTargetsWhenSet) {
    UniverseRoute r = route(2, true, true);
    r.artNetUnicast = "10.0.0.50";
    r.sacnUnicast = "10.0.0.60";
    out->openSockets(settingsWith({r}));
    // The frame is empty on purpose: routes decide what is sent, not the universes present in the
    // frame.
    const auto sent = frame({}, 100);
    EXPECT_EQ(ofKind(sent, ArtNet::Kind::dmx).at(0).host, "10.0.0.50");
    EXPECT_EQ(sent.at(1).host, "10.0.0.60");
    // A universe missing from the frame goes out dark.
    EXPECT_EQ(ArtNet::parseArtDmx(ofKind(sent, ArtNet::Kind::dmx).at(0).data)->slotValues, Bytes(512, 0));
    EXPECT_EQ(sacnOf(sent).at(0).slotValues, Bytes(512, 0));
}

TEST_F(Output, WithOutputOffKeepsTheFrameButSendsNothing) {
    UniverseRoute r = route(1, true, true);
    r.sacnUniverse = 7;
    out->openSockets(settingsWith({r}, false));
    // Switching output off silences sending only. Both listeners stay open and the multicast group
    // is joined, so nodes and other senders can still be noticed.
    EXPECT_TRUE(net.socketOn(6454));
    EXPECT_TRUE(net.socketOn(5568));
    EXPECT_EQ(net.joins, (std::vector<std::pair<QString, QString>>{{"239.255.0.7", "10.0.0.2"}}));
    EXPECT_TRUE(frame({{1, ramp(1)}}, 100).empty());
    EXPECT_EQ(out->status().packetsSent, 0);
    EXPECT_FALSE(out->status().enabled);
}

TEST_F(Output, NumbersArtNetFromOneSkippingZeroAndSacnThroughZero) {
    out->openSockets(settingsWith({route(1, true, true)}));
    std::vector<int> art, sacn;
    // 257 frames take both counters past their wrap. After 255 Art-Net returns to 1, because 0
    // there means that sequencing is not in use, while sACN counts through 0 and reaches 1 one
    // frame later.
    for (int i = 0; i < 257; ++i) {
        for (const auto& d : frame({}, 100)) {
            if (auto dmx = ArtNet::parseArtDmx(d.data)) art.push_back(dmx->sequence);
            if (auto p = SACN::DataPacket::fromBytes(d.data)) sacn.push_back(p->sequence);
        }
    }
    ASSERT_EQ(art.size(), 257u);
    ASSERT_EQ(sacn.size(), 257u);
    EXPECT_EQ(art[0], 1);
    EXPECT_EQ(art[254], 255);
    EXPECT_EQ(art[255], 1);
    EXPECT_EQ(sacn[0], 1);
    EXPECT_EQ(sacn[254], 255);
    EXPECT_EQ(sacn[255], 0);
    EXPECT_EQ(sacn[256], 1);
}

TEST_F(Output, RoutesOfOneUniverseShareItsSequence) {
    UniverseRoute second = route(1, true, false);
    second.artNetAddress = 5;
    out->openSockets(settingsWith({route(1, true, false), second}));
    const auto dmx = ofKind(frame({}, 100), ArtNet::Kind::dmx);
    ASSERT_EQ(dmx.size(), 2u);
    // The counter belongs to the universe, not the route, so a single frame uses up two numbers
    // when two routes carry that universe.
    EXPECT_EQ(ArtNet::parseArtDmx(dmx[0].data)->sequence, 1);
    EXPECT_EQ(ArtNet::parseArtDmx(dmx[1].data)->sequence, 2);
}

TEST_F(Output, SendsOnlyWireRangesOfAddressAndPriority) {
    // The address keeps its low 15 bits, so 0x8001 becomes 0x0001. The priority is clamped to 0 to
    // 200, so 300 becomes 200 and −1 becomes 0.
    struct Case { uint16_t address; int priority; uint16_t wireAddress; uint8_t wirePriority; } cases[] = {
        {0x8001, 300, 0x0001, 200}, {0x7FFF, -1, 0x7FFF, 0}, {0x0123, 200, 0x0123, 200}, {0, 100, 0, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        UniverseRoute r = route(1, true, true);
        r.artNetAddress = c.address;
        r.sacnPriority = c.priority;
        out->openSockets(settingsWith({r}));
        const auto sent = frame({}, 100);
        EXPECT_EQ(ArtNet::parseArtDmx(ofKind(sent, ArtNet::Kind::dmx).at(0).data)->address.value, c.wireAddress);
        EXPECT_EQ(sacnOf(sent).at(0).priority, c.wirePriority);
    }
}

TEST_F(Output, PollsEveryThreeSecondsOfFramesWhileArtNetGoesOut) {
    out->openSockets(settingsWith({route(1, true, false)}));
    // A poll needs more than three seconds of frame time since the last one. The frame at 103 is
    // exactly three seconds after 100 and stays silent, 103.01 polls, and the count then restarts
    // from there.
    struct Step { double t; bool polls; } steps[] = {{100, true}, {102, false}, {103, false}, {103.01, true}, {105, false}, {106.5, true}};
    for (const auto& s : steps) EXPECT_EQ(ofKind(frame({}, s.t), ArtNet::Kind::poll).size(), s.polls ? 1u : 0u) << s.t;

    // Without an Art-Net route there are no nodes to look for, so even a first frame long after
    // the last poll sends none.
    out->openSockets(settingsWith({route(1, false, true)}));
    EXPECT_TRUE(ofKind(frame({}, 200), ArtNet::Kind::poll).empty());
}

TEST_F(Output, EndsSacnStreamsWhenOutputGoesOff) {
    UniverseRoute a = route(1, false, true);
    UniverseRoute b = route(2, true, true);
    b.sacnUniverse = 9;
    out->openSockets(settingsWith({a, b}));
    frame({{1, ramp(10)}, {2, ramp(20)}}, 100);
    // The second frame takes the sequence numbers to 2 and leaves ramps 11 and 21 as the last
    // values sent.
    frame({{1, ramp(11)}, {2, ramp(21)}}, 100.025);

    out->openSockets(settingsWith({a, b}, false));
    const auto ends = sacnOf(net.takeSent());
    // Each of the two streams is ended by three packets, so a receiver that loses one still learns
    // of the end.
    ASSERT_EQ(ends.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ends[i].options, SACN::kStreamTerminated);
        // Numbering carries on after the two frames: 3, 4, 5 for each universe. Packet 4, for
        // example, is the second one for universe 9 and has 3 + 1 = 4.
        EXPECT_EQ(ends[i].sequence, 3 + i % 3);
        EXPECT_EQ(ends[i].universe, i < 3 ? 1 : 9);
        EXPECT_EQ(ends[i].slotValues, i < 3 ? ramp(11) : ramp(21));
    }
    EXPECT_TRUE(frame({{1, ramp(12)}}, 101).empty());
    // Switching off again sends nothing, since the streams have already been ended.
    out->openSockets(settingsWith({a, b}, false));
    EXPECT_TRUE(net.takeSent().empty());
}

TEST_F(Output, FallsBackToTheGlobalBroadcastWithoutTheNamedInterface) {
    OutputSettings s = settingsWith({route(1, true, true)});
    s.interface = "eth9";
    out->openSockets(s);
    const auto sent = frame({}, 100);
    EXPECT_EQ(ofKind(sent, ArtNet::Kind::dmx).at(0).host, "255.255.255.255");
    EXPECT_EQ(ofKind(sent, ArtNet::Kind::poll).at(0).host, "255.255.255.255");
    EXPECT_FALSE(out->status().interfaceAddress);
    // The listener still hears every network.
    EXPECT_EQ(net.joins.at(0).second, "10.0.0.2");
}

TEST_F(Output, RenewsOnlyTheSacnSocketWhenTheInterfaceChanges) {
    net.interfaceList.push_back({"eth1", "192.168.5.3", "255.255.255.0", QString("192.168.5.255")});
    out->openSockets(settingsWith({route(1, true, true)}));
    const int opened = net.socketsOpened;
    OutputSettings onEth1 = settingsWith({route(1, true, true)});
    onEth1.interface = "eth1";
    out->openSockets(onEth1);
    // The multicast interface is set on the sACN sending socket, so that one is replaced. The
    // Art-Net socket and the listener are kept, and opening with unchanged settings creates
    // nothing.
    EXPECT_EQ(net.socketsOpened, opened + 1);
    const auto sent = frame({}, 100);
    EXPECT_EQ(ofKind(sent, ArtNet::Kind::dmx).at(0).host, "192.168.5.255");
    const auto sacnFrom = sent.at(1).fromPort;
    EXPECT_EQ(net.socketOn(sacnFrom)->multicastInterface, "192.168.5.3");
    out->openSockets(onEth1);
    EXPECT_EQ(net.socketsOpened, opened + 1);
}

TEST_F(Output, SendsFromAnEphemeralPortWhenTheArtNetPortIsTaken) {
    net.portsInUse.insert(6454);
    out->openSockets(settingsWith({route(1, true, false)}));
    const auto status = out->status();
    // An empty port in the status means that the output could not bind the Art-Net port, even
    // though frames still go out.
    EXPECT_FALSE(status.artNetPort);
    EXPECT_EQ(status.lastError,
              QStringLiteral("Art-Net port 6454 is in use by another app \u2014 sending anyway, but nodes can't be found"));
    const auto sent = frame({}, 100);
    ASSERT_EQ(ofKind(sent, ArtNet::Kind::dmx).size(), 1u);
    EXPECT_NE(sent.at(0).fromPort, 6454);
    // It has no time, so a good frame does not clear it.
    clock.advance(60);
    frame({}, 160);
    EXPECT_TRUE(out->status().lastError);
}

// The program that held the port quits: the output takes the port within a couple of seconds,
// output on or off, without a restart, and nodes can be heard again.
TEST(OutputPort, TakesTheArtNetPortOnceItIsFree) {
    // Both settings matter, because listening for nodes needs the port even while nothing is sent.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "output on" : "output off");
        ManualQueue queue;
        FakeNetwork net;
        ManualClock clock{100};
        net.interfaceList = {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}};
        net.portsInUse = {6454};
        DMXOutput out(queue, net, clock);
        out.openSockets(settingsWith({route(1, true, false)}, enabled));
        ASSERT_FALSE(out.status().artNetPort);
        // The first socket made: the Art-Net port's stand-in.
        const uint16_t fallback = 50000;
        ASSERT_TRUE(net.socketOn(fallback));
        // Frame time and clock are advanced together here, so the test holds whichever of them the
        // retry follows.
        const auto frame = [&](double t) {
            out.send({}, t);
            return net.takeSent();
        };

        // Still held: asked for again every two seconds, and refused.
        double t = clock.uptime();
        frame(t);
        clock.advance(DMXOutput::kPortRetry);
        frame(t += DMXOutput::kPortRetry);
        EXPECT_FALSE(out.status().artNetPort);
        EXPECT_TRUE(net.socketOn(fallback));

        net.portsInUse.clear();
        // Half an interval after the last refused attempt the port is free but not yet asked for;
        // the second half makes the retry due.
        clock.advance(DMXOutput::kPortRetry / 2);
        frame(t += DMXOutput::kPortRetry / 2);
        EXPECT_FALSE(out.status().artNetPort) << "not before its time";
        clock.advance(DMXOutput::kPortRetry / 2);
        const auto sent = frame(t += DMXOutput::kPortRetry / 2);
        const DMXOutput::Status status = out.status();
        EXPECT_EQ(status.artNetPort, 6454);
        EXPECT_FALSE(status.lastError) << "the port message goes with the port";
        const FakeUDPSocket* held = net.socketOn(6454);
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->broadcast);
        EXPECT_EQ(held->sharing, PortSharing::exclusive);
        EXPECT_TRUE(held->ownPackets) << "its own ArtDmx is dropped by the system here too";
        EXPECT_FALSE(net.socketOn(fallback));
        size_t artDmx = 0;
        size_t polls = 0;
        for (const auto& d : sent) {
            // Even the frame that triggers the change is already sent from the new port.
            EXPECT_EQ(d.fromPort, 6454);
            const auto kind = ArtNet::artNetKind(d.data);
            artDmx += kind == ArtNet::Kind::dmx;
            polls += kind == ArtNet::Kind::poll;
        }
        // Nodes answer on the port: they are looked for at once.
        EXPECT_EQ(artDmx, enabled ? 1u : 0u);
        EXPECT_EQ(polls, enabled ? 1u : 0u);

        // A reply delivered to the regained port shows that listening resumed, not just sending.
        test::PollReplyFields node;
        node.ip[3] = 9;
        ASSERT_TRUE(net.deliver(6454, test::pollReply(node), "10.0.0.9"));
        queue.runAll();
        EXPECT_EQ(out.status().nodes.size(), 1u);
    }
}

TEST_F(Output, NeverTakesThePortAgainOnceStopped) {
    net.portsInUse = {6454};
    out->openSockets(settingsWith({route(1, true, false)}));
    out->stop();
    net.portsInUse.clear();
    const int opened = net.socketsOpened;
    clock.advance(60);
    // A frame and a direct poll, both long after a retry would have been due, must leave a stopped
    // output without sockets.
    frame({}, 160);
    out->poll(160);
    EXPECT_EQ(net.socketsOpened, opened);
    EXPECT_EQ(net.socketOn(6454), nullptr);
}

TEST_F(Output, JoinsEachSacnGroupOnceAndRetriesFailedJoins) {
    UniverseRoute a = route(1, false, true);
    UniverseRoute b = route(2, false, true);
    // Both routes now share sACN universe 1 and therefore one group, which must be joined once.
    b.sacnUniverse = 1;
    net.failJoins = true;
    out->openSockets(settingsWith({a, b}));
    EXPECT_TRUE(net.joins.empty());
    net.failJoins = false;
    // A failed join is not remembered as done, so opening again with the same settings asks for it
    // once more.
    out->openSockets(settingsWith({a, b}));
    EXPECT_EQ(net.joins.size(), 1u);
    UniverseRoute c = route(3, false, true);
    c.sacnUniverse = 300;
    out->openSockets(settingsWith({a, c}));
    // Universe 300 is 1 × 256 + 44, which gives the last two bytes of the group.
    EXPECT_EQ(net.joins.back().first, "239.255.1.44");
    // Two in total: universe 1 was joined before and is not joined again.
    EXPECT_EQ(net.joins.size(), 2u);
}

TEST_F(Output, JoinsMoreSacnGroupsThanOneSocketMayHold) {
    // Linux's default: 20 memberships a socket. A 64-universe sACN rig still hears other senders on all.
    net.membershipsPerSocket = 20;
    std::vector<UniverseRoute> routes;
    for (int u = 1; u <= 64; ++u) {
        UniverseRoute r = route(u, false, true);
        r.sacnUniverse = u;
        routes.push_back(r);
    }
    const int before = net.socketsOpened;
    out->openSockets(settingsWith(routes));
    EXPECT_EQ(net.joins.size(), 64u);
    // The listener and three further sockets offer 4 × 20 = 80 memberships for 64 groups; two
    // further sockets would stop at 60.
    EXPECT_EQ(net.socketsOpened - before, 3 + 3) << "Art-Net, sACN sending and listening, three holding memberships";
    EXPECT_FALSE(out->status().lastError);

    // Taken up again after a stop, the holders are made afresh rather than kept closed.
    out->stop();
    net.joins.clear();
    out->openSockets(settingsWith(routes));
    EXPECT_EQ(net.joins.size(), 64u);
    EXPECT_FALSE(out->status().lastError);
}

TEST_F(Output, JoinsSacnGroupsOnEveryInterfaceAndSaysWhenNoneTookThem) {
    net.interfaceList.push_back({"eth1", "192.168.5.3", "255.255.255.0", QString("192.168.5.255")});
    UniverseRoute a = route(1, false, true);
    UniverseRoute b = route(2, false, true);
    b.sacnUniverse = 9;
    using Joins = std::vector<std::pair<QString, QString>>;

    // A network without a default route refuses joins on the any-address; each interface is asked.
    net.joinsFailOn = {"0.0.0.0", "10.0.0.2"};
    out->openSockets(settingsWith({a, b}));
    EXPECT_EQ(net.joins, (Joins{{"239.255.0.1", "192.168.5.3"}, {"239.255.0.9", "192.168.5.3"}}));
    EXPECT_FALSE(out->status().listenError);

    net.joins.clear();
    net.joinsFailOn = {"0.0.0.0", "10.0.0.2", "192.168.5.3"};
    UniverseRoute c = route(3, false, true);
    c.sacnUniverse = 40;
    UniverseRoute d = route(4, false, true);
    d.sacnUniverse = 41;
    // Universe 1 was joined on eth1 earlier and keeps that membership, so the message names just
    // the two new universes.
    out->openSockets(settingsWith({a, c, d}));
    EXPECT_TRUE(net.joins.empty());
    EXPECT_EQ(out->status().listenError,
              "Other sACN senders can't be noticed on universes 40, 41: no network let Lumora join their multicast groups");
    // Listening is not sending: the output is not in error for it.
    EXPECT_FALSE(out->status().lastError);

    net.joinsFailOn.clear();
    out->openSockets(settingsWith({a, c, d}));
    // Three universes on two interfaces make six joins, less the one that already exists.
    EXPECT_EQ(net.joins.size(), 5u) << "universe 1 was joined on eth1 already";
    EXPECT_FALSE(out->status().listenError);

    // The Art-Net port message and the join message each keep their own place.
    net.joinsFailOn = {"10.0.0.2", "192.168.1.4", "192.168.5.3"};
    net.portsInUse.insert(6454);
    // Without this stop the output would go on holding the port and the groups it has, and neither
    // failure would occur.
    out->stop();
    UniverseRoute f = route(6, true, true);
    f.sacnUniverse = 60;
    out->openSockets(settingsWith({f}));
    EXPECT_EQ(out->status().lastError,
              QStringLiteral("Art-Net port 6454 is in use by another app \u2014 sending anyway, but nodes can't be found"));
    // With a single universe the wording changes to the singular.
    EXPECT_EQ(out->status().listenError,
              "Other sACN senders can't be noticed on universe 60: no network let Lumora join its multicast group");
    net.portsInUse.clear();
    out->stop();
    net.joinsFailOn.clear();

    // No interface listed at all: the system's choice.
    net.interfaceList.clear();
    net.joins.clear();
    UniverseRoute e = route(5, false, true);
    e.sacnUniverse = 50;
    out->openSockets(settingsWith({e}));
    // The any-address leaves the choice of network to the system, which is the last resort when no
    // interface is known.
    EXPECT_EQ(net.joins, (Joins{{"239.255.0.50", "0.0.0.0"}}));
}

TEST_F(Output, StopEndsStreamsClosesSocketsAndATakeUpSendsAgain) {
    out->openSockets(settingsWith({route(1, true, true)}));
    frame({{1, ramp(1)}}, 100);
    out->stop();
    // Stopping ends the one sACN stream with the same three packets as switching output off,
    // before its socket goes.
    EXPECT_EQ(sacnOf(net.takeSent()).size(), 3u);
    EXPECT_FALSE(net.socketOn(6454));
    EXPECT_TRUE(frame({}, 101).empty());

    out->openSockets(settingsWith({route(1, true, true)}));
    // Opening again undoes the stop: frames go out as before, without a new DMXOutput.
    EXPECT_EQ(ofKind(frame({}, 102), ArtNet::Kind::dmx).size(), 1u);
}

TEST_F(Output, SendsRdmPacketsToNodesOnALocalSubnetElseBroadcast) {
    out->openSockets(settingsWith({route(1, true, false)}));
    const Bytes packet{1, 2, 3};
    struct Case { std::optional<QString> ip; QString to; } cases[] = {
        {QString("10.1.2.3"), "10.1.2.3"}, {QString("192.168.1.9"), "10.255.255.255"}, {std::nullopt, "10.255.255.255"},
        {QString("not an address"), "10.255.255.255"}};
    for (const auto& c : cases) {
        out->sendArtNet(packet, c.ip);
        const auto sent = net.takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].host, c.to);
        EXPECT_EQ(sent[0].fromPort, 6454);
        EXPECT_EQ(sent[0].data, packet);
    }
}

TEST_F(Output, ReportsSendErrorsInTheStatus) {
    UniverseRoute r = route(1, true, false);
    // A host name is not a numeric address, so the send fails. The packet is not counted, and the
    // system's own error text reaches the status.
    r.artNetUnicast = "node.local";
    out->openSockets(settingsWith({r}));
    frame({}, 100);
    EXPECT_EQ(out->status().lastError, QString::fromLocal8Bit(std::strerror(EINVAL)));
    EXPECT_EQ(out->status().lastErrorAt, 100);
    EXPECT_EQ(out->status().packetsSent, 0);
}

TEST_F(Output, LooksAtTheInterfacesWhenTheyChangeOrOnASlowTimerNotEveryFrame) {
    out->openSockets(settingsWith({route(1, true, false)}));
    const int lookups = net.interfaceLookups;
    double t = 100;
    // A hundred frames cover 2.5 seconds of frame time while the clock stands still, and none of
    // them may look up the interfaces.
    for (int i = 0; i < 100; ++i) frame({}, t += 0.025);
    EXPECT_EQ(net.interfaceLookups, lookups);

    // A change the system reports is taken at the next frame.
    net.interfaceList = {{"eth0", "2.0.0.7", "255.0.0.0", QString("2.255.255.255")}};
    // Raising the counter is how the fake network reports a change; replacing the list alone goes
    // unnoticed until the timer runs out.
    ++net.interfaceChanges;
    EXPECT_EQ(ofKind(frame({}, t += 0.025), ArtNet::Kind::dmx).at(0).host, "2.255.255.255");
    EXPECT_EQ(out->status().interfaceAddress, "2.0.0.7");
    EXPECT_EQ(net.interfaceLookups, lookups + 1);

    // One it does not report is taken once the slow timer runs out.
    net.interfaceList = {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}};
    // Frame time moves by just 0.025 per step, so it is the clock that makes the timer run out.
    // After the first half the old broadcast address is still in use.
    clock.advance(DMXOutput::kInterfaceRefresh / 2);
    EXPECT_EQ(ofKind(frame({}, t += 0.025), ArtNet::Kind::dmx).at(0).host, "2.255.255.255");
    clock.advance(DMXOutput::kInterfaceRefresh / 2);
    EXPECT_EQ(ofKind(frame({}, t += 0.025), ArtNet::Kind::dmx).at(0).host, "10.255.255.255");
    // One lookup for the reported change and one for the timer.
    EXPECT_EQ(net.interfaceLookups, lookups + 2);
}

TEST_F(Output, HasTheSystemDropItsOwnArtDmxAndSacn) {
    net.interfaceList.push_back({"eth1", "192.168.5.3", "255.255.255.0", QString("192.168.5.255")});
    out->openSockets(settingsWith({route(1, true, true)}));
    const auto* art = net.socketOn(6454);
    ASSERT_TRUE(art && art->ownPackets);
    // The filter matches the operation code that follows the eight-byte Art-Net identifier. It is
    // stored low byte first, so ArtDmx, 0x5000, reads 00 50. Other Art-Net packets from this
    // machine do not match.
    EXPECT_EQ(art->ownPackets->offset, 8u);
    EXPECT_EQ(art->ownPackets->bytes, Bytes({0x00, 0x50}));
    std::set<uint32_t> sources(art->ownPackets->sources.begin(), art->ownPackets->sources.end());
    EXPECT_EQ(sources, (std::set<uint32_t>{0x7F000001, 0x0A000002, 0xC0A80503}));
    const auto* sacn = net.socketOn(5568);
    ASSERT_TRUE(sacn && sacn->ownPackets);
    // An sACN packet carries its sender's CID at byte 22, which identifies the output from
    // whatever address it comes. No source list is needed.
    EXPECT_TRUE(sacn->ownPackets->sources.empty());
    EXPECT_EQ(sacn->ownPackets->offset, 22u);
    const QByteArray cid = kCid.toRfc4122();
    EXPECT_EQ(sacn->ownPackets->bytes, Bytes(cid.begin(), cid.end()));

    // A new address of this machine joins the filter.
    net.interfaceList.pop_back();
    ++net.interfaceChanges;
    frame({}, 100);
    sources = {art->ownPackets->sources.begin(), art->ownPackets->sources.end()};
    EXPECT_EQ(sources, (std::set<uint32_t>{0x7F000001, 0x0A000002}));
}

// With only loopback, a poll to the broadcast address has no way out while frames to a node's
// own address go out: the output is not in error, the node search is.
TEST_F(Output, AFailedPollIsTheNodeSearchsErrorNotTheOutputs) {
    UniverseRoute r = route(1, true, false);
    r.artNetUnicast = "127.0.0.1";
    out->openSockets(settingsWith({r}));
    // Only the broadcast address fails. Frames go to the unicast target and are not affected.
    net.sendErrorsTo["10.255.255.255"] = ENETUNREACH;
    const auto sent = frame({}, 100);
    EXPECT_EQ(ofKind(sent, ArtNet::Kind::dmx).size(), 1u);
    EXPECT_TRUE(ofKind(sent, ArtNet::Kind::poll).empty());
    DMXOutput::Status status = out->status();
    EXPECT_EQ(status.searchError,
              QStringLiteral("Can't look for Art-Net nodes: ") + QString::fromLocal8Bit(std::strerror(ENETUNREACH)));
    EXPECT_FALSE(status.lastError);
    // The frame that went out is counted although the poll beside it failed.
    EXPECT_EQ(status.packetsSent, 1);

    // The next search that goes out clears it.
    net.sendErrorsTo.clear();
    out->poll(101);
    EXPECT_EQ(ofKind(net.takeSent(), ArtNet::Kind::poll).size(), 1u);
    EXPECT_FALSE(out->status().searchError);
}

TEST(OutputStatus, RecordsFramesAndTheirErrors) {
    // The firewall hint is added to "no route to host" and "not permitted" alone; an invalid
    // argument or full buffers keep the plain system text.
    const QString hint = QStringLiteral(" \u2014 check that the firewall lets Lumora use the local network");
    struct Case { int error; QString text; } cases[] = {
        {EHOSTUNREACH, QString::fromLocal8Bit(std::strerror(EHOSTUNREACH)) + hint},
        {EPERM, QString::fromLocal8Bit(std::strerror(EPERM)) + hint},
        {EINVAL, QString::fromLocal8Bit(std::strerror(EINVAL))},
        {ENOBUFS, QString::fromLocal8Bit(std::strerror(ENOBUFS))},
    };
    for (const auto& c : cases) {
        DMXOutput::Status s;
        s.recordFrame(3, c.error, 50);
        EXPECT_EQ(s.packetsSent, 3);
        EXPECT_EQ(s.lastError, c.text);
        EXPECT_EQ(s.lastErrorAt, 50);
    }

    DMXOutput::Status s;
    s.recordFrame(0, EHOSTUNREACH, 50);
    // The times are deliberately not in order. Each frame is compared with the error's time of 50,
    // not with the frame before it.
    s.recordFrame(0, std::nullopt, 60);
    EXPECT_TRUE(s.lastError) << "a frame that sent nothing never clears the error";
    s.recordFrame(2, std::nullopt, 55);
    EXPECT_TRUE(s.lastError) << "within five seconds of the error";
    // Clearing needs both a packet sent and more than five seconds since the error: 55 is exactly
    // five and keeps it, 55.5 clears it.
    s.recordFrame(2, std::nullopt, 55.5);
    EXPECT_FALSE(s.lastError);
    // Clearing removes the text but keeps the time at which the error happened.
    EXPECT_EQ(s.lastErrorAt, 50);
    EXPECT_EQ(s.packetsSent, 4);
}
