#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QThread>

#include "control/ListenAddress.h"

class QThreadPool;

namespace lumora {

class BonjourAdvertiser;
class ControlRouter;
class UptimeClock;

// The HTTP/1.1 server of the control API: one request per connection, one reply, then the
// connection closes. It listens and routes on a thread of its own.
class ControlServer {
public:
    struct Options {
        quint16 port = 51770;  // 0: any free port
        bool advertise = true;
        QHostAddress address = QHostAddress::Any;
        int maxConnections = 64;  // open at once from peers that are neither loopback nor paired
        double idleSeconds = 10;
        const UptimeClock* clock = nullptr;  // the system's uptime when absent
        bool sweepTimer = true;              // tests call sweepIdle() themselves
        // Peers on this machine are let through without a token; false makes every peer pair
        // (a console whose machine other people can log in to).
        bool trustLocalPeers = true;
        int perPeerConnections = 8;    // open at once from one address (trusted loopback peers excepted)
        int reservedConnections = 16;  // room beyond maxConnections for loopback and paired peers
        // From the connection, however the bytes trickle in: the head must have ended by then,
        // and the whole request by the second.
        double headSeconds = 5;
        double requestSeconds = 30;
    };

    static constexpr qint64 readChunk = 65536;
    static constexpr qint64 requestCap = 262144;
    // Looks waiting on a media step at once; more wait their turn.
    static constexpr int deferredThreads = 4;

    ControlServer(std::shared_ptr<ControlRouter> router, Options options);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Listens; on failure lastError() says why and the program runs on without a control API.
    void start();
    // The port listened on (the system's choice when the options gave 0); 0 before start.
    quint16 port() const;
    // The address and port listened on; port 0 before start or when it could not listen.
    ListenAddress listenAddress() const;
    std::optional<QString> lastError() const;
    int openConnections() const { return open_.load(); }
    // Of those, the ones whose request head has come in whole.
    int openPastHead() const { return pastHead_.load(); }
    // Closes every connection idle for the idle time or longer, and every one past its head or
    // request deadline, on the server's thread.
    void sweepIdle();

    static bool isLocalPeer(const QString& host);
    // The Bonjour publication: "advertising", "connecting" or "not available" (also when not asked for).
    QString bonjourState() const;
    // Whether controllers can find it by Bonjour: advertising or about to be; not when it was not
    // asked for or no daemon answers.
    bool isAnnounced() const;

private:
    class Worker;
    struct Mailbox;

    std::shared_ptr<ControlRouter> router_;
    Options options_;
    QThread thread_;
    std::shared_ptr<Mailbox> mailbox_;
    // Looks that wait on a media step wait here, never in the application's shared pool, whose
    // threads that step's own file work needs.
    std::unique_ptr<QThreadPool> deferred_;
    Worker* worker_ = nullptr;
    std::atomic<int> open_{0};
    std::atomic<int> pastHead_{0};
    mutable std::mutex mutex_;
    std::optional<QString> lastError_;
    quint16 listening_ = 0;
    std::unique_ptr<BonjourAdvertiser> bonjour_;
};

}  // namespace lumora
