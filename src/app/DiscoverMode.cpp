/*
 * Runs one Art-Net and RDM discovery: it polls the networks, lists the nodes that answer, asks for
 * their device tables and then reads the devices one at a time. The socket's callback fills a node
 * table, a device tally and a reply slot, while the calling thread sends, waits and copies the
 * results out under a lock. The order matters: the nodes found decide which ports are asked for
 * tables and which addresses are sent to directly.
 */
#include "app/DiscoverMode.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "app/RdmReplySlot.h"
#include "app/ToolEnvironment.h"
#include "dmx/ArtNet.h"
#include "dmx/DMXOutput.h"
#include "dmx/RDMManager.h"

namespace lumora::CLI {

namespace {

// Seconds allowed after each send. RdmRequester::get sends at most twice, so a silent device costs
// about 2.4 s for every parameter asked of it.
constexpr double discoverReplyWait = 1.2;
constexpr double pollWaitLimit = 3;
constexpr double tableWait = 2;
constexpr size_t kDiscoverMaxNodes = DMXOutput::kMaxNodes;
constexpr size_t kDiscoverMaxDevices = RDMManager::kMaxDevices;

}  // namespace

RdmRequester::RdmRequester(ToolSocket& socket, const ToolEnvironment& env, RdmReplySlot& replies, RDMUID controller,
                           std::set<QString> reachable, QString fallback)
    : socket(socket),
      env(env),
      replies(replies),
      controller(controller),
      reachable(std::move(reachable)),
      fallback(std::move(fallback)) {}

// Silence, a NACK and a deferral all come back as nothing, so the caller can't tell them apart.
// The deadline is checked before each send only; a wait already begun may run past it.
std::optional<RDMPacket> RdmRequester::get(const FoundDevice& device, RDM::PID pid, const Bytes& data) {
    const QString target = reachable.count(device.node) ? device.node : fallback;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (deadline && env.now() >= *deadline) throw DiscoverTimeUp();
        ++transaction;  // wraps from 255 to 0
        // Set before the send, since the answer arrives on the socket's reading thread and may
        // come at once. The slot is given the device's own node even when the request goes to the
        // fallback target.
        replies.expect(transaction, device.uid, device.node);
        RDMPacket request;
        request.destination = device.uid;
        request.source = controller;
        request.transaction = transaction;
        // In a request this byte is the port ID, counted from 1; in a response the same byte holds
        // the response type.
        request.portOrResponse = 1;
        request.commandClass = uint8_t(RDM::CommandClass::get);
        request.pid = uint16_t(pid);
        request.data = data;
        socket.send(ArtNet::makeArtRdm(request.encoded(), device.port.value), target, ArtNet::kPort);
        if (auto reply = waitForReply(replies, env, env.now(), discoverReplyWait)) {
            if (reply->responseType() == RDM::ResponseType::ack) return reply;
            return std::nullopt;  // a NACK or a deferral is an answer too: no second send
        }
    }
    return std::nullopt;
}

// `seconds` governs only the wait for poll answers; the table wait and the reading of devices have
// limits of their own.
bool runDiscover(double seconds, const ToolEnvironment& env) {
    const std::vector<NetworkInterface> interfaces = env.interfaces();
    // Used for the table requests and for devices whose node is on no local network. The limited
    // broadcast address stands in when no preferred interface offers a broadcast address.
    QString fallback = QStringLiteral("255.255.255.255");
    if (const auto preferred = NetworkInterface::preferred(interfaces); preferred && preferred->broadcast)
        fallback = *preferred->broadcast;
    std::set<QString> ownAddresses;
    std::vector<QString> broadcasts;
    for (const auto& i : interfaces) {
        ownAddresses.insert(i.address);
        // Two interfaces on one network share a broadcast address; polling it once keeps the nodes
        // there from being asked twice.
        if (i.broadcast && std::find(broadcasts.begin(), broadcasts.end(), *i.broadcast) == broadcasts.end())
            broadcasts.push_back(*i.broadcast);
    }

    // Declared before the socket, so that they outlive its reading thread.
    std::mutex lock;
    // The table, tooManyNodes and the tally are written on the reading thread and read on this
    // one, so each access holds `lock`.
    std::map<QString, ArtNet::Node> nodeTable;
    bool tooManyNodes = false;
    DeviceTally tally(kDiscoverMaxDevices);
    RdmReplySlot replies;
    std::unique_ptr<ToolSocket> socket;
    try {
        // Exclusive: the nodes' answers come to this port, and a program sharing it would take some.
        socket = env.openSocket(ArtNet::kPort, true, PortSharing::exclusive);
    } catch (const ToolSocketError& e) {
        env.print(QString("can't open UDP %1: ").arg(ArtNet::kPort) + e.description());
        return false;
    }

    socket->startReceiving([&](ByteView datagram, const QString& host) {
        switch (ArtNet::artNetKind(datagram)) {
            case ArtNet::Kind::pollReply:
                if (auto node = ArtNet::parsePollReply(datagram)) {
                    // The address a node claims is only a claim; the one it sent from is where it is.
                    node->ip = host;
                    // This computer answering its own poll, with nothing to drive.
                    if (ownAddresses.count(node->ip) && node->outputs.empty()) return;
                    // Taken after parsing, so the lock covers only the change to the table.
                    std::lock_guard guard(lock);
                    const QString key = nodeKey(*node);
                    // The limit refuses new keys only: a node already listed is still updated by a
                    // later reply when the table is full.
                    if (!nodeTable.count(key) && nodeTable.size() >= kDiscoverMaxNodes) {
                        tooManyNodes = true;
                        return;
                    }
                    nodeTable[key] = std::move(*node);
                }
                break;
            case ArtNet::Kind::todData:
                if (auto tod = ArtNet::parseTodData(datagram)) {
                    std::lock_guard guard(lock);
                    tally.add(*tod, host);
                }
                break;
            case ArtNet::Kind::rdm:
                replies.offer(datagram, host);
                break;
            default:
                break;
        }
    });

    env.print(artPollLine(interfaces));
    const Bytes poll = ArtNet::makeArtPoll();
    for (const QString& broadcast : broadcasts) socket->send(poll, broadcast, ArtNet::kPort);
    // Waits the shorter of the two times: 10 asked for gives 3 s, 1 gives 1 s, and zero or less
    // skips the wait.
    if (const double wait = std::min(seconds, pollWaitLimit); wait > 0) env.sleep(wait);

    std::vector<ArtNet::Node> nodes;
    bool nodesLeftOut = false;
    {
        // The callback keeps running, so the rest of the run works on this copy. A node answering
        // later still enters the table but is not listed.
        std::lock_guard guard(lock);
        nodes = sortedNodes(nodeTable);
        nodesLeftOut = tooManyNodes;
    }
    for (const QString& line : sharedAddressWarnings(nodes)) env.print(line);
    if (nodes.empty()) env.print(QStringLiteral("No Art-Net nodes answered."));
    for (const auto& node : nodes) {
        for (const QString& line : nodeLines(node)) env.print(line);
    }
    if (nodesLeftOut)
        env.print(QString("More nodes answered than one run lists (%1); the rest are left out.").arg(kDiscoverMaxNodes));

    std::set<QString> reachable;
    for (const auto& node : nodes) {
        if (isOnLocalNetwork(node.ip, interfaces)) reachable.insert(node.ip);
    }

    const auto ports = todPorts(nodes);
    env.print(todRequestLine(ports));
    // Broadcast rather than sent to each node, and sent even when no node answered, because
    // todPorts then supplies default ports.
    for (const Bytes& request : todRequests(ports)) socket->send(request, fallback, ArtNet::kPort);
    env.sleep(tableWait);

    std::vector<FoundDevice> devices;
    bool devicesLeftOut = false;
    {
        // From here on the device list is fixed; tables that arrive later can't change it while it
        // is being read.
        std::lock_guard guard(lock);
        devices = tally.devices();
        devicesLeftOut = tally.overflowed();
    }
    if (devices.empty())
        env.print(QStringLiteral("No RDM devices reported (the node may not do RDM, or the fixtures have RDM off)."));

    // Counts devices read to the end, and lives outside the try so that it survives the throw. If
    // time runs out during the fourth of 10 devices, it stays 3 and 7 are reported as unread.
    size_t read = 0;
    if (!devices.empty()) {
        RdmRequester requester(*socket, env, replies, env.controllerUID(), reachable, fallback);
        // The allowance starts here, so the poll and table waits don't use it up.
        requester.stopAt(env.now() + kDiscoverReadTime);
        try {
            for (; read < devices.size(); ++read) {
                const FoundDevice& device = devices[read];
                reportDevice(
                    device, [&](RDM::PID pid, const Bytes& data) { return requester.get(device, pid, data); }, env.print);
            }
        } catch (const DiscoverTimeUp&) {
            env.print(QStringLiteral("    (not read to the end: time is up)"));
        }
    }
    if (read < devices.size())
        env.print(QString("%1 of %2 RDM devices left unread: one run reads devices for at most %3 s.")
                      .arg(devices.size() - read)
                      .arg(devices.size())
                      .arg(kDiscoverReadTime));
    if (devicesLeftOut)
        env.print(QString("More RDM devices were reported than one run reads (%1); the rest are left out.")
                      .arg(kDiscoverMaxDevices));
    socket->close();
    return true;
}

}  // namespace lumora::CLI
