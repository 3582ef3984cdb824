#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "media/sites/MediaSiteFetching.h"

class QWebEnginePage;

namespace lumora {

class SubscriptionWebProfile;

// Reads a site with the tab's sign-in: an address of the page's own origin is fetched inside the
// page (in a script world of its own, its answer coming back over the page's web channel, which
// holds this object as `channelName`); any other, or
// when that fails, goes over the network with the cookies that apply and the page's user agent.
class SubscriptionPageFetcher : public QObject, public MediaSiteFetching {
    Q_OBJECT
public:
    SubscriptionPageFetcher(SubscriptionWebProfile& profile, QObject* parent = nullptr);
    ~SubscriptionPageFetcher() override;

    static constexpr const char* channelName = "lumoraFetcher";

    // The page to fetch in; the tab gives it the channel and the script that reach this object.
    void attach(QWebEnginePage* page);
    void fetch(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done) override;

    // How long an in-page fetch may take before the network route is tried.
    int inPageTimeoutMs = 20000;

    // Called by the page's script.
    Q_INVOKABLE void answer(int id, const QVariantMap& result);
    Q_INVOKABLE void fail(int id);

private:
    void direct(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done);
    void settle(int id, std::optional<MediaSiteResponse> response);

    SubscriptionWebProfile& profile;
    QPointer<QWebEnginePage> page;
    int nextID = 1;
    struct Waiting {
        MediaSiteRequest request;
        std::function<void(MediaSiteFetched)> done;
    };
    std::map<int, Waiting> waiting;
};

}  // namespace lumora
