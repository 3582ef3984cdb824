/*
 * Runs one whole RDM discovery with network, time and engine queue replaced by fakes that the test
 * drives by hand. The manager's requests pass through the transport to the output, whose work
 * waits in the queue; what it sends collects in the fake network, and answers delivered there
 * travel back the same way. After a delivery the queue is run first and the Qt events second, so
 * that results can reach the manager.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "FakeRDMTransport.h"
#include "NodeReplies.h"
#include "dmx/DMXOutput.h"
#include "dmx/RDMManager.h"
#include "dmx/RDMTransport.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/ManualQueue.h"
#include "support/ManualScheduler.h"

using namespace lumora;

// The whole road: the manager on the main thread, the output on its queue, a node on the network.
TEST(RdmThroughOutput, DiscoversAndReadsADeviceBehindANode) {
    ManualQueue engineQueue;
    FakeNetwork net;
    net.interfaceList = {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}};
    ManualClock clock(100);
    DMXOutput output(engineQueue, net, clock);
    UniverseRoute route(1);
    route.artNetAddress = 0x0003;
    OutputSettings settings;
    settings.universes = {route};
    output.openSockets(settings);

    ManualScheduler scheduler(clock);
    OutputRDMTransport transport(output, engineQueue, clock);
    const RDMUID controller{0x7FF0, 0x99};
    RDMManager manager(transport, scheduler, controller);
    engineQueue.runAll();
    // Drops whatever opening the sockets sent, so that the count of two below is about the
    // discovery alone.
    net.takeSent();

    const RDMUID device{0x7A70, 0xFFFFFF00};
    // The node answers every RDM request sent to it with an ACK; DEVICE_INFO with a real record.
    const auto nodeAnswers = [&] {
        engineQueue.runAll();
        for (const auto& d : net.takeSent()) {
            const auto rdm = ArtNet::parseArtRdm(d.data);
            if (!rdm) continue;
            EXPECT_EQ(d.host, "10.0.0.5");
            EXPECT_EQ(rdm->address.value, 0x0003);
            EXPECT_EQ(rdm->packet.source, controller);
            Bytes data;
            // A full 19-byte record with start address 7 in bytes 14 and 15. Requests other than
            // these two get an ACK without data, which leaves the manufacturer's name as the
            // title.
            if (rdm->packet.pid == 0x0060) data = {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 4, 1, 0, 0, 7, 0, 0, 0};
            if (rdm->packet.pid == 0x0081) data = {'O', 'L', 'A'};
            const Bytes reply = ArtNet::makeArtRdm(test::replyTo(rdm->packet, 0, data).encoded(), 0x0003);
            net.deliver(6454, reply, "10.0.0.5");
        }
        engineQueue.runAll();
        QCoreApplication::processEvents();
    };

    bool finished = false;
    manager.discover(settings.universes, false, [&] { finished = true; });
    engineQueue.runAll();
    const auto asked = net.takeSent();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(ArtNet::artNetKind(asked[0].data), ArtNet::Kind::poll);
    EXPECT_EQ(asked[1].data, ArtNet::makeArtTodRequest({{3}}));
    EXPECT_EQ(asked[1].host, "10.255.255.255");

    net.deliver(6454, test::pollReply({}), "10.0.0.5");
    net.deliver(6454, test::todData(0x0003, 1, {device}), "10.0.0.5");
    engineQueue.runAll();
    QCoreApplication::processEvents();
    // The device is listed once the node's table has arrived, before any request to it was
    // answered.
    ASSERT_EQ(manager.devices().size(), 1u);

    scheduler.advance(2);
    // An answer can lead to the next request, so one round is not enough. The limit of 20 turns a
    // discovery that never finishes into a failed assertion instead of an endless loop.
    for (int i = 0; i < 20 && !finished; ++i) nodeAnswers();
    ASSERT_TRUE(finished);
    const auto& found = manager.devices().at(device);
    EXPECT_EQ(manager.status(), "1 device on 1 node");
    EXPECT_EQ(found.node, "10.0.0.5");
    EXPECT_EQ(found.info->startAddress, 7);
    EXPECT_EQ(found.manufacturer, "OLA");
    EXPECT_EQ(found.title(), "OLA");
}
