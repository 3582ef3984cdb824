#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "WireBytes.h"
#include "support/Eventually.h"
#include "dmx/PosixNetwork.h"
#include "dmx/SerialQueue.h"

using namespace lumora;

namespace {

// A socket of another program, made with the options such programs commonly set.
struct OtherProgramSocket {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    OtherProgramSocket() {
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    }
    ~OtherProgramSocket() { ::close(fd); }
    int bind(const char* address, uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
    }
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
};

struct Received {
    Bytes data;
    QString host;
    uint16_t port = 0;
};

// Resolves with the first datagram the socket hears.
std::future<Received> firstDatagram(UDPSocket& socket, TaskQueue& queue) {
    auto promise = std::make_shared<std::promise<Received>>();
    auto done = std::make_shared<bool>(false);
    socket.startReceiving(queue, [promise, done](ByteView d, const QString& host, uint16_t port) {
        if (std::exchange(*done, true)) return;
        promise->set_value({Bytes(d.begin(), d.end()), host, port});
    });
    return promise->get_future();
}

constexpr auto kBound = std::chrono::seconds(5);

}  // namespace

TEST(UDPSocket, ReportsSendFailuresAsErrnoValues) {
    auto socket = PosixNetwork::shared().open(0, true, PortSharing::exclusive);
    const Bytes data{1, 2, 3};
    EXPECT_EQ(socket->send(data, "localhost", 9), EINVAL);
    EXPECT_EQ(socket->send(data, "10.0.0", 9), EINVAL);
    socket->close();
    socket->close();
    EXPECT_FALSE(socket->isOpen());
    EXPECT_EQ(socket->send(data, "127.0.0.1", 9), EBADF);
}

TEST(UDPSocket, DeliversDatagramsCutTo2048BytesWithTheSender) {
    SerialQueue queue("test.udp");
    auto receiver = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    auto sender = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    auto heard = firstDatagram(*receiver, queue);
    Bytes big(3000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
    ASSERT_EQ(sender->send(big, "127.0.0.1", receiver->localPort()), std::nullopt);
    ASSERT_EQ(heard.wait_for(kBound), std::future_status::ready);
    const Received r = heard.get();
    EXPECT_EQ(r.data, Bytes(big.begin(), big.begin() + 2048));
    EXPECT_EQ(r.host, "127.0.0.1");
    EXPECT_EQ(r.port, sender->localPort());
    queue.sync([&] { receiver->close(); });
}

TEST(UDPSocket, SharedSocketsBindTheSamePort) {
    auto first = PosixNetwork::shared().open(0, false, PortSharing::shared);
    EXPECT_NO_THROW(PosixNetwork::shared().open(first->localPort(), false, PortSharing::shared));
}

TEST(UDPSocket, NamesTheBindThatFailed) {
    auto holder = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    const uint16_t port = holder->localPort();
    try {
        PosixNetwork::shared().open(port, false, PortSharing::shared);
        FAIL() << "bound a port held exclusively";
    } catch (const SocketError& e) {
        EXPECT_EQ(e.code, EADDRINUSE);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("bind %1: ").arg(port))) << e.description().toStdString();
    }
}

// Linux spreads unicast datagrams over every socket that shares a port, so a second program on
// the Art-Net port could take replies meant for the console without anyone noticing.
TEST(UDPSocket, AnExclusivePortCannotBeSharedByASecondListener) {
    SerialQueue queue("test.udp");
    auto console = PosixNetwork::shared().open(0, true, PortSharing::exclusive);
    const uint16_t port = console->localPort();
    OtherProgramSocket other;
    EXPECT_EQ(other.bind("0.0.0.0", port), EADDRINUSE);
    OtherProgramSocket otherOnLoopback;
    EXPECT_EQ(otherOnLoopback.bind("127.0.0.1", port), EADDRINUSE);

    auto heard = firstDatagram(*console, queue);
    auto node = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    ASSERT_EQ(node->send(Bytes{0xAB}, "127.0.0.1", port), std::nullopt);
    ASSERT_EQ(heard.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(heard.get().data, Bytes{0xAB});
    queue.sync([&] { console->close(); });
}

TEST(UDPSocket, AnExclusivePortHeldByAnotherProgramIsRefused) {
    OtherProgramSocket other;
    ASSERT_EQ(other.bind("0.0.0.0", 0), 0);
    EXPECT_THROW(PosixNetwork::shared().open(other.port(), true, PortSharing::exclusive), SocketError);
}

TEST(NetworkInterface, ListsUpNonLoopbackIPv4Interfaces) {
    for (const auto& i : NetworkInterface::all()) {
        EXPECT_FALSE(i.address.startsWith("127.")) << i.name.toStdString();
        EXPECT_TRUE(NetworkInterface::octets(i.address)) << i.address.toStdString();
        EXPECT_TRUE(NetworkInterface::octets(i.netmask)) << i.netmask.toStdString();
    }
}

TEST(NetworkInterface, PrefersArtNetRangesThenBroadcastThenTheFirst) {
    const auto iface = [](const char* name, const char* address, bool broadcast) {
        return NetworkInterface{name, address, "255.0.0.0", broadcast ? std::optional<QString>("10.255.255.255") : std::nullopt};
    };
    struct Case { const char* what; std::vector<NetworkInterface> list; std::optional<QString> name; } cases[] = {
        {"10.x with broadcast", {iface("en0", "192.168.1.5", true), iface("en5", "10.0.0.2", true)}, "en5"},
        {"2.x with broadcast", {iface("eth0", "192.168.1.5", true), iface("eth1", "2.0.0.9", true)}, "eth1"},
        {"10.x without broadcast is passed over", {iface("eth0", "10.0.0.2", false), iface("eth1", "172.16.0.3", true)}, "eth1"},
        {"first with broadcast", {iface("en0", "192.168.1.5", false), iface("en1", "172.16.0.3", true)}, "en1"},
        {"Linux names", {iface("wlan0", "192.168.1.5", false), iface("enp3s0", "172.16.0.3", true)}, "enp3s0"},
        {"none with broadcast", {iface("utun0", "100.64.0.1", false)}, "utun0"},
        {"wired before wireless", {iface("wlan0", "192.168.1.5", true), iface("enp3s0", "172.16.0.3", true)}, "enp3s0"},
        {"eth before wireless", {iface("wlp2s0", "192.168.1.5", true), iface("eth0", "172.16.0.3", true)}, "eth0"},
        {"docker on 10.x after wired", {iface("docker0", "10.17.0.1", true), iface("eno1", "192.168.0.9", true)}, "eno1"},
        {"bridges and links after wired",
         {iface("virbr0", "192.168.122.1", true), iface("br-4f2a", "172.18.0.1", true), iface("veth12ab", "169.254.1.1", true),
          iface("lo", "127.0.0.1", true), iface("enx00e04c", "192.168.0.9", true)}, "enx00e04c"},
        {"wireless before docker", {iface("docker0", "172.17.0.1", true), iface("wlan0", "192.168.1.5", true)}, "wlan0"},
        {"wired without broadcast before docker", {iface("docker0", "172.17.0.1", true), iface("enp1s0", "192.168.1.5", false)}, "enp1s0"},
        {"only virtual links", {iface("veth1", "169.254.1.1", false), iface("docker0", "172.17.0.1", true)}, "docker0"},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = NetworkInterface::preferred(c.list);
        EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.name);
    }
}

TEST(NetworkInterface, ReadsDottedQuads) {
    struct Case { const char* text; std::optional<uint32_t> value; } cases[] = {
        {"10.0.0.1", 0x0A000001}, {"10..0.0.1", 0x0A000001}, {"255.255.255.0", 0xFFFFFF00},
        {"10.0.0", std::nullopt}, {"10.0.0.1.5", std::nullopt}, {"10.0.0.x", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(NetworkInterface::octets(c.text), c.value) << c.text;
}

namespace {

// Everything a socket hears, in order, until the test ends.
struct Heard {
    std::mutex mutex;
    std::vector<Received> datagrams;

    void listen(UDPSocket& socket, TaskQueue& queue) {
        socket.startReceiving(queue, [this](ByteView d, const QString& host, uint16_t port) {
            std::lock_guard guard(mutex);
            datagrams.push_back({Bytes(d.begin(), d.end()), host, port});
        });
    }
    // The payloads heard once one equal to `last` arrived (bounded wait); empty if it never did.
    std::vector<Bytes> until(const Bytes& last) {
        std::vector<Bytes> payloads;
        lumora::test::eventually([&] {
            std::lock_guard guard(mutex);
            payloads.clear();
            for (const auto& d : datagrams) payloads.push_back(d.data);
            return !payloads.empty() && payloads.back() == last;
        });
        if (payloads.empty() || payloads.back() != last) return {};
        return payloads;
    }
};

Bytes artNetOf(uint8_t opLow, uint8_t opHigh, size_t size = 20) {
    Bytes b(size, 0);
    const char id[] = "Art-Net";
    std::copy(id, id + 8, b.begin());
    b[8] = opLow;
    b[9] = opHigh;
    return b;
}

}  // namespace

TEST(UDPSocket, SendsABatchInOrderAndReportsEachDatagramsError) {
    SerialQueue queue("test.udp");
    auto receiver = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    auto sender = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    Heard heard;
    heard.listen(*receiver, queue);
    const QString loopback = "127.0.0.1";
    const QString bad = "not.an.address";
    std::vector<Bytes> payloads;
    for (int i = 0; i < 150; ++i) payloads.push_back(Bytes(size_t(10 + i), uint8_t(i)));
    std::vector<UDPSocket::Outgoing> batch;
    for (size_t i = 0; i < payloads.size(); ++i)
        batch.push_back({payloads[i], i % 50 == 7 ? &bad : &loopback, receiver->localPort()});
    std::vector<std::optional<int>> errors(batch.size(), 0);
    sender->sendMany(batch, errors);

    std::vector<Bytes> expected;
    for (size_t i = 0; i < payloads.size(); ++i) {
        SCOPED_TRACE(i);
        if (i % 50 == 7) {
            EXPECT_EQ(errors[i], EINVAL);
        } else {
            EXPECT_EQ(errors[i], std::nullopt);
            expected.push_back(payloads[i]);
        }
    }
    EXPECT_EQ(heard.until(expected.back()), expected);

    sender->close();
    sender->sendMany(batch, errors);
    for (const auto& e : errors) EXPECT_EQ(e, EBADF);
}

// Art-Net's opcode is little-endian at byte 8; sACN's CID is 16 bytes at byte 22.
TEST(UDPSocket, TheSystemDropsOwnPacketsBeforeTheyWakeAnyone) {
    SerialQueue queue("test.udp");
    const Bytes cid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bytes sacnOwn(126, 0);
    std::copy(cid.begin(), cid.end(), sacnOwn.begin() + 22);
    Bytes sacnOther = sacnOwn;
    sacnOther[37] = 99;
    const Bytes marker{0xEE};
    struct Case {
        const char* name;
        UDPSocket::OwnPackets own;
        std::vector<Bytes> sent;
        std::vector<Bytes> heard;
    } cases[] = {
        {"ArtDmx from an own address",
         {{0x0A000001, 0x7F000001}, 8, {0x00, 0x50}},
         {artNetOf(0x00, 0x50), artNetOf(0x00, 0x21), Bytes(9, 0), artNetOf(0x00, 0x50, 530), marker},
         {artNetOf(0x00, 0x21), Bytes(9, 0), marker}},
        {"ArtDmx from another address",
         {{0x0A000001}, 8, {0x00, 0x50}},
         {artNetOf(0x00, 0x50), marker},
         {artNetOf(0x00, 0x50), marker}},
        {"own CID from any address", {{}, 22, cid}, {sacnOwn, sacnOther, marker}, {sacnOther, marker}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
        auto sender = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
        ASSERT_TRUE(receiver->ignoreOwnPackets(c.own));
        Heard heard;
        heard.listen(*receiver, queue);
        for (const Bytes& d : c.sent) ASSERT_EQ(sender->send(d, "127.0.0.1", receiver->localPort()), std::nullopt);
        EXPECT_EQ(heard.until(marker), c.heard);
        receiver->close();
        queue.sync([] {});
    }
}

TEST(UDPSocket, AFilterThatCannotBeBuiltIsRefused) {
    auto socket = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    UDPSocket::OwnPackets tooMany{std::vector<uint32_t>(65, 0x0A000001), 8, {0x00, 0x50}};
    EXPECT_FALSE(socket->ignoreOwnPackets(tooMany));
    EXPECT_FALSE(socket->ignoreOwnPackets({{0x7F000001}, 8, {}}));
}

// However it was started (the engine's real-time thread opens the first sockets), the thread that
// watches sockets has its own name and normal priority.
TEST(UDPSocket, TheSocketThreadHasItsOwnNameAndNormalPriority) {
    SerialQueue queue("test.udp");
    auto socket = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    std::thread starter([&] {
        sched_param fifo{};
        fifo.sched_priority = 5;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo);  // refused to ordinary users: fine
        socket->startReceiving(queue, [](ByteView, const QString&, uint16_t) {});
    });
    starter.join();
    std::optional<int> policy;
    lumora::test::eventually([&] {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(entry.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name == "lumora.sockets") {
                policy = sched_getscheduler(std::stoi(entry.path().filename().string()));
                return policy == SCHED_OTHER;
            }
        }
        return false;
    });
    EXPECT_EQ(policy, SCHED_OTHER);
}
