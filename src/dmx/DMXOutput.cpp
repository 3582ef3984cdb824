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
}

std::optional<NetworkInterface> DMXOutput::chosenInterface() const {
    const auto list = network.interfaces();
    if (!current.interface) return NetworkInterface::preferred(list);
    for (const auto& i : list)
        if (i.name == *current.interface) return i;
    return std::nullopt;
}

QString DMXOutput::broadcastAddress(const std::optional<NetworkInterface>& chosen) const {
    return chosen && chosen->broadcast ? *chosen->broadcast : kEveryone;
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

    ownAddresses.clear();
    for (const auto& i : network.interfaces()) ownAddresses.insert(i.address);
    const auto chosen = chosenInterface();
    const QString multicastInterface = chosen ? chosen->address : kAnyAddress;
    {
        std::lock_guard guard(lock);
        status_.enabled = settings.enabled;
        status_.interfaceAddress = chosen ? std::optional(chosen->address) : std::nullopt;
    }

    // A closed socket counts as missing, so output taken up again after stop() sends again.
    if (!artSocket || !artSocket->isOpen()) openArtNetSocket();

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

    joinSacnGroups();
}

void DMXOutput::openArtNetSocket() {
    artSocket.reset();
    try {
        // Exclusive: nodes answer on this port, and a second program sharing it would take some
        // of their replies without either program noticing.
        artSocket = network.open(ports.artNet, true, PortSharing::exclusive);
        std::lock_guard guard(lock);
        status_.artNetPort = ports.artNet;
    } catch (const SocketError&) {
        try {
            artSocket = network.open(0, true, PortSharing::exclusive);
        } catch (const SocketError&) {
            artSocket.reset();
        }
        std::lock_guard guard(lock);
        status_.artNetPort.reset();
        status_.lastError = QStringLiteral("Art-Net port %1 is in use by another app \u2014 sending anyway, but nodes can't be found")
                                .arg(ports.artNet);
    }
    if (artSocket)
        artSocket->startReceiving(queue, [this](ByteView d, const QString& host, uint16_t port) {
            handleArtNet(d, host, port);
        });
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

void DMXOutput::send(const std::map<int, Bytes>& universes, double t) {
    keepFrames(lastFrames, universes);
    if (!current.enabled) {
        sweep();
        return;
    }
    const QString broadcast = broadcastAddress(chosenInterface());
    int sent = 0;
    std::optional<int> frameError;
    const auto count = [&](std::optional<int> error) {
        if (error) frameError = error;
        else ++sent;
    };
    bool anyArtNet = false;
    for (size_t r = 0; r < current.universes.size(); ++r) {
        const UniverseRoute& route = current.universes[r];
        anyArtNet = anyArtNet || route.artNet;
        const Bytes& values = frameFor(universes, route.universe);
        if (route.artNet && artSocket) {
            ArtNet::writeArtDmx(packet, values, route.artNetAddress & 0x7FFF, nextArtSequence(route.universe), 0);
            count(artSocket->send(packet, route.artNetUnicast ? *route.artNetUnicast : broadcast, ports.artNetTo()));
        }
        if (route.sacn && sacnSocket) {
            writeSacnPacket(route, values, nextSacnSequence(route.universe), 0);
            count(sacnSocket->send(packet, sacnTarget(r), ports.sacnTo()));
        }
    }
    if (t - lastPoll > kPollInterval && anyArtNet) poll(t);
    sweep();
    std::lock_guard guard(lock);
    status_.recordFrame(sent, frameError, clock.uptime());
}

void DMXOutput::poll(double t) {
    lastPoll = t;
    if (!artSocket) return;
    artSocket->send(ArtNet::makeArtPoll(), broadcastAddress(chosenInterface()), ports.artNetTo());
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
}

void DMXOutput::sendArtNet(ByteView packet, const std::optional<QString>& ip) {
    if (!artSocket) return;
    if (ip) {
        const auto node = NetworkInterface::octets(*ip);
        for (const auto& i : network.interfaces()) {
            const auto address = NetworkInterface::octets(i.address);
            const auto mask = NetworkInterface::octets(i.netmask);
            if (node && address && mask && (*node & *mask) == (*address & *mask)) {
                artSocket->send(packet, *ip, ports.artNetTo());
                return;
            }
        }
    }
    artSocket->send(packet, broadcastAddress(chosenInterface()), ports.artNetTo());
}

DMXOutput::Status DMXOutput::status() const {
    std::lock_guard guard(lock);
    return status_;
}

}  // namespace lumora
