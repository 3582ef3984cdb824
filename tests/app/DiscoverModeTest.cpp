/*
 * Runs the discover tool and its RDM requester against a simulated network, and checks the lines
 * printed, the datagrams sent and the time spent. A test sets `peer` before the run; it sees each
 * datagram the tool sends and may answer with `deliver`. Whole runs go from poll to table request
 * to reading each device, while the last group drives `RdmRequester` alone, with answers passing
 * through an `RdmReplySlot`. Time and sleeps are those of the simulated network, so long waits can
 * be measured.
 */
#include <map>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ToolTestNetwork.h"
#include "app/DiscoverMode.h"
#include "app/RdmReplySlot.h"
#include "TestBytes.h"

using namespace lumora;
using namespace lumora::CLI;
using lumora::test::ToolTestNetwork;

namespace {

// The two ids differ only in the last digit, which makes a mix-up between the devices visible in
// the printed lines. Neither is a broadcast id, whose device part would be 0xFFFFFFFF.
const RDMUID dimmer{0x7A70, 0xFFFFFF01};
const RDMUID silent{0x7A70, 0xFFFFFF02};

using test::text;

// An Art-Net node at 10.0.0.5 with two RDM devices on port 0:0:1: a dimmer that answers every
// GET it knows and NACKs the rest, and a device that never answers.
struct FakeNode {
    // Held by reference, so the network must outlive the node. The other members have defaults,
    // which lets a test write `FakeNode node{net}`.
    ToolTestNetwork& net;
    QString ip = "10.0.0.5";
    // Keyed by parameter id, with the raw parameter data as the value. An id that is not listed,
    // such as 0x0120, is refused by the call operator.
    std::map<uint16_t, Bytes> dimmerAnswers{
        {0x0081, text("Open Lighting Project")}, {0x0080, text("Dummy Dimmer")}, {0x0082, text("Stage left")},
        {0x00C0, text("1.0")},
        {0x0060, Bytes{1, 0, 0, 1, 0x05, 0x01, 0, 0, 0, 1, 0, 1, 1, 1, 0, 10, 0, 0, 0}},
        {0x00E1, Bytes{1, 0, 1, 'D', 'i', 'm'}},
        {0x0050, Bytes{0x00, 0x82}},
    };
    // Filled before it is decided whether to answer, so requests to the silent device are counted
    // too.
    std::vector<RDMPacket> requests{};

    void operator()(const ToolTestNetwork::Sent& s) {
        switch (ArtNet::artNetKind(s.datagram)) {
            case ArtNet::Kind::poll: {
                test::PollReply reply;
                reply.ip = ip.toLatin1();
                reply.shortName = "OLA";
                reply.longName = "OLA node";
                reply.mac = {0x02, 0, 0, 0, 0, 0x05};
                net.deliver(6454, test::pollReplyBytes(reply), ip);
                // This computer answering its own poll, without outputs: not listed.
                test::PollReply self;
                // Two things together hide this reply: it comes from the computer's own address in
                // `lan()`, and it has no outputs. A reply without outputs from another host is
                // still listed, as a later test shows.
                self.ip = "10.0.0.2";
                self.outputUniverses = {};
                net.deliver(6454, test::pollReplyBytes(self), "10.0.0.2");
                break;
            }
            case ArtNet::Kind::todRequest:
                net.deliver(6454, test::todDataBytes({0x0001}, {dimmer, silent}), ip);
                break;
            case ArtNet::Kind::rdm: {
                const auto request = test::rdmRequestIn(s.datagram);
                requests.push_back(*request);
                // Returning without a delivery is what makes the second device silent; the tool
                // then has to wait out its time limit.
                if (request->destination != dimmer) return;
                // Known ids get response type 0x00, an ACK with the stored data. Others get 0x02,
                // a NACK, which still counts as an answer and so causes no second send.
                const auto answer = dimmerAnswers.find(request->pid);
                if (answer == dimmerAnswers.end())
                    net.deliver(6454, test::rdmResponse(*request, 0x02, Bytes{0x00, 0x00}), ip);
                else
                    net.deliver(6454, test::rdmResponse(*request, 0x00, answer->second), ip);
                break;
            }
            default:
                break;
        }
    }
};

std::vector<NetworkInterface> lan() { return {{"eth0", "10.0.0.2", "255.255.255.0", QString("10.0.0.255")}}; }

}  // namespace

TEST(Discover, ListsTheNodeAndReadsEveryDeviceBehindIt) {
    ToolTestNetwork net;
    net.interfaces = lan();
    FakeNode node{net};
    net.peer = [&](const ToolTestNetwork::Sent& s) { node(s); };
    EXPECT_TRUE(runDiscover(3, net.env()));
    EXPECT_EQ(net.sharing.at(6454), PortSharing::exclusive);

    // The whole output is compared, so wording, indentation and order are all fixed by this list.
    EXPECT_EQ(net.printed, (QStringList{
                               "ArtPoll on every network: eth0 · 10.0.0.2 → 10.0.0.255…",
                               "• 10.0.0.5  OLA — OLA node",
                               "    node, ESTA 0x7A70, OEM 0x0431, MAC 02:00:00:00:00:05, RDM yes",
                               "    outputs: 0:0:1",
                               "\nRDM table request for 0:0:1…",
                               "• RDM 7A70:FFFFFF01  via 10.0.0.5 on 0:0:1",
                               "    Open Lighting Project Dummy Dimmer  label: Stage left  software: 1.0",
                               "    address 10–10, 1 channels, mode 1 of 1 (Dim), Dimmer",
                               "    supports: 0x0082",
                               "    no SLOT_INFO",
                               "• RDM 7A70:FFFFFF02  via 10.0.0.5 on 0:0:1",
                               "    didn't answer DEVICE_INFO",
                           }));

    // One poll to the broadcast address, one table request; every RDM request a GET to the node.
    ASSERT_GE(net.sent.size(), 2u);
    // The order of sending is part of the check: index 0 is the poll, index 1 the table request,
    // and everything from index 2 on goes to the node itself.
    EXPECT_EQ(net.sent[0].datagram, ArtNet::makeArtPoll());
    EXPECT_EQ(net.sent[0].host, "10.0.0.255");
    EXPECT_EQ(net.sent[1].datagram, ArtNet::makeArtTodRequest({{0x0001}}));
    for (const auto& s : net.sent) EXPECT_EQ(s.port, 6454);
    for (size_t i = 2; i < net.sent.size(); ++i) EXPECT_EQ(net.sent[i].host, "10.0.0.5");
    for (const auto& r : node.requests) {
        EXPECT_EQ(r.commandClass, 0x20);
        EXPECT_EQ(r.source, net.controller);
        // RDM uses one byte for the port in a request and for the response type in an answer; in a
        // request it must be the port.
        EXPECT_EQ(r.portOrResponse, 1);
    }
    // The silent device is asked twice for DEVICE_INFO, then given up.
    int silentRequests = 0;
    // Adding the comparison counts the matches, as true adds 1.
    for (const auto& r : node.requests) silentRequests += r.destination == silent;
    EXPECT_EQ(silentRequests, 2);
    // The dimmer NACKs SLOT_INFO: no second send for it.
    int slotInfo = 0;
    for (const auto& r : node.requests) slotInfo += r.destination == dimmer && r.pid == 0x0120;
    EXPECT_EQ(slotInfo, 1);
    EXPECT_EQ(net.openSockets, 0);
}

TEST(Discover, WaitsForPollRepliesAtMostThreeSeconds) {
    struct Case {
        // The wait for poll replies is held between 0 and 3, and is skipped when nothing remains:
        // 10 sleeps 3, 0.5 sleeps 0.5, and −4 does not sleep. The final 2 in each case is the wait
        // for device tables and does not depend on the argument.
        double seconds;
        std::vector<double> sleeps;
    } cases[] = {{10, {3, 2}}, {1, {1, 2}}, {0, {2}}, {-4, {2}}, {0.5, {0.5, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ToolTestNetwork net;
        runDiscover(c.seconds, net.env());
        EXPECT_EQ(net.sleeps, c.sleeps);
    }
}

TEST(Discover, WithNoNodesAsksTheFirstFourPortsThroughTheFallback) {
    ToolTestNetwork net;
    runDiscover(1, net.env());
    EXPECT_EQ(net.printed, (QStringList{"ArtPoll on every network: …", "No Art-Net nodes answered.",
                                        "\nRDM table request for 0:0:0, 0:0:1, 0:0:2, 0:0:3…",
                                        "No RDM devices reported (the node may not do RDM, or the fixtures have RDM "
                                        "off)."}));
    // With no node known, the table request goes to the general broadcast address and names port
    // addresses 0 to 3. It is the only datagram of the run.
    ASSERT_EQ(net.sent.size(), 1u) << "no interface with a broadcast address: no ArtPoll";
    EXPECT_EQ(net.sent[0].host, "255.255.255.255");
    EXPECT_EQ(net.sent[0].datagram, ArtNet::makeArtTodRequest({{0}, {1}, {2}, {3}}));
}

TEST(Discover, SocketThatCannotOpenEndsTheRunWithOneLine) {
    ToolTestNetwork net;
    // The text set here is what opening the port reports. It must come out behind the tool's own
    // prefix, on a single line.
    net.refusedPorts[6454] = portHeldText(6454);
    EXPECT_FALSE(runDiscover(3, net.env()));
    EXPECT_EQ(net.printed, QStringList{"can't open UDP 6454: " + portHeldText(6454)});
    EXPECT_TRUE(net.sent.empty());
}

namespace {

// The lines of a run from the first that begins with `prefix` on.
QStringList from(const QStringList& lines, const QString& prefix) {
    // The matching line is included. With no match the result is empty, so the caller's check of
    // the size fails before any line is read.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix)) return lines.mid(i);
    return {};
}

}  // namespace

TEST(DiscoverBounds, AFloodOfNodesListsAsManyAsTheOutputKeeps) {
    ToolTestNetwork net;
    net.interfaces = lan();
    net.peer = [&](const ToolTestNetwork::Sent& s) {
        if (ArtNet::artNetKind(s.datagram) != ArtNet::Kind::poll) return;
        for (int i = 0; i < 600; ++i) {
            test::PollReply reply;
            reply.ip = QByteArray("10.1.") + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1);
            net.deliver(6454, test::pollReplyBytes(reply), QString::fromLatin1(reply.ip));
        }
    };
    EXPECT_TRUE(runDiscover(1, net.env()));
    // Devices would start with the same bullet, but this peer answers polls only, so the count is
    // of nodes alone.
    EXPECT_EQ(net.printed.filter(QRegularExpression("^• ")).size(), 512);
    EXPECT_TRUE(net.printed.contains("More nodes answered than one run lists (512); the rest are left out."));
}

TEST(DiscoverBounds, ANodeIsWhereItSentFromNotWhereItClaimsToBe) {
    ToolTestNetwork net;
    net.interfaces = lan();
    net.peer = [&](const ToolTestNetwork::Sent& s) {
        if (ArtNet::artNetKind(s.datagram) != ArtNet::Kind::poll) return;
        test::PollReply impostor;
        impostor.ip = "10.0.0.2";  // this computer's address, from another host
        impostor.shortName = "Impostor";
        net.deliver(6454, test::pollReplyBytes(impostor), "10.0.0.66");
        // The same reply is changed and sent again from a second host, combining the computer's
        // own address with no outputs, the pair that marks its own answer.
        impostor.outputUniverses = {};  // and without outputs, which would hide it
        impostor.bindIndex = 2;
        net.deliver(6454, test::pollReplyBytes(impostor), "10.0.0.67");
    };
    runDiscover(1, net.env());
    EXPECT_TRUE(net.printed.contains("• 10.0.0.66  Impostor — Node long"));
    EXPECT_TRUE(net.printed.contains("• 10.0.0.67  Impostor — Node long"));
    EXPECT_TRUE(net.printed.filter(QRegularExpression("^• 10\\.0\\.0\\.2 ")).isEmpty());
}

TEST(DiscoverBounds, BroadcastUIDsFromATableAreNeverAsked) {
    ToolTestNetwork net;
    net.interfaces = lan();
    std::vector<RDMPacket> requests;
    net.peer = [&](const ToolTestNetwork::Sent& s) {
        // Of the three ids in the table, the first addresses every device and the second every
        // device of one manufacturer. Only the third names a single device.
        if (ArtNet::artNetKind(s.datagram) == ArtNet::Kind::todRequest)
            net.deliver(6454, test::todDataBytes({0}, {{0xFFFF, 0xFFFFFFFF}, {0x7A70, 0xFFFFFFFF}, {0x7A70, 1}}), "10.0.0.5");
        // Gives nothing for a datagram that is not an RDM request, so it can be tried on whatever
        // is sent.
        if (const auto r = test::rdmRequestIn(s.datagram)) requests.push_back(*r);
    };
    runDiscover(0, net.env());
    EXPECT_EQ(net.printed.filter("• RDM "), QStringList{"• RDM 7A70:00000001  via 10.0.0.5 on 0:0:0"});
    // Without a request on record the loop below would pass having checked nothing.
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) EXPECT_EQ(r.destination, (RDMUID{0x7A70, 1}));
}

TEST(DiscoverBounds, SilentDevicesCostOneRequestEachAndTheRunEndsInTime) {
    // A node announcing five thousand devices, none of which answers, in tables of 200.
    ToolTestNetwork net;
    net.interfaces = lan();
    net.peer = [&](const ToolTestNetwork::Sent& s) {
        if (ArtNet::artNetKind(s.datagram) != ArtNet::Kind::todRequest) return;
        // Makes 25 tables with ids 1 to 5000, none repeated, so 904 lie beyond the 4096 that one
        // run takes on.
        for (uint32_t first = 0; first < 5000; first += 200) {
            std::vector<RDMUID> uids;
            for (uint32_t d = first; d < first + 200; ++d) uids.push_back({0x7A70, d + 1});
            net.deliver(6454, test::todDataBytes({0}, uids), "10.0.0.5");
        }
    };
    const double start = net.time;
    // Polls are not waited for with 0 seconds, which leaves 2 s for the tables and then the
    // reading time. The last 2.5 s allow for a device begun just before the limit, at 2 × 1.2 =
    // 2.4 s.
    EXPECT_TRUE(runDiscover(0, net.env()));
    // Two sends of DEVICE_INFO and 2.4 s for each device until the time for reading is up.
    EXPECT_LE(net.time - start, 2 + kDiscoverReadTime + 2.5);
    const auto read = net.printed.filter("didn't answer DEVICE_INFO").size();
    // 120 s of reading at 2.4 s a device makes 50, give or take the one under way when time runs
    // out.
    EXPECT_NEAR(read, 50, 1);
    const QStringList tail = from(net.printed, "    (not read");
    ASSERT_EQ(tail.size(), 3);
    EXPECT_EQ(tail[0], "    (not read to the end: time is up)");
    EXPECT_EQ(tail[1], QString("%1 of 4096 RDM devices left unread: one run reads devices for at most 120 s.").arg(4096 - read));
    EXPECT_EQ(tail[2], "More RDM devices were reported than one run reads (4096); the rest are left out.");
    EXPECT_EQ(net.openSockets, 0);
}

namespace {

// RdmRequester on its own, with a peer that decides per request how (and whether) to answer.
struct RequesterRig {
    ToolTestNetwork net;
    // Members are built in the order they are declared: the environment needs the network, the
    // socket needs the environment, and the requester keeps to the socket, environment and reply
    // slot. Reordering them would use members before they exist.
    CLI::ToolEnvironment env = net.env();
    RdmReplySlot replies;
    std::unique_ptr<ToolSocket> socket = env.openSocket(6454, true, PortSharing::exclusive);
    RdmRequester requester{*socket, env, replies, net.controller, {"10.0.0.5"}, "10.0.0.255"};
    FoundDevice device{{0x7A70, 1}, "10.0.0.5", {0x0001}};

    RequesterRig() {
        // Stands in for the tool's receiver: each datagram is offered to the slot together with
        // its sender. The lambda keeps `this`, so a rig has to stay where it was built.
        socket->startReceiving([this](ByteView d, const QString& host) { replies.offer(d, host); });
    }
    std::vector<RDMPacket> requests() const {
        std::vector<RDMPacket> out;
        for (const auto& s : net.sent) out.push_back(*test::rdmRequestIn(s.datagram));
        return out;
    }
};

}  // namespace

TEST(DiscoverRequests, OnlyAnAnswerFromTheDeviceAskedViaItsNodeCounts) {
    struct Case {
        const char* what;
        RDMUID from;
        QString host;
        // An offset of 1 is a sharp case. The answer to request 1 carries number 2, which is also
        // the number of the repeat sent afterwards. Having arrived before that request, it must
        // not count for it.
        int transactionOffset;
        bool counts;
    } cases[] = {
        {"the device, through its node", {0x7A70, 1}, "10.0.0.5", 0, true},
        {"another device", {0x7A70, 2}, "10.0.0.5", 0, false},
        {"another host", {0x7A70, 1}, "10.0.0.66", 0, false},
        {"another transaction", {0x7A70, 1}, "10.0.0.5", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequesterRig rig;
        rig.net.peer = [&](const ToolTestNetwork::Sent& s) {
            // The answer is built from an altered copy of the request, so changing the destination
            // changes which device it seems to come from.
            RDMPacket request = *test::rdmRequestIn(s.datagram);
            request.destination = c.from;
            request.transaction = uint8_t(request.transaction + c.transactionOffset);
            rig.net.deliver(6454, test::rdmResponse(request, 0x00, Bytes{1}), c.host);
        };
        const auto reply = rig.requester.get(rig.device, RDM::PID::deviceLabel, {});
        EXPECT_EQ(reply.has_value(), c.counts);
        // An answer that counts ends the request after one send. One that does not is treated like
        // silence and leads to the second send.
        EXPECT_EQ(rig.net.sent.size(), c.counts ? 1u : 2u);
        const auto requests = rig.requests();
        if (requests.size() == 2) {
            EXPECT_NE(requests[0].transaction, requests[1].transaction);
        }
        for (const auto& s : rig.net.sent) EXPECT_EQ(s.host, "10.0.0.5");
    }
}

TEST(DiscoverRequests, AnythingButAnAckEndsTheRequestAtOnce) {
    // In RDM, 1 asks for more time, 2 is a refusal and 3 announces a partial answer; 7 is not a
    // defined type. All four end the request without data and without a repeat.
    for (uint8_t type : {1, 2, 3, 7}) {
        SCOPED_TRACE(type);
        RequesterRig rig;
        rig.net.peer = [&](const ToolTestNetwork::Sent& s) {
            rig.net.deliver(6454, test::rdmResponse(*test::rdmRequestIn(s.datagram), type, Bytes{0, 5}), "10.0.0.5");
        };
        EXPECT_FALSE(rig.requester.get(rig.device, RDM::PID::deviceInfo, {}));
        EXPECT_EQ(rig.net.sent.size(), 1u);
    }
}

TEST(DiscoverRequests, UnansweredRequestIsSentTwiceWaitingUpTo1point2SecondsEach) {
    RequesterRig rig;
    const double start = rig.net.time;
    EXPECT_FALSE(rig.requester.get(rig.device, RDM::PID::deviceInfo, {}));
    ASSERT_EQ(rig.net.sent.size(), 2u);
    // Two waits of 1.2 s each, spent in steps of 0.02 s; the tolerance leaves room for a step or
    // two over.
    EXPECT_NEAR(rig.net.time - start, 2.4, 0.05);
    for (double s : rig.net.sleeps) EXPECT_DOUBLE_EQ(s, 0.02);
}

TEST(DiscoverRequests, TransactionNumbersWrapAndAnEarlierAnswerNeverCountsForALaterRequest) {
    RequesterRig rig;
    rig.net.peer = [&](const ToolTestNetwork::Sent& s) {
        rig.net.deliver(6454, test::rdmResponse(*test::rdmRequestIn(s.datagram), 0x00, Bytes{9}), "10.0.0.5");
    };
    EXPECT_TRUE(rig.requester.get(rig.device, RDM::PID::deviceLabel, {}));  // transaction 1, answered
    rig.net.peer = nullptr;
    // Each unanswered call sends twice, so 127 calls use up 254 numbers. The final call adds two
    // more: 1 + 254 + 2 = 257 requests in all.
    for (int i = 0; i < 127; ++i) rig.requester.get(rig.device, RDM::PID::deviceLabel, {});  // 2 to 255
    // Round again to 0 and 1: the answer once given under 1 is not an answer to this request.
    EXPECT_FALSE(rig.requester.get(rig.device, RDM::PID::deviceInfo, {}));
    const auto requests = rig.requests();
    ASSERT_EQ(requests.size(), 257u);
    // The request at index i carries (i + 1) modulo 256, so index 254 has the highest number, 255,
    // and index 255 starts again at 0.
    EXPECT_EQ(requests[0].transaction, 1);
    EXPECT_EQ(requests[254].transaction, 255);
    EXPECT_EQ(requests[255].transaction, 0);
    EXPECT_EQ(requests[256].transaction, 1);
}
