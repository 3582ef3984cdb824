/*
 * Checks the UDP sockets against real loopback traffic and the interface listing against
 * hand-built ifaddrs entries and tables of cases. Socket tests start from port 0, so the system
 * picks a free port, and read the number back to address their datagrams. What a UDPSocket hears
 * comes in through a callback on a SerialQueue and crosses to the test thread through a promise or
 * a list behind a mutex. Waits for datagrams are bounded, so a lost one fails the test instead of
 * hanging it.
 */
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>
#include <mutex>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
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
    // Opened by the member initializer, which runs before the constructor body, so the options
    // below have a descriptor to be set on.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    OtherProgramSocket() {
        const int on = 1;
        // Both options count at bind time, so they are set here, before bind() can be called. With
        // them this socket is as willing to share as it can be, and a refusal comes from the other
        // holder of the port.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    }
    ~OtherProgramSocket() { ::close(fd); }
    // Gives errno itself, or 0 on success, so a test can compare the result with EADDRINUSE
    // directly.
    int bind(const char* address, uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
    }
    // Asks the system for the number, since after a bind to port 0 it is known nowhere else. The
    // result is in host byte order.
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
};

// Owns its bytes: the receive callback gets just a view, and the test reads the data later on
// another thread.
struct Received {
    Bytes data;
    QString host;
    uint16_t port = 0;
};

// Resolves with the first datagram the socket hears.
std::future<Received> firstDatagram(UDPSocket& socket, TaskQueue& queue) {
    // The callback stays with the socket after this function returns, so the promise and the flag
    // are shared with it rather than kept on the stack.
    auto promise = std::make_shared<std::promise<Received>>();
    auto done = std::make_shared<bool>(false);
    socket.startReceiving(queue, [promise, done](ByteView d, const QString& host, uint16_t port) {
        // A second set_value would throw. The exchange gives false for the first datagram and true
        // for later ones, which are ignored. The flag is a plain bool, so this counts on the
        // callbacks running one after another.
        if (std::exchange(*done, true)) return;
        promise->set_value({Bytes(d.begin(), d.end()), host, port});
    });
    return promise->get_future();
}

// An upper limit for waiting, reached when something is missing; a wait ends as soon as the data
// is there.
constexpr auto kBound = std::chrono::seconds(5);

}  // namespace

TEST(UDPSocket, ReportsSendFailuresAsErrnoValues) {
    auto socket = PosixNetwork::shared().open(0, true, PortSharing::exclusive);
    const Bytes data{1, 2, 3};
    // Even a name that a resolver would know is refused: the destination must be a full dotted
    // quad, and no lookup is made.
    EXPECT_EQ(socket->send(data, "localhost", 9), EINVAL);
    EXPECT_EQ(socket->send(data, "10.0.0", 9), EINVAL);
    socket->close();
    // Closing twice must do no harm.
    socket->close();
    EXPECT_FALSE(socket->isOpen());
    // The address is good here, so EBADF can only come from the closed socket.
    EXPECT_EQ(socket->send(data, "127.0.0.1", 9), EBADF);
}

TEST(UDPSocket, DeliversDatagramsCutTo2048BytesWithTheSender) {
    SerialQueue queue("test.udp");
    auto receiver = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    auto sender = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    auto heard = firstDatagram(*receiver, queue);
    Bytes big(3000);
    // The values count up and wrap at 256, so byte 2047 is 255. The comparison below then checks
    // the content of the part that is kept as well as its length.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
    ASSERT_EQ(sender->send(big, "127.0.0.1", receiver->localPort()), std::nullopt);
    ASSERT_EQ(heard.wait_for(kBound), std::future_status::ready);
    // A future gives its value once, so it is taken out here and checked field by field.
    const Received r = heard.get();
    EXPECT_EQ(r.data, Bytes(big.begin(), big.begin() + 2048));
    EXPECT_EQ(r.host, "127.0.0.1");
    EXPECT_EQ(r.port, sender->localPort());
    // Closed on the queue that runs the callbacks, so that on a serial queue no callback is
    // running at the same moment; sync returns once the close is done.
    queue.sync([&] { receiver->close(); });
}

TEST(UDPSocket, SharedSocketsBindTheSamePort) {
    // This socket stays open while the second one binds; the second is a temporary that goes at
    // the end of its statement.
    auto first = PosixNetwork::shared().open(0, false, PortSharing::shared);
    EXPECT_NO_THROW(PosixNetwork::shared().open(first->localPort(), false, PortSharing::shared));
}

TEST(UDPSocket, NamesTheBindThatFailed) {
    auto holder = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    const uint16_t port = holder->localPort();
    try {
        // Asking for a shared port does not help while the holder is exclusive: both sides have to
        // agree to share.
        PosixNetwork::shared().open(port, false, PortSharing::shared);
        FAIL() << "bound a port held exclusively";
    } catch (const SocketError& e) {
        EXPECT_EQ(e.code, EADDRINUSE);
        // The text must lead with the call and the port, so port 40000 gives a description that
        // starts with "bind 40000: ".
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
    // Both forms are tried because a bind to one specific address can conflict with a wildcard
    // bind as well, and a loopback listener would otherwise take the local datagrams.
    EXPECT_EQ(other.bind("0.0.0.0", port), EADDRINUSE);
    OtherProgramSocket otherOnLoopback;
    EXPECT_EQ(otherOnLoopback.bind("127.0.0.1", port), EADDRINUSE);

    // After the two refused binds the console must still be the one that hears its port.
    auto heard = firstDatagram(*console, queue);
    auto node = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    ASSERT_EQ(node->send(Bytes{0xAB}, "127.0.0.1", port), std::nullopt);
    ASSERT_EQ(heard.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(heard.get().data, Bytes{0xAB});
    queue.sync([&] { console->close(); });
}

TEST(UDPSocket, AnExclusivePortHeldByAnotherProgramIsRefused) {
    OtherProgramSocket other;
    // This holder is willing to share, so the refusal below comes from the exclusive mode of the
    // socket opened second.
    ASSERT_EQ(other.bind("0.0.0.0", 0), 0);
    EXPECT_THROW(PosixNetwork::shared().open(other.port(), true, PortSharing::exclusive), SocketError);
}

TEST(NetworkInterface, ListsUpNonLoopbackIPv4Interfaces) {
    // On a machine without such an interface the loop has nothing to check and the test passes.
    for (const auto& i : NetworkInterface::all()) {
        EXPECT_FALSE(i.address.startsWith("127.")) << i.name.toStdString();
        EXPECT_TRUE(NetworkInterface::octets(i.address)) << i.address.toStdString();
        EXPECT_TRUE(NetworkInterface::octets(i.netmask)) << i.netmask.toStdString();
    }
}

TEST(NetworkInterface, PrefersArtNetRangesThenBroadcastThenTheFirst) {
    // Netmask and broadcast text are the same for the whole table, whatever the address, so the
    // cases differ just in name, address and whether there is a broadcast.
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
        // Compared as optional names, so the empty list, which yields no choice, goes through the
        // same check as the others.
        EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.name);
    }
}

namespace {

sockaddr_in ipv4(const char* text) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, text, &a.sin_addr);
    return a;
}

}  // namespace

// An address added without "brd" comes back from the system with no broadcast or with the
// address itself in the broadcast's place; sending there reaches no node.
TEST(NetworkInterface, DerivesTheBroadcastWhenTheSystemGivesNoneOrTheAddressItself) {
    struct Case {
        const char* what;
        const char* address;
        const char* netmask;  // null: the entry has none
        const char* given;    // null: the entry has none
        unsigned flags;
        std::optional<QString> broadcast;
    } cases[] = {
        {"as the system gives it", "10.0.0.5", "255.255.255.0", "10.0.0.255", IFF_BROADCAST, "10.0.0.255"},
        {"a broadcast set by hand stays", "10.0.0.5", "255.255.255.0", "10.0.255.255", IFF_BROADCAST, "10.0.255.255"},
        {"no brd: the address itself", "10.0.0.5", "255.255.255.0", "10.0.0.5", IFF_BROADCAST, "10.0.0.255"},
        {"no broadcast address at all", "10.0.0.5", "255.255.255.0", nullptr, IFF_BROADCAST, "10.0.0.255"},
        {"0.0.0.0", "192.168.1.20", "255.255.255.0", "0.0.0.0", IFF_BROADCAST, "192.168.1.255"},
        {"a /16", "172.16.4.7", "255.255.0.0", "172.16.4.7", IFF_BROADCAST, "172.16.255.255"},
        {"Art-Net's /8", "2.1.2.3", "255.0.0.0", nullptr, IFF_BROADCAST, "2.255.255.255"},
        {"a /20 not on a byte boundary", "10.1.17.9", "255.255.240.0", "10.1.17.9", IFF_BROADCAST, "10.1.31.255"},
        {"no netmask: a /24", "10.0.0.5", nullptr, nullptr, IFF_BROADCAST, "10.0.0.255"},
        {"a /31 has no broadcast", "10.0.0.4", "255.255.255.254", "10.0.0.4", IFF_BROADCAST, std::nullopt},
        {"a /32 has no broadcast", "10.0.0.4", "255.255.255.255", nullptr, IFF_BROADCAST, std::nullopt},
        {"no broadcast capability", "10.0.0.5", "255.255.255.0", "10.0.0.9", IFF_POINTOPOINT, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sockaddr_in address = ipv4(c.address);
        // The entry holds bare pointers, so these structures stay in scope until fromEntry has
        // read them. A text that is null leaves a zeroed structure here and a null pointer in the
        // entry.
        sockaddr_in netmask = c.netmask ? ipv4(c.netmask) : sockaddr_in{};
        sockaddr_in given = c.given ? ipv4(c.given) : sockaddr_in{};
        // ifa_name is a pointer to non-const char, so the name needs a writable array rather than
        // a literal.
        char name[] = "eth0";
        ifaddrs entry{};
        entry.ifa_name = name;
        // IFF_UP is added to each case, since an entry that is down would not be listed and its
        // broadcast could not be checked.
        entry.ifa_flags = IFF_UP | c.flags;
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&address);
        entry.ifa_netmask = c.netmask ? reinterpret_cast<sockaddr*>(&netmask) : nullptr;
        entry.ifa_broadaddr = c.given ? reinterpret_cast<sockaddr*>(&given) : nullptr;
        const auto i = NetworkInterface::fromEntry(entry);
        // Stops here when the entry was not listed, because the next lines dereference it.
        ASSERT_TRUE(i);
        EXPECT_EQ(i->address, QString::fromLatin1(c.address));
        EXPECT_EQ(i->broadcast, c.broadcast);
    }
}

TEST(NetworkInterface, ListsOnlyUpNonLoopbackIPv4Entries) {
    sockaddr_in address = ipv4("10.0.0.5");
    sockaddr_in6 six{};
    six.sin6_family = AF_INET6;
    char name[] = "eth0";
    // The first case is the one to be listed, and each other case departs from it in one point.
    // The last has a null address, as the system may give for an interface, so the pointer has to
    // be tested before the family is read.
    struct Case { const char* what; unsigned flags; sockaddr* addr; bool listed; } cases[] = {
        {"up", IFF_UP | IFF_BROADCAST, reinterpret_cast<sockaddr*>(&address), true},
        {"down", IFF_BROADCAST, reinterpret_cast<sockaddr*>(&address), false},
        {"loopback", IFF_UP | IFF_LOOPBACK, reinterpret_cast<sockaddr*>(&address), false},
        {"IPv6", IFF_UP | IFF_BROADCAST, reinterpret_cast<sockaddr*>(&six), false},
        {"no address", IFF_UP | IFF_BROADCAST, nullptr, false},
    };
    for (const auto& c : cases) {
        ifaddrs entry{};
        entry.ifa_name = name;
        entry.ifa_flags = c.flags;
        entry.ifa_addr = c.addr;
        EXPECT_EQ(NetworkInterface::fromEntry(entry).has_value(), c.listed) << c.what;
    }
}

TEST(NetworkInterface, BroadcastOfTextsThatAreNoAddresses) {
    // A netmask that cannot be read gives no broadcast, unlike an entry without a netmask, which
    // counts as a /24 in the table further up.
    EXPECT_EQ(NetworkInterface::broadcastOf("10.0.0.5", "x", std::nullopt), std::nullopt);
    EXPECT_EQ(NetworkInterface::broadcastOf("10.0.0", "255.255.255.0", std::nullopt), std::nullopt);
    EXPECT_EQ(NetworkInterface::broadcastOf("10.0.0.5", "255.255.255.0", QString("garbage")), "10.0.0.255");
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
    // Guards datagrams, which the callback fills on the queue while the test thread reads it.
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
        // Rebuilt from the start on each try. The wait ends when `last` is the newest datagram, so
        // it must be the final one sent: one heard right behind it could hide it.
        std::vector<Bytes> payloads;
        lumora::test::eventually([&] {
            std::lock_guard guard(mutex);
            payloads.clear();
            for (const auto& d : datagrams) payloads.push_back(d.data);
            return !payloads.empty() && payloads.back() == last;
        });
        // The wait may have ended by running out of time, so the condition is checked again. An
        // incomplete list is dropped and the caller compares with an empty one.
        if (payloads.empty() || payloads.back() != last) return {};
        return payloads;
    }
};

Bytes artNetOf(uint8_t opLow, uint8_t opHigh, size_t size = 20) {
    Bytes b(size, 0);
    const char id[] = "Art-Net";
    // Eight bytes are copied: the seven letters and the terminating zero, which belongs to the
    // packet's ID. The size must be at least 10 to hold the opcode that follows.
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
    // Lengths run from 10 to 159 and the fill byte follows the index, so a lost, repeated or
    // swapped datagram changes the result.
    for (int i = 0; i < 150; ++i) payloads.push_back(Bytes(size_t(10 + i), uint8_t(i)));
    std::vector<UDPSocket::Outgoing> batch;
    // Indexes 7, 57 and 107 get the bad address, so failures sit between good datagrams and must
    // not stop those behind them.
    for (size_t i = 0; i < payloads.size(); ++i)
        batch.push_back({payloads[i], i % 50 == 7 ? &bad : &loopback, receiver->localPort()});
    // Filled with 0, which is neither success (no value) nor an expected error, so an entry that
    // sendMany leaves unwritten is noticed.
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
    // With the socket closed, the entries with the bad address report EBADF too: the closed socket
    // comes before the address.
    sender->sendMany(batch, errors);
    for (const auto& e : errors) EXPECT_EQ(e, EBADF);
}

// The socket keeps the address it parsed last between batches: a destination whose text changed,
// even in the same string, is parsed again.
TEST(UDPSocket, ABatchGoesWhereItsOwnTextsSayNotWhereTheLastWent) {
    SerialQueue queue("test.udp");
    auto receiver = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    auto sender = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    Heard heard;
    heard.listen(*receiver, queue);
    QString host = "127.0.0.1";
    const Bytes first(12, 1), second(13, 2), third(14, 3);
    const auto sendTo = [&](const Bytes& payload, const QString& to) {
        std::vector<UDPSocket::Outgoing> batch{{payload, &to, receiver->localPort()}};
        std::vector<std::optional<int>> errors(1, 0);
        sender->sendMany(batch, errors);
        return errors[0];
    };
    EXPECT_EQ(sendTo(first, host), std::nullopt);
    // Same QString object, new text: an address remembered by the object's place in memory would
    // wrongly be used again here.
    host = "not.an.address";
    EXPECT_EQ(sendTo(second, host), EINVAL);
    const QString again = "127.0.0.1";
    EXPECT_EQ(sendTo(third, again), std::nullopt);
    // The second payload must be missing, which shows that it did not go to the earlier address.
    EXPECT_EQ(heard.until(third), (std::vector<Bytes>{first, third}));
}

// Art-Net's opcode is little-endian at byte 8; sACN's CID is 16 bytes at byte 22.
TEST(UDPSocket, TheSystemDropsOwnPacketsBeforeTheyWakeAnyone) {
    SerialQueue queue("test.udp");
    const Bytes cid{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bytes sacnOwn(126, 0);
    std::copy(cid.begin(), cid.end(), sacnOwn.begin() + 22);
    Bytes sacnOther = sacnOwn;
    // Byte 37 is the last of the CID (22 + 15), so a filter that compares fewer than 16 bytes
    // would drop this packet as well.
    sacnOther[37] = 99;
    // Sent last in each case. Once it is heard, an earlier datagram that is still missing was
    // dropped and not merely late.
    const Bytes marker{0xEE};
    // `own` holds the sender addresses as numbers in host order, an offset, and the bytes expected
    // there. A datagram is dropped when both match, at 20 bytes as at 530; an empty address list
    // matches any sender. The 9-byte datagram ends before byte 9, so it cannot match and has to be
    // delivered.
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
        // Set before receiving starts and before anything is sent, so no datagram gets ahead of
        // the filter.
        ASSERT_TRUE(receiver->ignoreOwnPackets(c.own));
        Heard heard;
        heard.listen(*receiver, queue);
        for (const Bytes& d : c.sent) ASSERT_EQ(sender->send(d, "127.0.0.1", receiver->localPort()), std::nullopt);
        EXPECT_EQ(heard.until(marker), c.heard);
        receiver->close();
        // An empty task run through the queue: callbacks queued before it are finished when it
        // returns. They write to `heard`, which is gone at the end of this pass.
        queue.sync([] {});
    }
}

TEST(UDPSocket, AFilterThatCannotBeBuiltIsRefused) {
    auto socket = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    // 65 addresses are more than a filter takes. The other refused filter has no bytes to compare,
    // so it would fit each datagram from its address.
    UDPSocket::OwnPackets tooMany{std::vector<uint32_t>(65, 0x0A000001), 8, {0x00, 0x50}};
    EXPECT_FALSE(socket->ignoreOwnPackets(tooMany));
    EXPECT_FALSE(socket->ignoreOwnPackets({{0x7F000001}, 8, {}}));
}

// However it was started (the engine's real-time thread opens the first sockets), the thread that
// watches sockets has its own name and normal priority.
TEST(UDPSocket, TheSocketThreadHasItsOwnNameAndNormalPriority) {
    SerialQueue queue("test.udp");
    auto socket = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
    // By default a new thread inherits the scheduling policy of the one that creates it. Starting
    // from a real-time thread shows that the socket thread does not keep that policy.
    std::thread starter([&] {
        sched_param fifo{};
        fifo.sched_priority = 5;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo);  // refused to ordinary users: fine
        socket->startReceiving(queue, [](ByteView, const QString&, uint16_t) {});
    });
    starter.join();
    std::optional<int> policy;
    lumora::test::eventually([&] {
        // Each entry is a thread of this process, named by its thread id. Its comm file holds the
        // name, which Linux limits to 15 characters; "lumora.sockets" has 14.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(entry.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name == "lumora.sockets") {
                // Tried again until the policy is normal, since the thread may be seen before it
                // has changed it. The last value read is kept for the check below, and no value
                // means that the thread was not found.
                policy = sched_getscheduler(std::stoi(entry.path().filename().string()));
                return policy == SCHED_OTHER;
            }
        }
        return false;
    });
    EXPECT_EQ(policy, SCHED_OTHER);
}

namespace {

// A receiver read directly, with room for a whole batch, so nothing it is sent is lost before
// the test reads it.
struct PlainReceiver {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    PlainReceiver() {
        const int room = 8 << 20;
        // The forced option goes past the system's limit but needs privileges; without them the
        // plain option gives as much of the 8 MiB as the limit allows.
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~PlainReceiver() { ::close(fd); }
    uint16_t port() const {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    // Everything heard up to and including `last` (bounded wait).
    std::vector<Bytes> until(const Bytes& last) {
        std::vector<Bytes> heard;
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        // Larger than the biggest UDP datagram, so recv cuts nothing off, and a send that the
        // system failed to cut would show up at its full length.
        Bytes buffer(65536);
        while (std::chrono::steady_clock::now() < deadline && (heard.empty() || heard.back() != last)) {
            // Does not block, so the deadline is looked at on each round; the short poll below
            // keeps the loop from spinning while nothing is there.
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0) {
                pollfd readable{fd, POLLIN, 0};
                ::poll(&readable, 1, 10);
                continue;
            }
            heard.emplace_back(buffer.begin(), buffer.begin() + n);
        }
        // On a timeout this returns what did arrive, so the failed comparison shows which
        // datagrams are missing.
        return heard;
    }
};

// The descriptor of this process's UDP socket bound to `port`.
int descriptorOf(uint16_t port) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int type = 0;
        socklen_t typeLength = sizeof type;
        // The directory also lists files and pipes, for which getsockname fails, so they are
        // passed over. The type is checked because a TCP socket may have the same port number as a
        // UDP one.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0 && a.sin_family == AF_INET &&
            ntohs(a.sin_port) == port && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_DGRAM)
            return fd;
    }
    return -1;
}

}  // namespace

// Runs of equal datagrams to one destination may leave as one send for the system to cut; each
// receiver must still hear exactly the datagrams it was sent, in order, and each datagram carries
// its own error. A socket without UDP checksums is one the system refuses to cut sends for.
TEST(UDPSocket, RunsOfEqualDatagramsArriveAsTheDatagramsSent) {
    for (const bool refusesCutting : {false, true}) {
        SCOPED_TRACE(refusesCutting ? "plain sends only" : "cut by the system");
        PlainReceiver a;
        PlainReceiver b;
        auto sender = PosixNetwork::shared().open(0, false, PortSharing::exclusive);
        if (refusesCutting) {
            // The option is set on the sender's own descriptor, found by its port, before the
            // batch leaves.
            const int fd = descriptorOf(sender->localPort());
            ASSERT_GE(fd, 0);
            const int on = 1;
            ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_NO_CHECK, &on, sizeof on), 0);
        }
        const QString loopback = "127.0.0.1";
        const QString bad = "not.an.address";
        // Not allowed without the broadcast option: refused with EACCES, the whole run alike.
        const QString broadcast = "127.255.255.255";
        // A run of `count` datagrams of `size` bytes to one place. For a refused part `to`
        // supplies just the port; its datagrams are not expected there.
        struct Part {
            size_t count;
            size_t size;
            const QString* host;
            PlainReceiver* to;
            std::optional<int> error;
        } parts[] = {
            {70, 530, &loopback, &a, std::nullopt},  // more than one run holds
            {3, 530, &loopback, &a, std::nullopt},
            {1, 100, &loopback, &a, std::nullopt},   // a shorter last one
            {3, 638, &loopback, &b, std::nullopt},
            {1, 638, &bad, &b, EINVAL},
            {3, 638, &loopback, &b, std::nullopt},
            {3, 638, &broadcast, &b, EACCES},
            {5, 1400, &loopback, &b, std::nullopt},
            {2, 1500, &loopback, &b, std::nullopt},  // too long to be cut
            {2, 530, &loopback, &a, std::nullopt},
            {1, 5, &loopback, &a, std::nullopt},
            {1, 5, &loopback, &b, std::nullopt},
        };
        std::vector<Bytes> payloads;
        std::vector<UDPSocket::Outgoing> batch;
        std::vector<std::optional<int>> expectedErrors;
        std::map<PlainReceiver*, std::vector<Bytes>> expected;
        for (const Part& p : parts) {
            for (size_t k = 0; k < p.count; ++k) {
                // Every datagram different: its place in the batch leads it.
                Bytes d(p.size, uint8_t(k));
                const size_t at = payloads.size();
                // The place is written high byte first, so the 100-byte datagram at place 73
                // starts with 0 and 73. Sizes must be at least 2 for this.
                d[0] = uint8_t(at >> 8);
                d[1] = uint8_t(at);
                payloads.push_back(d);
                expectedErrors.push_back(p.error);
                // Kept per receiver, because order is checked within one socket and not between
                // the two.
                if (!p.error) expected[p.to].push_back(d);
            }
        }
        // i runs on through the whole batch while k restarts with each part, so payloads[i] meets
        // the part it was made for: the third part begins at i = 73.
        for (size_t i = 0, at = 0; at < std::size(parts); ++at)
            for (size_t k = 0; k < parts[at].count; ++k, ++i)
                batch.push_back({payloads[i], parts[at].host, parts[at].to->port()});

        std::vector<std::optional<int>> errors(batch.size(), 0);
        sender->sendMany(batch, errors);
        // Compared as a whole, so a refused part must not mark its neighbours, nor be marked as
        // sent with them.
        EXPECT_EQ(errors, expectedErrors);
        for (PlainReceiver* r : {&a, &b}) {
            SCOPED_TRACE(r == &a ? "first receiver" : "second receiver");
            // The last datagram expected here is also the last sent to this receiver, and its
            // leading place number makes it unlike the earlier ones.
            EXPECT_EQ(r->until(expected[r].back()), expected[r]);
        }
    }
}
