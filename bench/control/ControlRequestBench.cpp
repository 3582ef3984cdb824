// Control requests: parse and route in memory, and whole GET /status exchanges over loopback.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include "control/FakeControlTarget.h"
#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"

using namespace lumora;

namespace {

// The empty line at the end closes the headers; there is no body to wait for.
const QByteArray statusRequest =
    "GET /status HTTP/1.1\r\nHost: 127.0.0.1:51770\r\nUser-Agent: bench\r\nAccept: */*\r\nX-Lumora-Control: 1\r\n"
    "Authorization: Bearer good\r\n\r\n";

void ParseAndRouteStatus(benchmark::State& state) {
    ManualClock clock;
    auto target = std::make_shared<test::FakeControlTarget>();
    ControlRouter router(target, std::make_shared<test::FakePairing>(), HostCheck(), clock);
    for (auto _ : state) {
        const auto request = HTTPRequest::parse(statusRequest);
        const ControlResponse reply = router.route(*request, false, "10.0.0.5");
        if (reply.status != 200) state.SkipWithError("refused");
        // Building the reply's bytes is timed too, along with parsing and routing.
        benchmark::DoNotOptimize(reply.wireBytes());
    }
}
BENCHMARK(ParseAndRouteStatus);

void StatusOverLoopback(benchmark::State& state) {
    ManualClock clock;
    auto target = std::make_shared<test::FakeControlTarget>();
    auto router = std::make_shared<ControlRouter>(target, std::make_shared<test::FakePairing>(), HostCheck(), clock);
    // Port 0 lets the system pick a free port, so the client asks server.port() after start(). The
    // clock is declared before the server because the server is given a pointer to it.
    ControlServer server(router, {.port = 0, .advertise = false, .address = QHostAddress::LocalHost, .clock = &clock, .sweepTimer = false});
    server.start();
    for (auto _ : state) {
        // A new socket each time, so connecting is part of the measured exchange.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        socket.waitForConnected(5000);
        socket.write(statusRequest);
        QByteArray reply;
        // One deadline covers the whole reply: if 1200 ms have gone, the next wait lasts at most
        // 3800 ms.
        QDeadlineTimer deadline(5000);
        // The reply counts as complete when the connection closes, not by its length.
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket.waitForReadyRead(int(deadline.remainingTime()));
            // Read whatever the wait returned, so that bytes arriving together with the close are
            // kept.
            reply += socket.readAll();
        }
        if (!reply.startsWith("HTTP/1.1 200")) state.SkipWithError(("no reply: " + reply.left(120)).constData());
    }
    state.counters["requests/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall time, because this thread mostly sleeps on the socket and CPU time would miss that; the
// rate follows it, so 2000 exchanges in half a second show as 4000.
BENCHMARK(StatusOverLoopback)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
