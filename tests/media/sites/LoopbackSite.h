#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace lumora {

// A small site of the test's own on 127.0.0.1: each request is answered by `custom`, or from
// `answers` by its path; it remembers every request it got, in order.
class LoopbackSite : public QObject {
public:
    struct Answer {
        QByteArray status = "200 OK";
        QByteArray headers;
        QByteArray body;
    };
    std::function<void(QTcpSocket*, const QString& path)> custom;
    std::map<QString, Answer> answers;  // by path, without the query
    std::function<QUrl(const QString&)> foreign;  // another origin's address for a path
    std::vector<QUrl> requests;
    std::map<QString, QByteArray> received;  // path -> the request's head

    LoopbackSite() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
    size_t count(const QString& path) const {
        return size_t(std::count_if(requests.begin(), requests.end(), [&](const QUrl& u) { return u.path() == path; }));
    }

    static void reply(QTcpSocket* s, const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
        s->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
                 "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    // A body that never ends, written as fast as the reader takes it.
    static void endless(QTcpSocket* s) {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        const auto more = [s] {
            if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < (1 << 20)) s->write(QByteArray(1 << 18, 'x'));
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
        more();
    }

private:
    void read(QTcpSocket* socket) {
        QByteArray& partial = pending[socket];
        partial += socket->readAll();
        if (!partial.contains("\r\n\r\n")) return;
        // A later socket may take this one's address: nothing of it stays behind.
        const QByteArray head = std::exchange(partial, {});
        pending.erase(socket);
        const QUrl target(url(QString::fromLatin1(head.split(' ').value(1))));
        requests.push_back(target);
        received[target.path()] = head;
        if (custom) return custom(socket, target.path());
        const auto it = answers.find(target.path());
        if (it == answers.end()) return reply(socket, "404 Not Found", "Content-Type: text/html\r\n", "<html>none</html>");
        reply(socket, it->second.status, it->second.headers, it->second.body);
    }

    QTcpServer server;
    std::map<QTcpSocket*, QByteArray> pending;
};

// Runs the event loop until `start`'s callback answers; none when it never does (a guard, not a
// wait for time to pass).
template <class T, class Start>
std::optional<T> awaitAnswer(Start start) {
    auto outcome = std::make_shared<std::optional<T>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    start([outcome, waiting](T value) {
        *outcome = std::move(value);
        if (waiting) waiting->quit();
    });
    if (!*outcome) {
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *outcome;
}

}  // namespace lumora
