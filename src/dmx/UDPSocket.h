#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include <QString>

#include "dmx/Bytes.h"
#include "dmx/NetworkInterface.h"

namespace lumora {

class TaskQueue;

// A socket that could not be made: what failed ("socket", "bind 6454") and the errno value.
class SocketError : public std::runtime_error {
public:
    SocketError(QString what, int code);
    QString failed;
    int code;
    // "bind 6454: Address already in use".
    QString description() const;
};

// Whether other sockets may bind the same port. Linux hands unicast datagrams to only one of
// the sockets sharing a port, so a socket that must hear every reply to it is exclusive.
enum class PortSharing { exclusive, shared };

// One IPv4 UDP socket bound to all addresses, non-blocking. Used from one serial queue.
class UDPSocket {
public:
    using Handler = std::function<void(ByteView datagram, const QString& host, uint16_t port)>;

    struct Outgoing {
        ByteView data;
        const QString* host = nullptr;  // dotted quad
        uint16_t port = 0;
    };
    // Datagrams this socket hears that the system drops before anyone is woken: those from one of
    // `sources` (any source when empty) whose payload holds `bytes` at `offset`. For the console's
    // own packets coming back to it.
    struct OwnPackets {
        std::vector<uint32_t> sources;  // IPv4 addresses, first number in the top byte
        size_t offset = 0;
        Bytes bytes;
        bool operator==(const OwnPackets&) const = default;
    };

    virtual ~UDPSocket() = default;
    // Nothing on success, else the errno value (EBADF once closed, EINVAL for a host that is not a
    // dotted quad). Never blocks: a full buffer is an error too.
    virtual std::optional<int> send(ByteView data, const QString& host, uint16_t port) = 0;
    // Sends the datagrams in order, in as few system calls as the system allows; `errors[i]` is
    // what send() would have returned for datagram i. `errors` has room for every datagram.
    virtual void sendMany(std::span<const Outgoing> datagrams, std::span<std::optional<int>> errors) {
        for (size_t i = 0; i < datagrams.size(); ++i) errors[i] = send(datagrams[i].data, *datagrams[i].host, datagrams[i].port);
    }
    // Every datagram that arrives is handed to `handler` on `queue`, cut to 2048 bytes.
    virtual void startReceiving(TaskQueue& queue, Handler handler) = 0;
    // Idempotent; the handler is not called after it.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual uint16_t localPort() const = 0;
    // Outgoing multicast leaves by the interface with this address ("0.0.0.0": the system's choice).
    virtual bool setMulticastInterface(const QString& address) = 0;
    virtual bool joinGroup(const QString& group, const QString& interfaceAddress) = 0;
    // False when the system cannot filter; the owner then drops them itself as they arrive.
    virtual bool ignoreOwnPackets(const OwnPackets&) { return false; }
};

// Makes sockets and lists interfaces: the system's, or a substitute in tests.
class UDPNetwork {
public:
    virtual ~UDPNetwork() = default;
    // Port 0 asks for an ephemeral port. Throws SocketError.
    virtual std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) = 0;
    virtual std::vector<NetworkInterface> interfaces() = 0;
    // Moves on whenever the system reports a change of interfaces or addresses; where it cannot
    // tell, it stays put and callers look again on a slow timer.
    virtual uint64_t interfacesGeneration() { return 0; }
};

}  // namespace lumora
