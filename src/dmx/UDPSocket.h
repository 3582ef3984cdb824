#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

    virtual ~UDPSocket() = default;
    // Nothing on success, else the errno value (EBADF once closed, EINVAL for a host that is not a
    // dotted quad). Never blocks: a full buffer is an error too.
    virtual std::optional<int> send(ByteView data, const QString& host, uint16_t port) = 0;
    // Every datagram that arrives is handed to `handler` on `queue`, cut to 2048 bytes.
    virtual void startReceiving(TaskQueue& queue, Handler handler) = 0;
    // Idempotent; the handler is not called after it.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual uint16_t localPort() const = 0;
    // Outgoing multicast leaves by the interface with this address ("0.0.0.0": the system's choice).
    virtual bool setMulticastInterface(const QString& address) = 0;
    virtual bool joinGroup(const QString& group, const QString& interfaceAddress) = 0;
};

// Makes sockets and lists interfaces: the system's, or a substitute in tests.
class UDPNetwork {
public:
    virtual ~UDPNetwork() = default;
    // Port 0 asks for an ephemeral port. Throws SocketError.
    virtual std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) = 0;
    virtual std::vector<NetworkInterface> interfaces() = 0;
};

}  // namespace lumora
