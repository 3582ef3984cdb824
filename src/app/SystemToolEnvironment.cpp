#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/ToolEnvironment.h"
#include "dmx/PosixNetwork.h"
#include "dmx/SerialQueue.h"
#include "dmx/UDPSocket.h"
#include "dmx/UptimeClock.h"
#include "model/SettingsStore.h"

namespace lumora::CLI {

namespace {

// A system socket read on a serial queue of its own.
class SystemToolSocket : public ToolSocket {
public:
    SystemToolSocket(std::unique_ptr<UDPSocket> socket, std::string queueName)
        : socket(std::move(socket)), queue(std::move(queueName)) {}
    ~SystemToolSocket() override { close(); }

    void startReceiving(Handler handler) override {
        socket->startReceiving(queue, [this, handler = std::move(handler)](ByteView datagram, const QString& host,
                                                                           uint16_t) {
            if (!closed) handler(datagram, host);
        });
    }

    int send(ByteView datagram, const QString& host, uint16_t port) override {
        return socket->send(datagram, host, port).value_or(0);
    }

    bool joinGroup(const QString& group) override { return socket->joinGroup(group, QStringLiteral("0.0.0.0")); }

    void close() override {
        closed = true;
        socket->close();
        // Lets a datagram already being handled finish, so nothing runs once close returns.
        queue.sync([] {});
    }

private:
    std::unique_ptr<UDPSocket> socket;
    std::atomic<bool> closed = false;
    SerialQueue queue;  // last, so that it is gone before what its tasks look at
};

void printLine(const QString& line) {
    static std::mutex lock;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard guard(lock);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

ToolEnvironment systemToolEnvironment() {
    ToolEnvironment env;
    env.openSocket = [](uint16_t port, bool broadcast) -> std::unique_ptr<ToolSocket> {
        try {
            auto socket = PosixNetwork::shared().open(port, broadcast, PortSharing::shared);
            return std::make_unique<SystemToolSocket>(std::move(socket), "tool " + std::to_string(port));
        } catch (const SocketError& e) {
            throw ToolSocketError(e.description().toStdString());
        }
    };
    env.interfaces = [] { return PosixNetwork::shared().interfaces(); };
    env.now = [] { return SystemUptimeClock().uptime(); };
    env.sleep = [](double seconds) {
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
