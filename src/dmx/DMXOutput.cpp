#include "dmx/DMXOutput.h"

#include <algorithm>

#include "dmx/SACN.h"
#include "dmx/TaskQueue.h"
#include "dmx/UDPSocket.h"
#include "dmx/UptimeClock.h"

namespace lumora {

namespace {
const QString kEveryone = QStringLiteral("255.255.255.255");
const QString kAnyAddress = QStringLiteral("0.0.0.0");

QString portInUseText(uint16_t port) {
    return QStringLiteral("Art-Net port %1 is in use by another app \u2014 sending anyway, but nodes can't be found").arg(port);
}

// Copies the frame slot by slot into storage that already has its size; anew only when the
// universes changed.
void keepFrames(std::map<int, Bytes>& into, const std::map<int, Bytes>& from) {
    if (into.size() == from.size()) {
        auto i = into.begin();
        auto f = from.begin();
        for (; f != from.end(); ++i, ++f) {
            if (i->first != f->first || i->second.size() != f->second.size()) break;
            std::copy(f->second.begin(), f->second.end(), i->second.begin());
        }
        if (f == from.end()) return;
    }
    into = from;
}
}  // namespace

DMXOutput::DMXOutput(TaskQueue& q, UDPNetwork& net, const UptimeClock& c, DMXPorts p)
    : queue(q), network(net), clock(c), ports(p) {}

DMXOutput::~DMXOutput() {
    for (auto* socket : {&artSocket, &sacnSocket, &sacnListener})
        if (*socket) (*socket)->close();
    for (auto& holder : sacnMemberships) holder->close();
}

void DMXOutput::refreshInterfaces(double now, bool force) {
    // Read before the list, so a change while it is read is seen next time.
    const uint64_t generation = network.interfacesGeneration();
    if (!force && interfacesAt && generation == interfacesSeen && now - *interfacesAt < kInterfaceRefresh &&
        now >= *interfacesAt)
        return;
    interfacesSeen = generation;
    interfacesAt = now;
    auto list = network.interfaces();
    std::optional<NetworkInterface> pick;
    if (!current.interface) {
        pick = NetworkInterface::preferred(list);
    } else {
        for (const auto& i : list)
            if (i.name == *current.interface) {
                pick = i;
                break;
            }
    }
    std::set<QString> own;
    for (const auto& i : list) own.insert(i.address);
    const bool ownChanged = own != ownAddresses;
    interfaces = std::move(list);
    chosen = std::move(pick);
    broadcast = chosen && chosen->broadcast ? *chosen->broadcast : kEveryone;
    ownAddresses = std::move(own);
    if (ownChanged || force) filterOwnArtDmx();
    const std::optional<QString> address = chosen ? std::optional(chosen->address) : std::nullopt;
    std::lock_guard guard(lock);
    status_.interfaceAddress = address;
}

// Broadcast ArtDmx comes back to this machine's own Art-Net socket; the system drops it there,
// so a frame wakes no thread to throw it away.
void DMXOutput::filterOwnArtDmx() {
    if (!artSocket) return;
    UDPSocket::OwnPackets own;
    own.offset = 8;  // the opcode, low byte first
    own.bytes = {0x00, 0x50};
    own.sources.push_back(0x7F000001);
    for (const QString& address : ownAddresses)
        if (const auto value = NetworkInterface::octets(address)) own.sources.push_back(*value);
    artSocket->ignoreOwnPackets(own);
}

void DMXOutput::openSockets(const OutputSettings& settings) {
    const bool sameInterface = settings.interface == current.interface;
    if (wasEnabled && !settings.enabled) terminateStreams();
    current = settings;
    wasEnabled = settings.enabled;
    sacnSource = SACN::Source::of(current.cid, current.sourceName);
    sacnTargets.clear();
    for (const auto& route : current.universes)
        sacnTargets.push_back(route.sacnUnicast.value_or(SACN::multicastGroup(route.sacnUniverse)));

    {
        std::lock_guard guard(lock);
        status_.enabled = settings.enabled;
    }
    // A closed socket counts as missing, so output taken up again after stop() sends again.
    if (!artSocket || !artSocket->isOpen()) openArtNetSocket();
    refreshInterfaces(clock.uptime(), true);
    const QString multicastInterface = chosen ? chosen->address : kAnyAddress;

    if (!sacnSocket || !sacnSocket->isOpen() || !sameInterface) {
        if (sacnSocket) sacnSocket->close();
        sacnSocket.reset();
        try {
            sacnSocket = network.open(0, true, PortSharing::exclusive);
            sacnSocket->setMulticastInterface(multicastInterface);
        } catch (const SocketError&) {
            // Without it, sACN routes send nothing.
        }
    }

    if (!sacnListener || !sacnListener->isOpen()) {
        sacnListener.reset();
        for (auto& holder : sacnMemberships) holder->close();
        sacnMemberships.clear();
        joinedGroups.clear();
        try {
            // Shared, so other sACN receivers on this machine still hear their multicast.
            sacnListener = network.open(ports.sacn, false, PortSharing::shared);
            sacnListener->startReceiving(queue, [this](ByteView d, const QString& host, uint16_t port) {
                handleSACN(d, host, port);
            });
        } catch (const SocketError&) {
            // Conflicts on sACN go unnoticed; the next settings change tries again.
        }
    }

    if (sacnListener) {
        // Multicast loopback stays on for other programs on this machine; this listener has the
        // system drop the console's own streams, recognised by its CID.
        const QByteArray cid = current.cid.toRfc4122();
        sacnListener->ignoreOwnPackets({{}, 22, Bytes(cid.begin(), cid.end())});
    }

    joinSacnGroups();
}

void DMXOutput::openArtNetSocket() {
    artSocket.reset();
    try {
        // Exclusive: nodes answer on this port, and a second program sharing it would take some
        // of their replies without either program noticing.
        artSocket = network.open(ports.artNet, true, PortSharing::exclusive);
        onFallbackPort = false;
        std::lock_guard guard(lock);
        status_.artNetPort = ports.artNet;
    } catch (const SocketError&) {
        try {
            artSocket = network.open(0, true, PortSharing::exclusive);
        } catch (const SocketError&) {
            artSocket.reset();
        }
        onFallbackPort = artSocket != nullptr;
        portTriedAt = clock.uptime();
        std::lock_guard guard(lock);
        status_.artNetPort.reset();
        status_.lastError = portInUseText(ports.artNet);
    }
    listenOnArtNetSocket();
}

void DMXOutput::listenOnArtNetSocket() {
    if (!artSocket) return;
    artSocket->startReceiving(queue, [this](ByteView d, const QString& host, uint16_t port) {
        handleArtNet(d, host, port);
    });
    filterOwnArtDmx();
}

void DMXOutput::reclaimArtNetPort(double now) {
    // After stop() the socket is closed and stays so.
    if (!onFallbackPort || !artSocket || !artSocket->isOpen()) return;
    if (portTriedAt && now - *portTriedAt < kPortRetry && now >= *portTriedAt) return;
    portTriedAt = now;
    std::unique_ptr<UDPSocket> held;
    try {
        held = network.open(ports.artNet, true, PortSharing::exclusive);
    } catch (const SocketError&) {
        return;
    }
    artSocket->close();
    artSocket = std::move(held);
    onFallbackPort = false;
    listenOnArtNetSocket();
    {
        std::lock_guard guard(lock);
        status_.artNetPort = ports.artNet;
        if (status_.lastError == portInUseText(ports.artNet)) status_.lastError.reset();
    }
    // Nodes answer on this port: look for them at once rather than at the next poll.
    lastPoll = 0;
}

uint8_t DMXOutput::nextArtSequence(int universe) {
    const auto it = artSequence.find(universe);
    int next = it == artSequence.end() ? 1 : (it->second + 1) % 256;
    // Art-Net reserves 0 for "no sequencing".
    if (next < 2) next = 1;
    artSequence[universe] = uint8_t(next);
    return uint8_t(next);
}

uint8_t DMXOutput::nextSacnSequence(int universe) {
    const auto it = sacnSequence.find(universe);
    const uint8_t next = it == sacnSequence.end() ? 1 : uint8_t(it->second + 1);
    sacnSequence[universe] = next;
    return next;
}

void DMXOutput::writeSacnPacket(const UniverseRoute& route, ByteView values, uint8_t sequence, uint8_t options) {
    const int priority = std::clamp(route.sacnPriority, 0, int(SACN::kMaxPriority));
    SACN::writeDataPacket(packet, values, route.sacnUniverse, sequence, sacnSource, uint8_t(priority), options);
}

const Bytes& DMXOutput::frameFor(const std::map<int, Bytes>& universes, int universe) const {
    static const Bytes dark(512, 0);
    const auto it = universes.find(universe);
    return it == universes.end() ? dark : it->second;
}

Bytes& DMXOutput::Batch::next() {
    if (datagrams.size() == packets.size()) packets.emplace_back();
    return packets[datagrams.size()];
}

void DMXOutput::send(const std::map<int, Bytes>& universes, double t) {
    keepFrames(lastFrames, universes);
    // One reading of the clock for what is looked at before sending, one for what after.
    const double before = clock.uptime();
    // Also while output is off: the settings' port line follows the system.
    reclaimArtNetPort(before);
    if (!current.enabled) {
        sweep(before);
        return;
    }
    refreshInterfaces(before);
    artBatch.datagrams.clear();
    sacnBatch.datagrams.clear();
    bool anyArtNet = false;
    for (size_t r = 0; r < current.universes.size(); ++r) {
        const UniverseRoute& route = current.universes[r];
        anyArtNet = anyArtNet || route.artNet;
        const Bytes& values = frameFor(universes, route.universe);
        if (route.artNet && artSocket) {
            Bytes& bytes = artBatch.next();
            ArtNet::writeArtDmx(bytes, values, route.artNetAddress & 0x7FFF, nextArtSequence(route.universe), 0);
            artBatch.datagrams.push_back({bytes, route.artNetUnicast ? &*route.artNetUnicast : &broadcast, ports.artNetTo()});
        }
        if (route.sacn && sacnSocket) {
            Bytes& bytes = sacnBatch.next();
            const int priority = std::clamp(route.sacnPriority, 0, int(SACN::kMaxPriority));
            SACN::writeDataPacket(bytes, values, route.sacnUniverse, nextSacnSequence(route.universe), sacnSource,
                                  uint8_t(priority), 0);
            sacnBatch.datagrams.push_back({bytes, &sacnTargets[r], ports.sacnTo()});
        }
    }
    for (auto [batch, socket] : {std::pair{&artBatch, artSocket.get()}, std::pair{&sacnBatch, sacnSocket.get()}}) {
        batch->errors.assign(batch->datagrams.size(), std::nullopt);
        if (!batch->datagrams.empty()) socket->sendMany(batch->datagrams, batch->errors);
    }
    // Counted in route order, so the frame's error is that of its last failed send.
    int sent = 0;
    std::optional<int> frameError;
    size_t art = 0;
    size_t sacn = 0;
    const auto count = [&](const std::optional<int>& error) {
        if (error) frameError = error;
        else ++sent;
    };
    for (const UniverseRoute& route : current.universes) {
        if (route.artNet && artSocket) count(artBatch.errors[art++]);
        if (route.sacn && sacnSocket) count(sacnBatch.errors[sacn++]);
    }
    if (t - lastPoll > kPollInterval && anyArtNet) poll(t);
    const double after = clock.uptime();
    sweep(after);
    std::lock_guard guard(lock);
    status_.recordFrame(sent, frameError, after);
}

void DMXOutput::poll(double t) {
    reclaimArtNetPort(clock.uptime());
    lastPoll = t;
    if (!artSocket) return;
    refreshInterfaces(clock.uptime());
    sendPoll();
}

void DMXOutput::sendPoll() {
    // Nodes are found only through the poll, so its failure is the operator's business too.
    const auto error = artSocket->send(ArtNet::makeArtPoll(), broadcast, ports.artNetTo());
    std::lock_guard guard(lock);
    status_.recordPoll(error);
}

void DMXOutput::terminateStreams() {
    if (!sacnSocket) return;
    for (size_t r = 0; r < current.universes.size(); ++r) {
        const UniverseRoute& route = current.universes[r];
        if (!route.sacn) continue;
        const Bytes& values = frameFor(lastFrames, route.universe);
        for (int i = 0; i < 3; ++i) {
            writeSacnPacket(route, values, nextSacnSequence(route.universe), SACN::kStreamTerminated);
            sacnSocket->send(packet, sacnTarget(r), ports.sacnTo());
        }
    }
}

void DMXOutput::stop() {
    if (current.enabled) terminateStreams();
    for (auto* socket : {&artSocket, &sacnSocket, &sacnListener})
        if (*socket) (*socket)->close();
    for (auto& holder : sacnMemberships) holder->close();
}

void DMXOutput::sendArtNet(ByteView packet, const std::optional<QString>& ip) {
    if (!artSocket) return;
    refreshInterfaces(clock.uptime());
    if (ip) {
        const auto node = NetworkInterface::octets(*ip);
        for (const auto& i : interfaces) {
            const auto address = NetworkInterface::octets(i.address);
            const auto mask = NetworkInterface::octets(i.netmask);
            if (node && address && mask && (*node & *mask) == (*address & *mask)) {
                artSocket->send(packet, *ip, ports.artNetTo());
                return;
            }
        }
    }
    artSocket->send(packet, broadcast, ports.artNetTo());
}

DMXOutput::Status DMXOutput::status() const {
    std::lock_guard guard(lock);
    return status_;
}

void DMXOutput::statusInto(Status& out) const {
    std::lock_guard guard(lock);
    out = status_;
}

}  // namespace lumora
