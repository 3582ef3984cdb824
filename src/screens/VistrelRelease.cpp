/*
 * Fetches the release feed over HTTP and turns its JSON into a VistrelRelease. fetchLatest
 * collects the body while it arrives, under a size limit and two time limits, and its finished
 * handler passes a complete body to readVistrelRelease. A timeout, an oversized body, a network
 * error or unsuitable JSON all end in the callback receiving none.
 */
#include "screens/VistrelRelease.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "screens/ScreensProtocol.h"

namespace lumora {

namespace {

constexpr int feedIdleMs = 10'000;
// The idle limit starts again with each bit of progress, so a slowly trickling reply could outlast
// it; this one bounds the whole transfer.
constexpr int feedWholeMs = 15'000;

}  // namespace

QJsonValue toJson(const VistrelRelease& r) {
    QJsonObject o{{QStringLiteral("version"), r.version}, {QStringLiteral("build"), r.build},
                  {QStringLiteral("url"), r.url.toString(QUrl::FullyEncoded)}};
    if (r.notes) o.insert(QStringLiteral("notes"), *r.notes);
    return o;
}

std::optional<VistrelRelease> readVistrelRelease(const QByteArray& body) {
    const auto doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const auto version = o.value(QLatin1String("version"));
    const auto build = o.value(QLatin1String("build"));
    const auto url = o.value(QLatin1String("url"));
    const auto notes = o.value(QLatin1String("notes"));
    if (!version.isString() || !build.isString() || !url.isString()) return std::nullopt;
    // Absent and null notes both mean no notes, but any other non-string value, such as a number,
    // rejects the whole release.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) return std::nullopt;
    const QUrl link(url.toString(), QUrl::StrictMode);
    // A relative link such as "files/app" can be a valid QUrl, so the scheme is required
    // separately.
    if (!link.isValid() || link.scheme().isEmpty()) return std::nullopt;
    VistrelRelease r{version.toString(), build.toString(), link, std::nullopt};
    if (notes.isString()) r.notes = notes.toString();
    return r;
}

VistrelReleaseFeed::VistrelReleaseFeed(QUrl url) : url(std::move(url)), network(std::make_unique<QNetworkAccessManager>()) {
    network->setCache(nullptr);
}

VistrelReleaseFeed::~VistrelReleaseFeed() = default;

void VistrelReleaseFeed::fetchLatest(std::function<void(std::optional<VistrelRelease>)> done) {
    const QString scheme = url.scheme();
    // Here the callback runs before fetchLatest returns; for a request that is sent, it runs from
    // the finished handler.
    if (scheme != u"http" && scheme != u"https") return done(std::nullopt);
    QNetworkRequest request(url);
    request.setTransferTimeout(feedIdleMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = network->get(request);
    // Both handlers need the body and the flag after this function has returned, so they share
    // ownership.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // The reply is the timer's context, so the timer can't fire on a deleted reply.
    QTimer::singleShot(feedWholeMs, reply, [reply] { reply->abort(); });
    // Reading up to one byte past the limit tells a body of exactly the limit from one that
    // exceeds it.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
        *body += reply->read(vistrel::jsonReplyLimit + 1 - body->size());
        if (body->size() > vistrel::jsonReplyLimit) {
            *tooLarge = true;
            // Aborting leads to the finished handler, so the flag has to be set first.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, done = std::move(done)] {
        // The reply is still emitting its signal here, so its deletion is left to the event loop.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge || reply->error() != QNetworkReply::NoError || status != 200) return done(std::nullopt);
        *body += reply->read(vistrel::jsonReplyLimit + 1 - body->size());
        if (body->size() > vistrel::jsonReplyLimit) return done(std::nullopt);
        done(readVistrelRelease(*body));
    });
}

}  // namespace lumora
