/*
 * Answers a site request by one of two routes and calls its callback with the outcome. fetch()
 * files the request under a number and runs a script in the page; answer(), fail(), the script's
 * return value and a timer all lead to settle(), where the first to arrive takes the entry and the
 * rest find nothing. An outcome without a response goes on to direct(), which sends the same
 * request over the network.
 */
#include "media/web/SubscriptionPageFetcher.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include "media/subscriptions/SubscriptionWebRules.h"
#include "media/web/SubscriptionWebProfile.h"

namespace lumora {

namespace {

// Starts the fetch and answers at once whether the bridge was there to take it.
QString pageFetchScript(int id) {
    return QStringLiteral(
               "(function (url, headers) {"
               " const bridge = window.__lumoraFetcher; if (!bridge) return false;"
               " (async function () {"
               "  try {"
               "   const r = await fetch(url, { headers: headers, credentials: 'include', redirect: 'follow' });"
               "   const h = {}; r.headers.forEach(function (v, k) { h[k] = v; });"
               "   bridge.answer(%1, { status: r.status, headers: h, body: await r.text() });"
               "  } catch (e) { bridge.fail(%1); }"
               " })();"
               " return true; })")
        .arg(id);
}

}  // namespace

SubscriptionPageFetcher::SubscriptionPageFetcher(SubscriptionWebProfile& profile, QObject* parent)
    : QObject(parent), profile(profile) {}

SubscriptionPageFetcher::~SubscriptionPageFetcher() {
    // Callers still waiting get an error instead of silence; the map is emptied before the first
    // callback runs.
    for (auto& [id, w] : std::exchange(waiting, {})) w.done({std::nullopt, QStringLiteral("The page went away.")});
}

void SubscriptionPageFetcher::attach(QWebEnginePage* p) { page = p; }

void SubscriptionPageFetcher::fetch(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done) {
    // Two addresses without a root would compare equal, so the page's root must exist before the
    // two are compared.
    const bool sameOrigin = page && !page->url().isEmpty() && rootURL(page->url()) && rootURL(page->url()) == rootURL(request.url);
    if (!sameOrigin) return direct(request, std::move(done));
    const int id = nextID++;
    // Filed before the script runs, so that its answer finds the entry.
    waiting[id] = {request, std::move(done)};
    const QString call = SubscriptionWebRules::scriptCall(pageFetchScript(id), request.url.toString(QUrl::FullyEncoded),
                                                          request.headers);
    QPointer<SubscriptionPageFetcher> self(this);
    // The script returns false when the bridge is absent, which sends the request to the network
    // at once instead of after the timeout.
    page->runJavaScript(call, QWebEngineScript::ApplicationWorld, [self, id](const QVariant& started) {
        if (self && !started.toBool()) self->settle(id, std::nullopt);
    });
    // The timer is not stopped by an earlier answer: ids are not reused, so it then finds no
    // entry.
    QTimer::singleShot(inPageTimeoutMs, this, [this, id] { settle(id, std::nullopt); });
}

void SubscriptionPageFetcher::answer(int id, const QVariantMap& result) {
    std::vector<std::pair<QString, QString>> headers;
    const QVariantMap h = result.value(QStringLiteral("headers")).toMap();
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it.value().typeId() == QMetaType::QString) headers.emplace_back(it.key(), it.value().toString());
    const QVariant status = result.value(QStringLiteral("status"));
    const QVariant body = result.value(QStringLiteral("body"));
    const QByteArray bytes = body.typeId() == QMetaType::QString ? body.toString().toUtf8() : QByteArray();
    // The limit counts UTF-8 bytes, not characters; a larger body is dropped and the network route
    // tried.
    if (bytes.size() > NetworkSiteFetcher::maxBodyBytes) return settle(id, std::nullopt);
    settle(id, MediaSiteResponse::make(status.canConvert<double>() ? qint64(status.toDouble()) : 0, headers, bytes));
}

void SubscriptionPageFetcher::fail(int id) { settle(id, std::nullopt); }

void SubscriptionPageFetcher::settle(int id, std::optional<MediaSiteResponse> response) {
    const auto it = waiting.find(id);
    if (it == waiting.end()) return;
    // Taken out before the callback runs, so a second outcome for this id does nothing.
    Waiting w = std::move(it->second);
    waiting.erase(it);
    if (response) return w.done({std::move(response), {}});
    // The in-page route never fails the fetch: the network one answers instead.
    direct(w.request, std::move(w.done));
}

void SubscriptionPageFetcher::direct(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done) {
    std::map<QString, QString> headers;
    if (auto cookie = SubscriptionWebRules::cookieHeader(profile.cookies(), request.url))
        headers[QStringLiteral("Cookie")] = QString::fromUtf8(*cookie);
    if (profile.profile()) headers[QStringLiteral("User-Agent")] = profile.profile()->httpUserAgent();
    // The callback holds the fetcher, which keeps it alive until the network answers.
    auto fetcher = std::make_shared<NetworkSiteFetcher>(std::move(headers), 20.0);
    fetcher->fetch(request, [fetcher, done = std::move(done)](MediaSiteFetched f) { done(std::move(f)); });
}

}  // namespace lumora
