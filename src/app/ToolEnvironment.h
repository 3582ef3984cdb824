#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>

#include "dmx/Bytes.h"
#include "dmx/NetworkInterface.h"
#include "dmx/RDMUID.h"
#include "dmx/UDPSocket.h"

namespace lumora::CLI {

// A UDP socket as the terminal tools use it.
class ToolSocket {
public:
    using Handler = std::function<void(ByteView datagram, const QString& senderHost)>;
    virtual ~ToolSocket() = default;
    // The handler runs on one reading thread, one datagram at a time, until close().
    virtual void startReceiving(Handler handler) = 0;
    // 0 when sent, else the system's error number.
    virtual int send(ByteView datagram, const QString& host, uint16_t port) = 0;
    // Joins a multicast group on the interface with that address ("0.0.0.0": the system's
    // choice); false when the system refuses.
    virtual bool joinGroup(const QString& group, const QString& interfaceAddress) = 0;
    // Idempotent; once it returns the handler is not called again.
    virtual void close() = 0;
};

// Thrown by ToolEnvironment::openSocket; what() is the failing call and the system's text, or
// the sentence that another program holds the port.
class ToolSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString description() const { return QString::fromUtf8(what()); }
};

// "another program is using UDP port 6454 (…); close it and try again".
QString portHeldText(uint16_t port);

// What the terminal tools need of the world, so that tests run them on a hand-driven clock with
// sockets of their own.
struct ToolEnvironment {
    // Exclusive for a port whose unicast replies the tool must hear: Linux hands each unicast
    // datagram to only one of the sockets sharing a port.
    std::function<std::unique_ptr<ToolSocket>(uint16_t port, bool broadcast, PortSharing sharing)> openSocket;
    std::function<std::vector<NetworkInterface>()> interfaces;
    std::function<double()> now;  // uptime seconds
    std::function<void(double seconds)> sleep;
    std::function<void(const QString& line)> print;  // one whole line; callable from any thread
    std::function<RDMUID()> controllerUID;
};

// Real sockets, the system's interfaces and clock, standard output, the stored controller UID.
ToolEnvironment systemToolEnvironment();

// A socket read on a serial queue of its own, named `queueName`; it is closed on that queue, so
// no read there can meet a closed or reused descriptor.
std::unique_ptr<ToolSocket> queuedToolSocket(std::unique_ptr<UDPSocket> socket, std::string queueName);

}  // namespace lumora::CLI
