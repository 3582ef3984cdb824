/*
 * Gives the terminal tools their real surroundings: UDP sockets, network interfaces, uptime,
 * sleeping, standard output and the controller UID. systemToolEnvironment fills a set of functions
 * with these, and its openSocket wraps a system socket so that reading and closing share one
 * serial queue. Socket errors leave here as ToolSocketError, with a sentence of their own when the
 * port is taken.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/ToolEnvironment.h"
#include "dmx/PosixNetwork.h"
#include "dmx/SerialQueue.h"
#include "dmx/UptimeClock.h"
#include "model/show/SettingsStore.h"

namespace lumora::CLI {

namespace {

// A system socket read on a serial queue of its own.
class SystemToolSocket : public ToolSocket {
public:
    SystemToolSocket(std::unique_ptr<UDPSocket> socket, std::string queueName)
        : socket(std::move(socket)), queue(std::move(queueName)) {}
    // Closes before any member is destroyed, since the receive callback uses `this`.
    ~SystemToolSocket() override { close(); }

    void startReceiving(Handler handler) override {
        socket->startReceiving(queue, [this, handler = std::move(handler)](ByteView datagram, const QString& host,
                                                                           uint16_t) {
            // Drops datagrams a drain still delivers after close() has set the flag but before the
            // descriptor is closed.
            if (!closed) handler(datagram, host);
        });
    }

    int send(ByteView datagram, const QString& host, uint16_t port) override {
        // The socket returns an error number or nothing; nothing means sent, which callers see as
        // 0.
        return socket->send(datagram, host, port).value_or(0);
    }

    bool joinGroup(const QString& group, const QString& interfaceAddress) override {
        return socket->joinGroup(group, interfaceAddress);
    }

    void close() override {
        // Set before waiting for the queue, so a drain in progress stops passing datagrams on at
        // once.
        closed = true;
        // On the reading queue: a drain there may be between two reads of the descriptor, and a
        // descriptor closed under it could already stand for another file. Once this returns,
        // no handler runs.
        queue.sync([this] { socket->close(); });
    }

private:
    std::unique_ptr<UDPSocket> socket;
    std::atomic<bool> closed = false;
    SerialQueue queue;  // last, so that it is gone before what its tasks look at
};

void printLine(const QString& line) {
    // One lock for all callers. Writing and flushing under it keeps lines from different threads
    // whole, and the flush makes a line appear at once even when output goes to a pipe.
    static std::mutex lock;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard guard(lock);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

QString portHeldText(uint16_t port) {
    return QString("another program is using UDP port %1 (another Lumora tool, or an Art-Net or sACN service); "
                   "close it and try again")
        .arg(port);
}

std::unique_ptr<ToolSocket> queuedToolSocket(std::unique_ptr<UDPSocket> socket, std::string queueName) {
    return std::make_unique<SystemToolSocket>(std::move(socket), std::move(queueName));
}

ToolEnvironment systemToolEnvironment() {
    ToolEnvironment env;
    env.openSocket = [](uint16_t port, bool broadcast, PortSharing sharing) -> std::unique_ptr<ToolSocket> {
        try {
            return queuedToolSocket(PosixNetwork::shared().open(port, broadcast, sharing), "tool " + std::to_string(port));
        } catch (const SocketError& e) {
            // A port in use is the one failure with advice for the user; other errors keep the
            // socket's own description.
            if (e.code == EADDRINUSE) throw ToolSocketError(portHeldText(port).toStdString());
            throw ToolSocketError(e.description().toStdString());
        }
    };
    env.interfaces = [] { return PosixNetwork::shared().interfaces(); };
    env.now = [] { return SystemUptimeClock().uptime(); };
    env.sleep = [](double seconds) {
        // Zero or a negative time, such as a deadline already passed, returns at once.
        if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    };
    env.print = printLine;
    env.controllerUID = [] {
        QSettingsStore defaults;
        return RDMUID::controller(defaults);
    };
    return env;
}

}  // namespace lumora::CLI
