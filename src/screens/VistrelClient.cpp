/*
 * Carries the link's requests to one ScreensClient and reduces its replies to body bytes or a
 * failure. It also owns the events stream, of which there is at most one, hashes files on the
 * thread pool, and sends the request made at quit from a thread with its own network manager.
 * Opening events closes the former stream first.
 */
#include "screens/VistrelClient.h"

#include <memory>
#include <semaphore>
#include <stdexcept>
#include <utility>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace lumora {

namespace {

QByteArray bodyBytes(const QJsonValue& v) {
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // Any value that is neither array nor object is sent as "{}", since `toObject` gives an empty
    // object for it: the number 5 goes out as "{}".
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

ScreensOutcome<QByteArray> bodyOf(ScreensOutcome<ScreensClient::Reply> r) {
    if (!r.ok()) return r.failure();
    return std::move(r.value().body);
}

}  // namespace

NetworkVistrelClient::NetworkVistrelClient(QUrl baseURL) : client(std::make_unique<ScreensClient>(std::move(baseURL))) {}

NetworkVistrelClient::~NetworkVistrelClient() { closeEvents(); }

void NetworkVistrelClient::openEvents(ScreensEvents::Timing timing,
                                      std::function<void(const ScreensEvents::Update&)> onUpdate) {
    closeEvents();
    events = std::make_unique<ScreensEvents>(*client, timing);
    ScreensEvents* stream = events.get();
    // The closure keeps its own hold on this flag, so closing or reopening reaches exactly the
    // stream the flag was made for.
    auto open = std::make_shared<bool>(true);
    eventsOpen = open;
    QObject::connect(stream, &ScreensEvents::updatesReady, stream, [stream, open, onUpdate = std::move(onUpdate)] {
        // `take` hands over a batch, and `onUpdate` may close the events in the middle of it. The
        // flag is therefore checked before each update, and the rest of the batch is dropped.
        for (const ScreensEvents::Update& u : stream->take())
            if (*open) onUpdate(u);
    });
    stream->start();
}

void NetworkVistrelClient::closeEvents() {
    // Also covers the first open, when `eventsOpen` is still null.
    if (!events) return;
    *eventsOpen = false;
    events->stop();
    // Stopped first: a late update of the closing socket reaches nobody.
    events.release()->deleteLater();
}

void NetworkVistrelClient::send(const QByteArray& method, const QString& path, Done<QByteArray> done) {
    client->send(method, path, [done = std::move(done)](ScreensOutcome<ScreensClient::Reply> r) { done(bodyOf(std::move(r))); });
}

void NetworkVistrelClient::sendJSON(const QByteArray& method, const QString& path, const QJsonValue& body,
                                    Done<QByteArray> done) {
    client->sendJSON(method, path, body,
                     [done = std::move(done)](ScreensOutcome<ScreensClient::Reply> r) { done(bodyOf(std::move(r))); });
}

void NetworkVistrelClient::fileHash(const QString& filePath, HashDone done) {
    // Delivered through the client object, so an answer for a client already dropped goes nowhere.
    QPointer<ScreensClient> home(client.get());
    QThreadPool::globalInstance()->start([filePath, home, done = std::move(done)]() mutable {
        // Ends in one of two forms: a hash with an empty `why`, or no hash with the error's text.
        std::optional<QString> hash;
        QString why;
        try {
            hash = ScreensClient::mediaHash(filePath);
        } catch (const std::runtime_error& e) {
            why = QString::fromUtf8(e.what());
        }
        if (!home) return;
        QMetaObject::invokeMethod(home.data(), [done = std::move(done), hash, why] { done(hash, why); },
                                  Qt::QueuedConnection);
    });
}

void NetworkVistrelClient::sendAndWait(const QByteArray& method, const QString& path, const QJsonValue& body,
                                       double wait) {
    // Shared with the worker, because the wait below can run out and this method return before the
    // worker releases it.
    auto ended = std::make_shared<std::binary_semaphore>(0);
    // The timeout set on it outlasts the wait by 50 ms: a wait of 1.5 seconds gives 1550 ms, a
    // wait of 0 gives 2000.
    QNetworkRequest request = client->request(path, QStringLiteral("application/json"));
    // Given up on once the wait is over: a request left going after quit kept the program from
    // ending until it timed out. Not waited for (reconnecting), it has two seconds; the next
    // connection starts afresh.
    request.setTransferTimeout(wait > 0 ? int(wait * 1000) + 50 : 2000);
    // The worker gets copies of request, method and body and no pointer to this object. It makes
    // its own manager because a QNetworkAccessManager must be used on the thread it lives in.
    QThread* worker = QThread::create([request, method, bytes = bodyBytes(body), ended] {
        QNetworkAccessManager network;
        QEventLoop loop;
        QNetworkReply* reply = network.sendCustomRequest(request, method, bytes);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        delete reply;
        ended->release();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    // Tells the caller nothing of the outcome: a refused request, a timeout and a success all
    // return alike.
    if (wait > 0) (void)ended->try_acquire_for(std::chrono::duration<double>(wait));
}

}  // namespace lumora
