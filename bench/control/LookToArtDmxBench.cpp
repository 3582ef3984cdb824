// The control API on the real store, engine and sockets: from a POST /look sent on 127.0.0.1 to
// the first ArtDmx packet that carries the change (the engine runs at 44 frames a second, so a
// change waits up to one frame), and GET /status exchanges a second. Nothing leaves the machine:
// the output sees only loopback and sends its ArtDmx by unicast to a port this program reads.
// The main thread runs the real event loop, asleep between events, so each request pays for
// waking it as it does in the program; the client and the packet reader are another thread.
#include <algorithm>
#include <atomic>
#include <random>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTcpSocket>

#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "control/PairingGuard.h"
#include "control/StoreControlTarget.h"
#include "dmx/PosixNetwork.h"
#include "dmx/UptimeClock.h"
#include "engine/EngineRigs.h"
#include "engine/LightingEngine.h"
#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "support/FakeNetwork.h"

using namespace lumora;

namespace {

class LoopbackNetwork : public UDPNetwork {
public:
    std::unique_ptr<UDPSocket> open(uint16_t port, bool broadcast, PortSharing sharing) override {
        return PosixNetwork::shared().open(port, broadcast, sharing);
    }
    std::vector<NetworkInterface> interfaces() override { return {{"lo", "127.0.0.1", "255.0.0.0", QString("127.255.255.255")}}; }
};

// Where the ArtDmx arrives: a plain socket on 127.0.0.1, read without blocking. Each packet carries
// the kernel's time of arrival, so how late this program gets round to reading it does not count.
class ArtDmxReader {
public:
    struct Packet {
        int firstSlot = 0;
        std::chrono::steady_clock::time_point arrived;
    };

    ArtDmxReader() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~ArtDmxReader() { ::close(fd_); }
    uint16_t port() const { return port_; }
    // The next ArtDmx to arrive within `timeoutMs`, if any.
    std::optional<Packet> wait(int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto packet = next()) return packet;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            ::poll(&p, 1, int(left.count()) + 1);
        }
    }
    // The next ArtDmx waiting, if any.
    std::optional<Packet> next() {
        unsigned char packet[600];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        for (;;) {
            iovec io{packet, sizeof packet};
            msghdr m{};
            m.msg_iov = &io;
            m.msg_iovlen = 1;
            m.msg_control = control;
            m.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &m, 0);
            if (n < 0) return std::nullopt;
            const bool artDmx = n >= 19 && std::equal(packet, packet + 8, "Art-Net\0") && packet[8] == 0x00 && packet[9] == 0x50;
            if (artDmx) return Packet{packet[18], arrival(m)};
        }
    }

private:
    // The kernel stamps on the wall clock; the steady clock is the one the requests are timed on.
    static std::chrono::steady_clock::time_point arrival(msghdr& m) {
        const auto now = std::chrono::steady_clock::now();
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            timespec stamp;
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            timespec wall;
            ::clock_gettime(CLOCK_REALTIME, &wall);
            const auto ago = std::chrono::seconds(wall.tv_sec - stamp.tv_sec) + std::chrono::nanoseconds(wall.tv_nsec - stamp.tv_nsec);
            return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(ago);
        }
        return now;
    }

    int fd_ = -1;
    uint16_t port_ = 0;
};

uint16_t unusedPort() { return PosixNetwork::shared().open(0, false, PortSharing::exclusive)->localPort(); }

struct LiveConsole {
    LiveConsole() {
        DMXPorts ports;
        ports.artNet = unusedPort();
        ports.artNetDestination = reader.port();
        ports.sacn = unusedPort();
        ShowStore::Options options;
        options.library = std::make_unique<FixtureLibrary>(QString());
        options.engine = std::make_unique<LightingEngine>(120, clock, network, ports);
        ShowStore::Environment env;
        env.settings = &settings;
        env.uptime = &clock;
        env.network = &network;
        store = std::make_unique<ShowStore>(std::move(options), std::move(env));
        ShowFile show = store->show();
        show.profiles["dimmer"] = test::dimmerProfile();
        for (int i = 1; i <= 24; ++i) show.fixtures.push_back(test::patched(i, "dimmer", 1, i));
        show.output.enabled = true;
        show.output.frameRate = 44;
        UniverseRoute route(1);
        route.artNetUnicast = QString("127.0.0.1");
        show.output.universes = {route};
        store->setShow(std::move(show));
        store->pushRig();
        store->startOutput();

        target = std::make_shared<StoreControlTarget>(*store);
        router = std::make_shared<ControlRouter>(target, nullptr, HostCheck(), clock);
        server = std::make_unique<ControlServer>(
            router, ControlServer::Options{.port = 0, .advertise = false, .address = QHostAddress::LocalHost, .clock = &clock});
        server->start();
    }

    // Sends the request on a thread of its own while this (the main) thread runs the real event
    // loop, asleep until the server's socket wakes it, as the program's main thread is: `before`
    // runs on the client's thread first, `after` once the reply is in (there the client may wait
    // for the packet it expects). The request counts from when the client starts to connect
    // (`began`): starting the client's thread is this program's cost, not the console's.
    QByteArray exchange(const QByteArray& request, const std::function<void()>& before = {},
                        const std::function<void()>& after = {}) {
        QByteArray reply;
        QEventLoop loop;
        std::thread client([&] {
            if (before) before();
            QTcpSocket socket;
            began = std::chrono::steady_clock::now();
            socket.connectToHost(QHostAddress::LocalHost, server->port());
            socket.waitForConnected(5000);
            socket.write(request);
            QDeadlineTimer deadline(5000);
            while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                socket.waitForReadyRead(int(deadline.remainingTime()));
                reply += socket.readAll();
            }
            lastReplySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            if (after) after();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        return reply;
    }

    std::chrono::steady_clock::time_point began;  // when the last request began to connect
    double lastReplySeconds = 0;                   // from then to the end of its reply
    SystemUptimeClock clock;
    LoopbackNetwork network;
    InMemorySettingsStore settings;
    ArtDmxReader reader;
    std::unique_ptr<ShowStore> store;
    std::shared_ptr<StoreControlTarget> target;
    std::shared_ptr<ControlRouter> router;
    std::unique_ptr<ControlServer> server;
};

QByteArray post(const QByteArray& path, const QByteArray& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lumora-Control: 1\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

void LookToFirstChangedArtDmx(benchmark::State& state) {
    LiveConsole console;
    std::vector<double> millis, replies;
    int level = 0;
    // Requests arrive at any moment of the engine's frame, as a controller's do: each waits a
    // different part of a frame first, or it would keep the phase of the packet it last saw.
    std::mt19937 random(17);
    std::uniform_real_distribution<double> phase(0, 1.0 / 44);
    for (auto _ : state) {
        level = level == 255 ? 0 : 255;
        const QByteArray request = post("/look", level ? R"({"all": true, "intensity": 1})" : R"({"all": true, "intensity": 0})");
        std::optional<std::chrono::steady_clock::time_point> seen;
        const QByteArray reply = console.exchange(
            request,
            [&] {
                std::this_thread::sleep_for(std::chrono::duration<double>(phase(random)));
                // Whatever was sent before the request is the old look.
                while (console.reader.next()) {
                }
            },
            [&] {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (!seen && std::chrono::steady_clock::now() < until)
                    if (const auto packet = console.reader.wait(100); packet && packet->firstSlot == level) seen = packet->arrived;
            });
        if (!reply.startsWith("HTTP/1.1 200") || !seen) {
            state.SkipWithError(("no change on the wire: " + reply.left(160)).constData());
            break;
        }
        const double took = std::chrono::duration<double>(*seen - console.began).count();
        state.SetIterationTime(took);
        millis.push_back(took * 1000);
        replies.push_back(console.lastReplySeconds * 1000);
    }
    if (millis.empty()) return;
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, size_t(double(millis.size()) * 0.99))];
    state.counters["max_ms"] = millis.back();
    // Changes land uniformly over a frame, so the mean past half a frame is what the request's road
    // adds by itself (and steadier than the median over a couple of hundred requests).
    double sum = 0;
    for (double m : millis) sum += m;
    state.counters["mean_ms"] = sum / double(millis.size());
    state.counters["beyond_half_frame_ms"] = sum / double(millis.size()) - 1000.0 / 44 / 2;
    std::sort(replies.begin(), replies.end());
    state.counters["reply_median_ms"] = replies[replies.size() / 2];
    state.counters["frame_ms"] = 1000.0 / 44;
}
BENCHMARK(LookToFirstChangedArtDmx)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

void StatusFromTheStore(benchmark::State& state) {
    LiveConsole console;
    const QByteArray request = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lumora-Control: 1\r\n\r\n";
    for (auto _ : state) {
        const QByteArray reply = console.exchange(request);
        if (!reply.startsWith("HTTP/1.1 200")) {
            state.SkipWithError(("no reply: " + reply.left(160)).constData());
            break;
        }
    }
    state.counters["requests/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(StatusFromTheStore)->UseRealTime()->Unit(benchmark::kMicrosecond);

void StatusReportOnly(benchmark::State& state) {
    LiveConsole console;
    for (auto _ : state) benchmark::DoNotOptimize(console.target->statusSnapshot());
}
BENCHMARK(StatusReportOnly);

// The look request's own work on the main thread, hop and sockets left out.
void LookActionOnly(benchmark::State& state) {
    LiveConsole console;
    const QJsonObject up{{"all", true}, {"intensity", 1}}, down{{"all", true}, {"intensity", 0}};
    bool on = false;
    for (auto _ : state) {
        on = !on;
        benchmark::DoNotOptimize(console.target->runLookAction(LookAction::look, on ? up : down));
    }
}
BENCHMARK(LookActionOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
