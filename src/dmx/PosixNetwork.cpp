#include "dmx/PosixNetwork.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dmx/SegmentRuns.h"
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
        // It may be started from the engine's thread: it takes neither that thread's name nor its
        // real-time priority, since all it does is hand readable sockets on.
        pthread_setname_np(pthread_self(), "lumora.sockets");
        sched_param normal{};
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
        prctl(PR_SET_TIMERSLACK, 0UL, 0, 0, 0);  // back to the default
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

// A classic BPF program for a UDP socket, where offset 0 is the UDP header and negative offsets
// from SKF_NET_OFF reach the IP header: drop (return 0) a datagram whose payload holds the bytes
// and whose source is one of the addresses; keep everything else whole. Empty when it cannot be
// built (jumps reach at most 255 instructions ahead).
std::vector<sock_filter> ownPacketFilter(const UDPSocket::OwnPackets& own) {
    constexpr uint32_t kUdpHeader = 8;
    constexpr size_t kMaxSources = 64;
    if (own.bytes.empty() || own.sources.size() > kMaxSources) return {};
    std::vector<sock_filter> code;
    // Jumps to "keep" are patched once its place is known.
    std::vector<size_t> toKeep;
    const auto jumpUnlessEqual = [&](uint32_t value) {
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 0));
        toKeep.push_back(code.size() - 1);
    };
    const uint32_t start = kUdpHeader + uint32_t(own.offset);
    // Too short to hold the bytes: keep it (a load beyond the end would drop it).
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0));
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, start + uint32_t(own.bytes.size()), 1, 0));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF));
    size_t at = 0;
    while (at < own.bytes.size()) {
        const size_t left = own.bytes.size() - at;
        const size_t width = left >= 4 ? 4 : left >= 2 ? 2 : 1;
        uint32_t value = 0;
        for (size_t k = 0; k < width; ++k) value = value << 8 | own.bytes[at + k];
        const uint16_t size = width == 4 ? BPF_W : width == 2 ? BPF_H : BPF_B;
        code.push_back(BPF_STMT(BPF_LD | size | BPF_ABS, start + uint32_t(at)));
        jumpUnlessEqual(value);
        at += width;
    }
    if (!own.sources.empty()) {
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(SKF_NET_OFF + 12)));
        // Equal: on to "drop" past the remaining comparisons and "keep".
        for (size_t k = 0; k < own.sources.size(); ++k) {
            const size_t jump = own.sources.size() - 1 - k + 1;
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, own.sources[k], uint8_t(jump), 0));
        }
    } else {
        code.push_back(BPF_STMT(BPF_JMP | BPF_JA, 1));
    }
    const size_t keep = code.size();
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0));
    for (const size_t j : toKeep) {
        const size_t distance = keep - j - 1;
        if (distance > 255) return {};
        code[j].jf = uint8_t(distance);
    }
    return code;
}

// Counts the system's reports of changed links and addresses, read from a netlink socket when
// someone asks: no thread of its own, one non-blocking read per question, at most every
// `readEvery`. The output asks every frame; a system call a frame for reports that come a few
// times a day is waste, and a change is still seen within a tenth of a second.
class InterfaceChanges {
    static constexpr std::chrono::milliseconds readEvery{100};

public:
    InterfaceChanges() {
        fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (fd < 0) return;
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~InterfaceChanges() {
        if (fd >= 0) ::close(fd);
    }

    uint64_t generation() {
        std::lock_guard guard(mutex);
        if (fd < 0) return count;
        const auto now = std::chrono::steady_clock::now();
        if (readAt && now - *readAt < readEvery) return count;
        readAt = now;
        std::array<char, 8192> buffer;
        for (;;) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            // A full socket buffer (ENOBUFS) lost reports: that is a change too.
            if (n > 0 || (n < 0 && errno == ENOBUFS)) {
                ++count;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return count;
        }
    }

private:
    int fd = -1;
    std::mutex mutex;
    uint64_t count = 0;
    std::optional<std::chrono::steady_clock::time_point> readAt;
};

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

    void sendMany(std::span<const Outgoing> datagrams, std::span<std::optional<int>> errors) override {
        if (fd < 0) {
            for (size_t i = 0; i < datagrams.size(); ++i) errors[i] = EBADF;
            return;
        }
        // One batch on the stack; a frame of 64 universes is one system call, and where the
        // system cuts segmented sends, one message for each destination.
        constexpr size_t kBatch = 64;
        std::array<SegmentCandidate, kBatch> wanted;
        std::array<iovec, kBatch> pieces;
        std::array<size_t, kBatch> index;
        std::array<mmsghdr, kBatch> messages;
        std::array<sockaddr_in, kBatch> targets;
        std::array<SegmentControl, kBatch> controls;
        std::array<size_t, kBatch> runFirst;
        std::array<size_t, kBatch> runLength;
        const QString* lastHost = nullptr;
        size_t i = 0;
        while (i < datagrams.size()) {
            size_t n = 0;
            for (; i < datagrams.size() && n < kBatch; ++i) {
                const Outgoing& d = datagrams[i];
                // Routes share their destination text, and frames the texts of the frame before:
                // a text is parsed once, not with an allocation every frame.
                if (d.host != lastHost) {
                    if (!parsedHost || *d.host != *parsedHost) {
                        parsedValid = toAddress(*d.host, parsedAddress);
                        parsedHost = *d.host;
                    }
                    lastHost = d.host;
                }
                if (!parsedValid) {
                    errors[i] = EINVAL;
                    continue;
                }
                wanted[n] = {ntohl(parsedAddress.s_addr), d.port, d.data.size()};
                pieces[n] = {const_cast<uint8_t*>(d.data.data()), d.data.size()};
                index[n] = i;
                ++n;
            }
            size_t m = 0;
            for (size_t p = 0; p < n; ++m) {
                const size_t count = segmenting ? segmentRunLength(std::span(wanted).first(n).subspan(p)) : 1;
                sockaddr_in& to = targets[m];
                to = {};
                to.sin_family = AF_INET;
                to.sin_port = htons(wanted[p].port);
                to.sin_addr.s_addr = htonl(wanted[p].address);
                messages[m] = {};
                messages[m].msg_hdr.msg_name = &to;
                messages[m].msg_hdr.msg_namelen = sizeof to;
                messages[m].msg_hdr.msg_iov = &pieces[p];
                messages[m].msg_hdr.msg_iovlen = count;
                if (count > 1) controls[m].attach(messages[m].msg_hdr, uint16_t(wanted[p].size));
                runFirst[m] = p;
                runLength[m] = count;
                p += count;
            }
            // The system stops at the first failure; that one is sent alone to learn its error,
            // which is every datagram's of its run.
            size_t done = 0;
            while (done < m) {
                const int r = ::sendmmsg(fd, &messages[done], unsigned(m - done), MSG_NOSIGNAL);
                if (r < 0) {
                    if (errno == EINTR) continue;
                    const int code = errno;
                    if (runLength[done] > 1 && (code == EINVAL || code == ENOPROTOOPT || code == EIO)) {
                        // This system or route will not cut sends: plain ones from this run on, for good.
                        segmenting = false;
                        i = index[runFirst[done]];
                        break;
                    }
                    for (size_t k = 0; k < runLength[done]; ++k) errors[index[runFirst[done] + k]] = code;
                    ++done;
                    continue;
                }
                for (size_t s = done; s < done + size_t(r); ++s)
                    for (size_t k = 0; k < runLength[s]; ++k) errors[index[runFirst[s] + k]] = std::nullopt;
                done += size_t(r);
            }
        }
    }

    bool ignoreOwnPackets(const OwnPackets& own) override {
        if (fd < 0) return false;
        const auto program = ownPacketFilter(own);
        if (program.empty()) return false;
        sock_fprog filter{uint16_t(program.size()), const_cast<sock_filter*>(program.data())};
        return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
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

    // The size of each segment but the last, for a message that the system cuts into datagrams.
    struct SegmentControl {
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(uint16_t))> buffer;
        void attach(msghdr& message, uint16_t size) {
            message.msg_control = buffer.data();
            message.msg_controllen = buffer.size();
            cmsghdr* c = CMSG_FIRSTHDR(&message);
            c->cmsg_level = SOL_UDP;
            c->cmsg_type = UDP_SEGMENT;
            c->cmsg_len = CMSG_LEN(sizeof size);
            std::memcpy(CMSG_DATA(c), &size, sizeof size);
        }
    };

    int fd = -1;
    bool segmenting = true;
    // The destination text last parsed by sendMany, and what it came to.
    std::optional<QString> parsedHost;
    in_addr parsedAddress{};
    bool parsedValid = false;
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

uint64_t PosixNetwork::interfacesGeneration() {
    static InterfaceChanges changes;
    return changes.generation();
}

PosixNetwork& PosixNetwork::shared() {
    static PosixNetwork network;
    return network;
}

}  // namespace lumora
