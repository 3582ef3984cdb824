/*
 * Sends arbitrary datagrams into the sACN and Art-Net handlers of one long-lived output, whose RDM
 * messages go on to a manager through a callback. After each datagram the output sweeps, and then
 * its node and conflict lists and the manager's device and table lists are checked against their
 * limits.
 */
#include "Check.h"
#include "dmx/DMXOutput.h"
#include "dmx/RDMManager.h"
#include "dmx/RDMTransport.h"
#include "support/FakeNetwork.h"
#include "support/ManualClock.h"
#include "support/ManualQueue.h"
#include "support/ManualScheduler.h"

using namespace lumora;

namespace {

// Hands the output's RDM messages straight to the manager, on this one thread.
class DirectTransport : public RDMTransport {
public:
    void transmit(Bytes, std::optional<QString>) override {}
    void pollNow() override {}
    std::vector<ArtNet::Node> heardNodes() override { return {}; }
    void setReceiver(std::function<void(const DMXOutput::RDMIncoming&)>) override {}
};

// Members are built in this order, and the output and the manager take ones declared above them,
// so reordering could hand over an object not yet built.
struct Listener {
    ManualQueue queue;
    FakeNetwork net;
    ManualClock clock{10};
    ManualScheduler scheduler{clock};
    DirectTransport transport;
    DMXOutput output{queue, net, clock};
    RDMManager manager{transport, scheduler, RDMUID{0x7FF0, 1}};

    Listener() {
        net.interfaceList = {{"eth0", "10.0.0.2", "255.0.0.0", QString("10.255.255.255")}};
        OutputSettings settings;
        UniverseRoute both(1);
        both.sacn = true;
        UniverseRoute second(2);
        second.artNetAddress = 0x0102;
        settings.universes = {both, second};
        output.openSockets(settings);
        output.setOnRDM([this](const DMXOutput::RDMIncoming& in) { manager.handle(in); });
        // A discovery that never ends, so tables of devices are taken.
        manager.discover(settings.universes, false);
    }
};

}  // namespace

// The first byte picks the port and the sender; the rest is the datagram.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept across inputs, so the lists can fill up over many datagrams and a failure can depend on
    // earlier ones.
    static Listener l;
    if (size < 1) return 0;
    // A first byte of 5 gives sender 1, the listener's own interface address, and the sACN
    // handler; 8 gives sender 0, Art-Net and a clock step.
    static const QString senders[] = {"10.0.0.5", "10.0.0.2", "127.0.0.1", "192.168.1.9"};
    const QString& from = senders[data[0] & 3];
    const ByteView datagram(data + 1, size - 1);
    if (data[0] & 4) l.output.handleSACN(datagram, from, 5568);
    else l.output.handleArtNet(datagram, from, 6454);
    if (data[0] & 8) l.clock.advance(1);
    l.output.sweep();
    const auto status = l.output.status();
    FUZZ_CHECK(status.nodes.size() <= DMXOutput::kMaxNodes);
    FUZZ_CHECK(status.conflicts.size() <= DMXOutput::kMaxConflicts);
    FUZZ_CHECK(l.manager.devices().size() <= RDMManager::kMaxDevices);
    FUZZ_CHECK(l.manager.tables().size() <= RDMManager::kMaxTableNodes);
    return 0;
}
