/*
 * Tests point an Art-Net sender at this listener's port and then ask what arrived. The constructor
 * binds a loopback socket and starts a thread that parses each datagram, stamps it and adds it to
 * a list; the query methods copy from that list under the same mutex while the thread runs. A
 * separate function finds a port number for tests that bind one themselves.
 */
#pragma once

// Every ArtDmx that reaches a UDP port of the test's own on 127.0.0.1, read on a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dmx/ArtNet.h"
#include "dmx/UptimeClock.h"

namespace lumora::test {

// Collects every ArtDmx that reaches a UDP port on 127.0.0.1, with the uptime it arrived.
class ArtDmxListener {
public:
    struct Received {
        double at = 0;
        uint8_t sequence = 0;
        Bytes values;
    };

    ArtDmxListener() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, which getsockname then reports.
        address.sin_port = 0;
        // On failure no thread starts, port() stays 0 and the lists stay empty.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        boundPort = ntohs(address.sin_port);
        // The timeout of 20 ms brings recv back regularly, so read() notices `stopping`; without
        // it the join could wait for ever on a silent port.
        timeval wait{0, 20000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        reader = std::thread([this] { read(); });
    }
    // The thread must have ended before the socket closes, or it could read from a descriptor
    // number that has been given to something else.
    ~ArtDmxListener() {
        stopping = true;
        if (reader.joinable()) reader.join();
        if (fd >= 0) ::close(fd);
    }

    uint16_t port() const { return boundPort; }

    // Gives a copy, so the caller can walk it while the thread adds more.
    std::vector<Received> all() {
        std::lock_guard guard(mutex);
        return frames;
    }

    // `t` must be on the scale of the uptime clock that stamps the frames; a frame at exactly `t`
    // is included.
    std::vector<Received> since(double t) {
        std::lock_guard guard(mutex);
        std::vector<Received> out;
        for (const Received& r : frames)
            if (r.at >= t) out.push_back(r);
        return out;
    }

    // Waits, a few seconds at most, until `done` holds for the frames received since `t`.
    template <class Done>
    bool waitFor(double t, Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done(since(t))) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A last look catches frames that came during the final sleep.
        return done(since(t));
    }

private:
    void read() {
        // An ArtDmx packet has at most 18 bytes of header and 512 slots, 530 in all, so it fits.
        uint8_t buffer[2048];
        while (!stopping) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) continue;
            // Stamped before parsing and locking, so a wait for the mutex doesn't make the frame
            // look late.
            const double at = clock.uptime();
            if (const auto dmx = ArtNet::parseArtDmx(ByteView(buffer, size_t(n)))) {
                std::lock_guard guard(mutex);
                frames.push_back({at, dmx->sequence, dmx->slotValues});
            }
        }
    }

    int fd = -1;
    uint16_t boundPort = 0;
    SystemUptimeClock clock;
    std::atomic<bool> stopping = false;
    std::mutex mutex;
    std::vector<Received> frames;
    std::thread reader;
};

// A port on 127.0.0.1 that nothing held a moment ago.
inline uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The socket is already closed, so the caller has to bind the port itself, and soon. If no
    // socket could be bound, this gives 0.
    return ntohs(address.sin_port);
}

}  // namespace lumora::test
