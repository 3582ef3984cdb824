/*
 * Keeps a WebSocket to the peer's events and queues what it brings until the reader takes it.
 * connectOnce() makes the socket, the first pong or message marks it opened, and from then on the
 * ping and pong timers take turns. Errors and closes end in endConnection(), which drops the
 * socket, queues the failure and starts the timer that leads back to connectOnce(). `socket` is
 * the current connection, and its being null is what tells late calls to do nothing.
 */
#include "screens/ScreensEvents.h"

#include <algorithm>

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

#include "screens/ScreensClient.h"
#include "screens/ScreensProtocol.h"

namespace lumora {

namespace {

// Rounds to whole milliseconds and caps the wait at a day, which fits an int: 0.05 gives 50 and
// 100000 gives 86400000.
int msOf(double seconds) { return int(std::clamp(seconds, 0.0, 86400.0) * 1000.0 + 0.5); }

// QWebSocket names a refused upgrade's status only in its error text.
int upgradeStatus(const QString& errorText) {
    static const QRegularExpression status(QStringLiteral("status code:? (\\d{3})"), QRegularExpression::CaseInsensitiveOption);
    const auto m = status.match(errorText);
    // 0 when the text names no status, which eventsFailure() words as an unreachable peer.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

}  // namespace

ScreensEvents::ScreensEvents(ScreensClient& client, Timing timing, QObject* parent)
    : QObject(parent),
      client(client),
      timing(timing),
      pongTimer(new QTimer(this)),
      pingTimer(new QTimer(this)),
      retryTimer(new QTimer(this)) {
    // Each ping is timed from the pong before it, so pings can't pile up on a slow peer.
    for (QTimer* t : {pongTimer, pingTimer, retryTimer}) t->setSingleShot(true);
    connect(pongTimer, &QTimer::timeout, this, [this] {
        // No pong in time: the connection is dead even if the socket hasn't noticed.
        if (socket) socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    });
    connect(pingTimer, &QTimer::timeout, this, &ScreensEvents::sendPing);
    connect(retryTimer, &QTimer::timeout, this, &ScreensEvents::connectOnce);
}

ScreensEvents::~ScreensEvents() { stop(); }

QUrl ScreensEvents::eventsUrl() const {
    QUrl url = client.request(QStringLiteral("/events")).url();
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    return url;
}

void ScreensEvents::start() {
    if (wanted) return;
    wanted = true;
    // A new start begins the back-off at its first step, wherever an earlier run had got to.
    delay = timing.retry;
    connectOnce();
}

void ScreensEvents::stop() {
    wanted = false;
    retryTimer->stop();
    pingTimer->stop();
    pongTimer->stop();
    if (socket) {
        QWebSocket* s = socket;
        // The member is cleared and the signals are cut before close(), so the closing can't come
        // back as a lost connection and start a retry. Updates already queued stay for take().
        socket = nullptr;
        s->disconnect(this);
        s->close(QWebSocketProtocol::CloseCodeGoingAway);
        s->deleteLater();
    }
}

std::deque<ScreensEvents::Update> ScreensEvents::take() { return std::exchange(unread, {}); }

void ScreensEvents::connectOnce() {
    // A slot of waiting() may call stop() just before the retry timer is started, so the timer can
    // still fire when no connection is wanted.
    if (!wanted) return;
    opened = false;
    firstPong = true;
    ending = false;
    QNetworkRequest request = client.request(QStringLiteral("/events"));
    request.setUrl(eventsUrl());
    auto* s = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    s->setMaxAllowedIncomingMessageSize(quint64(vistrel::eventMessageLimit));
    s->setMaxAllowedIncomingFrameSize(quint64(vistrel::eventMessageLimit));
    socket = s;
    connect(s, &QWebSocket::connected, this, [this] {
        firstPong = true;
        sendPing();
    });
    connect(s, &QWebSocket::textMessageReceived, this, [this](const QString& text) { messageArrived(text.toUtf8()); });
    connect(s, &QWebSocket::binaryMessageReceived, this, &ScreensEvents::messageArrived);
    connect(s, &QWebSocket::pong, this, [this] {
        pongTimer->stop();
        // The upgrade alone doesn't count as opened: that takes a pong, or a message if one comes
        // sooner.
        if (firstPong) markOpened();
        firstPong = false;
        pingTimer->start(msOf(std::max(timing.ping, 0.05)));
    });
    connect(s, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, s](QAbstractSocket::SocketError) {
        if (s != socket) return;
        // Once opened, the socket's own reason is shown. Before that the error may be a refused
        // upgrade, so its status picks the words.
        if (opened) endConnection({0, QStringLiteral("Vistrel’s events closed: ") + vistrel::peerText(s->errorString())});
        else endConnection(vistrel::eventsFailure(upgradeStatus(s->errorString())));
    });
    connect(s, &QWebSocket::disconnected, this, [this, s] {
        if (s != socket) return;
        const QString why = s->closeReason().isEmpty() ? QStringLiteral("closed with code %1").arg(int(s->closeCode()))
                                                       : s->closeReason();
        if (opened) endConnection({0, QStringLiteral("Vistrel’s events closed: ") + vistrel::peerText(why)});
        else endConnection(vistrel::eventsFailure(upgradeStatus(s->errorString())));
    });
    s->open(request);
}

void ScreensEvents::sendPing() {
    if (!socket) return;
    // The first pong gets at least 5 seconds and later ones at least 0.1. With a ping of 2, the
    // first may take 5 and the others 4.
    pongTimer->start(msOf(firstPong ? std::max(2 * timing.ping, 5.0) : std::max(2 * timing.ping, 0.1)));
    socket->ping();
}

void ScreensEvents::markOpened() {
    if (opened) return;
    opened = true;
    push({Update::Kind::opened, std::nullopt, {}});
}

void ScreensEvents::messageArrived(const QByteArray& bytes) {
    markOpened();
    // A message that is no event is dropped without a word; the socket stays open.
    if (auto e = readVistrelEvent(bytes)) push({Update::Kind::event, std::move(e), {}});
}

void ScreensEvents::push(Update u) {
    const auto isSamples = [](const Update& x) {
        return x.kind == Update::Kind::event && std::holds_alternative<VistrelEvent::Samples>(x.event->value);
    };
    // A newer samples event takes the place of the unread one where it stands, so it may be read
    // ahead of updates that arrived before it. No signal is needed, as the queue wasn't empty.
    if (isSamples(u)) {
        const auto older = std::find_if(unread.begin(), unread.end(), isSamples);
        if (older != unread.end()) {
            *older = std::move(u);
            return;
        }
    }
    const bool wasEmpty = unread.empty();
    unread.push_back(std::move(u));
    // Sent only when the queue stops being empty, so the reader must take everything: while
    // updates are left, no further signal comes.
    if (wasEmpty) emit updatesReady();
}

void ScreensEvents::endConnection(const ScreensFailure& failure) {
    if (ending || !socket) return;
    ending = true;
    pingTimer->stop();
    pongTimer->stop();
    QWebSocket* s = socket;
    socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
    if (!wanted) return;
    push({Update::Kind::closed, std::nullopt, failure});
    // With the default timing and a peer that doesn't open, the waits run 2, 4, 8, 10, 10 seconds.
    // A connection that did open waits `timing.retry` and puts the back-off at its first step
    // again.
    const double wait = std::max(opened ? timing.retry : delay, 0.01);
    delay = opened ? timing.retry : std::min(2 * delay, timing.retryMax);
    emit waiting(wait);
    retryTimer->start(msOf(wait));
}

}  // namespace lumora
