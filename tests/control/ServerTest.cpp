/*
 * Drives a real ControlServer over loopback TCP, mostly with raw blocking sockets, so that
 * framing, size limits, deadlines and refusals are checked as a client sees them. The fixture
 * routes requests through a ControlRouter to a fake target, and the tests compare the reply bytes
 * with what that target recorded. Deadlines run on a manual clock with the sweep timer off: a test
 * advances the clock and then calls sweepIdle(). Socket traffic still runs in real time, so
 * eventually() waits until the server has caught up before the clock moves or a count is read.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>

#include "FakeControlTarget.h"
#include "control/ControlPairing.h"
#include "control/ControlRouter.h"
#include "control/ControlServer.h"
#include "control/MainPairingAuthority.h"
#include "dmx/UptimeClock.h"
#include "support/ManualClock.h"
#include "support/Eventually.h"

using namespace lumora;
using lumora::test::eventually;
using lumora::test::FakeControlTarget;
using lumora::test::FakePairing;

namespace {

// Real milliseconds for socket waits. It is unrelated to the manual clock, which alone decides
// when the server's deadlines fall due.
constexpr int waitMs = 5000;

// A raw client on 127.0.0.1 (from another loopback address when given): what it sent, and
// everything the server wrote before closing.
struct RawClient {
    QTcpSocket socket;

    // Binding before connecting fixes the source address. Any 127.x.y.z address works on Linux
    // without setup, which lets one test process appear to the server as several peers.
    explicit RawClient(quint16 port, const char* from = nullptr) {
        if (from) {
            EXPECT_TRUE(socket.bind(QHostAddress(QString::fromLatin1(from))));
        }
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(waitMs));
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        // The empty body is deliberate: waitForBytesWritten() does the work. The loop ends when
        // the buffer is empty or when a wait fails, for example because the server has closed the
        // connection, so it cannot spin on a dead socket.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(waitMs)) {
        }
    }
    // Reads until the server closes the connection (or a few seconds pass).
    QByteArray replyUntilClosed() {
        QByteArray reply;
        QDeadlineTimer deadline(waitMs);
        // Each pass waits only for what is left of the one deadline, so a server that sends a
        // little at a time cannot stretch the total wait.
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket.waitForReadyRead(int(deadline.remainingTime()));
            reply += socket.readAll();
        }
        // Bytes that came in together with the close are still in the socket's buffer after the
        // state has changed, so they are collected once more here.
        reply += socket.readAll();
        return reply;
    }
    bool closedByServer() {
        // waitForDisconnected() returns false on a socket that is already unconnected. The state
        // is therefore checked first, and again after the wait.
        if (socket.state() == QAbstractSocket::UnconnectedState) return true;
        return socket.waitForDisconnected(waitMs) || socket.state() == QAbstractSocket::UnconnectedState;
    }
};

// Skips the four bytes of the blank line: in "A\r\n\r\nxy" the separator is at 1, so the body
// starts at 5. An empty reply gives an empty body.
QByteArray replyBody(const QByteArray& reply) { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }

class ServerTest : public ::testing::Test {
protected:
    // Tests pass only the limits they care about; the port, address, clock, timer and advertising
    // are overwritten here. The router takes the pairing at this point, so a test that wants
    // another one must replace the member before calling this.
    void startServer(ControlServer::Options options) {
        // Port 0 lets the system pick a free port, so test runs do not collide. The real number is
        // read back after start().
        options.port = 0;
        options.address = QHostAddress::LocalHost;
        options.clock = &clock;
        options.sweepTimer = false;
        options.advertise = false;  // the tests publish nothing on the network
        router = std::make_shared<ControlRouter>(target, pairing, HostCheck(), clock);
        server = std::make_unique<ControlServer>(router, options);
        server->start();
        ASSERT_FALSE(server->lastError());
        port = server->port();
        ASSERT_NE(port, 0);
    }

    // Declared ahead of the router and the server, which are both given this clock. Members are
    // destroyed in reverse order, so the clock outlives them.
    ManualClock clock{100};
    std::shared_ptr<FakeControlTarget> target = std::make_shared<FakeControlTarget>();
    std::shared_ptr<PairingAuthority> pairing = std::make_shared<FakePairing>();
    std::shared_ptr<ControlRouter> router;
    std::unique_ptr<ControlServer> server;
    quint16 port = 0;
};

// Ends with the blank line that completes a head. The last two bytes are the second line break,
// which is where one test cuts the request in two.
const QByteArray statusHead = "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lumora-Control: 1\r\n\r\n";
const QByteArray healthHead = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Lumora-Control: 1\r\n\r\n";

QByteArray lookOfTotalSize(qsizetype total) {
    const QByteArray headStart = "POST /look HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: ";
    // Body {"pad":"xxx"}; the length field is six digits for every size used here.
    const qsizetype bodySize = total - headStart.size() - 6 - 4;
    // The JSON around the padding takes 10 bytes, 8 before it and 2 after, so the padding is 10
    // shorter than the body.
    const QByteArray body = "{\"pad\":\"" + QByteArray(bodySize - 10, 'x') + "\"}";
    QByteArray out = headStart + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // Fails if the body length stops having six digits, because the sum above would then be off
    // and the cap test would no longer sit on the boundary.
    EXPECT_EQ(out.size(), total);
    return out;
}

}  // namespace

TEST_F(ServerTest, AnswersOnceAfterTheBlankLineArrivesInTwoReads) {
    startServer({});
    RawClient client(port);
    // Leaves the head one line break short, so the server has to keep what it read and wait for
    // more instead of answering or giving up.
    client.send(statusHead.left(statusHead.size() - 2));
    client.send(statusHead.right(2));
    const QByteArray reply = client.replyUntilClosed();
    // Content-Length counts the 26 bytes of the JSON body below. "Connection: close" matches the
    // way the clients here read, which is until the server closes.
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 26\r\nConnection: close\r\n\r\n"))
        << reply.toStdString();
    EXPECT_EQ(replyBody(reply), R"({"app":"Lumora","bpm":120})");
    // A head that is parsed again on the second read would show up as a second status line.
    EXPECT_EQ(reply.count("HTTP/1.1"), 1);
}

// The declared length is 11 and the first write carries only 6 bytes of the body. If the server
// routed what it had, the JSON would be cut off after the colon; the last 5 bytes complete it.
TEST_F(ServerTest, BodyInTwoPiecesIsRoutedWhole) {
    startServer({});
    RawClient client(port);
    client.send("POST /blackout HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: 11\r\n\r\n{\"on\":");
    client.send("true}");
    EXPECT_EQ(replyBody(client.replyUntilClosed()), R"({"blackout":true,"ok":true})");
    EXPECT_EQ(target->blackout, true);
}

TEST_F(ServerTest, TheSizeCapIsExactly262144Bytes) {
    startServer({});
    {
        RawClient client(port);
        // The cap covers head and body together, not the body alone: this request is accepted at
        // the cap, and the next one is refused for a single byte more.
        client.send(lookOfTotalSize(ControlServer::requestCap));
        EXPECT_TRUE(client.replyUntilClosed().startsWith("HTTP/1.1 200 OK"));
    }
    {
        RawClient client(port);
        client.send(lookOfTotalSize(ControlServer::requestCap + 1));
        EXPECT_TRUE(client.replyUntilClosed().startsWith("HTTP/1.1 413 Payload Too Large"));
        EXPECT_TRUE(client.closedByServer());
    }
    EXPECT_EQ(target->calls.count("look"), 1);
}

// A body far over the cap, declared or not, gets its answer rather than a reset; the server then
// closes, and nothing of it reaches the console.
TEST_F(ServerTest, ABodyOverTheCapIsAnswered413WithASentenceThenClosed) {
    startServer({});
    // 20 MiB is 80 times the cap, far more than socket buffers usually hold, so the client is
    // still writing when the server already knows that it will refuse.
    const QByteArray body(20 * 1024 * 1024, 'x');
    // The second head has neither a length nor the closing blank line. All of the x bytes then
    // read as one endless header line, so the cap has to hold while the head is still being read,
    // not just once a length is known.
    const struct {
        const char* name;
        QByteArray head;
    } cases[] = {
        {"declared", "POST /look HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"},
        {"undeclared", "POST /look HTTP/1.1\r\nX-Lumora-Control: 1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port);
        client.send(c.head + body);
        const QByteArray reply = client.replyUntilClosed();
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 413 Payload Too Large\r\n")) << reply.left(200).toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(replyBody(reply)).object();
        EXPECT_TRUE(answer.value("error").toString().startsWith("That request is too large"));
        EXPECT_TRUE(client.closedByServer());
    }
    EXPECT_EQ(target->calls.count("look"), 0);
    // Checks that the refused connections are given back and do not go on using up the connection
    // limit.
    ASSERT_TRUE(eventually([&] { return server->openConnections() == 0; }));
}

// With local trust off, a loopback client needs a token like any other peer. The first two cases
// use /health, which another test gets answered without a token, so their 403 comes from the
// foreign host or origin and not from missing pairing. A wrong token gives 401 instead, which
// tells the client to pair.
TEST_F(ServerTest, ForeignHostAndUnpairedRemoteAreRefused) {
    startServer({.trustLocalPeers = false});
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray statusLine;
    };
    const Case cases[] = {
        {"foreign host", "GET /health HTTP/1.1\r\nHost: rebound.example\r\nX-Lumora-Control: 1\r\n\r\n", "HTTP/1.1 403 Forbidden"},
        {"foreign origin", "GET /health HTTP/1.1\r\nOrigin: https://rebound.example\r\nX-Lumora-Control: 1\r\n\r\n",
         "HTTP/1.1 403 Forbidden"},
        {"bad token", "GET /status HTTP/1.1\r\nAuthorization: Bearer nope\r\nX-Lumora-Control: 1\r\n\r\n", "HTTP/1.1 401 Unauthorized"},
        {"good token", "GET /status HTTP/1.1\r\nAuthorization: Bearer good\r\nX-Lumora-Control: 1\r\n\r\n", "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(port);
        client.send(c.request);
        EXPECT_TRUE(client.replyUntilClosed().startsWith(c.statusLine));
    }
}

TEST_F(ServerTest, IdleAndUnparsableConnectionsAreClosed) {
    startServer({});
    // Its head has come, its body never does; the clock moves only once the server holds the
    // head, so the head's deadline is not what closes it.
    RawClient idle(port);
    idle.send("POST /bpm HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: 40\r\n\r\n{");
    ASSERT_TRUE(eventually([&] { return server->openPastHead() == 1; }));
    // The default idle limit is 10 seconds and the boundary counts as expired: at 9.5 the
    // connection stays, at exactly 10 it goes.
    clock.advance(9.5);
    server->sweepIdle();
    EXPECT_EQ(server->openConnections(), 1);
    clock.advance(0.5);
    server->sweepIdle();
    // No wait is needed here, since sweepIdle() has already dropped the connection from the count
    // when it returns.
    EXPECT_EQ(server->openConnections(), 0);
    EXPECT_TRUE(idle.closedByServer());

    RawClient garbled(port);
    // The blank line completes the head, so this is a finished but unparsable request and not one
    // still on its way. It is closed without a single reply byte, unlike refusals that carry a
    // status.
    garbled.send("NONSENSE\r\n\r\n");
    EXPECT_EQ(garbled.replyUntilClosed(), QByteArray());
    EXPECT_TRUE(garbled.closedByServer());
}

TEST_F(ServerTest, OpenConnectionsAreCapped) {
    // Loopback counts as any other peer here, so the general limit is what holds.
    startServer({.maxConnections = 3, .trustLocalPeers = false});
    // Held by pointer because a QTcpSocket can be neither copied nor moved, which a vector of
    // plain clients would require.
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawClient>(port));
    // A client counts as connected once the system has completed the handshake, which can be
    // before the server has taken the connection. Without this wait the fourth client might arrive
    // while a place still looks free.
    ASSERT_TRUE(eventually([&] { return server->openConnections() == 3; }));
    RawClient refused(port);
    EXPECT_TRUE(refused.closedByServer());
    held.front()->send(healthHead);
    EXPECT_TRUE(held.front()->replyUntilClosed().startsWith("HTTP/1.1 200"));
    // The answered connection has to be released before the next client comes, or that client
    // would meet a full server.
    ASSERT_TRUE(eventually([&] { return server->openConnections() == 2; }));
    RawClient next(port);
    next.send(healthHead);
    EXPECT_TRUE(next.replyUntilClosed().startsWith("HTTP/1.1 200"));
}

// The numbers fit together: two peers with a share of two each fill the four general places. The
// controller is still answered as a fifth connection, so the reserved places come on top of
// maxConnections and do not reduce it.
TEST_F(ServerTest, SlowDripPeersLeaveThePairedControllerItsRoom) {
    startServer({.maxConnections = 4, .trustLocalPeers = false, .perPeerConnections = 2, .reservedConnections = 2});
    const QByteArray controllerStatus = "GET /status HTTP/1.1\r\nAuthorization: Bearer good\r\nX-Lumora-Control: 1\r\n\r\n";
    const auto controllerAsks = [&] {
        RawClient controller(port, "127.0.0.9");
        controller.send(controllerStatus);
        return controller.replyUntilClosed().startsWith("HTTP/1.1 200 OK");
    };
    // The controller's address has one authorized request behind it before the room fills up. That
    // is what sets it apart from the stranger below, which is refused at the same level of
    // crowding.
    ASSERT_TRUE(controllerAsks());
    ASSERT_TRUE(eventually([&] { return server->openConnections() == 0; }));

    // Two peers try three connections each; each gets its share of two, which fills the room
    // everyone else shares.
    std::vector<std::unique_ptr<RawClient>> drips;
    for (const char* from : {"127.0.0.2", "127.0.0.3"})
        for (int i = 0; i < 3; ++i) drips.push_back(std::make_unique<RawClient>(port, from));
    ASSERT_TRUE(eventually([&] { return server->openConnections() == 4; }));
    RawClient stranger(port, "127.0.0.4");
    EXPECT_TRUE(stranger.closedByServer());

    // One byte of a head that never ends, every second; the controller is answered throughout
    // and the drips are gone once their head's deadline has passed.
    const QByteArray head = "GET /status HTTP/1.1\r\nX-Lumora-Control: 1\r\n";
    // A byte arrives before each step of the clock, so the drips never look idle and only the
    // deadline for the head can end them. That falls due at five seconds; the sixth pass shows the
    // controller still being answered afterwards.
    for (int second = 0; second < 6; ++second) {
        SCOPED_TRACE(second);
        for (auto& drip : drips)
            if (drip->socket.state() == QAbstractSocket::ConnectedState) drip->send(head.mid(second, 1));
        EXPECT_TRUE(controllerAsks());
        // The answered connection is let go before the clock moves on.
        EXPECT_TRUE(eventually([&] { return server->openConnections() <= 4; }));
        clock.advance(1);
        server->sweepIdle();
    }
    EXPECT_TRUE(eventually([&] { return server->openConnections() == 0; }));
    for (auto& drip : drips) EXPECT_TRUE(drip->closedByServer());
}

// Pins both deadlines: a head must be complete within 5 seconds of connecting and the whole
// request within 30. Sending bytes does not extend either one.
TEST_F(ServerTest, TheHeadAndTheWholeRequestHaveDeadlinesFromTheConnection) {
    // Long enough that only the deadlines can end these, however late the server reads a byte.
    startServer({.idleSeconds = 60});
    RawClient headDrip(port), bodyDrip(port);
    ASSERT_TRUE(eventually([&] { return server->openConnections() == 2; }));
    // The body is declared as 100 bytes, but at most 30 are dripped, so the request never
    // completes and only a deadline can end it.
    const QByteArray head = "POST /bpm HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: 100\r\n\r\n";
    bodyDrip.send(head);
    ASSERT_TRUE(eventually([&] { return server->openPastHead() == 1; }));
    // Shared by both loops and captured by reference in drip, so the second loop carries on at 5
    // and the clock readings add up to 30.
    int second = 0;
    // Sends one byte per call, chosen by the current second. The remainder keeps the index in
    // range: with the one-byte " " it is 0 each time, while the head advances byte by byte.
    const auto drip = [&](RawClient& client, const QByteArray& bytes) {
        if (client.socket.state() == QAbstractSocket::ConnectedState) client.send(bytes.mid(second % bytes.size(), 1));
    };
    for (; second < 5; ++second) {
        drip(headDrip, head);
        drip(bodyDrip, " ");
        // Both must still be open before each step. In the last pass they are open at 4 seconds,
        // and the step to 5 closes only the one without a complete head.
        ASSERT_TRUE(eventually([&] { return server->openConnections() == 2; })) << second;
        clock.advance(1);
        server->sweepIdle();
    }
    EXPECT_EQ(server->openConnections(), 1);
    EXPECT_TRUE(headDrip.closedByServer());
    // Seconds 5 to 29: the connection is confirmed open at 29, and the final step to 30 reaches
    // the limit for the whole request.
    for (; second < 30; ++second) {
        drip(bodyDrip, " ");
        ASSERT_TRUE(eventually([&] { return server->openConnections() == 1; })) << second;
        clock.advance(1);
        server->sweepIdle();
    }
    EXPECT_EQ(server->openConnections(), 0);
    EXPECT_TRUE(bodyDrip.closedByServer());
    // An incomplete body is never routed, so the target has seen no tempo.
    EXPECT_FALSE(target->bpm);
}

namespace {

// Runs a program to its end while this (the main) thread keeps serving the server's hops.
QByteArray runServing(const QString& program, const QStringList& arguments) {
    // The pairing behind the server may need this thread's event loop to answer. A plain blocking
    // wait for the program would stall its request, so the loop alternates 5 ms waits with event
    // processing.
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(waitMs));
    QDeadlineTimer deadline(20000);
    while (!process.waitForFinished(5) && !deadline.hasExpired()) QCoreApplication::processEvents();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // Python writes a failed assert in the script to standard error and exits with 1, so the
    // message shows which step broke.
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

}  // namespace

TEST_F(ServerTest, CurlAndPythonPairAndCallRoutes) {
    const QString curl = QStandardPaths::findExecutable("curl");
    const QString python = QStandardPaths::findExecutable("python3");
    if (curl.isEmpty() || python.isEmpty()) GTEST_FAIL() << "curl and python3 are needed for this test";

    ControlPairing pairingOnMain;
    // Replaces the fake pairing before startServer(), because the router is built with whatever
    // the member holds at that moment.
    pairing = std::make_shared<MainPairingAuthority>(pairingOnMain, std::chrono::seconds(5));
    startServer({.trustLocalPeers = false});
    const QString base = QString("http://127.0.0.1:%1").arg(port);
    // -w appends a line break and the HTTP status after the body, so one string comparison covers
    // both.
    const QStringList curlCommon{"-s", "-H", "X-Lumora-Control: 1", "-w", "\n%{http_code}"};

    const QByteArray asked = runServing(curl, curlCommon + QStringList{"-X", "POST", "-d", R"({"name":"curl"})", base + "/pair/request"});
    EXPECT_EQ(asked, "{\"ok\":true,\"seconds\":120,\"showing\":true}\n200");
    // Asking for pairing sends the client no code. It only makes one available on this side, and
    // the test hands it to Python the way a person would read it off the screen.
    ASSERT_TRUE(pairingOnMain.code());
    EXPECT_EQ(pairingOnMain.code()->requestedBy, "curl");

    // The helper checks on every reply that the connection is announced as closing and that
    // Content-Length equals the bytes received. Then one line is printed per result, with the
    // token last, so the order of the prints fixes the indexes used below.
    const char* script = R"(
import http.client, json, sys
port, code = int(sys.argv[1]), sys.argv[2]
def call(method, path, body=None, token=None, host=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    headers = {"X-Lumora-Control": "1", "Content-Type": "application/json"}
    if token: headers["Authorization"] = "Bearer " + token
    if host: headers["Host"] = host
    c.request(method, path, body=json.dumps(body) if body is not None else None, headers=headers)
    r = c.getresponse()
    data = r.read()
    assert r.getheader("Connection") == "close" and int(r.getheader("Content-Length")) == len(data)
    return r.status, data.decode()
status, body = call("POST", "/pair", {"code": code, "id": "py", "name": "Python"})
token = json.loads(body)["token"]
print(status)
print(call("GET", "/status", token=token))
print(call("GET", "/status", token="wrong"))
print(call("POST", "/bpm", {"bpm": 128}, token=token))
print(call("GET", "/health", host="rebound.example"))
print(token)
)";
    const QList<QByteArray> lines = runServing(python, {"-c", script, QString::number(port), pairingOnMain.code()->code}).split('\n');
    // Six prints give six lines and an empty piece after the last line break. The assert protects
    // the indexing up to lines[5].
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "200");
    // Python prints a tuple, so the expected text includes its parentheses and quotes around the
    // JSON.
    EXPECT_EQ(lines[1], R"((200, '{"app":"Lumora","bpm":120}'))");
    EXPECT_EQ(lines[2], R"((401, '{"error":"not paired any more — pair again from Orvane","needsPairing":true}'))");
    EXPECT_EQ(lines[3], R"((200, '{"bpm":128,"ok":true}'))");
    EXPECT_EQ(lines[4], R"((403, '{"error":"requests must be addressed to this machine"}'))");
    const QString token = QString::fromUtf8(lines[5]);
    // curl only asked for a code, and asking does not register a client. Python is the one that
    // handed the code in.
    ASSERT_EQ(pairingOnMain.clients().size(), 1u);
    EXPECT_EQ(pairingOnMain.clients()[0].name, "Python");
    EXPECT_EQ(target->bpm, 128);

    // The token alone decides: it was issued to Python and is accepted from curl as well. One
    // extra character in front of it turns the answer into 401.
    EXPECT_EQ(runServing(curl, curlCommon + QStringList{"-H", "Authorization: Bearer " + token, base + "/status"}),
              "{\"app\":\"Lumora\",\"bpm\":120}\n200");
    EXPECT_EQ(runServing(curl, curlCommon + QStringList{"-H", "Authorization: Bearer x" + token, base + "/status"}),
              QString("{\"error\":\"not paired any more — pair again from Orvane\",\"needsPairing\":true}\n401").toUtf8());
}

TEST_F(ServerTest, KeepsAnsweringManyClientsBesideASlowOne) {
    startServer({.maxConnections = 32});
    // The slow client sends a little of its head and then nothing more.
    RawClient loris(port);
    loris.send("GET /status HTTP/1.1\r\nX-Lumo");
    // 8 threads with 25 requests each make 200 answers. Together with the slow client, about nine
    // connections are open at a time, well under the limit of 32.
    constexpr int clients = 8, requestsEach = 25;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < requestsEach; ++n) {
                // Each socket is created in the thread that uses it, since a QObject belongs to
                // its creating thread.
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                // A failed connection is skipped without counting, so it shows up as a shortfall
                // in the total.
                if (!socket.waitForConnected(waitMs)) continue;
                socket.write(statusHead);
                QByteArray reply;
                QDeadlineTimer deadline(waitMs);
                while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
                    socket.waitForReadyRead(int(deadline.remainingTime()));
                    reply += socket.readAll();
                }
                if (reply.startsWith("HTTP/1.1 200 OK")) ++answered;
            }
        });
    // Joining blocks the main thread and its event loop. The requests are answered all the same,
    // so with the fake target and pairing the server needs nothing from this thread.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(answered, clients * requestsEach);
    // Nothing of the answered connections is left behind; the slow one goes once idle.
    EXPECT_TRUE(eventually([&] { return server->openConnections() == 1; }));
    clock.advance(10);
    server->sweepIdle();
    EXPECT_EQ(server->openConnections(), 0);
    EXPECT_TRUE(loris.closedByServer());
}

TEST_F(ServerTest, LookWithMediaWorkIsAnsweredOffTheServerThread) {
    startServer({});
    RawClient client(port);
    const QByteArray body = R"({"screens":[{"media_search":"sunrise"}]})";
    // The length is computed from the body, so the text can be edited without adjusting a number
    // by hand.
    client.send("POST /look HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(replyBody(client.replyUntilClosed()), R"({"ok":true,"said":"Lights up"})");
    EXPECT_EQ(target->lastAction, LookAction::look);
}

TEST_F(ServerTest, APortInUseLeavesTheServerWithoutAListener) {
    startServer({});
    // Shares the router with the first server but asks for the port that one already holds, so
    // start() has to fail.
    ControlServer second(router, {.port = port, .address = QHostAddress::LocalHost, .clock = &clock, .sweepTimer = false});
    second.start();
    ASSERT_TRUE(second.lastError());
    EXPECT_FALSE(second.lastError()->isEmpty());
    // Failure is reported through lastError() and a port of 0, not thrown, so callers must check
    // after start().
    EXPECT_EQ(second.port(), 0);
    EXPECT_EQ(second.listenAddress().port, 0);
    EXPECT_EQ(server->listenAddress(), (ListenAddress{QHostAddress::LocalHost, port}));
    // The first still answers.
    RawClient client(port);
    client.send(statusHead);
    EXPECT_TRUE(client.replyUntilClosed().startsWith("HTTP/1.1 200"));
}

TEST_F(ServerTest, APeerThatLeavesBeforeItsRequestEndsIsForgotten) {
    startServer({});
    {
        RawClient leaving(port);
        leaving.send("POST /bpm HTTP/1.1\r\nX-Lumora-Control: 1\r\nContent-Length: 40\r\n\r\n{\"bpm\":");
        // Waits inside the scope so that the server has really taken the connection. Otherwise the
        // zero awaited below could be the count from before it arrived. Leaving the scope destroys
        // the socket and closes it 33 bytes short of the declared 40.
        ASSERT_TRUE(eventually([&] { return server->openConnections() == 1; }));
    }
    EXPECT_TRUE(eventually([&] { return server->openConnections() == 0; }));
    EXPECT_FALSE(target->bpm);
}
