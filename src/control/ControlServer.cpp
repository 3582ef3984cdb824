/*
 * Serves the control API over TCP, one HTTP request per connection. Sockets and their records
 * belong to Worker, which lives on the server's own thread: accept admits a connection, receive
 * gathers bytes until a request is complete, answer gets the reply, send writes it and forget
 * clears the record. Looks that need media work are routed on a thread pool and come back through
 * Mailbox. start, sweepIdle and the destructor enter the worker's thread with blocking calls, so
 * they must not be called from that thread. What start publishes is read by the getters under
 * mutex_.
 */
#include "control/ControlServer.h"

#include <map>

#include <sys/socket.h>

#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include "control/BonjourAdvertiser.h"
#include "control/ConnectionRoom.h"
#include "control/ControlLog.h"
#include "control/ControlResponse.h"
#include "control/ControlRouter.h"
#include "control/HTTPRequest.h"
#include "dmx/UptimeClock.h"

namespace lumora {

// Lets a routing task on another thread hand its reply back to the worker only while it exists.
struct ControlServer::Mailbox {
    // Held while the work is being queued, not only for the test, so the destructor cannot clear
    // the pointer between the two.
    std::mutex mutex;
    // Null until the server listens and again once it is being destroyed; work posted in those
    // times is dropped.
    QObject* worker = nullptr;

    template <class Work>
    void post(Work&& work) {
        std::lock_guard lock(mutex);
        if (worker) QMetaObject::invokeMethod(worker, std::forward<Work>(work), Qt::QueuedConnection);
    }
};

class ControlServer::Worker : public QObject {
public:
    Worker(ControlServer& owner)
        : owner_(owner),
          clock_(owner.options_.clock ? owner.options_.clock : &systemClock_),
          room_(ConnectionRoom::Limits{.general = owner.options_.maxConnections,
                                       .perPeer = owner.options_.perPeerConnections,
                                       .reserved = owner.options_.reservedConnections}) {}

    // Has to run on the worker's thread, where start calls it after the move: the listening socket
    // and the timer become children of this object, and Qt wants parent and child on one thread.
    bool listen() {
        server_ = new QTcpServer(this);
        server_->setMaxPendingConnections(owner_.options_.maxConnections + owner_.options_.reservedConnections);
        QObject::connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
        if (!server_->listen(owner_.options_.address, owner_.options_.port)) {
            error_ = server_->errorString();
            return false;
        }
        // Without this timer idle and late connections end only through sweepIdle or when their
        // own bytes arrive.
        if (owner_.options_.sweepTimer) {
            auto* timer = new QTimer(this);
            QObject::connect(timer, &QTimer::timeout, this, [this] { sweep(); });
            timer->start(1000);
        }
        return true;
    }
    QString error() const { return error_; }
    quint16 port() const { return server_ ? server_->serverPort() : 0; }

    void sweep() {
        const double now = clock_->uptime();
        // Collected first and dropped afterwards, because drop erases from the map that the loop
        // walks; closeAll does the same. The idle limit also covers answered connections, the
        // deadlines do not.
        std::vector<QTcpSocket*> ended;
        for (const auto& [socket, c] : connections_)
            if (now - c.lastHeard >= owner_.options_.idleSeconds || pastDeadline(c, now)) ended.push_back(socket);
        for (QTcpSocket* socket : ended) drop(socket);
    }

    void closeAll() {
        std::vector<QTcpSocket*> all;
        for (const auto& entry : connections_) all.push_back(entry.first);
        for (QTcpSocket* socket : all) drop(socket);
        if (server_) server_->close();
    }

    void send(QTcpSocket* socket, const ControlRouter::Routed& routed) {
        // The connection may have ended while its reply was being made on the pool; then there is
        // nobody to write to.
        const auto found = connections_.find(socket);
        if (found == connections_.end()) return;
        found->second.lastHeard = clock_->uptime();
        // Tells the room that this peer is paired, so that standing can take it into account for
        // later connections.
        if (routed.byPairedPeer) room_.notePaired(found->second.peer, found->second.lastHeard);
        const ControlResponse& response = routed.response;
        socket->write(response.wireBytes());
        // Closes only after the pending bytes are written; the disconnected signal then leads to
        // forget.
        socket->disconnectFromHost();
    }

private:
    struct Connection {
        QByteArray bytes;
        bool isLocal = false;
        QString peer;
        QString local;
        double lastHeard = 0;
        // Set once a reply has been chosen, before it is written. From then on incoming bytes are
        // thrown away and the request deadlines no longer apply.
        bool answered = false;
        double accepted = 0;
        // Mirrored in the owner's pastHead_ count: receive adds one when it sets this, and forget
        // takes one off when it finds it set.
        bool headEnded = false;
        // The standing the connection was admitted with. release must get the same one, even if
        // the peer has paired in the meantime.
        ConnectionRoom::Standing standing = ConnectionRoom::Standing::stranger;
    };

    // A peer that trickles its bytes does not keep its connection past these.
    bool pastDeadline(const Connection& c, double now) const {
        if (c.answered) return false;
        const double age = now - c.accepted;
        // Two limits measured from the moment of acceptance, not from the last byte: one for the
        // whole request, and one that counts only while the head is unfinished.
        return age >= owner_.options_.requestSeconds || (!c.headEnded && age >= owner_.options_.headSeconds);
    }

    // The peer's address as one key per machine: an IPv4 peer reached over IPv6 reads as IPv4.
    static QString peerKey(QHostAddress address) {
        // The scope names the interface of this machine, not the peer, so it is taken off;
        // otherwise one peer could count under two keys.
        address.setScopeId({});
        bool isIPv4 = false;
        const quint32 v4 = address.toIPv4Address(&isIPv4);
        return isIPv4 ? QHostAddress(v4).toString() : address.toString();
    }

    void accept() {
        // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            const QHostAddress peerAddress = socket->peerAddress();
            const bool isLocal = owner_.options_.trustLocalPeers && isLocalPeer(peerAddress.toString());
            const QString peer = peerKey(peerAddress);
            const double now = clock_->uptime();
            const ConnectionRoom::Standing standing = room_.standing(peer, isLocal, now);
            if (!room_.admit(peer, standing)) {
                // Logged only for the first refusal in a row; the next admitted connection clears
                // the flag, so a flood of connections does not flood the log.
                if (!refusing_) qCWarning(lcControl) << "control API refused a connection: too many open, from" << peer;
                refusing_ = true;
                socket->abort();
                // A refused socket never enters connections_, so the room has nothing to release
                // for it.
                socket->deleteLater();
                continue;
            }
            refusing_ = false;
            QHostAddress local = socket->localAddress();
            local.setScopeId({});
            connections_[socket] = Connection{{}, isLocal, peer, local.toString(), now, false, now, false, standing};
            owner_.open_ = int(connections_.size());
            // Reads come in chunks of at most 64 KiB; the rest waits in the kernel.
            socket->setReadBufferSize(readChunk);
            // The three handlers look the socket up again in connections_, so a signal that comes
            // after forget has no effect.
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
            QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
                // An answered connection ends by itself once its reply is written or refused.
                const auto found = connections_.find(socket);
                if (found != connections_.end() && !found->second.answered) drop(socket);
            });
            // Bytes that came before readyRead was connected raise no further signal of their own,
            // so they are read at once.
            if (socket->bytesAvailable() > 0) receive(socket);
        }
    }

    void receive(QTcpSocket* socket) {
        const auto found = connections_.find(socket);
        if (found == connections_.end()) return;
        // A reference into the map: it is valid only until drop or forget erases the entry, which
        // is why the paths below return right after either.
        Connection& c = found->second;
        while (socket->bytesAvailable() > 0) {
            const QByteArray chunk = socket->read(readChunk);
            if (chunk.isEmpty()) return;
            if (c.answered) continue;  // one request per connection: anything after it is ignored
            c.bytes += chunk;
            c.lastHeard = clock_->uptime();
            // Tested after each chunk, so the record never grows past the cap by more than one
            // chunk.
            if (c.bytes.size() > requestCap) {
                refuseTooLarge(socket, c);
                return;
            }
            // The flag makes the search stop once the head has ended, and the connection is
            // counted in pastHead_ only once.
            if (!c.headEnded && HTTPRequest::hasEndOfHead(c.bytes)) {
                c.headEnded = true;
                ++owner_.pastHead_;
            }
            // The sweep timer runs only once a second; testing here too stops a late request from
            // being answered between two sweeps.
            if (pastDeadline(c, c.lastHeard)) {
                drop(socket);
                return;
            }
            // Parsed from the beginning each time, since no parser state is kept between chunks.
            const auto request = HTTPRequest::parse(c.bytes);
            if (!request) {
                // A head that has ended but does not parse never will.
                if (c.headEnded) {
                    drop(socket);
                    return;
                }
                continue;
            }
            // A body declared larger than the cap is refused at once, before it is sent.
            if (const auto length = request->contentLength();
                length && *length > requestCap - (c.bytes.indexOf("\r\n\r\n") + 4)) {
                // The cap covers head and body together; the 4 is the blank line that ends the
                // head. With a head of 200 bytes in all, a declared body may have requestCap - 200
                // bytes.
                refuseTooLarge(socket, c);
                return;
            }
            // The body is still short: the loop takes what has already arrived, and the next
            // readyRead goes on from there.
            if (!request->isComplete) continue;
            c.answered = true;
            // Answering may end the connection at once, and `c` with it; later bytes are not read.
            answer(socket, *request, c);
            return;
        }
    }

    void answer(QTcpSocket* socket, const HTTPRequest& request, const Connection& c) {
        // A shared owner of its own, so that a task on the pool can keep using the router.
        std::shared_ptr<ControlRouter> router = owner_.router_;
        if (!ControlRouter::asksForMediaWork(request)) {
            send(socket, router->answer(request, c.isLocal, c.peer, c.local));
            return;
        }
        // A look that waits on a media search must not hold up the other connections.
        std::shared_ptr<Mailbox> mailbox = owner_.mailbox_;
        // Turns null when the socket is deleted. It is tested only in the posted work, on the
        // thread that deletes the sockets, so the test cannot go stale before send.
        QPointer<QTcpSocket> target(socket);
        // The connection's fields are copied, since the record may be erased before the task runs.
        // The worker pointer is used only inside the posted work, which Qt discards if the worker
        // is deleted first.
        owner_.deferred_->start([router, mailbox, target, request, isLocal = c.isLocal, peer = c.peer, local = c.local, this] {
            ControlRouter::Routed routed = router->answer(request, isLocal, peer, local);
            mailbox->post([this, target, routed] {
                if (target) send(target, routed);
            });
        });
    }

    // 413 with a sentence, then this side closes; what the peer still sends is read and let go,
    // so that closing does not reset the connection before the peer has read the answer. The
    // idle sweep ends a peer that neither stops nor closes.
    void refuseTooLarge(QTcpSocket* socket, Connection& c) {
        // Makes receive discard whatever still comes and puts an end to the deadlines, so only the
        // idle limit is left to end the connection.
        c.answered = true;
        c.bytes.clear();
        c.bytes.squeeze();
        qCInfo(lcControl) << "control API refused a request over" << requestCap << "bytes from" << c.peer;
        const ControlResponse refusal = ControlResponse::error(
            413, QStringLiteral("Payload Too Large"),
            QStringLiteral("That request is too large: the control API takes at most 256 KB at a time."));
        // Shuts down the sending side only when nothing is left to write, as an earlier call would
        // cut the reply short. A descriptor of -1 means that the socket is already closed.
        const auto halfClose = [socket] {
            if (socket->bytesToWrite() == 0 && socket->socketDescriptor() != -1)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
        };
        // Covers a reply that goes out in several steps. The direct call after flush covers one
        // that has already gone out whole.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, halfClose);
        socket->write(refusal.wireBytes());
        socket->flush();
        halfClose();
        // The rest of the request is read and dropped as it comes.
        while (socket->bytesAvailable() > 0)
            if (socket->read(readChunk).isEmpty()) break;
    }

    void drop(QTcpSocket* socket) {
        // abort can emit disconnected at once and so run forget before the line below; the second
        // call then finds no entry and returns. For a socket that emits nothing, the explicit call
        // does the work.
        socket->abort();
        forget(socket);
    }

    // The one place where an admitted connection is undone: room, counts and record change
    // together and only once, because a second call finds no entry.
    void forget(QTcpSocket* socket) {
        const auto found = connections_.find(socket);
        if (found == connections_.end()) return;
        room_.release(found->second.peer, found->second.standing);
        if (found->second.headEnded) --owner_.pastHead_;
        connections_.erase(found);
        owner_.open_ = int(connections_.size());
        // Deleted later because this may be running inside one of the socket's own signals.
        socket->deleteLater();
    }

    ControlServer& owner_;
    SystemUptimeClock systemClock_;
    const UptimeClock* clock_;
    QTcpServer* server_ = nullptr;
    QString error_;
    ConnectionRoom room_;
    std::map<QTcpSocket*, Connection> connections_;
    bool refusing_ = false;
};

// Opens nothing yet; the thread and the port wait for start, so a server that was never started
// has little to take down.
ControlServer::ControlServer(std::shared_ptr<ControlRouter> router, Options options)
    : router_(std::move(router)), options_(options), mailbox_(std::make_shared<Mailbox>()),
      deferred_(std::make_unique<QThreadPool>()) {
    thread_.setObjectName(QStringLiteral("com.orvane.lumora.control"));
    deferred_->setMaxThreadCount(deferredThreads);
}

ControlServer::~ControlServer() {
    bonjour_.reset();
    if (!worker_) return;
    {
        std::lock_guard lock(mailbox_->mutex);
        // From here on a pool task that finishes finds no worker and its reply is dropped. This
        // comes before the connections are closed and the worker is deleted.
        mailbox_->worker = nullptr;
    }
    // Sockets may be closed only on their own thread, so this waits until the worker has done it;
    // the thread's event loop must still be running, hence quit comes later.
    QMetaObject::invokeMethod(worker_, [this] { worker_->closeAll(); }, Qt::BlockingQueuedConnection);
    // Deleted by its own thread as that thread finishes.
    worker_->deleteLater();
    thread_.quit();
    thread_.wait();
}

// Works once: a second call returns at once, also after a failed start, because the worker then
// exists. A failure is kept for lastError.
void ControlServer::start() {
    if (worker_) return;
    worker_ = new Worker(*this);
    worker_->moveToThread(&thread_);
    thread_.start();
    bool listening = false;
    // The thread has to run before this call, or nobody would carry it out and the wait would not
    // end. The wait is also what lets the lambda write to a local variable.
    QMetaObject::invokeMethod(worker_, [&] { listening = worker_->listen(); }, Qt::BlockingQueuedConnection);
    std::lock_guard lock(mutex_);
    if (!listening) {
        lastError_ = worker_->error();
        qCCritical(lcControl, "control API could not start: %s", qUtf8Printable(*lastError_));
        return;
    }
    // Asked of the socket rather than taken from the options: with port 0 the system picks one,
    // and that number has to be announced.
    listening_ = worker_->port();
    {
        std::lock_guard box(mailbox_->mutex);
        mailbox_->worker = worker_;
    }
    qCInfo(lcControl, "control API on port %hu", listening_);
    if (options_.advertise) {
        bonjour_ = std::make_unique<BonjourAdvertiser>(listening_);
        bonjour_->start();
    }
}

QString ControlServer::bonjourState() const {
    std::lock_guard lock(mutex_);
    return bonjour_ ? bonjour_->stateText() : QStringLiteral("not available");
}

bool ControlServer::isAnnounced() const {
    std::lock_guard lock(mutex_);
    return bonjour_ && bonjour_->state() != BonjourAdvertiser::State::notAvailable;
}

quint16 ControlServer::port() const {
    std::lock_guard lock(mutex_);
    return listening_;
}

ListenAddress ControlServer::listenAddress() const {
    std::lock_guard lock(mutex_);
    return {options_.address, listening_};
}

std::optional<QString> ControlServer::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

// Returns only when the sweep is over, so a caller sees its effect at once. Before start there is
// no worker and nothing happens.
void ControlServer::sweepIdle() {
    if (worker_) QMetaObject::invokeMethod(worker_, [this] { worker_->sweep(); }, Qt::BlockingQueuedConnection);
}

bool ControlServer::isLocalPeer(const QString& host) {
    // Works on the text of the address, and accept passes it with the scope still on, hence the
    // form with "%". A bare "::1" prefix would also match longer addresses such as "::1234". The
    // last form is IPv4 loopback reached over an IPv6 socket.
    return host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1") || host.startsWith(QLatin1String("::1%")) ||
           host == QLatin1String("localhost") || host.startsWith(QLatin1String("::ffff:127."));
}

}  // namespace lumora
