/*
 * Checks the HTTP client for the screens app, mostly over real loopback sockets: the requests it
 * builds and the outcome, value or failure, it hands to a callback. A canned peer sends fixed
 * bytes once a whole request is in, and await turns the callback into a return value by running
 * the event loop. Peer and test share one thread, so the peer answers only while that loop runs.
 * Further tests cover a client released by its own answer, file hashes, and a blocking request
 * whose thread must end soon after its wait.
 */
#include "screens/ScreensClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include "screens/ScreensProtocol.h"
#include "screens/VistrelClient.h"

using namespace lumora;

namespace {

// A peer on loopback that answers every request with the same bytes, and keeps what it was sent.
struct CannedPeer {
    QTcpServer server;
    QByteArray answer;
    bool closeAfter = true;
    std::vector<QByteArray> requests;

    // Port 0 lets the system pick a free port, which url() reads back. The slots capture this, so
    // a peer has to stay where it was built; its QTcpServer can't be copied or moved, which
    // enforces that.
    explicit CannedPeer(QByteArray bytes) : answer(std::move(bytes)) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // A request may arrive in several pieces, so each connection gathers its bytes
                // here until one is whole.
                auto got = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, got] {
                    *got += s->readAll();
                    const qsizetype end = got->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    // The search covers the body too, so a match counts only before the blank line
                    // that ends the headers. Lower-casing keeps the offsets, and 15 is the length
                    // of "content-length:".
                    const qsizetype lengthAt = got->toLower().indexOf("content-length:");
                    qsizetype length = 0;
                    if (lengthAt >= 0 && lengthAt < end)
                        length = got->mid(lengthAt + 15, got->indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
                    // The 4 is the blank line's own bytes. With the headers ending at offset 120
                    // and a length of 40, nothing is answered before 164 bytes are in.
                    if (got->size() < end + 4 + length) return;
                    requests.push_back(*got);
                    got->clear();
                    s->write(answer);
                    // disconnectFromHost closes only after the written bytes have gone out, so the
                    // answer isn't cut short.
                    if (closeAfter) s->disconnectFromHost();
                });
                // The socket is the server's child and would otherwise stay until the peer is
                // destroyed.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
};

// Runs the event loop until the request ends; five seconds at most, so a lost answer fails the test.
template <class T>
std::optional<ScreensOutcome<T>> await(const std::function<void(ScreensClient::Done<T>)>& start) {
    std::optional<ScreensOutcome<T>> out;
    QEventLoop loop;
    start([&](ScreensOutcome<T> r) {
        out.emplace(std::move(r));
        loop.quit();
    });
    // The callback may run before start returns, as it can for a request refused without being
    // sent. A quit given before exec has no effect, so entering the loop then would wait out the
    // whole five seconds.
    if (!out) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return out;
}

// head is the status line with any further headers, without a final line break. The length is
// counted from the body, so an empty one still announces 0 and the client needn't wait for the
// close to find its end.
QByteArray http(const char* head, const QByteArray& body = {}) {
    return QByteArray(head) + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

const QByteArray stageHealthBody = R"({"app":"Vistrel","version":"1.0","host":"Stage","layoutRevision":3,"outputs":[],"looks":{}})";

}  // namespace

TEST(ScreensClient, BuildsEveryRequestWithTheControlHeaderAndTheToken) {
    struct Case {
        std::optional<QString> token;
        QByteArray authorization;
    };
    // An empty token counts as no token: it must give no Authorization header at all, not a bare
    // "Bearer ". A token with a space in it goes out unchanged.
    const Case cases[] = {{std::nullopt, {}}, {QString(), {}}, {QStringLiteral("x"), "Bearer x"}, {QStringLiteral("t 0"), "Bearer t 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.authorization.toStdString());
        // Both slashes at the end of the base must go, or the path would follow them as ///health.
        ScreensClient client(QUrl(QStringLiteral("http://h:51771//")), c.token);
        const QNetworkRequest r = client.request(QStringLiteral("/health"));
        EXPECT_EQ(r.url().toString(), QStringLiteral("http://h:51771/health"));
        EXPECT_EQ(r.rawHeader("x-vistrel-control"), QByteArray("1"));
        EXPECT_EQ(r.hasRawHeader("Authorization"), !c.authorization.isEmpty());
        EXPECT_EQ(r.rawHeader("Authorization"), c.authorization);
        // The timeout is in milliseconds, so a request gets one minute.
        EXPECT_EQ(r.transferTimeout(), 60000);
        EXPECT_FALSE(r.header(QNetworkRequest::ContentTypeHeader).isValid());
        EXPECT_EQ(client.request(QStringLiteral("/look"), QStringLiteral("application/json"))
                      .header(QNetworkRequest::ContentTypeHeader).toString(),
                  QStringLiteral("application/json"));
    }
    // A path that makes no URL sends to the bare base.
    ScreensClient client(QUrl(QStringLiteral("http://h:51771")));
    EXPECT_EQ(client.request(QStringLiteral("/media/a b")).url(), QUrl(QStringLiteral("http://h:51771")));
}

TEST(ScreensClient, EveryAnswerEndsInARecordOrOneFailure) {
    // 4194305 is one byte over 4 MiB (4 × 1,048,576 = 4,194,304). Only one byte of body follows,
    // so the announced length alone has to bring the refusal.
    const QByteArray hugeHead = "HTTP/1.1 200 OK\r\nContent-Length: 4194305\r\n\r\n{";
    struct Case {
        const char* name;
        QByteArray answer;
        ScreensFailure want;
        // Set where the message goes on with details of the error, which aren't compared.
        bool prefixOnly = false;
        bool retried = false;  // Qt sends an idempotent request again on a connection closed unanswered
    };
    const std::vector<Case> cases = {
        {"refused, empty body", http("HTTP/1.1 401 Go away"), {401, "Unauthorized", true}},
        {"refused with words", http("HTTP/1.1 503 Busy", R"({"error":"Busy"})"), {503, "Busy", false}},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", {0, "Vistrel didn’t answer in HTTP.", false}, false, true},
        {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"app\"", {0, "Can’t reach Vistrel: ", false}, true},
        {"redirect", http("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/health"), {302, "Found", false}},
        {"too large by its length", hugeHead, {0, "Vistrel’s reply was too large.", false}},
        {"not the record", http("HTTP/1.1 200 OK", "{}"), {0, "Vistrel’s reply didn’t read as VistrelHealth: ", false}, true},
        {"no content", http("HTTP/1.1 204 No Content"), {0, "Vistrel’s reply didn’t read as VistrelHealth: ", false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedPeer peer(c.answer);
        ScreensClient client(peer.url(), QStringLiteral("secret"));
        const auto r = await<ScreensClient::HealthReply>([&](auto done) { client.health(done); });
        ASSERT_TRUE(r.has_value());
        ASSERT_FALSE(r->ok());
        // Status 0 stands for a failure without an HTTP refusal behind it, even where the peer's
        // status was 200 or 204. The redirect keeps its 302; following it to port 1 would have
        // ended in another failure.
        EXPECT_EQ(r->failure().status, c.want.status);
        EXPECT_EQ(r->failure().needsPairing, c.want.needsPairing);
        if (c.prefixOnly) EXPECT_TRUE(r->failure().message.startsWith(c.want.message)) << r->failure().message.toStdString();
        else EXPECT_EQ(r->failure().message, c.want.message);
        if (!c.retried) EXPECT_EQ(peer.requests.size(), 1u);  // a redirect is never followed
    }
}

TEST(ScreensClient, ABodyWithoutLengthIsCutAtFourMebibytes) {
    // Neither a length nor chunked coding is announced, so the body runs until the close. The
    // limit can then be kept only by counting what arrives, here ten bytes too many.
    QByteArray chunked = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    chunked += QByteArray(vistrel::jsonReplyLimit + 10, ' ');
    CannedPeer peer(chunked);
    ScreensClient client(peer.url());
    const auto r = await<ScreensClient::Reply>([&](auto done) { client.send("GET", QStringLiteral("/samples"), done); });
    ASSERT_TRUE(r.has_value());
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(r->failure(), (ScreensFailure{0, "Vistrel’s reply was too large.", false}));
}

TEST(ScreensClient, NoPeerIsNoConnection) {
    // Listening briefly yields a port number that was free a moment ago. Once closed, nobody
    // answers there and the connection is refused at once, with no wait for a timeout.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    ScreensClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const auto r = await<ScreensDone>([&](auto done) { client.requestUpdateCheck(done); });
    ASSERT_TRUE(r.has_value());
    ASSERT_FALSE(r->ok());
    EXPECT_EQ(r->failure().status, 0);
    EXPECT_TRUE(r->failure().message.startsWith(QStringLiteral("Can’t reach Vistrel: ")));
}

// The link's monitor keeps the client it asks alive in its answer: the answer's end may be the client's.
TEST(ScreensClient, AnAnswerMayHoldTheLastReferenceToItsClient) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    auto client = std::make_shared<ScreensClient>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    // A weak reference shows when the client is gone without keeping it alive.
    std::weak_ptr<ScreensClient> watch = client;
    bool answered = false;
    ScreensClient& asked = *client;
    // The callback now owns the only reference and client is empty, so the call goes through
    // asked. When the callback is dropped after its answer, the client can be destroyed while its
    // own reply is still being handled, so that handling must not touch the client afterwards.
    asked.health([held = std::move(client), &answered](ScreensOutcome<ScreensClient::HealthReply>) { answered = true; });
    // The reply goes by deleteLater, which only a loop of its own would run here.
    QElapsedTimer bound;
    bound.start();
    // Being answered isn't enough: the callback, and the client with it, may go only when the
    // reply is deleted.
    while (!(answered && watch.expired()) && bound.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(watch.expired());
}

TEST(ScreensClient, HealthReadsItsExtrasAndTimesTheTrip) {
    QByteArray body = stageHealthBody;
    // Without its closing brace the record can take more keys in the same object. The clock is a
    // string on purpose: it must read as absent without spoiling the health record or the local
    // key after it.
    body.chop(1);
    body += R"(,"clock":"noon","local":true})";
    CannedPeer peer(http("HTTP/1.1 200 OK", body));
    ScreensClient client(peer.url());
    const auto r = await<ScreensClient::HealthReply>([&](auto done) { client.health(done); });
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(r->value().health.host, QStringLiteral("Stage"));
    // The body has no such key, and a missing one reads as false.
    EXPECT_FALSE(r->value().authorized);
    EXPECT_TRUE(r->value().local);
    EXPECT_FALSE(r->value().clock.has_value());
    EXPECT_GE(r->value().took, 0);
    ASSERT_EQ(peer.requests.size(), 1u);
    EXPECT_TRUE(peer.requests[0].startsWith("GET /health HTTP/1.1\r\n"));
    // Header names may be written in either case, so the request is lower-cased before the search.
    EXPECT_FALSE(peer.requests[0].toLower().contains("authorization"));
}

TEST(ScreensClient, PairingKeepsTheTokenOnlyWhenItReads) {
    {
        // The reply is a success by its status but holds no token, so the old one has to survive
        // it.
        CannedPeer peer(http("HTTP/1.1 200 OK", R"({"nope":1})"));
        ScreensClient client(peer.url(), QStringLiteral("old"));
        const auto r = await<QString>([&](auto done) { client.pair("123456", "ID", "Lumora on Desk", done); });
        ASSERT_TRUE(r && !r->ok());
        EXPECT_TRUE(r->failure().message.startsWith(QStringLiteral("Vistrel’s reply didn’t read as Reply: ")));
        EXPECT_EQ(client.token(), QStringLiteral("old"));
        ASSERT_EQ(peer.requests.size(), 1u);
        // The body is compared byte for byte: the keys must come in this order, without spaces.
        EXPECT_TRUE(peer.requests[0].endsWith(R"({"code":"123456","id":"ID","name":"Lumora on Desk"})"));
        // Pairing again still sends the token held until then.
        EXPECT_TRUE(peer.requests[0].contains("Authorization: Bearer old"));
    }
    CannedPeer peer(http("HTTP/1.1 200 OK", R"({"token":"new"})"));
    ScreensClient client(peer.url(), QStringLiteral("old"));
    const auto r = await<QString>([&](auto done) { client.pair("123456", "ID", "Lumora on Desk", done); });
    ASSERT_TRUE(r && r->ok());
    EXPECT_EQ(client.token(), QStringLiteral("new"));
}

TEST(ScreensClient, MediaPresenceAndUploadsWithoutAType) {
    struct Case {
        QByteArray answer;
        // Empty means the call fails, and only then are the two fields below compared. A 404 is a
        // real answer, false; a 401 or 500 says nothing about the file, so it must not be taken
        // for absence.
        std::optional<bool> present;
        int status;
        bool needsPairing;
    };
    const Case cases[] = {
        {http("HTTP/1.1 200 OK"), true, 0, false},
        {http("HTTP/1.1 404 Not Found"), false, 0, false},
        {http("HTTP/1.1 401 Unauthorized"), std::nullopt, 401, true},
        {http("HTTP/1.1 500 Oops"), std::nullopt, 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.left(20).toStdString());
        CannedPeer peer(c.answer);
        ScreensClient client(peer.url());
        const auto r = await<bool>([&](auto done) { client.hasMedia(QStringLiteral("ab"), done); });
        ASSERT_TRUE(r.has_value());
        if (c.present) {
            ASSERT_TRUE(r->ok());
            EXPECT_EQ(r->value(), *c.present);
        } else {
            ASSERT_FALSE(r->ok());
            EXPECT_EQ(r->failure().status, c.status);
            EXPECT_EQ(r->failure().needsPairing, c.needsPairing);
        }
        // The question is asked with HEAD, so the media itself isn't sent back.
        EXPECT_TRUE(peer.requests.at(0).startsWith("HEAD /media/ab HTTP/1.1"));
    }

    QTemporaryDir dir;
    QFile notes(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("hello");
    notes.close();
    // This peer would answer 200, so the failure can only come from the client, before it sends
    // anything. The type is looked up from the file's extension, and txt has none.
    CannedPeer peer(http("HTTP/1.1 200 OK"));
    ScreensClient client(peer.url());
    const auto r = await<QString>([&](auto done) { client.upload(notes.fileName(), "ab", std::nullopt, {}, done); });
    ASSERT_TRUE(r && !r->ok());
    EXPECT_EQ(r->failure(), (ScreensFailure{0, "Can’t tell what kind of file notes.txt is; pass its contentType.", false}));
    EXPECT_TRUE(peer.requests.empty());
}

TEST(ScreensClient, InfoAndUpdateRefuseAnAddressThatMakesNoUrl) {
    // This address parses as a URL but names no HTTP host. Both calls must still end through their
    // callback, each in its own words.
    ScreensClient client(QUrl(QStringLiteral("file:///tmp")));
    const auto info = await<ScreensDone>([&](auto done) { client.sendInfo(ScreenInfoUpdate{}, done); });
    ASSERT_TRUE(info && !info->ok());
    EXPECT_EQ(info->failure(), (ScreensFailure{0, "Vistrel’s address doesn’t make a URL.", false}));
    const auto update = await<ScreensDone>([&](auto done) { client.requestUpdateCheck(done); });
    ASSERT_TRUE(update && !update->ok());
    EXPECT_EQ(update->failure(), (ScreensFailure{0, "Vistrel’s address doesn’t read as one.", false}));
}

TEST(ScreensClient, MediaHashAgreesWithSha256sum) {
    QTemporaryDir dir;
    // An empty file, a single byte, exactly one piece and one byte more: the last two put the end
    // of the file on a piece's edge and just past it, where a loop reading by pieces is easiest to
    // get wrong.
    for (const qint64 size : {qint64(0), qint64(1), vistrel::hashPiece, vistrel::hashPiece + 1}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(size, Qt::Uninitialized);
        // i * 131 alone repeats every 256 bytes. Mixing in i >> 9 changes the pattern every 512:
        // byte 0 is 0 and byte 512 is 1. Neighbouring blocks differ, so one read twice or out of
        // place shows in the hash.
        for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 131) ^ (i >> 9));
        f.write(bytes);
        // Closing writes out what is still buffered; the other program would otherwise read a
        // short file.
        f.close();
        QProcess sum;
        sum.start(QStringLiteral("sha256sum"), {path});
        ASSERT_TRUE(sum.waitForFinished(10000));
        // sha256sum prints the hash as 64 hex digits, then the file's name, which is cut off here.
        EXPECT_EQ(ScreensClient::mediaHash(path), QString::fromLatin1(sum.readAllStandardOutput().left(64)));
    }
    // A file that can't be read throws, so a caller never gets a hash of nothing in its place.
    EXPECT_THROW(ScreensClient::mediaHash(dir.filePath(QStringLiteral("absent"))), std::runtime_error);
}

namespace {

// Linux lists one directory per thread of the process here. Where the path doesn't exist the count
// is 0.
int threadsOfThisProgram() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

}  // namespace

// The quit's requests to a screens app that takes no answer give up when their wait does: none
// stays behind to hold the program's end up until a longer timeout.
TEST(ScreensClient, AQuitRequestEndsWithItsWait) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // Holding the accepted sockets open gives the client neither an answer nor a close, so only
    // its own wait can end the request. The vector is declared after the server so that it is
    // destroyed first: the sockets are also the server's children and would otherwise be deleted
    // twice.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection()) held.emplace_back(s);
    });
    NetworkVistrelClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    // Counted once the client exists, so threads started while building it aren't taken for the
    // request's.
    const int before = threadsOfThisProgram();
    QElapsedTimer waited;
    waited.start();
    client.sendAndWait("DELETE", QStringLiteral("/claim"), QJsonObject{}, 0.1);
    // The wait is 0.1 s; the wide bound leaves room for a slow machine yet still catches a wait
    // for a longer timeout.
    EXPECT_LT(waited.elapsed(), 1000);
    // The request goes within a little more than its wait; the test allows a second.
    QElapsedTimer bound;
    bound.start();
    while (threadsOfThisProgram() > before && bound.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LE(threadsOfThisProgram(), before) << "the request's thread outlived its wait by a second";
}
