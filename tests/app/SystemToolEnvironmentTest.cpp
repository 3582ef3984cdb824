/*
 * Runs the system tool environment against real threads and real UDP sockets. One test hands a
 * hand-driven socket to queuedToolSocket, lets one datagram through to learn which thread reads,
 * then checks that close lands on that same thread. The other holds a port with a plain socket and
 * checks that an exclusive open of that port throws an error whose description names it.
 */
#include <future>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "app/ToolEnvironment.h"
#include "dmx/TaskQueue.h"

using namespace lumora;
using namespace lumora::CLI;

namespace {

// A socket that delivers by hand on the queue it was given and notes the thread that closes it.
class QueueWatchingSocket : public UDPSocket {
public:
    std::optional<int> send(ByteView, const QString&, uint16_t) override { return std::nullopt; }
    void startReceiving(TaskQueue& q, Handler h) override {
        queue = &q;
        handler = std::move(h);
    }
    void close() override {
        // The first close wins, so a repeated close can't replace the thread id the test compares.
        if (!closedOn) closedOn = std::this_thread::get_id();
    }
    bool isOpen() const override { return !closedOn; }
    uint16_t localPort() const override { return 0; }
    bool setMulticastInterface(const QString&) override { return true; }
    bool joinGroup(const QString&, const QString&) override { return true; }

    void deliver() {
        // startReceiving must have run first, since it sets both the queue and the handler used
        // here. The task captures this, so the socket has to outlive it.
        queue->post([this] { handler(Bytes{1}, QStringLiteral("127.0.0.1"), 6454); });
    }

    TaskQueue* queue = nullptr;
    Handler handler;
    std::optional<std::thread::id> closedOn;
};

// A UDP port held by a plain socket, bound with address reuse as another listener may do.
struct HeldPort {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port = 0;
    HeldPort() {
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zeroed, this means any address and port 0, for which the kernel picks a free port;
        // getsockname then reads back the one chosen. If either call fails, port stays 0.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        socklen_t length = sizeof any;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&any), &length) == 0)
            port = ntohs(any.sin_port);
    }
    ~HeldPort() { ::close(fd); }
};

}  // namespace

TEST(SystemToolEnvironment, ClosesASocketOnTheQueueThatReadsIt) {
    auto owned = std::make_unique<QueueWatchingSocket>();
    // Taken before ownership moves to the tool socket, and used to drive and inspect the socket
    // from outside.
    QueueWatchingSocket& socket = *owned;
    const auto tool = queuedToolSocket(std::move(owned), "watched");
    std::promise<std::thread::id> reader;
    tool->startReceiving([&](ByteView, const QString&) { reader.set_value(std::this_thread::get_id()); });
    socket.deliver();
    // Blocks until the handler has run. The promise can be set once, so the test delivers a single
    // datagram.
    const std::thread::id readingThread = reader.get_future().get();
    // If the reader ran on the test's own thread, a close made directly by the caller would pass
    // the check below as well.
    ASSERT_NE(readingThread, std::this_thread::get_id());

    tool->close();
    ASSERT_TRUE(socket.closedOn);
    EXPECT_EQ(*socket.closedOn, readingThread) << "a close from another thread could meet a read in progress";
}

TEST(SystemToolEnvironment, APortHeldByAnotherProgramIsNamedInASentence) {
    HeldPort held;
    ASSERT_NE(held.port, 0);
    const ToolEnvironment env = systemToolEnvironment();
    try {
        env.openSocket(held.port, true, PortSharing::exclusive);
        FAIL() << "the port is held; a socket of its own must not be had";
    } catch (const ToolSocketError& e) {
        EXPECT_EQ(e.description(), portHeldText(held.port));
        EXPECT_TRUE(e.description().contains(QString("UDP port %1").arg(held.port)));
    }
}
