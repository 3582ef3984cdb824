/*
 * Builds HTTP requests to one peer and turns each reply into a typed record or one failure. The
 * public calls build a request with request() or strictRequest() and hand its reply to run(),
 * which gathers the body within a limit and judges error and status; a lambda then reads the body
 * for the caller. The token is shared state, read as the headers are built, so a new one affects
 * later requests only. Callbacks come from the reply's finished signal, except when an address
 * makes no URL or a file can't be sent: those fail before the call returns.
 */
#include "screens/ScreensClient.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "dmx/UptimeClock.h"
#include "model/media/Sha256.h"
#include "model/screens/ScreenLook.h"
#include "screens/ScreensProtocol.h"

namespace lumora {

namespace {

const SystemUptimeClock systemClock;

// A value that is neither a list nor an object goes out as an empty object, because toObject()
// falls back to one.
QByteArray jsonBytes(const QJsonValue& v) {
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// Whether the reply's error is the peer's HTTP status rather than trouble on the way.
bool isStatusError(QNetworkReply::NetworkError e) {
    const int code = int(e);
    // Qt numbers content errors from 201 and server errors from 401, so a 404
    // (ContentNotFoundError, 203) passes and a time-out (OperationCanceledError, 5) doesn't. HTTP
    // 400 becomes ProtocolInvalidOperationError, which lies outside both ranges and is named by
    // itself.
    return e == QNetworkReply::NoError || (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           e == QNetworkReply::ProtocolInvalidOperationError;
}

}  // namespace

// What one reply has gathered so far, shared by the three handlers in run(). Once `tooLarge` is
// set, the body no longer counts and the outcome is settled.
struct ScreensClient::Sent {
    QByteArray body;
    bool tooLarge = false;
};

// A clock passed in isn't owned and must outlive the client. In the initialisers `clock` on the
// right is the parameter, which hides the member.
ScreensClient::ScreensClient(QUrl baseURL, std::optional<QString> token, const UptimeClock* clock, QObject* parent)
    : QObject(parent),
      base(std::move(baseURL)),
      heldToken(std::move(token)),
      clock(clock ? clock : &systemClock),
      network(std::make_unique<QNetworkAccessManager>()) {
    // A redirect is the peer's refusal: following it would carry the token elsewhere.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network->setCache(nullptr);
}

ScreensClient::~ScreensClient() = default;

QUrl ScreensClient::baseURL() const {
    std::lock_guard guard(lock);
    return base;
}

std::optional<QString> ScreensClient::token() const {
    std::lock_guard guard(lock);
    return heldToken;
}

void ScreensClient::setToken(std::optional<QString> token) {
    std::lock_guard guard(lock);
    heldToken = std::move(token);
}

// Takes and returns the request by value, so callers can still change it: upload() sets a
// longer-lived rule for the time-out and sendInfo() adds its content type afterwards.
QNetworkRequest ScreensClient::withHeaders(QNetworkRequest r, const QString& mediaType) const {
    r.setTransferTimeout(vistrel::requestTimeoutMs);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    r.setRawHeader(vistrel::controlHeader, "1");
    // One copy of the token serves both the test and the header, so a setToken() in between can't
    // split them. An empty token sends no header, the same as none.
    if (const auto t = token(); t && !t->isEmpty()) r.setRawHeader("Authorization", "Bearer " + t->toUtf8());
    if (!mediaType.isEmpty()) r.setHeader(QNetworkRequest::ContentTypeHeader, mediaType);
    return r;
}

QNetworkRequest ScreensClient::request(const QString& path, const QString& mediaType) const {
    const QUrl b = baseURL();
    return withHeaders(QNetworkRequest(vistrel::endpointUrl(b, path).value_or(b)), mediaType);
}

// Gives none where request() would fall back to the base, so the caller can fail in its own words
// before anything is sent.
std::optional<QNetworkRequest> ScreensClient::strictRequest(const QString& path) const {
    const auto url = vistrel::endpointUrl(baseURL(), path);
    if (!url) return std::nullopt;
    return withHeaders(QNetworkRequest(*url), {});
}

// Collects at most `limit` bytes and calls `done` when the reply finishes. The order of the tests
// at the end matters: size comes first, because the abort made here also shows up as a network
// error; then a missing status, then an error after the status, and last the status itself.
void ScreensClient::run(QNetworkReply* reply, qint64 limit, Done<Reply> done) {
    auto sent = std::make_shared<Sent>();
    const auto refuse = [reply, sent] {
        // Set before abort(), which emits finished: that handler must already see the flag, or it
        // would report a lost connection.
        sent->tooLarge = true;
        sent->body.clear();
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, sent, limit, refuse] {
        // A declared length over the limit ends the reply before its body is gathered. A reply
        // without a length is caught by the counting in readyRead.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!sent->tooLarge && length.isValid() && length.toLongLong() > limit) refuse();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, sent, limit, refuse] {
        if (sent->tooLarge) return;
        // One byte past the limit is enough to tell too large from exactly full. With a limit of
        // 10 and 8 bytes held, at most 3 more are read, and 11 held means refusal.
        sent->body += reply->read(limit + 1 - sent->body.size());
        if (sent->body.size() > limit) refuse();
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, sent, limit, answer = std::move(done)]() mutable {
        reply->deleteLater();
        // Taken out of the connection: a caller that holds this client alive must not let it go
        // from inside the reply's own destructor, where the client's network would delete it again.
        const Done<Reply> done = std::move(answer);
        // Bytes can still be waiting when the reply finishes, so the bounded read runs once more.
        // The transfer is over by now, so there is nothing to abort.
        if (!sent->tooLarge) {
            sent->body += reply->read(limit + 1 - sent->body.size());
            if (sent->body.size() > limit) sent->tooLarge = true;
        }
        if (sent->tooLarge) return done(Failure{0, vistrel::tooLarge()});
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const auto error = reply->error();
        if (!statusValue.isValid()) {
            // A peer that took the connection and closed it without a status line spoke no HTTP.
            if (error == QNetworkReply::NoError || error == QNetworkReply::ProtocolFailure ||
                error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::RemoteHostClosedError)
                return done(Failure{0, vistrel::notHttp()});
            return done(Failure{0, vistrel::cantReach(reply->errorString())});
        }
        // A close or time-out after the status line leaves a cut body: no answer, not a refusal.
        if (!isStatusError(error)) return done(Failure{0, vistrel::cantReach(reply->errorString())});
        const int status = statusValue.toInt();
        // Redirects aren't followed, so a 302 arrives here as an ordinary status and becomes a
        // refusal.
        if (status < 200 || status > 299) return done(vistrel::refusal(status, sent->body));
        done(Reply{std::move(sent->body), status});
    });
}

void ScreensClient::send(const QByteArray& method, const QString& path, Done<Reply> done) {
    const QNetworkRequest r = request(path);
    QNetworkReply* reply = method == "HEAD" ? network->head(r) : network->sendCustomRequest(r, method);
    // The limit is chosen by the path, so a new call with large replies needs its own case here or
    // it ends as too large.
    run(reply, path.startsWith(u"/preview/") ? vistrel::previewReplyLimit : vistrel::jsonReplyLimit, std::move(done));
}

void ScreensClient::sendJSON(const QByteArray& method, const QString& path, const QJsonValue& body, Done<Reply> done) {
    const QNetworkRequest r = request(path, QStringLiteral("application/json"));
    run(network->sendCustomRequest(r, method, jsonBytes(body)), vistrel::jsonReplyLimit, std::move(done));
}

void ScreensClient::health(Done<HealthReply> done) {
    const double start = clock->uptime();
    send("GET", QStringLiteral("/health"), [this, start, done = std::move(done)](ScreensOutcome<Reply> r) {
        if (!r.ok()) return done(r.failure());
        // Held at zero should the clock step back: a start of 5.0 and an end of 4.9 give 0.
        const double took = std::max(0.0, clock->uptime() - start);
        // The extra keys are read apart from the record and leniently, so a missing one doesn't
        // fail the reply, while an unreadable health record does.
        const auto extra = vistrel::readHealthExtra(r.value().body);
        auto health = vistrel::readHealth(r.value().body);
        if (!health.ok()) return done(health.failure());
        done(HealthReply{std::move(health.value()), extra.authorized, extra.local, extra.clock, took, extra.messages});
    });
}

void ScreensClient::requestPairing(const QString& name, Done<ScreensDone> done) {
    sendJSON("POST", QStringLiteral("/pair/request"), QJsonObject{{QStringLiteral("name"), name}},
             [done = std::move(done)](ScreensOutcome<Reply> r) {
                 if (!r.ok()) return done(r.failure());
                 done(ScreensDone{});
             });
}

void ScreensClient::pair(const QString& code, const QString& id, const QString& name, Done<QString> done) {
    const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    sendJSON("POST", QStringLiteral("/pair"), body, [this, done = std::move(done)](ScreensOutcome<Reply> r) {
        if (!r.ok()) return done(r.failure());
        auto token = vistrel::readPairToken(r.value().body);
        // Stored before `done` is called, so the callback can already send a request that carries
        // the new token.
        if (token.ok()) setToken(token.value());
        done(std::move(token));
    });
}

void ScreensClient::sendLook(const ScreenLook& look, Done<LookReply> done) {
    sendJSON("PUT", QStringLiteral("/look"), toJson(look), [done = std::move(done)](ScreensOutcome<Reply> r) {
        if (!r.ok()) return done(r.failure());
        // A missing or malformed list reads as empty here, while an unreadable health record fails
        // the call.
        auto missing = vistrel::readStringList(r.value().body, QStringLiteral("missingMedia"));
        auto health = vistrel::readHealth(r.value().body);
        if (!health.ok()) return done(health.failure());
        done(LookReply{std::move(health.value()), std::move(missing)});
    });
}

void ScreensClient::hasMedia(const QString& hash, Done<bool> done) {
    send("HEAD", QStringLiteral("/media/") + hash, [done = std::move(done)](ScreensOutcome<Reply> r) {
        if (r.ok()) return done(true);
        // A 404 is an answer: the peer was reached and lacks the file. Other failures, such as a
        // 401 or no connection, leave the question open and are passed on.
        if (r.failure().status == 404) return done(false);
        done(r.failure());
    });
}

// The hash goes into the path as given and isn't compared with the file. The type and the file are
// settled before any request is made, so a failure in either sends nothing. On success the caller
// gets its own hash back, whatever the reply's body says.
void ScreensClient::upload(const QString& filePath, const QString& hash, std::optional<QString> mediaType,
                           std::function<void(double)> progress, Done<QString> done) {
    const QFileInfo info(filePath);
    if (!mediaType) mediaType = vistrel::mediaTypeForExtension(info.suffix());
    if (!mediaType) return done(Failure{0, vistrel::unknownMediaType(info.fileName())});
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) return done(Failure{0, vistrel::cantReach(file->errorString())});
    QNetworkRequest r = request(QStringLiteral("/media/") + hash, *mediaType);
    r.setTransferTimeout(vistrel::uploadTimeoutMs);
    r.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    // QNetworkAccessManager reads a file device as the socket drains: the upload is never whole in memory.
    QNetworkReply* reply = network->put(r, file.get());
    // The device must live as long as the transfer, so the reply becomes its owner and the
    // deleteLater() in run() frees both.
    file.release()->setParent(reply);
    if (progress) {
        connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
            // Qt gives a total of -1 when the size is unknown, and a total of 0 can't be divided
            // by, so neither is reported. 512 of 2048 bytes gives 0.25.
            if (total > 0) progress(std::min(1.0, double(sent) / double(total)));
        });
    }
    run(reply, vistrel::jsonReplyLimit, [hash, done = std::move(done)](ScreensOutcome<Reply> reply) {
        if (!reply.ok()) return done(reply.failure());
        done(hash);
    });
}

void ScreensClient::sendInfo(const ScreenInfoUpdate& update, Done<ScreensDone> done) {
    auto r = strictRequest(QStringLiteral("/info"));
    if (!r) return done(Failure{0, vistrel::infoAddressMakesNoUrl()});
    r->setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    run(network->sendCustomRequest(*r, "PUT", jsonBytes(toJson(update))), vistrel::jsonReplyLimit,
        [done = std::move(done)](ScreensOutcome<Reply> reply) {
            if (!reply.ok()) return done(reply.failure());
            done(ScreensDone{});
        });
}

void ScreensClient::requestUpdateCheck(Done<ScreensDone> done) {
    const auto r = strictRequest(QStringLiteral("/update/check"));
    if (!r) return done(Failure{0, vistrel::updateAddressReadsAsNone()});
    run(network->sendCustomRequest(*r, "POST"), vistrel::jsonReplyLimit,
        [done = std::move(done)](ScreensOutcome<Reply> reply) {
            if (!reply.ok()) return done(reply.failure());
            done(ScreensDone{});
        });
}

void ScreensClient::preview(const QString& outputID, Done<QByteArray> done) {
    // Encoding keeps the id within one path segment: `a/b` becomes `a%2Fb`, where a bare slash
    // would name another path.
    const QByteArray encoded = QUrl::toPercentEncoding(outputID);
    send("GET", QStringLiteral("/preview/") + QString::fromLatin1(encoded), [done = std::move(done)](ScreensOutcome<Reply> r) {
        if (!r.ok()) return done(r.failure());
        done(std::move(r.value().body));
    });
}

QString ScreensClient::mediaHash(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("couldn't open %1: %2").arg(filePath, file.errorString()).toStdString());
    Sha256 digest;
    QByteArray piece(vistrel::hashPiece, Qt::Uninitialized);
    for (;;) {
        // A read may return less than a full piece, so only `n` bytes are hashed; the rest of the
        // buffer is stale or was never set. A 10 MiB file typically reads as 4, 4 and 2 MiB, then
        // 0 ends the loop. An empty file gives the digest of no bytes.
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0)
            throw std::runtime_error(QStringLiteral("couldn't read %1: %2").arg(filePath, file.errorString()).toStdString());
        if (n == 0) break;
        digest.add(piece.constData(), size_t(n));
    }
    return digest.finishHex();
}

}  // namespace lumora
