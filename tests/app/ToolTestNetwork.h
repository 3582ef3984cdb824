#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/ToolEnvironment.h"
#include "dmx/ArtNet.h"
#include "dmx/Bytes.h"
#include "dmx/RDMPacket.h"

namespace lumora::test {

// The world of a terminal tool in a test: sockets that hand datagrams over on the test's own
// thread, a clock that moves only when the tool sleeps, and the printed lines.
class ToolTestNetwork {
public:
    struct Sent {
        Bytes datagram;
        QString host;
        uint16_t port = 0;
    };

    // Answers the tool's sends: called for every datagram the tool sends.
    std::function<void(const Sent&)> peer;
    // Called after each sleep with the new time, so packets can arrive while the tool waits.
    std::function<void(double now)> whileSleeping;

    std::vector<NetworkInterface> interfaces;
    std::map<uint16_t, QString> refusedPorts;  // port → socket error text
    RDMUID controller{0x7FF0, 0x0000002A};

    double time = 100;
    std::vector<double> sleeps;
    std::vector<Sent> sent;
    QStringList printed;
    std::vector<std::pair<QString, QString>> joinedGroups;  // group, interface address
    std::set<QString> joinsFailOn;                          // interface addresses that refuse joins
    std::map<uint16_t, PortSharing> sharing;                // how each port was opened
    int openSockets = 0;

    CLI::ToolEnvironment env();
    // Hands a datagram to the tool's socket on that port, as if `host` had sent it.
    void deliver(uint16_t port, const Bytes& datagram, const QString& host);

private:
    class Socket;
    std::map<uint16_t, Socket*> sockets;
};

// An ArtPollReply of 239 bytes as a node sends it.
struct PollReply {
    QByteArray ip = "10.0.0.5";
    QByteArray shortName = "Node";
    QByteArray longName = "Node long";
    QByteArray report;
    uint8_t net = 0;
    uint8_t subNet = 0;
    std::vector<uint8_t> outputUniverses{1};  // SwOut of each output port, at most 4
    std::array<uint8_t, 6> mac{};
    uint16_t esta = 0x7A70;
    uint16_t oem = 0x0431;
    uint8_t style = 0;
    uint8_t bindIndex = 0;
    bool rdm = true;
};
Bytes pollReplyBytes(const PollReply& reply);

// An ArtTodData for a port with the given UIDs.
Bytes todDataBytes(ArtNet::PortAddress port, const std::vector<RDMUID>& uids);

// An ArtRdm carrying a response to `request` (same transaction, source and destination swapped).
Bytes rdmResponse(const RDMPacket& request, uint8_t responseType, const Bytes& data, uint16_t port = 0);

// The RDM request inside an ArtRdm the tool sent, if it is one.
std::optional<RDMPacket> rdmRequestIn(const Bytes& datagram);

}  // namespace lumora::test
