/*
 * Drives an RDMManager through discovery, detail reads and device changes without a network or
 * real time. A request lands in the fake transport, which queues the device's reply; answerAll
 * passes replies to the manager, and advancing the scheduler lets waits and timeouts expire. A
 * test therefore has to drain replies or move time before a request can end. Adding a device again
 * under the same UID changes how it answers from then on. Tests that send requests run a discovery
 * first, because the manager refuses to change a device it has not listed.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "FakeRDMTransport.h"
#include "WireBytes.h"
#include "dmx/RDMManager.h"
#include "model/show/UniverseRoute.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

using namespace lumora;
using test::FakeRDMDevice;
using test::replyTo;
using Incoming = DMXOutput::RDMIncoming;

namespace {

// The values matter for order: the manager reads devices by ascending UID, so kDimmer (0x0102)
// comes before kSpot and kWash, which differ only in their last part.
const RDMUID kController{0x7FF0, 0x2A};
const RDMUID kSpot{0x7A70, 1};
const RDMUID kWash{0x7A70, 2};
const RDMUID kDimmer{0x0102, 7};

// The address is stored as given, top bit included, so tests can pass values such as 0x8001 and
// see how the manager reduces them.
UniverseRoute artNetRoute(uint16_t address, int universe = 1) {
    UniverseRoute r(universe);
    r.artNetAddress = address;
    return r;
}

// DEVICE_INFO parameter data, field by field.
Bytes deviceInfo(int personalityCount, int startAddress, uint16_t category = 0x0101) {
    // The start address goes high byte first: 300 becomes 0x01, 0x2C. The personality count has
    // one byte, and it decides how many personality requests a detail read sends.
    return {0x01, 0x00, 0x00, 0x10, uint8_t(category >> 8), uint8_t(category), 0, 0, 0, 1, 0x00, 0x0C,
            1, uint8_t(personalityCount), uint8_t(startAddress >> 8), uint8_t(startAddress), 0, 0, 0};
}

// Acknowledges whatever it is asked. With a personality count of 0, a full detail read takes five
// requests, and those without an entry in getData get an empty ACK from the transport.
FakeRDMDevice answering(RDMUID uid, const QString& node = "10.0.0.5", uint16_t port = 1) {
    FakeRDMDevice d;
    d.uid = uid;
    d.node = node;
    d.port = port;
    d.getData[0x0060] = deviceInfo(0, 1);
    return d;
}

// The answer function takes precedence over getData, so returning nothing leaves the request
// recorded but without a reply. Such a request can end only by timeout.
FakeRDMDevice silent(RDMUID uid, const QString& node = "10.0.0.5", uint16_t port = 1) {
    FakeRDMDevice d = answering(uid, node, port);
    d.answer = [](const RDMPacket&) { return std::optional<RDMPacket>(); };
    return d;
}

// The manager is declared last because it holds on to the transport and scheduler: it is built
// after them and destroyed before them.
struct RdmManager : ::testing::Test {
    ManualClock clock{500};
    ManualScheduler scheduler{clock};
    test::FakeRDMTransport net;
    RDMManager manager{net, scheduler, kController};

    // Waits out timeouts (bounded) until `done` holds, answering whatever the devices answer.
    void runUntil(const bool& done) {
        // Replies already waiting go in before time moves, so that an answered request does not
        // run into its timeout. The loop gives up after 400 steps of 0.5 s, which is 200 s of
        // manual time.
        net.answerAll(manager);
        for (int i = 0; i < 400 && !done; ++i) {
            scheduler.advance(0.5);
            net.answerAll(manager);
        }
        ASSERT_TRUE(done);
    }
    // A plain discovery on the given port in which each node lists its devices.
    void discover(const std::map<QString, std::vector<RDMUID>>& tables, uint16_t port = 1) {
        bool done = false;
        // The discovery has to start before the tables are handed over, since the manager ignores
        // tables that arrive while it isn't asking. The callback comes after the detail reads, so
        // the devices listed should be in the transport by then or the reads run into timeouts.
        manager.discover({artNetRoute(port)}, false, [&] { done = true; });
        for (const auto& [node, uids] : tables) manager.handle(Incoming::todFrom({{port}, int(uids.size()), uids}, node));
        runUntil(done);
    }
    // Keeps the order of sending and counts each attempt, so a request that was retried shows up
    // twice.
    std::vector<uint16_t> pidsAskedOf(RDMUID uid) const {
        std::vector<uint16_t> pids;
        for (const auto& r : net.requests)
            if (r.destination == uid) pids.push_back(r.pid);
        return pids;
    }
    // Runs an operation to its end and returns the result it reported. A refusal may call back
    // inside start, in which case the loop is skipped and no time passes.
    bool call(const std::function<void(std::function<void(bool)>)>& start) {
        std::optional<bool> result;
        start([&](bool ok) { result = ok; });
        bool done = false;
        while (!result && !done) {
            net.answerAll(manager);
            if (result) break;
            scheduler.advance(0.5);
            // The limit is on the clock, which starts at 500 and is shared by all calls in a test,
            // not on the length of this one call.
            done = clock.uptime() > 10000;
        }
        EXPECT_TRUE(result);
        return result.value_or(false);
    }
};

}  // namespace

// With nothing to ask, the callback runs inside discover itself. No poll and no packet go out, and
// asked() stays empty, which keeps this case apart from a search that found nothing.
TEST_F(RdmManager, SaysSoWhenNoUniverseGoesOutOverArtNet) {
    UniverseRoute sacnOnly(1);
    sacnOnly.artNet = false;
    sacnOnly.sacn = true;
    bool finished = false;
    manager.discover({sacnOnly}, true, [&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_EQ(manager.status(),
              QStringLiteral("No universe goes out over Art-Net (Settings \u203A Output), so there's nothing to ask."));
    EXPECT_FALSE(manager.discovering());
    EXPECT_FALSE(manager.asked());
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(net.polls, 0);
}

TEST_F(RdmManager, AsksEveryArtNetPortAddressOnce) {
    bool finished = false;
    // 0x8001 is asked as address 1, because an Art-Net port address has 15 bits and the top one is
    // dropped.
    manager.discover({artNetRoute(0x8001), artNetRoute(0x0002), artNetRoute(0x0002)}, false, [&] { finished = true; });
    EXPECT_TRUE(manager.discovering());
    EXPECT_EQ(manager.status(), QStringLiteral("Asking the nodes\u2026"));
    EXPECT_EQ(net.polls, 1);
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0].packet, ArtNet::makeArtTodRequest({{1}, {2}, {2}}));
    // Without an address the request isn't aimed at one node; a single packet carries the whole
    // list.
    EXPECT_FALSE(net.sent[0].ip);

    // Tables are awaited for 2 s: at 1.9 s the discovery is still open, and the last 0.1 s ends
    // it. With no table and no node heard, the status becomes the advice text.
    scheduler.advance(1.9);
    EXPECT_TRUE(manager.discovering());
    scheduler.advance(0.1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(manager.discovering());
    EXPECT_EQ(manager.asked(), (std::vector<ArtNet::PortAddress>{{1}, {2}, {2}}));
    EXPECT_EQ(manager.status(), QStringLiteral("No Art-Net nodes answered. Check the network in Settings \u203A Output."));
}

// Flushing sends one control packet per address, then leaves the nodes 3 s to search their lines
// before the usual request goes out. The 2 s wait for tables starts only after that, so this
// discovery takes 5 s instead of 2.
TEST_F(RdmManager, FlushesTheNodesTablesFirstWhenAsked) {
    manager.discover({artNetRoute(1), artNetRoute(0x0105)}, true);
    EXPECT_EQ(manager.status(), QStringLiteral("Nodes are discovering their DMX lines\u2026"));
    ASSERT_EQ(net.sent.size(), 2u);
    EXPECT_EQ(net.sent[0].packet, ArtNet::makeArtTodControl(1));
    EXPECT_EQ(net.sent[1].packet, ArtNet::makeArtTodControl(0x0105));
    scheduler.advance(2.9);
    EXPECT_EQ(net.sent.size(), 2u);
    scheduler.advance(0.1);
    ASSERT_EQ(net.sent.size(), 3u);
    EXPECT_EQ(ArtNet::artNetKind(net.sent[2].packet), ArtNet::Kind::todRequest);
    scheduler.advance(2);
    EXPECT_FALSE(manager.discovering());
}

// The larger number is chosen within one message: a total of 5 with 3 UIDs listed gives 5, a total
// of 2 with 3 listed gives 3. The later message replaces the earlier count, so 5 does not survive.
// UIDs listed again don't add devices.
TEST_F(RdmManager, KeepsTheLargerOfTotalAndListedPerNodeAndPort) {
    manager.discover({artNetRoute(1)}, false);
    manager.handle(Incoming::todFrom({{1}, 5, {kSpot, kWash, kDimmer}}, "10.0.0.5"));
    EXPECT_EQ(manager.tables().at("10.0.0.5").at({1}), 5);
    manager.handle(Incoming::todFrom({{1}, 2, {kSpot, kWash, kDimmer}}, "10.0.0.5"));
    EXPECT_EQ(manager.tables().at("10.0.0.5").at({1}), 3);
    EXPECT_EQ(manager.devices().size(), 3u);
    EXPECT_EQ(manager.devices().at(kWash).node, "10.0.0.5");
}

// Tables are refused in three situations: before any discovery, for port 9 when only port 1 was
// asked, and once the 2 s have passed. A refused table leaves no trace in devices() or tables().
TEST_F(RdmManager, TakesTablesOnlyWhileADiscoveryAsksAndOnlyForItsPorts) {
    manager.handle(Incoming::todFrom({{1}, 1, {kSpot}}, "10.0.0.5"));
    EXPECT_TRUE(manager.devices().empty());

    manager.discover({artNetRoute(1)}, false);
    manager.handle(Incoming::todFrom({{9}, 1, {kWash}}, "10.0.0.5"));
    EXPECT_TRUE(manager.devices().empty());
    EXPECT_TRUE(manager.tables().empty());
    scheduler.advance(2);
    manager.handle(Incoming::todFrom({{1}, 1, {kSpot}}, "10.0.0.5"));
    EXPECT_TRUE(manager.devices().empty());
}

TEST_F(RdmManager, ReportsWhatItFound) {
    struct Case { std::map<QString, std::vector<RDMUID>> tables; const char* status; } cases[] = {
        {{{"10.0.0.5", {kSpot}}}, "1 device on 1 node"},
        {{{"10.0.0.5", {kSpot, kWash}}}, "2 devices on 1 node"},
        {{{"10.0.0.5", {kSpot, kWash}}, {"10.0.0.6", {kDimmer}}}, "3 devices on 2 nodes"},
    };
    // The cases share one manager, and each lists at least the devices of the case before, so the
    // expected counts hold with or without entries left from earlier rounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        for (const auto& [node, uids] : c.tables)
            for (const auto& uid : uids) net.add(answering(uid, node));
        discover(c.tables);
        EXPECT_EQ(manager.status(), c.status);
    }
}

TEST_F(RdmManager, MovesADeviceListedByAnotherNodeAndKeepsWhatItKnows) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    ASSERT_TRUE(manager.devices().at(kSpot).info);
    // This discovery is not run to its end, so no new details are read and the info checked below
    // can only come from the first one. Only the node and port address change when another node
    // lists the UID.
    manager.discover({artNetRoute(2)}, false);
    manager.handle(Incoming::todFrom({{2}, 1, {kSpot}}, "10.0.0.6"));
    const auto& spot = manager.devices().at(kSpot);
    EXPECT_EQ(spot.node, "10.0.0.6");
    EXPECT_EQ(spot.portAddress, ArtNet::PortAddress{2});
    EXPECT_TRUE(spot.info);
}

// The request count after the first discovery is the baseline. The second one finds the device
// with its info already known and adds no request, which keeps repeated searches cheap on the
// line.
TEST_F(RdmManager, ReadsDetailsOnlyOfDevicesWithoutInfo) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    const size_t asked = net.requests.size();
    EXPECT_GT(asked, 0u);
    discover({{"10.0.0.5", {kSpot}}});
    EXPECT_EQ(net.requests.size(), asked);
}

TEST_F(RdmManager, ReadsDeviceInfoPersonalitiesAndLabels) {
    FakeRDMDevice spot = answering(kSpot);
    spot.getData[0x0060] = deviceInfo(2, 17);
    spot.answer = [](const RDMPacket& r) -> std::optional<RDMPacket> {
        if (r.pid == 0x0060) return replyTo(r, 0, deviceInfo(2, 17));
        if (r.pid == 0x00E1) {
            // The reply names personality 3 whatever was asked; it is stored under the number asked.
            Bytes d = test::concat({{0x03, 0x00, uint8_t(r.data[0] == 1 ? 0x0C : 0x10)}, test::ascii(r.data[0] == 1 ? "Basic" : "Extended"), {0}});
            return replyTo(r, 0, d);
        }
        // Text stops at the first zero byte and then loses the spaces around it, so the "x" after
        // the zero must not show up and the manufacturer reads "Acme".
        if (r.pid == 0x0081) return replyTo(r, 0, test::concat({test::ascii("  Acme  "), {0, 'x'}}));
        if (r.pid == 0x0080) return replyTo(r, 0, test::ascii("Spot 300"));
        if (r.pid == 0x0082) return replyTo(r, 0, {});
        if (r.pid == 0x00C0) return replyTo(r, 0, test::ascii("1.2.3"));
        return std::nullopt;
    };
    net.add(spot);
    discover({{"10.0.0.5", {kSpot}}});
    // DEVICE_INFO has to come first because its count of 2 says how many personalities to ask for.
    // The texts follow in a fixed order, and the empty label does not stop the read.
    EXPECT_EQ(pidsAskedOf(kSpot), (std::vector<uint16_t>{0x0060, 0x00E1, 0x00E1, 0x0081, 0x0080, 0x0082, 0x00C0}));
    const auto& d = manager.devices().at(kSpot);
    EXPECT_EQ(d.info->startAddress, 17);
    // The two bytes after the personality number are its footprint, high byte first: 0x00, 0x0C is
    // 12 slots. The closing zero byte is not part of the name.
    EXPECT_EQ(d.personalities.at(1), (RDMPersonality{12, "Basic"}));
    EXPECT_EQ(d.personalities.at(2), (RDMPersonality{16, "Extended"}));
    EXPECT_EQ(d.manufacturer, "Acme");
    EXPECT_EQ(d.model, "Spot 300");
    EXPECT_EQ(d.label, "");
    EXPECT_EQ(d.software, "1.2.3");
    // The title is made of manufacturer and model.
    EXPECT_EQ(d.title(), "Acme Spot 300");
    EXPECT_FALSE(d.problem);
}

// A device may claim more personalities than are worth asking for, so the number of requests is
// capped. A count of 40 gives 32 personality requests plus the 5 others, 37 in all. readDetails is
// called directly because a discovery would skip a device whose info is known.
TEST_F(RdmManager, AsksAtMost32Personalities) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    struct Case { int count; size_t asked; } cases[] = {{0, 0}, {1, 1}, {40, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        net.requests.clear();
        FakeRDMDevice d = answering(kSpot);
        d.getData[0x0060] = deviceInfo(c.count, 1);
        net.add(d);
        bool done = false;
        manager.readDetails(kSpot, [&] { done = true; });
        runUntil(done);
        const auto pids = pidsAskedOf(kSpot);
        EXPECT_EQ(size_t(std::count(pids.begin(), pids.end(), 0x00E1)), c.asked);
        EXPECT_EQ(pids.size(), 5 + c.asked);
    }
}

// A refused DEVICE_INFO does not end the read: the personalities are left out, since their count
// is unknown, but the four texts are still asked for. That is why the title is filled in although
// the device is marked with a problem.
TEST_F(RdmManager, MarksADeviceThatDoesNotAnswerDeviceInfo) {
    FakeRDMDevice d = answering(kSpot);
    d.answer = [](const RDMPacket& r) -> std::optional<RDMPacket> {
        if (r.pid == 0x0060) return replyTo(r, 2, {0x00, 0x00});
        return replyTo(r, 0, test::ascii("Label"));
    };
    net.add(d);
    discover({{"10.0.0.5", {kSpot}}});
    EXPECT_EQ(manager.devices().at(kSpot).problem, "Didn't answer DEVICE_INFO");
    EXPECT_EQ(pidsAskedOf(kSpot), (std::vector<uint16_t>{0x0060, 0x0081, 0x0080, 0x0082, 0x00C0}));
    EXPECT_EQ(manager.devices().at(kSpot).title(), "Label Label");

    // A later read that gets DEVICE_INFO removes the mark.
    net.add(answering(kSpot));
    bool done = false;
    manager.readDetails(kSpot, [&] { done = true; });
    runUntil(done);
    EXPECT_FALSE(manager.devices().at(kSpot).problem);
}

// The message about DEVICE_INFO is set only when there is no problem yet. The refusal of the
// user's own change says more, so the failed read after it must not overwrite it.
TEST_F(RdmManager, KeepsAnEarlierProblemWhenDeviceInfoFails) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    FakeRDMDevice refusing = answering(kSpot);
    refusing.answer = [](const RDMPacket& r) { return std::optional(replyTo(r, 2, {0x00, 0x04})); };
    net.add(refusing);
    EXPECT_FALSE(call([&](auto done) { manager.identify(kSpot, true, done); }));
    EXPECT_EQ(manager.devices().at(kSpot).problem, "Refused: write protected");
    bool read = false;
    manager.readDetails(kSpot, [&] { read = true; });
    runUntil(read);
    EXPECT_EQ(manager.devices().at(kSpot).problem, "Refused: write protected");
}

TEST_F(RdmManager, SendsOneRequestAtATimeAndRetriesOnceWithoutAnAnswer) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    net.add(silent(kSpot));
    net.requests.clear();
    const uint8_t before = manager.transaction();
    std::vector<int> order;
    manager.identify(kSpot, true, [&](bool ok) { order.push_back(ok ? 1 : -1); });
    manager.identify(kSpot, false, [&](bool ok) { order.push_back(ok ? 2 : -2); });
    // The second identify waits in the queue, so one packet is out although two calls were made.
    ASSERT_EQ(net.requests.size(), 1u);
    EXPECT_EQ(net.requests[0].transaction, uint8_t(before + 1));
    // A request times out after 1.5 s and is sent once more. The retry has the same data but a new
    // transaction number, so a late reply to the first attempt can't be taken for an answer to the
    // second.
    scheduler.advance(1.5);
    ASSERT_EQ(net.requests.size(), 2u);
    EXPECT_EQ(net.requests[1].transaction, uint8_t(before + 2));
    EXPECT_EQ(net.requests[1].data, Bytes{1});
    // The second timeout fails the request 3 s after it was first sent, and the waiting one goes
    // out in the same step.
    scheduler.advance(1.5);
    EXPECT_EQ(order, std::vector<int>{-1});
    EXPECT_EQ(manager.devices().at(kSpot).problem, "No answer to identifyDevice");
    ASSERT_EQ(net.requests.size(), 3u);
    EXPECT_EQ(net.requests[2].data, Bytes{0});

    // The first attempt of the second identify was already sent to the silent device and gets no
    // reply. Only its retry, 1.5 s later, reaches the answering one, and that success clears the
    // problem left by the first identify.
    net.add(answering(kSpot));
    scheduler.advance(1.5);
    net.answerAll(manager);
    EXPECT_EQ(order, (std::vector<int>{-1, 2}));
    EXPECT_FALSE(manager.devices().at(kSpot).problem);
}

// The number is one byte, and 0 is used like the others: 255 is followed by 0. Each answered
// identify uses up one number, so the loop reaches 255 without skipping it.
TEST_F(RdmManager, WrapsTransactionNumbersThroughZero) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    while (manager.transaction() != 255) {
        ASSERT_TRUE(call([&](auto done) { manager.identify(kSpot, true, done); }));
    }
    ASSERT_TRUE(call([&](auto done) { manager.identify(kSpot, true, done); }));
    EXPECT_EQ(net.requests.back().transaction, 0);
}

TEST_F(RdmManager, MatchesRepliesByTransactionDeviceControllerNodePortAndClass) {
    FakeRDMDevice quiet = silent(kSpot);
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    // The device turns silent only after discovery, so that from here on the replies built in
    // attempt are the ones that reach the manager.
    net.add(quiet);
    const auto attempt = [&](const std::function<void(RDMPacket&, QString&, uint16_t&)>& alter) {
        std::optional<bool> result;
        manager.identify(kSpot, true, [&](bool ok) { result = ok; });
        RDMPacket reply = replyTo(net.requests.back(), 0);
        QString from = "10.0.0.5";
        uint16_t port = 1;
        alter(reply, from, port);
        manager.handle(Incoming::replyFrom(reply, {port}, from));
        // A reply that doesn't match leaves the request open. Both timeouts, for the first attempt
        // and its retry, have to pass before the next case, or its identify would queue behind
        // this one and the callback would outlive result.
        if (!result) {
            scheduler.advance(1.5);
            scheduler.advance(1.5);
        }
        return result.value_or(false);
    };
    // Each case changes one field of a reply that would otherwise match, so a wrong result points
    // to the field that isn't compared. The broadcast UID is the exception that is accepted: it
    // addresses this controller along with the others.
    struct Case { const char* what; std::function<void(RDMPacket&, QString&, uint16_t&)> alter; bool accepted; } cases[] = {
        {"the reply itself", [](RDMPacket&, QString&, uint16_t&) {}, true},
        {"addressed to every controller", [](RDMPacket& r, QString&, uint16_t&) { r.destination = RDMUID::broadcast(); }, true},
        {"addressed to another controller", [](RDMPacket& r, QString&, uint16_t&) { r.destination = {0x7FF0, 0x2B}; }, false},
        {"another transaction", [](RDMPacket& r, QString&, uint16_t&) { r.transaction++; }, false},
        {"another device", [](RDMPacket& r, QString&, uint16_t&) { r.source = kWash; }, false},
        {"from another address", [](RDMPacket&, QString& from, uint16_t&) { from = "10.0.0.99"; }, false},
        {"from another port of the node", [](RDMPacket&, QString&, uint16_t& port) { port = 2; }, false},
        {"a GET response to a SET", [](RDMPacket& r, QString&, uint16_t&) { r.commandClass = 0x21; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(attempt(c.alter), c.accepted);
    }
}

// The reply answers the first attempt but comes after the retry has timed out too. It must neither
// call the callback a second time nor switch the identify state on.
TEST_F(RdmManager, IgnoresAReplyThatComesAfterItsTimeout) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    net.add(silent(kSpot));
    std::vector<bool> results;
    manager.identify(kSpot, true, [&](bool ok) { results.push_back(ok); });
    const RDMPacket first = net.requests.back();
    scheduler.advance(1.5);
    scheduler.advance(1.5);
    manager.handle(Incoming::replyFrom(replyTo(first, 0), {1}, "10.0.0.5"));
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(manager.devices().at(kSpot).identifying);
}

TEST_F(RdmManager, ExplainsEverySetOutcome) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    // The first number of each reply is its response type. Only a plain ACK counts as success; a
    // timer or overflow answer is reported as failed rather than followed up. When a refusal has
    // no reason that can be read, the word "refused" stands in for it.
    struct Case { const char* what; std::optional<std::pair<uint8_t, Bytes>> reply; bool ok; std::optional<QString> problem; } cases[] = {
        {"ACK", std::pair<uint8_t, Bytes>{0, {}}, true, std::nullopt},
        {"ACK_TIMER", std::pair<uint8_t, Bytes>{1, {0, 5}}, false, QStringLiteral("Busy \u2014 try again in a moment")},
        {"NACK buffer full", std::pair<uint8_t, Bytes>{2, {0x00, 0x07}}, false, QString("Refused: buffer full")},
        {"NACK unknown reason", std::pair<uint8_t, Bytes>{2, {0x01, 0x00}}, false, QString("Refused: error 0x100")},
        {"NACK without a reason", std::pair<uint8_t, Bytes>{2, {}}, false, QString("Refused: refused")},
        {"ACK_OVERFLOW", std::pair<uint8_t, Bytes>{3, {}}, false, QString("Refused: refused")},
        {"no answer", std::nullopt, false, QString("No answer to dmxPersonality")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRDMDevice d = answering(kSpot);
        d.answer = [&c](const RDMPacket& r) -> std::optional<RDMPacket> {
            if (r.pid == 0x00E0 && c.reply) return replyTo(r, c.reply->first, c.reply->second);
            if (r.pid == 0x00E0) return std::nullopt;
            // An accepted personality change makes the manager read the details again, so the
            // other requests need answers as well.
            return replyTo(r, 0, r.pid == 0x0060 ? deviceInfo(0, 1) : Bytes{});
        };
        net.add(d);
        EXPECT_EQ(call([&](auto done) { manager.setPersonality(kSpot, 2, done); }), c.ok);
        EXPECT_EQ(manager.devices().at(kSpot).problem, c.problem);
    }
}

TEST_F(RdmManager, GetsOnlyAcknowledgedAnswers) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    FakeRDMDevice d = answering(kSpot);
    d.answer = [](const RDMPacket& r) { return std::optional(replyTo(r, 2, {0x00, 0x00})); };
    net.add(d);
    // The outer optional tells whether the callback ran, the inner one whether it got a packet.
    std::optional<std::optional<RDMPacket>> got;
    manager.get(kSpot, RDM::PID::deviceHours, {}, [&](std::optional<RDMPacket> p) { got = p; });
    net.answerAll(manager);
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
    // Unlike a failed change, a refused read leaves no problem on the device; the caller learns of
    // it from the empty answer.
    EXPECT_FALSE(manager.devices().at(kSpot).problem);
}

// Start addresses run from 1 to 512, so 0 and 513 are the nearest values outside. These calls
// still report false through the callback, but they send nothing, leave no problem on kSpot and
// don't create an entry for kWash.
TEST_F(RdmManager, SendsNothingForUnknownDevicesOrAddressesOffTheLine) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    const size_t sent = net.requests.size();
    EXPECT_FALSE(call([&](auto done) { manager.identify(kWash, true, done); }));
    EXPECT_FALSE(call([&](auto done) { manager.setStartAddress(kSpot, 0, done); }));
    EXPECT_FALSE(call([&](auto done) { manager.setStartAddress(kSpot, 513, done); }));
    EXPECT_FALSE(call([&](auto done) { manager.readdress(kWash, 5, {}, {}, done); }));
    EXPECT_EQ(net.requests.size(), sent);
    EXPECT_FALSE(manager.devices().at(kSpot).problem);
    EXPECT_FALSE(manager.devices().count(kWash));
}

TEST_F(RdmManager, ChangesTheStartAddressLabelAndIdentifyState) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    EXPECT_TRUE(call([&](auto done) { manager.setStartAddress(kSpot, 300, done); }));
    // 300 is 0x012C, sent high byte first. The last request is still the change itself, so the new
    // address in info is taken from what was acknowledged and not read back.
    EXPECT_EQ(net.requests.back().data, (Bytes{0x01, 0x2C}));
    EXPECT_EQ(manager.devices().at(kSpot).info->startAddress, 300);

    EXPECT_TRUE(call([&](auto done) { manager.identify(kSpot, true, done); }));
    EXPECT_TRUE(manager.devices().at(kSpot).identifying);

    // 31 letters and a two-byte character: the character does not fit whole, so it is not sent.
    const QString label = QString(31, u'a') + QStringLiteral("\u00E9 and more");
    EXPECT_TRUE(call([&](auto done) { manager.setLabel(kSpot, label, done); }));
    EXPECT_EQ(net.requests.back().data, Bytes(31, 'a'));
    // The stored label is the shortened text that was sent, not the one passed in, so that it
    // agrees with what the device holds.
    EXPECT_EQ(manager.devices().at(kSpot).label, QString(31, u'a'));
}

// A personality changes how many slots a device uses, so the details known until then can't be
// kept. The reread skips personality requests here only because the device reports a count of 0.
TEST_F(RdmManager, ReadsDetailsAgainAfterAPersonalityChange) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    net.requests.clear();
    EXPECT_TRUE(call([&](auto done) { manager.setPersonality(kSpot, 3, done); }));
    EXPECT_EQ(pidsAskedOf(kSpot), (std::vector<uint16_t>{0x00E0, 0x0060, 0x0081, 0x0080, 0x0082, 0x00C0}));
    EXPECT_EQ(net.requests[0].data, Bytes{3});
}

TEST_F(RdmManager, KeepsThePatchInStepWhenReadressing) {
    FakeRDMDevice spot = answering(kSpot, "10.0.0.5", 0x0003);
    spot.getData[0x0060] = deviceInfo(0, 1);
    net.add(spot);
    discover({{"10.0.0.5", {kSpot}}}, 0x0003);
    // The device sits on port 3. Route 0x8003 matches it once the top bit is dropped, which makes
    // 4 the universe whose patch has to follow.
    const std::vector<UniverseRoute> routes{artNetRoute(0x0001, 1), artNetRoute(0x8003, 4)};
    struct Case { const char* what; int address; std::vector<UniverseRoute> routes; RDMManager::AddressFollow::Kind kind; int count;
                  // The cases build on each other: the device goes from 1 to 10, 20, 20 and 30, so
                  // their order can't be changed. Follow is asked only when the address really
                  // changes and a route leads to the device's port. With several fixtures at the
                  // old address the call still succeeds, as the device itself has moved, and the
                  // problem text tells the user to mend the patch.
                  std::optional<std::tuple<int, int, int>> asked; std::optional<QString> problem; } cases[] = {
        {"several fixtures at the old address", 10, routes, RDMManager::AddressFollow::Kind::several, 3, std::tuple{4, 1, 10},
         QStringLiteral("Readdressed to 10. 3 patched fixtures started at 1, so the patch wasn\u2019t changed: move the right one in Patch.")},
        {"one fixture moved", 20, routes, RDMManager::AddressFollow::Kind::moved, 0, std::tuple{4, 10, 20}, std::nullopt},
        {"the same address", 20, routes, RDMManager::AddressFollow::Kind::moved, 0, std::nullopt, std::nullopt},
        {"no route for the device's port", 30, {artNetRoute(1)}, RDMManager::AddressFollow::Kind::moved, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::tuple<int, int, int>> asked;
        const auto follow = [&](int universe, int from, int to) {
            asked = std::tuple{universe, from, to};
            return RDMManager::AddressFollow{c.kind, c.count};
        };
        EXPECT_TRUE(call([&](auto done) { manager.readdress(kSpot, c.address, c.routes, follow, done); }));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(manager.devices().at(kSpot).problem, c.problem);
        EXPECT_EQ(manager.devices().at(kSpot).info->startAddress, c.address);
    }
}

TEST_F(RdmManager, RefusesRequestsBeyondTheQueueLimit) {
    net.add(answering(kSpot));
    discover({{"10.0.0.5", {kSpot}}});
    net.add(silent(kSpot));
    int finished = 0;
    // The loop makes one call more than the limit: the first request goes out at once and is not
    // counted as waiting, and the others fill the queue exactly.
    for (size_t i = 0; i <= RDMManager::kMaxWaitingRequests; ++i) manager.identify(kSpot, true, [&](bool) { ++finished; });
    EXPECT_EQ(manager.requestsWaiting(), RDMManager::kMaxWaitingRequests);
    EXPECT_EQ(finished, 0);
    std::optional<bool> refused;
    manager.identify(kSpot, true, [&](bool ok) { refused = ok; });
    // A refusal calls back at once, without waiting for the queue to move. The read below is
    // turned away in the same way, with an empty answer.
    EXPECT_EQ(refused, false);
    EXPECT_EQ(manager.devices().at(kSpot).problem, QStringLiteral("Too many RDM requests are waiting \u2014 try again in a moment"));
    std::optional<std::optional<RDMPacket>> got;
    manager.get(kSpot, RDM::PID::deviceHours, {}, [&](std::optional<RDMPacket> p) { got = p; });
    ASSERT_TRUE(got);
    EXPECT_FALSE(*got);
}

// Detail reads the manager's own full queue refused: one after another in a loop, not one inside
// the other, and reported as not sent rather than as devices that did not answer.
TEST_F(RdmManager, DetailReadsRefusedByAFullQueueAreReportedAsNotSent) {
    net.add(silent(kSpot));
    std::vector<RDMUID> uids{kSpot};
    // kSpot is in the list already, so this fills it up to exactly kMaxDevices.
    for (uint32_t i = 0; uids.size() < RDMManager::kMaxDevices; ++i) uids.push_back({0x7A71, i});
    bool finished = false;
    manager.discover({artNetRoute(1)}, false, [&] { finished = true; });
    manager.handle(Incoming::todFrom({{1}, int(uids.size()), uids}, "10.0.0.5"));
    // One request in flight and the queue full behind it.
    for (size_t i = 0; i <= RDMManager::kMaxWaitingRequests; ++i) manager.identify(kSpot, true);
    // The first identify times out at 1.5 s and is then retried, so it is still in flight when the
    // 2 s wait for tables ends. No place in the queue has come free by then, and the detail reads
    // are refused one by one within this step.
    scheduler.advance(RDMManager::kTableWait);
    EXPECT_TRUE(finished);
    EXPECT_EQ(manager.status(), QStringLiteral("4096 devices on 1 node \u2014 the reads of 4096 weren't sent: too many RDM "
                                               "requests were waiting"));
    for (const RDMPacket& request : net.requests) EXPECT_NE(request.pid, uint16_t(RDM::PID::deviceInfo));
    for (const auto& [uid, device] : manager.devices())
        EXPECT_EQ(device.problem, QStringLiteral("Too many RDM requests are waiting \u2014 try again in a moment"));

    // Once the queue has drained, the device is asked again.
    for (int i = 0; i < 1000 && (manager.requestInFlight() || manager.requestsWaiting()); ++i) scheduler.advance(0.5);
    ASSERT_FALSE(manager.requestInFlight());
    bool read = false;
    manager.readDetails(kSpot, [&] { read = true; });
    runUntil(read);
    const auto asked = pidsAskedOf(kSpot);
    EXPECT_NE(std::find(asked.begin(), asked.end(), uint16_t(RDM::PID::deviceInfo)), asked.end());
}

TEST_F(RdmManager, ANewDiscoveryDropsTheDetailReadsOfTheOldOne) {
    for (const RDMUID& uid : {kSpot, kWash, kDimmer}) net.add(silent(uid));
    bool firstDone = false;
    manager.discover({artNetRoute(1)}, false, [&] { firstDone = true; });
    manager.handle(Incoming::todFrom({{1}, 3, {kSpot, kWash, kDimmer}}, "10.0.0.5"));
    scheduler.advance(2);
    ASSERT_TRUE(manager.requestInFlight());
    EXPECT_EQ(net.requests.back().destination, kDimmer);  // UIDs ascending: 0102:00000007 first

    manager.identify(kSpot, true);
    bool secondDone = false;
    manager.discover({artNetRoute(1)}, false, [&] { secondDone = true; });
    // Starting over calls the first discovery's callback right away, so whoever waits for it is
    // not left hanging. The request already sent can't be taken back and stays in flight.
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(manager.discovering());
    // Only the operator's request waits behind the read in flight.
    EXPECT_EQ(manager.requestsWaiting(), 1u);
    scheduler.advance(2);
    EXPECT_FALSE(manager.discovering());
    for (int i = 0; i < 400 && !secondDone; ++i) scheduler.advance(0.5);
    EXPECT_TRUE(secondDone);
}

// The receiver only posts the message; the devices change when the event loop runs. This keeps the
// manager's state on one thread even if the output calls the receiver from another.
TEST_F(RdmManager, HandsMessagesFromTheOutputToTheMainThread) {
    manager.discover({artNetRoute(1)}, false);
    ASSERT_TRUE(net.receiver);
    net.receiver(Incoming::todFrom({{1}, 1, {kSpot}}, "10.0.0.5"));
    EXPECT_TRUE(manager.devices().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(manager.devices().size(), 1u);
}

TEST_F(RdmManager, DropsMessagesThatArriveAfterItIsGone) {
    test::FakeRDMTransport transport;
    {
        // Uses its own transport, which outlives the manager and keeps the receiver the manager
        // installed, while the scheduler keeps its timers.
        RDMManager shortLived(transport, scheduler, kController);
        shortLived.discover({artNetRoute(1)}, false);
        // A device whose DEVICE_INFO the discovery's end would ask for.
        shortLived.handle(Incoming::todFrom({{1}, 1, {kSpot}}, "10.0.0.5"));
        ASSERT_EQ(shortLived.devices().size(), 1u);
        // Queued for the main thread when the manager goes.
        transport.receiver(Incoming::todFrom({{1}, 1, {kWash}}, "10.0.0.5"));
    }
    // Makes sure there is something left to go wrong: without pending timers the checks below
    // would pass for no reason.
    ASSERT_GT(scheduler.pending(), 0u) << "its discovery left timers running";
    const size_t sent = transport.sent.size();
    const int polls = transport.polls;

    // Covers the second way in: one message was queued before the manager went, this one arrives
    // afterwards. Neither may touch the destroyed object when the events are processed.
    transport.receiver(Incoming::todFrom({{1}, 1, {kSpot}}, "10.0.0.5"));
    QCoreApplication::processEvents();
    // 5 s is well past the 2 s wait for tables, at whose end a living manager would have asked
    // kSpot for its DEVICE_INFO.
    scheduler.advance(5);
    EXPECT_EQ(transport.sent.size(), sent) << "a manager that is gone sent a request";
    EXPECT_TRUE(transport.requests.empty());
    EXPECT_EQ(transport.polls, polls);
    EXPECT_EQ(scheduler.pending(), 0u);
}

// The title falls back step by step: manufacturer and model, then the model alone, then the name
// of the product category, then a fixed text. An empty manufacturer counts as missing and leaves
// no space in front of the model.
TEST(RdmDevice, TitlesAndComparesDevices) {
    RDMDevice d;
    EXPECT_EQ(d.title(), "RDM device");
    d.info = RDMDeviceInfo{};
    d.info->productCategory = 0x0508;
    EXPECT_EQ(d.title(), "Dimmer");
    d.manufacturer = "";
    d.model = "Spot";
    EXPECT_EQ(d.title(), "Spot");
    d.manufacturer = "Acme";
    EXPECT_EQ(d.title(), "Acme Spot");

    RDMDevice a;
    a.personalities[2] = {12, "Basic"};
    RDMDevice b = a;
    b.personalities[2].name = "Other";
    // Comparing devices does not look at personality names: a different name for number 2 leaves
    // them equal, while an added number 3 makes them differ.
    EXPECT_EQ(a, b);
    b.personalities[3] = {1, "Three"};
    EXPECT_NE(a, b);
}
