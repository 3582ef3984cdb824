/*
 * Fetches a web address for a media site and hands the caller one outcome, either a response or a
 * reason for failing. The fetcher merges its own headers with the request's and starts a run that
 * lives until the outcome is delivered. The run sends a request, collects the body within a size
 * limit and follows redirects itself by sending again, so the header rules are applied anew at
 * each hop. Each ending of a run passes through finish. The response and error types give callers
 * the text, a JSON test and a readable message.
 */
#include "media/sites/MediaSiteFetching.h"

#include <memory>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "media/sites/MediaSiteText.h"

namespace lumora {

// Header names are lower-cased here so that lookups such as the one in isJSON can use a single
// spelling.
MediaSiteResponse MediaSiteResponse::make(qint64 status, const std::vector<std::pair<QString, QString>>& headers,
                                          QByteArray body) {
    MediaSiteResponse r;
    r.status = status;
    for (const auto& [name, value] : headers) r.headers.emplace(name.toLower(), value);
    r.body = std::move(body);
    return r;
}

QString MediaSiteResponse::text() const { return MediaSiteText::string(body); }

// Looks for "json" anywhere in the content type, so "application/problem+json; charset=utf-8"
// counts too. Without that header the answer is false.
bool MediaSiteResponse::isJSON() const {
    const auto it = headers.find(QStringLiteral("content-type"));
    return it != headers.end() && it->second.toLower().contains(QLatin1String("json"));
}

// The base class gets an empty message; the readable wording is put together in text().
MediaSiteError::MediaSiteError(Kind kind, qint64 code, QString reason)
    : std::runtime_error(std::string()), kind(kind), code(code), reason(std::move(reason)) {}

MediaSiteError MediaSiteError::status(qint64 code) { return MediaSiteError(Kind::status, code, {}); }

MediaSiteError MediaSiteError::unreadable(const QString& reason) { return MediaSiteError(Kind::unreadable, 0, reason); }

QString MediaSiteError::text() const {
    if (kind == Kind::status) return QStringLiteral("The site answered %1.").arg(code);
    return QStringLiteral("The site's answer couldn't be read: %1.").arg(reason);
}

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().toLower() == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

bool isWeb(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// One fetch and the redirects it follows; it owns its session and deletes itself when done.
class SiteFetchRun : public QObject {
public:
    SiteFetchRun(std::map<QString, QString> headers, double timeout, std::function<void(MediaSiteFetched)> done)
        : headers(std::move(headers)), timeout(timeout), done(std::move(done)) {
        session.setCache(nullptr);
    }

    void start(const QUrl& url) {
        origin = url;
        send(url);
    }

private:
    void send(const QUrl& url) {
        current = url;
        QNetworkRequest request(url);
        // Qt must not follow redirects by itself, or the scheme check, the hop count and the
        // withholding of credentials would be bypassed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // With both cookie controls on manual, Qt neither adds cookies from its own jar nor stores
        // those received; what is sent is the caller's Cookie header.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Seconds become milliseconds, held between 1 and 3600000. The lower bound matters because
        // Qt takes 0 to mean no timeout. Each hop gets the full time again.
        request.setTransferTimeout(int(std::clamp(timeout, 0.001, 3600.0) * 1000));
        // Compared with the first address, not the previous hop, so a redirect that returns to the
        // original site gets the credentials again.
        const bool foreign = !sameOrigin(url, origin);
        for (const auto& [name, value] : headers) {
            const QString lower = name.toLower();
            // The caller's credentials are for the site it asked, not for wherever it sends us.
            if (foreign && (lower == QLatin1String("cookie") || lower == QLatin1String("authorization") ||
                            lower == QLatin1String("user-agent")))
                continue;
            request.setRawHeader(name.toUtf8(), value.toUtf8());
        }
        // Each hop starts with an empty body, so neither the final answer nor the size limit
        // includes bytes from a redirect.
        body.clear();
        reply = session.get(request);
        connect(reply, &QNetworkReply::readyRead, this, [this] { take(); });
        connect(reply, &QNetworkReply::finished, this, [this] { finished(); });
    }

    // Runs on each readyRead and once more at the end. Going over the limit fails the run at once,
    // which clears reply; a body of exactly the limit is accepted.
    void take() {
        if (!reply) return;
        body += reply->readAll();
        if (body.size() > NetworkSiteFetcher::maxBodyBytes) fail(QStringLiteral("the answer is too large"));
    }

    void finished() {
        if (!reply) return;
        take();
        // Taking the last bytes may have failed the run for size, and then the outcome has already
        // been delivered.
        if (!reply) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without an HTTP status no answer arrived, as with a refused connection, so the network
        // error is reported. An error status such as 404 is not a failure here and reaches the
        // caller as a response.
        if (!status.isValid()) return fail(reply->errorString());
        const int code = status.toInt();
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        // A 3xx answer without a target is delivered as an ordinary response.
        if (code >= 300 && code < 400 && !location.isEmpty()) {
            // A relative target is resolved against the address just fetched, not the first one.
            const QUrl next = current.resolved(location);
            if (!isWeb(next)) return fail(QStringLiteral("redirected away from the web"));
            // Exactly maxRedirects hops are followed; the next one fails the run.
            if (++redirects > NetworkSiteFetcher::maxRedirects) return fail(QStringLiteral("too many redirects"));
            reply->disconnect(this);
            reply->deleteLater();
            reply = nullptr;
            return send(next);
        }
        std::vector<std::pair<QString, QString>> pairs;
        for (const auto& [name, value] : reply->rawHeaderPairs())
            pairs.emplace_back(QString::fromLatin1(name), QString::fromUtf8(value));
        finish({MediaSiteResponse::make(code, pairs, std::move(body)), {}});
    }

    void fail(const QString& why) { finish({std::nullopt, why}); }

    // The signals are disconnected before abort, because abort emits finished and would re-enter
    // this code. Taking the callback out of done ensures it is called at most once. deleteLater
    // waits for the event loop, so the run still exists while the callback works.
    void finish(MediaSiteFetched outcome) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            reply = nullptr;
        }
        auto callback = std::exchange(done, nullptr);
        deleteLater();
        if (callback) callback(std::move(outcome));
    }

    QNetworkAccessManager session;
    std::map<QString, QString> headers;
    double timeout;
    std::function<void(MediaSiteFetched)> done;
    QPointer<QNetworkReply> reply;
    QUrl origin, current;
    QByteArray body;
    int redirects = 0;
};

}  // namespace

// The request's value replaces the fetcher's for a header of the same spelling. An address that
// isn't http or https is refused by calling done before this method returns, whereas a started run
// reports later, from the reply's signals.
void NetworkSiteFetcher::fetch(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done) {
    std::map<QString, QString> merged = headers;
    for (const auto& [name, value] : request.headers) merged[name] = value;
    if (!isWeb(request.url)) {
        done({std::nullopt, QStringLiteral("not a web address")});
        return;
    }
    // The run has no parent and nobody keeps the pointer; it deletes itself in finish, which needs
    // a running event loop.
    auto* run = new SiteFetchRun(std::move(merged), timeout, std::move(done));
    run->start(request.url);
}

}  // namespace lumora
