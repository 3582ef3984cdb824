#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "media/sites/MediaSignIn.h"
#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/subscriptions/SubscriptionSignInChecks.h"

class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace lumora {

class SubscriptionPageBridge;
class SubscriptionPageFetcher;
class SubscriptionWebProfile;
class UptimeClock;

// The page dialogs of a site tab, shown by the window's views; page text arrives as plain text.
class SubscriptionPageDialogs {
public:
    virtual ~SubscriptionPageDialogs() = default;
    virtual void alert(const QString& message) = 0;
    virtual bool confirm(const QString& message) = 0;
    // The chosen files, none when the operator cancels.
    virtual QStringList chooseFiles(bool multiple, bool folders) = 0;
    // Asks before a page's pack download; page text shows as plain text.
    virtual bool confirmDownload(const QString& title, const QString& text) {
        (void)title;
        (void)text;
        return false;
    }
};

// A download of the web engine as the browser drives it. The operator's cancel pauses it: the
// paused request is the resume data.
class SubscriptionEngineDownload : public QObject, public SubscriptionWebDownload {
    Q_OBJECT
public:
    SubscriptionEngineDownload(QWebEngineDownloadRequest* request, std::optional<QUrl> first);
    std::optional<QUrl> originalURL() const override { return first; }
    void cancelKeepingResumeData(std::function<void(QByteArray)> done) override;
    void cancel() override;

    QPointer<QWebEngineDownloadRequest> request;
    const QByteArray token;
    bool paused = false;

private:
    std::optional<QUrl> first;
};

// One site's web tab on Qt WebEngine: its page on the site's own profile, the page state the
// window shows, navigation, sign-in checks, which answers become downloads, and the downloads.
class SubscriptionWebTab : public QObject, public SubscriptionTab {
    Q_OBJECT
public:
    SubscriptionWebTab(MediaSite site, SubscriptionWebProfile& profile, SubscriptionBrowser* browser,
                       const UptimeClock& clock, QObject* parent = nullptr);
    ~SubscriptionWebTab() override;

    // SubscriptionTab
    const MediaSite& site() const override { return tabSite; }
    void start() override { goHome(); }
    void stop() override { close(); }
    void reloadAfterSignOut() override { reloadSignedOut(); }
    std::optional<QUrl> committedURL() const override { return committed; }
    std::optional<QUrl> currentURL() const override;
    void startDownload(const QUrl& url, std::function<void(SubscriptionWebDownload*)> made) override;
    void resumeDownload(const QByteArray& data, std::function<void(SubscriptionWebDownload*)> made) override;
    void pageInfo(std::function<void(std::optional<MediaPageInfo>)> done) override;
    MediaSiteFetching& fetcher() override;

    QWebEnginePage* page() const { return webPage; }
    SubscriptionPageDialogs* dialogs = nullptr;

    // What the window shows; `changed` tells of a real change only.
    std::optional<QUrl> url() const { return shownURL; }
    const QString& title() const { return shownTitle; }
    bool canGoBack() const { return back; }
    bool canGoForward() const { return forward; }
    bool isLoading() const { return loading; }
    double progress() const { return loadProgress; }
    const std::optional<QString>& problem() const { return problemText; }
    // The last load never reached the site (no network, no answer): the window shows a page of
    // its own with the problem and Try Again, never the engine's error page.
    bool isUnreachable() const { return unreachable; }
    // The site holds a sign-in here: a signed-in check, or, for a site that marks none, a cookie.
    bool holdsSignIn() const { return signedInHere; }
    MediaSignInState signInState() const { return signIn.state(); }
    std::optional<QUrl> pageURL() const override { return committed ? committed : currentURL(); }
    std::optional<ZivEredidaPage> zivEredidaPage() const override { return shownPage; }
    std::optional<QString> pageDataNote() const override { return pageNote; }
    SubscriptionPageBridge* bridge() const { return pageBridge.get(); }

    void goHome();
    void open(const QString& typed);
    void goBack();
    void goForward();
    void stopOrReload();
    void close();
    void reloadSignedOut();
    // Loads again what could not be reached, or the start page.
    void tryAgain();

signals:
    void changed();

private:
    friend class SubscriptionWebPage;
    friend class SubscriptionWindowCatcher;
    class SignInPage;

    void makePage();
    void load(const QUrl& url);
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void urlDidChange();
    void readState();
    bool navigationRequested(const QUrl& url, int type, bool mainFrame);
    void downloadRequested(QWebEngineDownloadRequest* request);
    void watch(SubscriptionEngineDownload* download);
    void downloadShownMedia();
    void installBridge();
    void weighSignIn();
    void readPageSignIn();
    void readPageData(double delay);
    void takePageData(quint64 generation);
    template <class T>
    void assign(T& field, T value);
    void setProblem(std::optional<QString> text);

    const MediaSite tabSite;
    SubscriptionWebProfile& profile;
    QPointer<SubscriptionBrowser> browser;
    const UptimeClock& clock;
    QWebEnginePage* webPage = nullptr;
    std::unique_ptr<SubscriptionPageFetcher> siteFetcher;
    std::unique_ptr<SubscriptionPageBridge> pageBridge;

    std::optional<QUrl> shownURL;
    QString shownTitle;
    bool back = false;
    bool forward = false;
    bool loading = false;
    double loadProgress = 0;
    std::optional<QString> problemText;
    bool unreachable = false;
    std::optional<QUrl> unreachedURL;
    bool signedInHere = false;
    MediaSignInState pageSignIn = MediaSignInState::unknown;  // what the latest page's own object said

    std::optional<QUrl> committed;
    // The ZivEredida page object of the asset page on show; a newer reading cancels an older one.
    std::optional<ZivEredidaPage> shownPage;
    std::optional<QString> pageNote;
    quint64 pageDataGeneration = 0;
    std::unique_ptr<SubscriptionSignInPage> signInPage;
    SubscriptionSignInChecks signIn;
    struct FollowedLink {
        QUrl url;
        double at = 0;
    };
    std::optional<FollowedLink> lastDownloadLink;
    std::vector<QUrl> redirectChain;  // the main frame's last navigation, first address first
    std::deque<std::pair<QUrl, std::function<void(SubscriptionWebDownload*)>>> asked;
    std::vector<std::unique_ptr<SubscriptionEngineDownload>> engineDownloads;
};

}  // namespace lumora
