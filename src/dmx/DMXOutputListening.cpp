/*
 * Turns what arrives on the Art-Net and sACN sockets into status: nodes that answered, other
 * senders on the same universes, and RDM answers handed to onRDM. The two handlers note each
 * sighting with its uptime in nodes or foreign; sweep() drops entries that were not renewed in
 * time and publishes the rest. joinSacnGroups() joins the multicast groups of the routed sACN
 * universes, so that other senders can be heard at all. The methods here take lock only to write
 * status_; they use nodes, foreign and joinedGroups without it, so calls that touch those must not
 * overlap.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include <QStringList>

#include "dmx/DMXOutput.h"
#include "dmx/SACN.h"
#include "dmx/UDPSocket.h"
#include "dmx/UptimeClock.h"
#include "dmx/WireText.h"

namespace lumora {


// Fills only the fields that belong to its kind, as replyFrom() does: here packet and address keep
// their defaults, so a receiver has to look at kind first.
DMXOutput::RDMIncoming DMXOutput::RDMIncoming::todFrom(ArtNet::TodData data, QString sender) {
    RDMIncoming in;
    in.kind = Kind::tod;
    in.tod = std::move(data);
    in.from = std::move(sender);
    return in;
}

DMXOutput::RDMIncoming DMXOutput::RDMIncoming::replyFrom(RDMPacket reply, ArtNet::PortAddress port, QString sender) {
    RDMIncoming in;
    in.kind = Kind::reply;
    in.packet = std::move(reply);
    in.address = port;
    in.from = std::move(sender);
    return in;
}

void DMXOutput::handleArtNet(ByteView datagram, const QString& from, uint16_t) {
    switch (ArtNet::artNetKind(datagram)) {
    case ArtNet::Kind::pollReply: {
        auto node = ArtNet::parsePollReply(datagram);
        if (!node) return;
        // This machine answering for itself without DMX outputs is not a node to list.
        if (ownAddresses.count(node->ip) && node->outputs.empty()) return;
        const QString identity = node->identity();
        // A full table still renews the nodes it knows; only a new identity is turned away, until
        // sweep() makes room.
        if (!nodes.count(identity) && nodes.size() >= kMaxNodes) return;
        nodes[identity] = {std::move(*node), clock.uptime()};
        publishNodes();
        return;
    }
    case ArtNet::Kind::dmx: {
        // Frames this machine sent itself can come back under one of its own addresses or
        // loopback, and would otherwise count as a conflict with its own routes.
        if (ownAddresses.count(from) || from == QLatin1String("127.0.0.1")) return;
        const auto dmx = ArtNet::parseArtDmx(datagram);
        if (!dmx) return;
        // Routes send only the low 15 bits, so compare those.
        const bool output = std::any_of(current.universes.begin(), current.universes.end(), [&](const UniverseRoute& r) {
            // A route stored as 0x8003 is compared as 0x0003 and so matches a frame for address 3.
            return r.artNet && (r.artNetAddress & 0x7FFF) == dmx->address.value;
        });
        if (output) noteConflict(QStringLiteral("Art-Net %1 from %2").arg(dmx->address.description(), from));
        return;
    }
    case ArtNet::Kind::todData: {
        auto tod = ArtNet::parseTodData(datagram);
        if (tod && onRDM) onRDM(RDMIncoming::todFrom(std::move(*tod), from));
        return;
    }
    case ArtNet::Kind::rdm: {
        auto rdm = ArtNet::parseArtRdm(datagram);
        // Odd command classes are responses; requests from other controllers are not ours.
        if (rdm && (rdm->packet.commandClass & 1) && onRDM)
            onRDM(RDMIncoming::replyFrom(std::move(rdm->packet), rdm->address, from));
        return;
    }
    // Naming the ignored kinds instead of writing a default lets the compiler point out a kind
    // added later.
    case ArtNet::Kind::poll:
    case ArtNet::Kind::todRequest:
    case ArtNet::Kind::todControl:
    case ArtNet::Kind::other:
        return;
    }
}

void DMXOutput::handleSACN(ByteView datagram, const QString& from, uint16_t) {
    const auto packet = SACN::DataPacket::fromBytes(datagram);
    if (!packet) return;
    // Multicast loopback is on: this console hears its own streams.
    if (packet->cid == current.cid) return;
    // A sender that announces its end is no longer a conflict; noting this packet would keep the
    // entry alive for another kConflictLife.
    if (packet->options & SACN::kStreamTerminated) return;
    const bool output = std::any_of(current.universes.begin(), current.universes.end(), [&](const UniverseRoute& r) {
        return r.sacn && r.sacnUniverse == packet->universe;
    });
    if (!output) return;
    const QString name = wire::printable(packet->sourceName);
    const QString source = name.isEmpty() ? from : QStringLiteral("%1 (%2)").arg(name, from);
    // The priority is part of the text and so of the key in foreign: a sender that changes it
    // shows up twice until the old entry ages out.
    noteConflict(QStringLiteral("sACN %1 from %2, priority %3").arg(packet->universe).arg(source).arg(packet->priority));
}

bool DMXOutput::joinSacnGroup(const QString& group, const QString& interfaceAddress) {
    if (sacnListener->joinGroup(group, interfaceAddress)) return true;
    // Linux lets one socket hold 20 memberships (igmp_max_memberships): a large rig's further groups go
    // on sockets of their own, filled in turn. A join that a fresh socket refuses is not about room.
    if (!sacnMemberships.empty() && sacnMemberships.back()->joinGroup(group, interfaceAddress)) return true;
    if (sacnMemberships.size() >= kMaxMembershipSockets) return false;
    try {
        // Port 0 lets the system choose one, since this socket only holds memberships. Linux by
        // default delivers a joined group to other sockets bound to the any-address too, so the
        // listener hears it.
        auto holder = network.open(0, false, PortSharing::exclusive);
        if (!holder->joinGroup(group, interfaceAddress)) return false;
        // The socket has to stay open, because closing it ends its memberships.
        sacnMemberships.push_back(std::move(holder));
        return true;
    } catch (const SocketError&) {
        return false;
    }
}

// Every group on every interface, so that other sources are heard on whichever network they are.
void DMXOutput::joinSacnGroups() {
    if (!sacnListener) return;
    const std::vector<QString> addresses = NetworkInterface::joinAddresses(interfaces);

    std::vector<int> unheard;
    for (const auto& route : current.universes) {
        if (!route.sacn) continue;
        const QString group = SACN::multicastGroup(route.sacnUniverse);
        // One network that takes the join is enough for the universe to count as heard.
        bool joined = false;
        // Pairs already joined are skipped: a socket refuses a membership it holds, and the repeat
        // would then use up room on another socket.
        for (const QString& address : addresses) {
            // A failed join is tried again at the next settings change.
            if (joinedGroups.count({group, address}) || joinSacnGroup(group, address)) {
                joinedGroups.insert({group, address});
                joined = true;
            }
        }
        // Several routes may share a universe; the message names it once.
        if (!joined && std::find(unheard.begin(), unheard.end(), route.sacnUniverse) == unheard.end())
            unheard.push_back(route.sacnUniverse);
    }

    QStringList universes;
    for (int u : unheard) universes << QString::number(u);
    // Taken only now, so that the joins above do not hold up readers of the status.
    std::lock_guard guard(lock);
    if (unheard.empty()) {
        status_.listenError.reset();
        return;
    }
    status_.listenError = QStringLiteral("Other sACN senders can't be noticed on ") +
                          (unheard.size() == 1 ? QStringLiteral("universe ") : QStringLiteral("universes ")) +
                          universes.join(QStringLiteral(", ")) +
                          (unheard.size() == 1 ? QStringLiteral(": no network let Lumora join its multicast group")
                                               : QStringLiteral(": no network let Lumora join their multicast groups"));
}

void DMXOutput::noteConflict(const QString& text) {
    // The text is the key, so a sender heard again only renews its time, even when the table is
    // full.
    if (!foreign.count(text) && foreign.size() >= kMaxConflicts) return;
    foreign[text] = clock.uptime();
}

void DMXOutput::sweep() { sweep(clock.uptime()); }

void DMXOutput::sweep(double now) {
    std::erase_if(foreign, [&](const auto& e) { return now - e.second > kConflictLife; });
    // Between here and the comparison below entries are only removed, so an equal size means an
    // unchanged list.
    const size_t before = nodes.size();
    std::erase_if(nodes, [&](const auto& e) { return now - e.second.heardAt > kNodeLife; });
    std::vector<QString> conflicts;
    conflicts.reserve(foreign.size());
    for (const auto& [text, heard] : foreign) conflicts.push_back(text);  // a std::map is already sorted
    // Has to come before the guard below, because publishNodes() takes the same lock itself.
    if (nodes.size() != before) publishNodes();
    std::lock_guard guard(lock);
    if (status_.conflicts != conflicts) status_.conflicts = std::move(conflicts);
}

void DMXOutput::publishNodes() {
    std::vector<ArtNet::Node> list;
    list.reserve(nodes.size());
    for (const auto& [identity, heard] : nodes) list.push_back(heard.node);
    // Nodes can share an IP address; the stable sort leaves those in the order of the table, so
    // the list does not shuffle between calls.
    std::stable_sort(list.begin(), list.end(), [](const ArtNet::Node& a, const ArtNet::Node& b) {
        return wire::naturalLess(a.ip, b.ip);
    });
    std::lock_guard guard(lock);
    status_.nodes = std::move(list);
}

namespace {
QString sendErrorText(int error) {
    // A send that fails fails every frame: the text is made once for each error.
    thread_local std::optional<std::pair<int, QString>> last;
    if (last && last->first == error) return last->second;
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (error == EPERM || error == EHOSTUNREACH)
        text += QStringLiteral(" \u2014 check that the firewall lets Lumora use the local network");
    last.emplace(error, text);
    return text;
}
}  // namespace

// A good frame does not clear an error at once: the text stays until a frame that sent something
// comes more than kErrorLife after the last failure. An error that comes and goes therefore stays
// readable, and a frame with nothing to send proves nothing.
void DMXOutput::Status::recordFrame(int sent, std::optional<int> error, double now) {
    packetsSent += sent;
    if (!error) {
        if (sent >= 1 && lastErrorAt && now - *lastErrorAt > kErrorLife) lastError.reset();
        return;
    }
    lastError = sendErrorText(*error);
    lastErrorAt = now;
}

// Unlike recordFrame(), one successful poll clears the error immediately.
void DMXOutput::Status::recordPoll(std::optional<int> error) {
    if (error) searchError = QStringLiteral("Can't look for Art-Net nodes: ") + sendErrorText(*error);
    else searchError.reset();
}

}  // namespace lumora
