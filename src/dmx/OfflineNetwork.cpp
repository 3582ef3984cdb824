/*
 * Provides sockets that only remember their port and whether they are open. A send is checked and
 * then dropped, a receive handler is discarded without being called, and the setup calls report
 * success until close().
 */
#include "dmx/OfflineNetwork.h"

#include <cerrno>

#include <arpa/inet.h>

namespace lumora {

namespace {

class OfflineSocket : public UDPSocket {
public:
    explicit OfflineSocket(uint16_t port) : port(port) {}

    std::optional<int> send(ByteView, const QString& host, uint16_t) override {
        // Comes before the address check, so a closed socket answers EBADF even for a bad host.
        if (!open) return EBADF;
        // The same refusal as the system's sockets, so a show's bad target reads the same here.
        in_addr address{};
        if (inet_pton(AF_INET, host.toLatin1().constData(), &address) != 1) return EINVAL;
        return std::nullopt;
    }
    void startReceiving(TaskQueue&, Handler) override {}
    void close() override { open = false; }
    bool isOpen() const override { return open; }
    // A socket opened on port 0 reports 0, since no system assigns one.
    uint16_t localPort() const override { return port; }
    bool setMulticastInterface(const QString&) override { return open; }
    bool joinGroup(const QString&, const QString&) override { return open; }
    bool ignoreOwnPackets(const OwnPackets&) override { return open; }

private:
    uint16_t port;
    bool open = true;
};

}  // namespace

std::unique_ptr<UDPSocket> OfflineNetwork::open(uint16_t port, bool, PortSharing) {
    return std::make_unique<OfflineSocket>(port);
}

}  // namespace lumora
