#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QString>

#include "dmx/Bytes.h"
#include "dmx/NetworkInterface.h"
#include "dmx/RDMUID.h"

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
    // Joins a multicast group on any local interface; false when the system refuses.
    virtual bool joinGroup(const QString& group) = 0;
    // Idempotent; once it returns the handler is not called again.
    virtual void close() = 0;
};

// Thrown by ToolEnvironment::openSocket; what() is the failing call and the system's text.
class ToolSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString description() const { return QString::fromUtf8(what()); }
};

// What the terminal tools need of the world, so that tests run them on a hand-driven clock with
// sockets of their own.
struct ToolEnvironment {
    std::function<std::unique_ptr<ToolSocket>(uint16_t port, bool broadcast)> openSocket;
    std::function<std::vector<NetworkInterface>()> interfaces;
    std::function<double()> now;  // uptime seconds
    std::function<void(double seconds)> sleep;
    std::function<void(const QString& line)> print;  // one whole line; callable from any thread
    std::function<RDMUID()> controllerUID;
};

// Real sockets, the system's interfaces and clock, standard output, the stored controller UID.
ToolEnvironment systemToolEnvironment();

}  // namespace lumora::CLI
