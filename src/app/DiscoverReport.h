#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "dmx/ArtNet.h"
#include "dmx/Bytes.h"
#include "dmx/NetworkInterface.h"
#include "dmx/RDMPacket.h"
#include "dmx/RDMUID.h"

// The pieces of the discovery report, apart from the network.
namespace lumora::CLI {

// "ArtPoll on every network: en0 · 10.0.0.2 → 10.0.0.255, ……"
QString artPollLine(const std::vector<NetworkInterface>& interfaces);

// The node table's key: identity followed by the MAC text.
QString nodeKey(const ArtNet::Node& node);

// By IP text, then MAC text (none counts as empty), both in character order.
std::vector<ArtNet::Node> sortedNodes(const std::map<QString, ArtNet::Node>& table);

// "⚠️  2 devices answer at 10.0.0.5 — each needs its own IP address." for each shared IP.
QStringList sharedAddressWarnings(const std::vector<ArtNet::Node>& nodes);

// "node", "controller", … or "style N".
QString styleText(uint8_t style);

// The three lines of one node.
QStringList nodeLines(const ArtNet::Node& node);

// True when the address lies on the network of one of the interfaces.
bool isOnLocalNetwork(const QString& ip, const std::vector<NetworkInterface>& interfaces);

// Every output of every node once, by value; 0:0:0 to 0:0:3 when there is none.
std::vector<ArtNet::PortAddress> todPorts(const std::vector<ArtNet::Node>& nodes);

// The "\nRDM table request for …" line, blank line included.
QString todRequestLine(const std::vector<ArtNet::PortAddress>& ports);

// One ArtTodRequest per net of the ports, each listing that net's ports in order.
std::vector<Bytes> todRequests(const std::vector<ArtNet::PortAddress>& ports);

// An RDM device to report on, reached through the node that listed it.
struct FoundDevice {
    RDMUID uid;
    QString node;
    ArtNet::PortAddress port;
    bool operator==(const FoundDevice&) const = default;
};

// True for the UIDs that address a group rather than a device: FFFF:FFFFFFFF (every device) and
// mmmm:FFFFFFFF (every device of a manufacturer). Never a device to ask.
bool isBroadcastUID(const RDMUID& uid);

// The devices that tables of devices list: in the order first reported, each UID once (the first
// node that listed it wins), broadcast UIDs left out, at most `limit` of them; fed as the tables
// arrive, so a flood of tables costs no more than the devices it names.
class DeviceTally {
public:
    explicit DeviceTally(size_t limit) : limit(limit) {}
    void add(const ArtNet::TodData& tod, const QString& node);
    const std::vector<FoundDevice>& devices() const { return found; }
    // A device was left out because the limit was reached.
    bool overflowed() const { return over; }

private:
    size_t limit;
    std::vector<FoundDevice> found;
    std::set<RDMUID> seen;
    bool over = false;
};

// One RDM GET by the sending rules: the ACK reply, or nothing.
using ParameterGetter = std::function<std::optional<RDMPacket>(RDM::PID pid, const Bytes& data)>;

// The highest DMX address: a footprint reaches no further.
inline constexpr int kLastDMXAddress = 512;

// Reads one device (DEVICE_INFO, labels, personality, supported parameters, slots) and prints
// its report as the answers come in. A device that does not answer DEVICE_INFO is asked nothing
// more: each unanswered request costs seconds.
void reportDevice(const FoundDevice& device, const ParameterGetter& get,
                  const std::function<void(const QString&)>& print);

}  // namespace lumora::CLI
