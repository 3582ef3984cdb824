#include "dmx/PosixNetwork.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dmx/TaskQueue.h"

namespace lumora {

SocketError::SocketError(QString what, int errorCode)
    : std::runtime_error(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errorCode))).toStdString()),
      failed(std::move(what)),
      code(errorCode) {}

QString SocketError::description() const { return QString::fromStdString(what()); }

namespace {

// Watches every receiving socket with one epoll thread. Each watch is one-shot: the drain it
// posts to the socket's queue re-arms it, so a busy socket never floods its queue with drains.
class Reactor {
public:
    static Reactor& instance() {
        static Reactor reactor;
        return reactor;
    }

    uint64_t add(int fd, std::function<void()> onReadable) {
        std::lock_guard lock(mutex);
        const uint64_t id = nextId++;
        watches.emplace(id, Watch{fd, std::move(onReadable)});
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLONESHOT;
        ev.data.u64 = id;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
        return id;
    }

    void rearm(uint64_t id) {
        std::lock_guard lock(mutex);
        const auto it = watches.find(id);
        if (it == watches.end()) return;
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLONESHOT;
        ev.data.u64 = id;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, it->second.fd, &ev);
    }

    // Before the descriptor is closed, so a reused descriptor number is never confused with it.
    void remove(uint64_t id) {
        std::lock_guard lock(mutex);
        const auto it = watches.find(id);
        if (it == watches.end()) return;
        epoll_ctl(epollFd, EPOLL_CTL_DEL, it->second.fd, nullptr);
        watches.erase(it);
    }

private:
    struct Watch {
        int fd;
        std::function<void()> onReadable;  // only posts; never blocks
    };

    Reactor() {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = 0;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
        thread = std::thread([this] { loop(); });
    }

    ~Reactor() {
        stopping = true;
        const uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
        thread.join();
        ::close(wakeFd);
        ::close(epollFd);
    }

    void loop() {
        std::array<epoll_event, 32> events;
        while (!stopping) {
            const int n = epoll_wait(epollFd, events.data(), int(events.size()), -1);
            if (n < 0 && errno != EINTR) return;
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[size_t(i)].data.u64;
                if (id == 0) continue;
                // Called under the lock: once remove() returns, no call for that watch is under way.
                std::lock_guard lock(mutex);
                const auto it = watches.find(id);
                if (it != watches.end()) it->second.onReadable();
            }
        }
    }

    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::unordered_map<uint64_t, Watch> watches;
    uint64_t nextId = 1;
    std::thread thread;
};

bool toAddress(const QString& text, in_addr& out) {
    const QByteArray latin = text.toLatin1();
    return inet_pton(AF_INET, latin.constData(), &out) == 1;
}

class PosixUDPSocket : public UDPSocket {
public:
    explicit PosixUDPSocket(int descriptor) : fd(descriptor) {}
    ~PosixUDPSocket() override { close(); }

    std::optional<int> send(ByteView data, const QString& host, uint16_t port) override {
        if (fd < 0) return EBADF;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        if (!toAddress(host, to.sin_addr)) return EINVAL;
        const ssize_t n = ::sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (n < 0) return errno;
        return std::nullopt;
    }

    void startReceiving(TaskQueue& queue, Handler handler) override {
        stopReceiving();
        if (fd < 0) return;
        auto source = std::make_shared<Source>();
        source->fd = fd;
        source->handler = std::move(handler);
        TaskQueue* target = &queue;
        std::weak_ptr<Source> weak = source;
        source->watch = Reactor::instance().add(fd, [target, weak] {
            target->post([weak] {
                const auto s = weak.lock();
                if (!s || s->cancelled) return;
                drain(*s);
                if (!s->cancelled) Reactor::instance().rearm(s->watch);
            });
        });
        receiving = std::move(source);
    }

    void close() override {
        stopReceiving();
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    bool isOpen() const override { return fd >= 0; }

    uint16_t localPort() const override {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
        return ntohs(addr.sin_port);
    }

    bool setMulticastInterface(const QString& address) override {
        in_addr a{};
        if (fd < 0 || !toAddress(address, a)) return false;
        return setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0;
    }

    bool joinGroup(const QString& group, const QString& interfaceAddress) override {
        ip_mreq request{};
        if (fd < 0 || !toAddress(group, request.imr_multiaddr) || !toAddress(interfaceAddress, request.imr_interface))
            return false;
        return setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
    }

private:
    struct Source {
        int fd = -1;
        uint64_t watch = 0;
        Handler handler;
        std::atomic<bool> cancelled{false};
    };

    static void drain(Source& s) {
        std::array<uint8_t, 2048> buffer;
        // Bounded so a flood cannot hold the queue; what is left re-fires the watch at once.
        for (int i = 0; i < 1024 && !s.cancelled; ++i) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(s.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n < 1) return;
            char host[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
            s.handler(ByteView(buffer.data(), size_t(n)), QString::fromLatin1(host), ntohs(from.sin_port));
        }
    }

    void stopReceiving() {
        if (!receiving) return;
        receiving->cancelled = true;
        Reactor::instance().remove(receiving->watch);
        receiving.reset();
    }

    int fd = -1;
    std::shared_ptr<Source> receiving;
};

}  // namespace

std::unique_ptr<UDPSocket> PosixNetwork::open(uint16_t port, bool broadcast, PortSharing sharing) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) throw SocketError(QStringLiteral("socket"), errno);
    const int on = 1;
    if (sharing == PortSharing::shared) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const uint8_t ttl = 8;
    const uint8_t loop = 1;
    // Loopback on: the console hears its own multicast and recognises it by its CID.
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(port);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        const int code = errno;
        ::close(fd);
        throw SocketError(QStringLiteral("bind %1").arg(port), code);
    }
    return std::make_unique<PosixUDPSocket>(fd);
}

std::vector<NetworkInterface> PosixNetwork::interfaces() { return NetworkInterface::all(); }

PosixNetwork& PosixNetwork::shared() {
    static PosixNetwork network;
    return network;
}

}  // namespace lumora
