/*
 * Keeps a network in memory: each socket enters itself in the network's list when built and leaves
 * it when destroyed, while its owner alone decides how long it lives. Sending appends to `sent` or
 * returns an errno; deliver() posts to the queue given to startReceiving(), so a handler runs only
 * when that queue does.
 */
#include "support/FakeNetwork.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>

#include "dmx/TaskQueue.h"

namespace lumora {

FakeNetwork::~FakeNetwork() {
    // A socket may outlive the network: with a null pointer its destructor skips the list and
    // send() on an open socket returns ENETDOWN.
    for (FakeUDPSocket* s : sockets) s->network = nullptr;
}

std::unique_ptr<UDPSocket> FakeNetwork::open(uint16_t port, bool broadcast, PortSharing sharing) {
    if (failSocketCreation) throw SocketError(QStringLiteral("socket"), EMFILE);
    if (port != 0) {
        // A port asked for by number is bound twice only when both sockets share it. Closed
        // sockets no longer hold theirs, and portsInUse refuses sharers too.
        const bool taken = portsInUse.count(port) || std::any_of(sockets.begin(), sockets.end(), [&](FakeUDPSocket* s) {
            return s->isOpen() && s->port == port && !(s->sharing == PortSharing::shared && sharing == PortSharing::shared);
        });
        if (taken) throw SocketError(QStringLiteral("bind %1").arg(port), EADDRINUSE);
    }
    ++socketsOpened;
    return std::make_unique<FakeUDPSocket>(*this, port == 0 ? nextEphemeral++ : port, broadcast, sharing);
}

bool FakeNetwork::deliver(uint16_t port, ByteView data, const QString& fromHost, uint16_t fromPort) {
    bool delivered = false;
    const Bytes copy(data.begin(), data.begin() + std::ptrdiff_t(std::min<size_t>(data.size(), 2048)));
    for (FakeUDPSocket* s : sockets) {
        if (!s->isOpen() || s->port != port || !s->queue || !s->handler) continue;
        // Held weakly, so a datagram still queued when the socket closes is dropped, though
        // deliver() has already returned true.
        std::weak_ptr<UDPSocket::Handler> handler = s->handler;
        s->queue->post([handler, copy, fromHost, fromPort] {
            if (const auto h = handler.lock()) (*h)(copy, fromHost, fromPort);
        });
        delivered = true;
    }
    return delivered;
}

FakeUDPSocket* FakeNetwork::socketOn(uint16_t port) const {
    for (FakeUDPSocket* s : sockets)
        if (s->isOpen() && s->port == port) return s;
    return nullptr;
}

FakeUDPSocket::FakeUDPSocket(FakeNetwork& net, uint16_t boundPort, bool wantsBroadcast, PortSharing share)
    : broadcast(wantsBroadcast), sharing(share), network(&net), port(boundPort) {
    network->sockets.push_back(this);
}

FakeUDPSocket::~FakeUDPSocket() {
    if (network) std::erase(network->sockets, this);
}

std::optional<int> FakeUDPSocket::send(ByteView data, const QString& host, uint16_t toPort) {
    if (!open) return EBADF;
    in_addr address{};
    // Takes numeric IPv4 addresses only, and comes before the injected errors: a host name gives
    // EINVAL even with sendError set.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &address) != 1) return EINVAL;
    if (!network) return ENETDOWN;
    if (network->sendError) return network->sendError;
    if (const auto it = network->sendErrorsTo.find(host); it != network->sendErrorsTo.end()) return it->second;
    network->sent.push_back({port, host, toPort, Bytes(data.begin(), data.end())});
    return std::nullopt;
}

void FakeUDPSocket::startReceiving(TaskQueue& target, Handler h) {
    queue = &target;
    handler = std::make_shared<Handler>(std::move(h));
}

void FakeUDPSocket::close() {
    open = false;
    handler.reset();
}

bool FakeUDPSocket::setMulticastInterface(const QString& address) {
    multicastInterface = address;
    return open;
}

bool FakeUDPSocket::joinGroup(const QString& group, const QString& interfaceAddress) {
    if (!open || !network || network->failJoins || network->joinsFailOn.count(interfaceAddress)) return false;
    // Counted per socket: failed joins use up nothing, while joining the same group again does.
    if (memberships >= network->membershipsPerSocket) return false;
    ++memberships;
    network->joins.emplace_back(group, interfaceAddress);
    return true;
}

}  // namespace lumora
