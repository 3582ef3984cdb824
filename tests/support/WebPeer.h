#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

namespace lumora::test {

// A web server of the test's own on 127.0.0.1: every request is answered by the handler, whole, cut
// short, without end or a byte at a time, and kept for the test to read. Runs in the thread's event
// loop.
class WebPeer {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                       // as sent: the encoded path and query
        std::map<QByteArray, QByteArray> headers;  // names in lower case
        QString path() const;                    // decoded, without the query
        QUrlQuery query() const;
        QByteArray header(const QByteArray& name) const;
    };
    struct Reply {
        enum class Body { whole, withoutLength, endless, drip };
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Body mode = Body::whole;
        int dripMilliseconds = 0;  // between the bytes of a drip
        QByteArray location;       // a redirect's target

        static Reply ok(QByteArray body, QByteArray type = "application/json") {
            return {200, std::move(body), std::move(type), Body::whole, 0, {}};
        }
        static Reply refused(int code) { return {code, "no", "text/plain", Body::whole, 0, {}}; }
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit WebPeer(Handler handler);
    ~WebPeer();
    WebPeer(const WebPeer&) = delete;
    WebPeer& operator=(const WebPeer&) = delete;

    // "http://127.0.0.1:PORT/".
    QUrl root() const;
    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Still listening and answering: checked at a peer test's end.
    bool isListening() const { return server_.isListening(); }
    // Bytes sent as endless or dripped bodies, over every request.
    qint64 streamedBytes() const { return *streamed_; }

private:
    void answer(class QTcpSocket* socket, const Request& request);

    Handler handler_;
    QTcpServer server_;
    QList<Request> requests_;
    std::shared_ptr<qint64> streamed_ = std::make_shared<qint64>(0);
};

// Runs the event loop until `done`; 20 s bound a broken test rather than time anything.
bool runEventsUntil(const std::function<bool()>& done, int boundMilliseconds = 20000);

}  // namespace lumora::test
