/*
 * Times two trips over real loopback sockets: a look travelling out as an HTTP request, and a
 * samples event coming back in on a web socket. The responder plays the screens app inside this
 * process, so its sockets advance only while the Qt event loop runs, which is why each wait goes
 * through spinUntil. Each benchmark connects a link first, hands its own measured seconds to the
 * library and adds a median in milliseconds.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include "dmx/UptimeClock.h"
#include "screens/VistrelLink.h"
#include "screens/VistrelScreenColorSource.h"
#include "screens/VistrelTokens.h"
#include "store/ScreenSender.h"
#include "store/StoreTasks.h"
#include "support/ManualClock.h"

using namespace lumora;
using Clock = std::chrono::steady_clock;

namespace {

// A screens app on loopback in this process: every HTTP request is read whole and answered with a
// health record of an app on this computer; /events becomes a web socket.
class LoopbackResponder {
public:
    LoopbackResponder() : sockets(QStringLiteral("bench"), QWebSocketServer::NonSecureMode) {
        // Port 0 lets the system pick a free port, so url() has a usable port only once this call
        // has been made.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) accept(s);
        });
        QObject::connect(&sockets, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* ws = sockets.nextPendingConnection()) events.push_back(ws);
        });
        const QJsonObject health{{"app", "Vistrel"}, {"version", "1.0.0"}, {"host", "Bench"}, {"layoutRevision", 0},
                                 {"outputs", QJsonArray{}}, {"looks", QJsonObject{}}, {"local", true}, {"authorized", true}};
        body = QJsonDocument(health).toJson(QJsonDocument::Compact);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }

    // Raised together with lookReadAt once a look request is complete; the benchmark waits for the
    // count to rise and then uses the time.
    int looksRead = 0;
    Clock::time_point lookReadAt;
    std::vector<QWebSocket*> events;

private:
    void accept(QTcpSocket* s) {
        // One buffer per connection, shared with the handler, so that a request split over several
        // reads is gathered here.
        auto got = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, got] {
            // Peeking leaves the handshake in the socket, where the web socket server still has to
            // read it. The test applies only while no earlier bytes are held.
            if (got->isEmpty() && s->peek(4096).toLower().contains("upgrade: websocket")) {
                // Without this the handler would go on draining the socket and take bytes meant
                // for the web socket.
                s->disconnect(s, nullptr, nullptr, nullptr);
                sockets.handleConnection(s);
                return;
            }
            *got += s->readAll();
            // One read may hold several requests or only part of one. Whole ones are answered in
            // turn, and an incomplete one stays in the buffer until more bytes arrive.
            for (;;) {
                const qsizetype end = got->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QByteArray head = got->left(end).toLower();
                qsizetype length = 0;
                // A request without this header keeps length 0 and so ends at its blank line.
                if (const qsizetype at = head.indexOf("content-length:"); at >= 0)
                    length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                // The 4 is the blank line's own bytes: a head of 120 and a body of 30 need 154
                // bytes, so with 150 held it waits.
                if (got->size() < end + 4 + length) return;
                // The head was lowercased above, hence the lower-case method. The trailing space
                // keeps longer paths from matching.
                if (head.startsWith("put /look ")) {
                    ++looksRead;
                    lookReadAt = Clock::now();
                }
                got->remove(0, end + 4 + length);
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
            }
        });
    }

    QTcpServer server;
    QWebSocketServer sockets;
    QByteArray body;
};

// Polls without sleeping and asks once more at the end, so a condition met in the last pass still
// counts. A condition that stays false simply runs the event loop for the given time.
template <class Done>
bool spinUntil(Done done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

struct ConnectedLink {
    LoopbackResponder responder;
    QtTaskScheduler tasks;
    SystemUptimeClock clock;
    // Declared last so that it is destroyed first, while the scheduler and clock it was given by
    // pointer still exist.
    std::unique_ptr<VistrelLink> link;

    ConnectedLink() {
        VistrelSettings settings = VistrelSettings::defaults();
        settings.startWithLumora = false;
        settings.preloadMedia = false;
        VistrelLink::Services s;
        s.settingsStore = std::make_shared<MemoryVistrelSettings>(settings);
        s.tokens = std::make_shared<MemoryVistrelTokens>();
        s.tasks = &tasks;
        s.clock = &clock;
        s.hostName = QStringLiteral("Bench");
        s.thisMacURL = responder.url();
        link = std::make_unique<VistrelLink>(std::move(s));
        link->start();
        spinUntil([&] { return link->status().kind() == VistrelLink::Status::Kind::connected; });
    }
};

ScreenLook fortyLayers(int round) {
    ScreenLook look;
    look.source = ScreenSource::lumora;
    look.name = QStringLiteral("Bench");
    for (int i = 0; i < 40; ++i) {
        ScreenLayer l;
        l.id = QStringLiteral("layer-%1").arg(i);
        l.canvas = QStringLiteral("wall");
        // The round shifts each red by a tenth, so successive looks always differ: layer 3 has 0.2
        // in round 9 and 0.3 in round 10.
        l.media = ScreenMedia::colorMedia({(i + round) % 10 / 10.0, 0.5, 0.25, 1});
        l.opacity = 0.5 + i / 100.0;
        look.layers.push_back(l);
    }
    return look;
}

// A look handed to the sender until the screens app has read the whole PUT /look.
void LookOfFortyLayersToTheScreensApp(benchmark::State& state) {
    ConnectedLink c;
    ManualClock senderClock(100);
    ScreenSender sender(c.tasks, senderClock, 0.1);
    // The empty deleter leaves ownership with the ConnectedLink, which outlives the sender because
    // it is declared before it.
    sender.setSink(std::shared_ptr<ScreenLookSink>(c.link.get(), [](ScreenLookSink*) {}));
    int round = 0;
    std::vector<double> millis;
    for (auto _ : state) {
        senderClock.advance(1);
        const int before = c.responder.looksRead;
        const auto start = Clock::now();
        // The look is built after the start time is taken, so building it is part of the figure.
        sender.sendLook(fortyLayers(++round));
        if (!spinUntil([&] { return c.responder.looksRead > before; })) {
            state.SkipWithError("the look never arrived");
            break;
        }
        // Ends at the responder's own time stamp, which leaves out the delay before spinUntil
        // notices.
        const double seconds = std::chrono::duration<double>(c.responder.lookReadAt - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(seconds * 1000);
        spinUntil([&] { return false; }, 2);  // the reply lands before the next look
    }
    std::sort(millis.begin(), millis.end());
    // With 300 values this takes index 150, the upper of the two middle ones. The list is empty if
    // the first look failed.
    if (!millis.empty()) state.counters["median_ms"] = millis[millis.size() / 2];
}
BENCHMARK(LookOfFortyLayersToTheScreensApp)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

// A samples event of 500 points from the socket until the engine's colour source reads them.
void FiveHundredSamplesToTheColourSource(benchmark::State& state) {
    ConnectedLink c;
    // Both ends are awaited, since the responder's socket is taken from the list below.
    spinUntil([&] { return c.link->eventsOpen() && !c.responder.events.empty(); });
    ScreenCanvas wall;
    wall.id = QStringLiteral("wall");
    ScreenLayout layout;
    layout.canvases = {wall};
    std::vector<ScreenSamplePoint> points;
    for (int i = 0; i < 500; ++i) {
        ScreenSamplePoint p;
        p.id = QStringLiteral("fixture-%1").arg(i);
        p.canvas = wall.id;
        p.x = i;
        p.y = 10;
        points.push_back(p);
    }
    c.link->takeSamples(points);
    ScreenLayer picture;
    picture.id = QStringLiteral("p");
    picture.canvas = wall.id;
    picture.media = ScreenMedia::imageMedia(QString(64, u'a'));
    const VistrelScreenColorSource source(c.link->samples(), c.clock, 1.5);
    QWebSocket* ws = c.responder.events.front();
    int round = 0;
    std::vector<double> millis;
    for (auto _ : state) {
        // Runs from 0.01 to 0.99, then 0, so each round's red differs from the one before.
        const double red = (++round % 100) / 100.0;
        QJsonArray samples;
        for (const ScreenSamplePoint& p : points)
            samples.append(QJsonObject{{"id", p.id}, {"color", QJsonObject{{"r", red}, {"g", 0.5}, {"b", 0}}}});
        // Built before the clock starts, so composing the JSON is not measured.
        const QString message = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"type", "samples"}, {"samples", samples}}).toJson(QJsonDocument::Compact));
        const auto start = Clock::now();
        ws->sendTextMessage(message);
        // Looks for this round's exact red at the last point, so a colour left from the previous
        // event cannot end the wait.
        const bool arrived = spinUntil([&] {
            const ScreenColorReading r = source.reading(points.back(), {picture}, layout, 0);
            return r.kind == ScreenColorReading::Kind::fromVistrel && r.value.r == red;
        });
        if (!arrived) {
            state.SkipWithError("the samples never arrived");
            break;
        }
        // Taken after the wait, so the figure includes the polling and the successful reading.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(seconds * 1000);
    }
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) state.counters["median_ms"] = millis[millis.size() / 2];
}
BENCHMARK(FiveHundredSamplesToTheColourSource)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run, as their sockets and spinUntil depend on its event
    // handling.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
