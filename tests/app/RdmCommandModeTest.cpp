/*
 * Runs the RDM command against a pretend network and checks its whole effect: the datagrams sent,
 * the lines printed and the time spent. Each run gets a fresh ToolTestNetwork, whose env() is
 * handed to runRDMCommand. A test that wants an answer or a refused port sets that up before the
 * call, and the records are read once the call has returned.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ToolTestNetwork.h"
#include "app/HexArguments.h"
#include "app/RdmCommandMode.h"

using namespace lumora;
using namespace lumora::CLI;
using lumora::test::ToolTestNetwork;

namespace {

// Compared as a whole line, so a change to the command's wording has to be made here as well.
const char* const usage = "usage: --rdm NODE-IP get|set MMMM:DDDDDDDD PID [hexdata]";

}  // namespace

TEST(RdmCommand, SendsOneRequestToTheNodeForPortZero) {
    // PID and data are read as hex with or without 0x, so "f0" becomes 0x00F0 and "0x0001" the
    // bytes 00 01. The third case shows that a get carries data too.
    struct Case {
        bool set;
        const char* pid;
        const char* data;
        uint8_t commandClass;
        uint16_t pidValue;
        Bytes bytes;
    } cases[] = {
        {false, "0x0060", "", 0x20, 0x0060, {}},
        {true, "f0", "0x0001", 0x30, 0x00F0, {0x00, 0x01}},
        {false, "60", "0102ff", 0x20, 0x0060, {0x01, 0x02, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        ToolTestNetwork net;
        // True means the request went out, not that it was answered: no peer is set here, and the
        // command prints "no reply".
        EXPECT_TRUE(runRDMCommand("10.0.0.5", c.set, "7a70:ffffff00", c.pid, c.data, net.env()));
        EXPECT_EQ(net.sharing.at(6454), PortSharing::exclusive);
        ASSERT_EQ(net.sent.size(), 1u);
        EXPECT_EQ(net.sent[0].host, "10.0.0.5");
        EXPECT_EQ(net.sent[0].port, 6454);
        const auto rdm = ArtNet::parseArtRdm(net.sent[0].datagram);
        ASSERT_TRUE(rdm);
        EXPECT_EQ(rdm->address.value, 0);
        RDMPacket expected;
        expected.destination = {0x7A70, 0xFFFFFF00};
        expected.source = net.controller;
        expected.transaction = 0x2A;
        expected.portOrResponse = 1;
        expected.commandClass = c.commandClass;
        expected.pid = c.pidValue;
        expected.data = c.bytes;
        EXPECT_EQ(rdm->packet, expected);
        EXPECT_EQ(net.printed, QStringList{"no reply"});
        // The clock is measured from 100, so silence costs a wait of about 2 before the command
        // gives up.
        EXPECT_NEAR(net.time - 100, 2, 0.05);
        EXPECT_EQ(net.openSockets, 0);
    }
}

TEST(RdmCommand, WordsThatDoNotReadGiveTheUsageLineAndSendNothing) {
    // Each case spoils one word: a UID with a prefix, with one half or with three parts; a PID
    // with a capital X or no digits; data with an odd digit count or a letter that isn't hex.
    struct Case {
        const char* uid;
        const char* pid;
        const char* data;
    } cases[] = {
        {"0x7FF0:1", "60", ""}, {"7FF0", "60", ""},     {"7FF0:1:2", "60", ""},   {"7ff0:1", "0X60", ""},
        {"7ff0:1", "0x", ""},   {"7ff0:1", "60", "012"}, {"7ff0:1", "60", "01zz03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uid) + " " + c.pid + " " + c.data);
        ToolTestNetwork net;
        EXPECT_FALSE(runRDMCommand("10.0.0.5", true, c.uid, c.pid, c.data, net.env()));
        EXPECT_EQ(net.printed, QStringList{usage});
        EXPECT_TRUE(net.sent.empty());
        EXPECT_TRUE(net.sleeps.empty());
    }
}

TEST(RdmCommand, NodeThatIsNotAnIPv4AddressIsRefusedAtOnce) {
    // Besides names and wrong counts, this covers a part above 255, an empty part, a leading zero,
    // a trailing space and IPv6.
    for (const char* node : {"node.local", "10.0.0", "10.0.0.256", "10..0.1", "010.0.0.1", "10.0.0.1 ", "", "::1"}) {
        SCOPED_TRACE(node);
        ToolTestNetwork net;
        EXPECT_FALSE(runRDMCommand(node, false, "7a70:1", "60", "", net.env()));
        EXPECT_EQ(net.printed, (QStringList{QString("not an IPv4 address: ") + node, usage}));
        EXPECT_TRUE(net.sent.empty());
        EXPECT_TRUE(net.sleeps.empty()) << "no wait for an answer that cannot come";
    }
    // Only the form is judged, so the all-zero and broadcast addresses pass.
    for (const char* node : {"0.0.0.0", "255.255.255.255", "192.168.1.10"}) EXPECT_TRUE(isDottedQuad(node)) << node;

    // Quoted back without the escapes it holds.
    ToolTestNetwork net;
    // The escape character and the newline are dropped, while the printable "[2J" after the escape
    // stays.
    EXPECT_FALSE(runRDMCommand("\x1b[2J10.0.0.1\n", false, "7a70:1", "60", "", net.env()));
    EXPECT_EQ(net.printed, (QStringList{"not an IPv4 address: [2J10.0.0.1", usage}));
}

TEST(RdmCommand, PrintsWhatWasSentAndTheAnswersTypeReasonAndData) {
    // A nack's reason is read from two data bytes, high byte first: 00 06 has a text, 00 0B falls
    // back to "error 0xb", and a single byte gives no reason at all. Types without a name print as
    // hex.
    struct Case {
        uint8_t type;
        Bytes data;
        const char* line;
        bool set = false;
    } cases[] = {
        {0x00, {0x01, 0x00, 0x0A}, "GET ack  data: 01 00 0A"},
        {0x00, {}, "GET ack  data: "},
        {0x00, {}, "SET ack  data: ", true},
        {0x01, {0x00, 0x05}, "GET ackTimer  data: 00 05"},
        {0x02, {0x00, 0x06}, "GET nackReason — value out of range  data: 00 06"},
        {0x02, {0x00, 0x06}, "SET nackReason — value out of range  data: 00 06", true},
        {0x02, {0x00, 0x0B}, "GET nackReason — error 0xb  data: 00 0B"},
        {0x02, {0x05}, "GET nackReason  data: 05"},
        {0x03, {0xFF}, "GET ackOverflow  data: FF"},
        {0x07, {}, "GET 0x7  data: "},
        {0xFF, {0x00}, "GET 0xff  data: 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ToolTestNetwork net;
        net.peer = [&](const ToolTestNetwork::Sent& s) {
            // The reply is built from the request just sent, so its addressing and transaction fit
            // what the command waits for.
            net.deliver(6454, test::rdmResponse(*test::rdmRequestIn(s.datagram), c.type, c.data), "10.0.0.5");
        };
        runRDMCommand("10.0.0.5", c.set, "7a70:1", "60", "", net.env());
        EXPECT_EQ(net.printed, QStringList{c.line});
        EXPECT_LT(net.time - 100, 0.05) << "the answer is printed as soon as it is there";
    }
}

TEST(RdmCommand, AnswersFromElsewhereAreNotTakenForTheReply) {
    struct Case {
        const char* what;
        QString host;
        RDMUID from;
        uint8_t transaction;
        uint8_t commandClass;
    } cases[] = {
        {"another host", "10.0.0.66", {0x7A70, 1}, 0x2A, 0x21},
        {"another device", "10.0.0.5", {0x7A70, 2}, 0x2A, 0x21},
        {"another transaction", "10.0.0.5", {0x7A70, 1}, 0x2B, 0x21},
        {"a request, not a response", "10.0.0.5", {0x7A70, 1}, 0x2A, 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolTestNetwork net;
        net.peer = [&](const ToolTestNetwork::Sent& s) {
            RDMPacket reply = *test::rdmRequestIn(s.datagram);
            // The requester's UID must be copied before the next line overwrites source.
            reply.destination = reply.source;
            reply.source = c.from;
            reply.transaction = c.transaction;
            reply.commandClass = c.commandClass;
            net.deliver(6454, ArtNet::makeArtRdm(reply.encoded(), 0), c.host);
        };
        runRDMCommand("10.0.0.5", false, "7a70:1", "60", "", net.env());
        EXPECT_EQ(net.printed, QStringList{"no reply"});
    }
}

TEST(RdmCommand, SocketThatCannotOpenSaysWhyWithoutSending) {
    ToolTestNetwork net;
    // The refusal text comes back word for word after the port. Unlike a missing answer, a socket
    // that can't open makes the command return false.
    net.refusedPorts[6454] = portHeldText(6454);
    EXPECT_FALSE(runRDMCommand("10.0.0.5", false, "7a70:1", "60", "", net.env()));
    EXPECT_EQ(net.printed, QStringList{"can't open UDP 6454: " + portHeldText(6454)});
    EXPECT_TRUE(net.sent.empty());
}
