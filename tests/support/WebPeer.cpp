/*
 * Serves HTTP on a loopback port from the test's own event loop. A connection gathers bytes until
 * a blank line ends the request's head, which is parsed, kept in requests_ and passed to answer;
 * that asks the handler for a reply and writes it in the way its mode names. The count of streamed
 * bytes is shared with the callbacks that add to it. No request is answered unless events run,
 * which runEventsUntil sees to while a test waits.
 */
#include "WebPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

namespace lumora::test {

namespace {

// Endless bodies stop here even if the client never hangs up, so every loop is bounded.
constexpr qint64 kStreamBound = 256ll * 1024 * 1024;
// At 64 KiB a piece, the bound of 256 MiB is reached after 4096 writes.
constexpr qint64 kChunk = 64 * 1024;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

}  // namespace

// Cuts at the first '?' before decoding, so an encoded one stays in the path: "/a%3Fb?x=1" gives
// "/a?b".
QString WebPeer::Request::path() const {
    return QUrl::fromPercentEncoding(target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')));
}

QUrlQuery WebPeer::Request::query() const {
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QUrlQuery() : QUrlQuery(QString::fromUtf8(target.mid(mark + 1)));
}

QByteArray WebPeer::Request::header(const QByteArray& name) const {
    const auto it = headers.find(name.toLower());
    return it == headers.end() ? QByteArray() : it->second;
}

WebPeer::WebPeer(Handler handler) : handler_(std::move(handler)) {
    // No port is given, so the system picks a free one, and root() reads it back.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // A head may arrive over several reads, so each connection keeps its own buffer
            // between them.
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                *received += socket->readAll();
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QList<QByteArray> lines = received->left(end).split('\n');
                received->clear();
                Request request;
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    // Splits at the first colon, so "Host: localhost:80" keeps its port. Lines
                    // without a name are skipped, and a repeated name keeps its last value.
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
                }
                // Recorded before the handler runs, so requests() already holds this one when it
                // is called.
                requests_.append(request);
                answer(socket, request);
            });
        }
    });
}

WebPeer::~WebPeer() = default;

QUrl WebPeer::root() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

void WebPeer::answer(QTcpSocket* socket, const Request& request) {
    const Reply reply = handler_(request);
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) +
                      "\r\nConnection: close\r\nContent-Type: " + reply.contentType + "\r\n";
    if (!reply.location.isEmpty()) head += "Location: " + reply.location + "\r\n";
    // The other modes send no length, so the client can tell the body's end only by the connection
    // closing.
    if (reply.mode == Reply::Body::whole) head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    socket->write(head + "\r\n");
    switch (reply.mode) {
    case Reply::Body::whole:
    case Reply::Body::withoutLength:
        socket->write(reply.body);
        socket->disconnectFromHost();
        break;
    case Reply::Body::endless: {
        const QByteArray chunk(kChunk, 'x');
        auto sent = std::make_shared<qint64>(0);
        const auto more = [socket, chunk, sent, streamed = streamed_] {
            if (socket->state() != QAbstractSocket::ConnectedState) return;
            if (*sent >= kStreamBound) {
                socket->disconnectFromHost();
                return;
            }
            // Holds back while more than 256 KiB are queued, so a slow client does not make the
            // queue grow towards the whole bound; bytesWritten calls this again as it drains.
            if (socket->bytesToWrite() > 4 * kChunk) return;
            socket->write(chunk);
            *sent += chunk.size();
            *streamed += chunk.size();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
        break;
    }
    case Reply::Body::drip: {
        // The socket owns the timer, so both go together. A body of "abc" takes three ticks, and a
        // fourth closes the connection.
        auto* timer = new QTimer(socket);
        auto left = std::make_shared<QByteArray>(reply.body);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, left, streamed = streamed_] {
            if (left->isEmpty() || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(left->left(1));
            left->remove(0, 1);
            ++*streamed;
        });
        timer->start(reply.dripMilliseconds);
        break;
    }
    }
}

bool runEventsUntil(const std::function<bool()>& done, int boundMilliseconds) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < boundMilliseconds) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asked once more after the loop, so a condition met in the last round counts even if time has
    // run out; done must therefore bear repeated calls.
    return done();
}

}  // namespace lumora::test
