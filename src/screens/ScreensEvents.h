#pragma once

#include <deque>
#include <optional>

#include <QObject>
#include <QPointer>

#include "screens/ScreensFailure.h"
#include "screens/VistrelEvent.h"

class QWebSocket;
class QTimer;

namespace lumora {

class ScreensClient;

// The screens app's events WebSocket, kept open while wanted: pings prove it alive, each message
// becomes a VistrelEvent, and every ending leads to a wait and a new connection. Runs on the
// thread of its client, never blocking it.
class ScreensEvents : public QObject {
    Q_OBJECT
public:
    struct Timing {
        double retry = 2;     // the wait after a connection that opened; the back-off's first step
        double ping = 2;      // the pause between a pong and the next ping
        double retryMax = 10;  // the longest wait of the back-off
    };
    struct Update {
        enum class Kind { event, closed, opened };
        Kind kind = Kind::opened;
        std::optional<VistrelEvent> event;
        ScreensFailure failure;  // of `closed`

        bool operator==(const Update&) const = default;
    };

    ScreensEvents(ScreensClient& client, Timing timing, QObject* parent = nullptr);
    ~ScreensEvents() override;

    void start();
    // Closes the socket with 1001 (going away); nothing more is delivered.
    void stop();

    // The updates not yet read, oldest first. Unread updates are bounded: a newer samples event
    // replaces one not yet read.
    std::deque<Update> take();
    const std::deque<Update>& pending() const { return unread; }

    // The request of the upgrade: the client's GET /events with the scheme ws, or wss for https.
    QUrl eventsUrl() const;

signals:
    void updatesReady();
    // A wait of `seconds` before the next connection begins (the back-off, as it is taken).
    void waiting(double seconds);

private:
    void connectOnce();
    void endConnection(const ScreensFailure& failure);
    void markOpened();
    void sendPing();
    void push(Update u);
    void messageArrived(const QByteArray& bytes);

    ScreensClient& client;
    const Timing timing;
    std::deque<Update> unread;
    QPointer<QWebSocket> socket;
    QTimer* pongTimer = nullptr;
    QTimer* pingTimer = nullptr;
    QTimer* retryTimer = nullptr;
    double delay = 0;
    bool wanted = false;
    bool opened = false;
    bool firstPong = true;
    bool ending = false;
};

}  // namespace lumora
