/*
 * Runs one site's tab on a web engine page: follows its navigation, judges whether the user is
 * signed in, reads data about the page shown and hands downloads to the browser's delegate. The
 * page's signals lead to loadingChanged(), urlDidChange() and readState(), which store what they
 * learn through assign(). The page is deleted and made again when the profile is replaced, so
 * webPage can be null between the two. Script results arrive later, so the methods that act on
 * them first check that the tab still exists. A download passes from downloadRequested() to
 * watch(), which reports its progress and end.
 */
#include "media/web/SubscriptionWebTab.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "dmx/Scheduler.h"
#include "dmx/UptimeClock.h"
#include "media/sites/MediaSiteFetching.h"
#include "media/subscriptions/SubscriptionDownloadDelegate.h"
#include "media/subscriptions/SubscriptionPageBridge.h"
#include "media/subscriptions/SubscriptionPageLogic.h"
#include "media/subscriptions/SubscriptionPageMessages.h"
#include "media/subscriptions/SubscriptionWebRules.h"
#include "media/web/SubscriptionPageEndpoint.h"
#include "media/web/SubscriptionPageFetcher.h"
#include "media/web/SubscriptionWebProfile.h"
#include "media/ziveredida/ZivEredida.h"

namespace lumora {

// The engine's page with the tab's decisions: which addresses it follows, new windows, dialogs.
class SubscriptionWebPage : public QWebEnginePage {
public:
    // The tab is the parent, but the page also uses the profile, so it must be deleted before the
    // profile goes; the tab does that on releasePages.
    SubscriptionWebPage(QWebEngineProfile* profile, SubscriptionWebTab& tab) : QWebEnginePage(profile, &tab), tab(tab) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return tab.navigationRequested(url, int(type), isMainFrame);
    }
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl&, const QString& message) override {
        if (tab.dialogs) tab.dialogs->alert(message);
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override {
        // Without dialogs the page's question is answered with no.
        return tab.dialogs && tab.dialogs->confirm(message);
    }
    QStringList chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList&) override {
        if (!tab.dialogs) return {};
        // The two flags tell the dialog whether several files or a whole folder may be chosen; an
        // empty list means that nothing was picked.
        return tab.dialogs->chooseFiles(mode == FileSelectOpenMultiple, mode == FileSelectUploadFolder);
    }

private:
    SubscriptionWebTab& tab;
};

// A page asked for a new window: its first address opens in the tab itself, and the window never
// shows.
class SubscriptionWindowCatcher : public QWebEnginePage {
public:
    SubscriptionWindowCatcher(QWebEngineProfile* profile, SubscriptionWebTab& tab) : QWebEnginePage(profile, &tab), tab(&tab) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame && tab && url.isValid() && !url.isEmpty()) tab->load(url);
        // Deletion waits for the event loop because the engine is still inside a call on this
        // object. Returning false keeps the address from loading here as well as in the tab.
        deleteLater();
        return false;
    }

private:
    QPointer<SubscriptionWebTab> tab;
};

QWebEnginePage* SubscriptionWebPage::createWindow(WebWindowType) {
    // The catcher uses the same profile as the page that asked, and the tab is its parent, so one
    // that is never given an address goes with the tab.
    return new SubscriptionWindowCatcher(profile(), tab);
}

// The token is a random id that stands in for resume data: the engine's request cannot be turned
// into bytes, so resumeDownload() finds the download by this id.
SubscriptionEngineDownload::SubscriptionEngineDownload(QWebEngineDownloadRequest* request, std::optional<QUrl> first)
    : request(request), token(QUuid::createUuid().toByteArray(QUuid::WithoutBraces)), first(std::move(first)) {}

// The data handed back works only while this object and its request exist, and not after a
// restart. If the request is already gone, the data is empty. The callback comes last, so it may
// resume at once and find the download paused.
void SubscriptionEngineDownload::cancelKeepingResumeData(std::function<void(QByteArray)> done) {
    if (!request) return done({});
    // A paused request goes on where it stopped, so the request itself is what resuming needs.
    paused = true;
    request->pause();
    done(token);
}

void SubscriptionEngineDownload::cancel() {
    // Clearing the flag makes resumeDownload() refuse the token from now on.
    paused = false;
    if (request) request->cancel();
}

namespace {

// Interrupted downloads end with a sentence a volunteer can act on.
QString interruptSentence(int reason, const QString& engineText) {
    using R = QWebEngineDownloadRequest;
    constexpr int serverContentLengthMismatch = 38;  // the engine's, not named in Qt's list
    switch (reason) {
    case R::NetworkFailed:
    case R::NetworkTimeout:
    case R::NetworkDisconnected:
    case R::ServerFailed:
    case R::NetworkServerDown:
    case R::ServerUnreachable:
    // A file that ends at another length than the server announced is told to the user as a lost
    // connection.
    case serverContentLengthMismatch:
        return QStringLiteral("The connection to the site was lost before the download finished.");
    case R::FileNoSpace:
        return QStringLiteral("The disk is full: the download couldn’t finish.");
    case R::FileAccessDenied:
        return QStringLiteral("The download folder can’t be written to.");
    case R::ServerUnauthorized:
    case R::ServerForbidden:
        return QStringLiteral("The site refused the download: are you still signed in?");
    default:
        return QStringLiteral("The download stopped: ") + engineText + QLatin1Char('.');
    }
}

}  // namespace

// The tab's page as the sign-in checks see it; the store's cookies answer on the next turn, as
// the engine's own store would.
class SubscriptionWebTab::SignInPage : public SubscriptionSignInPage {
public:
    explicit SignInPage(SubscriptionWebTab& tab) : tab(tab) {}
    void readCookies(std::function<void(std::vector<MediaSiteCookie>)> done) override {
        // The tab is the timer's context, so the call is dropped if the tab is destroyed first.
        // The cookies are read when the timer fires, not when it is set.
        QTimer::singleShot(0, &tab, [this, done = std::move(done)] { done(tab.profile.signInCookies()); });
    }
    // With no page the callback is not called at all, unlike in pageInfo(), which answers with
    // nothing.
    void readPage(std::function<void(std::optional<MediaPageInfo>)> done) override {
        if (!tab.webPage) return;  // no page: nothing to judge
        tab.pageInfo(std::move(done));
    }
    void load(const QUrl& url) override { tab.load(url); }
    std::optional<QUrl> currentURL() const override { return tab.currentURL(); }

private:
    SubscriptionWebTab& tab;
};

SubscriptionWebTab::SubscriptionWebTab(MediaSite site, SubscriptionWebProfile& profile, SubscriptionBrowser* browser,
                                       const UptimeClock& clock, QObject* parent)
    : QObject(parent),
      tabSite(std::move(site)),
      profile(profile),
      browser(browser),
      clock(clock),
      siteFetcher(std::make_unique<SubscriptionPageFetcher>(profile, this)),
      pageBridge(std::make_unique<SubscriptionPageBridge>(tabSite)),
      signInPage(std::make_unique<SignInPage>(*this)),
      signIn(tabSite, *signInPage) {
    signIn.changed = [this] {
        weighSignIn();
        emit changed();
    };
    connect(&profile, &SubscriptionWebProfile::releasePages, this, [this] {
        // The profile is destroyed right after this signal, so the page is deleted here and now,
        // not with deleteLater(). The member is null before the deletion starts, so code that runs
        // meanwhile sees no page.
        delete std::exchange(webPage, nullptr);
    });
    connect(&profile, &SubscriptionWebProfile::replaced, this, [this] {
        // makePage() does nothing while a page stands, so it relies on releasePages having come
        // first.
        makePage();
        emit changed();
    });
    connect(&profile, &SubscriptionWebProfile::cookiesChanged, this, [this] { weighSignIn(); });
    connect(&profile, &SubscriptionWebProfile::downloadRequested, this, &SubscriptionWebTab::downloadRequested);
    pageBridge->confirm = [this](const QString& title, const QString& text) {
        // Without dialogs nobody can agree, so the answer is no.
        return dialogs && dialogs->confirmDownload(title, text);
    };
    pageBridge->deliver = [this](const QString& json) {
        if (!webPage) return;
        // The text goes in as a string literal: nothing in it can become script.
        webPage->runJavaScript(QStringLiteral("(function (json) { const m = window.__orvaneMedia; "
                                              "if (m) { m.receive(JSON.parse(json)); } return !!m; })(") +
                                   SubscriptionPageText::scriptLiteral(json) + QStringLiteral(");"),
                               QWebEngineScript::ApplicationWorld);
    };
    makePage();
    // The profile read its stored cookies before this tab was listening, so the first weighing
    // cannot wait for cookiesChanged.
    weighSignIn();
    pageBridge->attach(this, browser);
    // Connected last, so the changes made while the tab is being built do not reach the bridge.
    connect(this, &SubscriptionWebTab::changed, pageBridge.get(), &SubscriptionPageBridge::tabChanged);
}

// The page holds a reference to the tab and calls into it. Left to the QObject parent, it would be
// deleted only after the tab's own members were gone, so it is deleted here.
SubscriptionWebTab::~SubscriptionWebTab() {
    pageBridge->detach();
    delete std::exchange(webPage, nullptr);
}

void SubscriptionWebTab::installBridge() {
    // A page has one web channel, and one channel client on its transport: the fetcher and the
    // page scripts' endpoint share both. They live in a world of their own, in the main frame only:
    // the page's own scripts and its frames cannot reach them.
    const std::optional<QString> glue = SubscriptionPageBridge::scriptResource(QStringLiteral("media-page-channel"));
    QFile channelLibrary(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // Without the glue or the channel library the page gets no channel and no page script, and
    // isInstalled is not set here.
    if (!glue || !channelLibrary.open(QIODevice::ReadOnly)) return;
    // The channel is the page's child and goes with it, while the fetcher belongs to the tab and
    // is registered again on the next page's channel.
    auto* webChannel = new QWebChannel(webPage);
    webChannel->registerObject(QLatin1String(SubscriptionPageFetcher::channelName), siteFetcher.get());
    QWebEngineScript boot;
    boot.setName(QStringLiteral("lumora-channel"));
    // The channel script runs at document creation and the site's script at document ready, so the
    // channel code has run before the site's script starts.
    boot.setInjectionPoint(QWebEngineScript::DocumentCreation);
    boot.setWorldId(QWebEngineScript::ApplicationWorld);
    boot.setRunsOnSubFrames(false);
    boot.setSourceCode(QString::fromUtf8(channelLibrary.readAll()) + QLatin1Char('\n') + *glue);
    webPage->scripts().insert(boot);

    if (const std::optional<QString> script = SubscriptionPageBridge::pageScript(tabSite)) {
        QWebEngineScript user;
        user.setName(QStringLiteral("orvane-media"));
        user.setInjectionPoint(QWebEngineScript::DocumentReady);
        user.setWorldId(QWebEngineScript::ApplicationWorld);
        user.setRunsOnSubFrames(false);
        user.setSourceCode(*script);
        webPage->scripts().insert(user);
        // The endpoint is the channel's child, so it cannot outlive the page. The address passed
        // on is the one the page has when the message arrives, not when the bridge was installed.
        webChannel->registerObject(QStringLiteral("orvaneMedia"), new SubscriptionPageEndpoint([this](const QVariant& body) {
            pageBridge->didReceive(body, true, webPage ? std::optional(webPage->url()) : std::nullopt);
        }, webChannel));
        pageBridge->isInstalled = true;
    }
    // Set after both objects are registered, so a client that connects finds them in its first
    // list.
    webPage->setWebChannel(webChannel, QWebEngineScript::ApplicationWorld);
}

// Emits changed only when the value differs, and after it is stored. Each call emits on its own,
// so a listener can run between two assignments in a row and see one field new and the next still
// old.
template <class T>
void SubscriptionWebTab::assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    emit changed();
}

void SubscriptionWebTab::makePage() {
    if (webPage) return;
    webPage = new SubscriptionWebPage(profile.profile(), *this);
    siteFetcher->attach(webPage);
    webPage->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    webPage->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
    connect(webPage, &QWebEnginePage::loadingChanged, this, &SubscriptionWebTab::loadingChanged);
    connect(webPage, &QWebEnginePage::urlChanged, this, [this] { urlDidChange(); });
    connect(webPage, &QWebEnginePage::titleChanged, this, [this] { readState(); });
    // The engine counts from 0 to 100 and the field holds a fraction: 35 becomes 0.35.
    connect(webPage, &QWebEnginePage::loadProgress, this, [this](int percent) { assign(loadProgress, percent / 100.0); });
    connect(webPage, &QWebEnginePage::loadStarted, this, [this] { readState(); });
    connect(webPage, &QWebEnginePage::loadFinished, this, [this] { readState(); });
    // Nothing has been loaded yet, so the scripts are in place for the page's first document.
    installBridge();
}

MediaSiteFetching& SubscriptionWebTab::fetcher() { return *siteFetcher; }

std::optional<QUrl> SubscriptionWebTab::currentURL() const {
    // A page that has not loaded anything has an empty address, which is reported as none.
    if (!webPage || webPage->url().isEmpty()) return std::nullopt;
    return webPage->url();
}

void SubscriptionWebTab::readState() {
    if (!webPage) return;
    const QString t = webPage->title();
    // The engine names an untitled page by its address: that is no title.
    assign(shownTitle, t == webPage->url().toString() || t == webPage->url().toDisplayString() ? QString() : t);
    assign(back, webPage->history()->canGoBack());
    assign(forward, webPage->history()->canGoForward());
}

void SubscriptionWebTab::load(const QUrl& url) {
    if (!webPage) return;
    webPage->load(url);
}

void SubscriptionWebTab::goHome() {
    setProblem(std::nullopt);
    signIn.goHome();
}

void SubscriptionWebTab::open(const QString& typed) {
    // An entry that gives no address leaves everything as it was, including a sign-in check under
    // way. Only a usable one cancels the check and clears the problem.
    const auto url = SubscriptionWebRules::typedAddress(typed, tabSite.startURL);
    if (!url) return;
    signIn.cancel();
    setProblem(std::nullopt);
    load(*url);
}

void SubscriptionWebTab::goBack() {
    signIn.cancel();
    if (webPage) webPage->triggerAction(QWebEnginePage::Back);
}

void SubscriptionWebTab::goForward() {
    signIn.cancel();
    if (webPage) webPage->triggerAction(QWebEnginePage::Forward);
}

void SubscriptionWebTab::stopOrReload() {
    signIn.cancel();
    if (webPage) webPage->triggerAction(loading ? QWebEnginePage::Stop : QWebEnginePage::Reload);
}

void SubscriptionWebTab::close() {
    signIn.cancel();
    // Page reads still under way carry an older number and end without publishing. The page itself
    // is stopped but kept.
    ++pageDataGeneration;
    pageBridge->detach();
    if (webPage) webPage->triggerAction(QWebEnginePage::Stop);
}

void SubscriptionWebTab::reloadSignedOut() {
    // What the last page said outweighs the sign-in state in weighSignIn(), so it is forgotten
    // before the reload.
    pageSignIn = MediaSignInState::unknown;
    setProblem(std::nullopt);
    signIn.reloadSignedOut();
}

void SubscriptionWebTab::setProblem(std::optional<QString> text) {
    // Clearing the text also clears the unreachable flag, but setting a text does not raise it:
    // loadingChanged() does that itself afterwards.
    if (!text) assign(unreachable, false);
    assign(problemText, std::move(text));
}

void SubscriptionWebTab::tryAgain() {
    const std::optional<QUrl> again = unreachedURL;
    setProblem(std::nullopt);
    // With no unreached address on record, trying again means going to the start page.
    if (!again) return goHome();
    signIn.cancel();
    load(*again);
}

// Decides signedInHere in one of three ways. A site without sign-in rules counts as signed in once
// the profile holds a cookie, and a site judged by cookies asks its rule with the current time.
// For the rest the page's own object comes first: if it said something other than signed in, the
// answer is no even when signIn.state() says signedIn, which counts only while pageSignIn is
// unknown.
void SubscriptionWebTab::weighSignIn() {
    bool holds = false;
    if (!tabSite.signIn) {
        holds = !profile.cookies().empty();
    } else if (!tabSite.signIn->sign.isInertiaUser()) {
        holds = tabSite.signIn->state(profile.signInCookies(), tabSite, Date::now()) == MediaSignInState::signedIn;
    } else {
        // A page's own object tells, the latest one first: a sign-in made on a form counts at once.
        holds = pageSignIn == MediaSignInState::signedIn ||
                (pageSignIn == MediaSignInState::unknown && signIn.state() == MediaSignInState::signedIn);
    }
    assign(signedInHere, holds);
}

void SubscriptionWebTab::readPageSignIn() {
    if (!tabSite.signIn || !tabSite.signIn->sign.isInertiaUser()) return;
    pageInfo([self = QPointer<SubscriptionWebTab>(this)](std::optional<MediaPageInfo> info) {
        if (!self || !info || !info->inertiaPage) return;
        const MediaSignInState said = self->tabSite.signIn->state(info->inertiaPage);
        // An unknown answer leaves the last clear one in force, so a page whose object tells
        // nothing does not sign the user out here.
        if (said == MediaSignInState::unknown) return;
        self->pageSignIn = said;
        self->weighSignIn();
    });
}

void SubscriptionWebTab::loadingChanged(const QWebEngineLoadingInfo& info) {
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        signIn.navigationStarted();
        // Only the flag is cleared when a load starts; the problem's text stays until a load
        // succeeds or something else clears it.
        assign(unreachable, false);
        assign(loading, true);
        assign(loadProgress, 0.0);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        // Recording the address keeps a later urlDidChange() for the same address from treating
        // this load as a move within a single-page site.
        if (!committed || *committed != info.url()) committed = info.url();
        setProblem(std::nullopt);
        assign(loading, false);
        assign(loadProgress, 1.0);
        readState();
        signIn.navigationSucceeded();
        readPageSignIn();
        readPageData(0);
        downloadShownMedia();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A stopped load ends the same way as a failed one, but the status test below keeps it
        // from showing a problem.
        signIn.navigationFailed();
        assign(loading, false);
        readState();
        // The site's own error pages show themselves; only failures to reach it need a line.
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
            info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            // Failures to reach the site are tried first, because they also record the address for
            // tryAgain() and raise the flag. A code that neither rule has a text for leaves the
            // problem as it was.
            if (auto away = SubscriptionWebRules::unreachable(info.errorCode(), tabSite.name)) {
                unreachedURL = info.url();
                setProblem(away);
                assign(unreachable, true);
            } else if (auto text = SubscriptionWebRules::loadProblem(info.errorCode(), info.errorString())) {
                setProblem(text);
            }
        }
        return;
    }
}

void SubscriptionWebTab::urlDidChange() {
    assign(shownURL, currentURL());
    readState();
    if (signIn.isProvisional()) {
        // The address of a navigation under way shows when it commits.
        signIn.navigationCommitted();
        committed = currentURL();
        // A download link followed before this page was committed no longer says anything about a
        // download started from it.
        lastDownloadLink.reset();
        return;
    }
    const std::optional<QUrl> now = currentURL();
    // The engine can report an address that is already recorded, for example after a finished
    // load; there is nothing new to read then.
    if (now == committed) return;
    committed = now;
    // A single-page site moved on without a navigation: read once the address settles.
    readPageData(0.35);
}

void SubscriptionWebTab::readPageData(double delay) {
    // Each call makes the earlier ones stale, even when the page has no data to read. If the
    // address changes twice within 0.35 seconds, the reads get numbers 5 and 6, say; the first one
    // wakes, finds 6 and stops.
    const quint64 generation = ++pageDataGeneration;
    if (tabSite.kind != MediaSite::Kind::zivEredida || !ZivEredida::assetID(pageURL())) {
        assign(shownPage, std::optional<ZivEredidaPage>());
        return;
    }
    if (delay <= 0) return takePageData(generation);
    const auto later = [self = QPointer<SubscriptionWebTab>(this), generation] {
        if (self) self->takePageData(generation);
    };
    // The browser's scheduler is preferred when there is one. The timer takes milliseconds, so
    // 0.35 seconds becomes 350.
    if (browser && browser->runtime.scheduler)
        browser->runtime.scheduler->after(delay, later);
    else
        QTimer::singleShot(int(delay * 1000), this, later);
}

void SubscriptionWebTab::takePageData(quint64 generation) {
    if (generation != pageDataGeneration) return;
    pageInfo([this, self = QPointer<SubscriptionWebTab>(this), generation](std::optional<MediaPageInfo> info) {
        // Checked again because the script answers later, and the tab may have moved on or gone in
        // the meantime.
        if (!self || generation != pageDataGeneration) return;
        std::optional<ZivEredidaPage> page;
        if (info && info->inertiaPage) page = ZivEredida::pageFromJsonText(*info->inertiaPage);
        const std::optional<QString> assetID = ZivEredida::assetID(pageURL());
        // The note is made from the page object as it was read, before an object of another asset
        // is dropped below.
        pageNote = SubscriptionPageLogic::noteForPageData(info, page, assetID);
        // A page object of another asset (a stale history state) never stands for this one.
        if (!SubscriptionPageLogic::mayPublish(page, assetID)) page.reset();
        assign(shownPage, std::move(page));
    });
}

bool SubscriptionWebTab::navigationRequested(const QUrl& url, int type, bool mainFrame) {
    if (!mainFrame) return true;
    // Collects the addresses one navigation passes through, for the download it may become. A link
    // to A that redirects to B and then C gives A, B, C; a new navigation to D starts again with D
    // alone. Frames have already returned above and do not touch the list.
    if (type == QWebEnginePage::NavigationTypeRedirect)
        redirectChain.push_back(url);
    else
        redirectChain = {url};
    // The time comes from the uptime clock, so changing the computer's date does not alter the
    // link's age when downloadRequested() weighs it.
    if (tabSite.kind == MediaSite::Kind::zivEredida && ZivEredida::downloadIDs(url))
        lastDownloadLink = FollowedLink{url, clock.uptime()};
    return true;
}

void SubscriptionWebTab::startDownload(const QUrl& url, std::function<void(SubscriptionWebDownload*)> made) {
    if (!webPage) return made(nullptr);
    // Queued before the engine is asked, because downloadRequested() gives the oldest entry to the
    // next new download.
    asked.emplace_back(url, std::move(made));
    webPage->download(url);
}

void SubscriptionWebTab::resumeDownload(const QByteArray& data, std::function<void(SubscriptionWebDownload*)> made) {
    for (const auto& d : engineDownloads)
        if (d->token == data && d->paused && d->request) {
            // Cleared first, so the same token cannot resume twice. The caller gets the download
            // before the request goes on, and so knows it when progress is reported.
            d->paused = false;
            made(d.get());
            d->request->resume();
            return;
        }
    made(nullptr);
}

void SubscriptionWebTab::pageInfo(std::function<void(std::optional<MediaPageInfo>)> done) {
    if (!webPage) return done(std::nullopt);
    webPage->runJavaScript(MediaPageInfo::pageInfoScript(), [done = std::move(done)](const QVariant& result) {
        // A script that gives no value is reported as no information, not as an empty page.
        if (!result.isValid() || result.isNull()) return done(std::nullopt);
        done(MediaPageInfo::fromScriptResult(result));
    });
}

void SubscriptionWebTab::downloadShownMedia() {
    // The engine shows a main-frame video itself; media files are downloads here.
    if (!webPage) return;
    const QUrl shown = webPage->url();
    webPage->runJavaScript(QStringLiteral("document.contentType"),
                           [this, self = QPointer<SubscriptionWebTab>(this), shown](const QVariant& type) {
        // The content type belongs to the address noted when the script was sent; if the page has
        // moved on since, it would be applied to the wrong one.
        if (!self || !webPage || webPage->url() != shown) return;
        const SubscriptionWebRules::Answer answer{shown, std::nullopt, type.toString(), true, true};
        if (SubscriptionWebRules::answerPolicy(answer, tabSite.kind) != SubscriptionWebRules::AnswerPolicy::download) return;
        // Going back keeps the tab from staying on the bare media file. The address was noted
        // earlier, so the download does not depend on what the page shows by then.
        if (webPage->history()->canGoBack()) webPage->triggerAction(QWebEnginePage::Back);
        webPage->download(shown);
    });
}

void SubscriptionWebTab::downloadRequested(QWebEngineDownloadRequest* request) {
    // The profile is this site's alone, so every download on it is this tab's. (A download the tab
    // asked for itself has no page: the engine's `page()` must not be asked.)
    if (!webPage || request->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    // The engine asks again for a download it goes on with after a broken connection: the same
    // download, written where it was.
    for (const auto& d : engineDownloads)
        if (d->request && d->request != request && d->request->id() == request->id()) {
            // The new request takes over the old one's place on disk and its entry in the list.
            // The delegate is not asked again, so the record and the destination stay the same,
            // and watch() connects the new request's signals.
            request->setDownloadDirectory(d->request->downloadDirectory());
            request->setDownloadFileName(d->request->downloadFileName());
            d->request = request;
            watch(d.get());
            request->accept();
            return;
        }
    // A navigation that turns into a download shows no new address, so urlDidChange() would not
    // tell the sign-in logic that it is over.
    signIn.navigationCommitted();
    std::function<void(SubscriptionWebDownload*)> made;
    std::optional<QUrl> first;
    // The first address is the one the download started from: the one the tab asked for, else the
    // start of the redirects, else the request's own.
    if (!asked.empty()) {
        first = asked.front().first;
        made = std::move(asked.front().second);
        asked.pop_front();
    } else if (!redirectChain.empty()) {
        first = redirectChain.front();
    } else {
        first = request->url();
    }
    // The delegate and the signal handlers keep the plain pointer taken below, so the entry must
    // stay in the list as long as they may use it.
    engineDownloads.push_back(std::make_unique<SubscriptionEngineDownload>(request, first));
    SubscriptionEngineDownload* download = engineDownloads.back().get();
    if (!browser) {
        request->cancel();
        return;
    }
    std::shared_ptr<SubscriptionDownload> record;
    // For a download the tab asked for, the caller's callback runs first and the record is looked
    // up afterwards. One the page started is registered with the browser here.
    if (made) {
        made(download);
        record = browser->delegate().record(download);
    } else {
        record = browser->registerDownload(download, *this);
        if (record && lastDownloadLink)
            record->context.downloadURL = SubscriptionWebRules::downloadAddress(
                record->context.downloadURL, lastDownloadLink->url, lastDownloadLink->at, clock.uptime());
        // Starts at 1 because the first address was already given to the download when it was
        // made: for A, B, C only B and C are reported.
        for (size_t i = 1; i < redirectChain.size(); ++i) browser->delegate().willRedirect(download, redirectChain[i]);
    }
    // Cleared before the checks that may cancel, so the next download does not inherit this one's
    // link or redirects.
    lastDownloadLink.reset();
    redirectChain.clear();
    if (!record) {
        request->cancel();
        return;
    }
    browser->delegate().willRedirect(download, request->url());
    const SubscriptionDownloadResponse response{
        request->suggestedFileName(),
        request->mimeType().isEmpty() ? std::nullopt : std::optional<QString>(request->mimeType()), request->url(),
        request->totalBytes()};
    const auto staging = browser->delegate().decideDestination(download, response);
    // No destination means the download is not to be kept, so it is cancelled before the engine is
    // told to accept it.
    if (!staging) {
        request->cancel();
        return;
    }
    // The engine writes exactly where staging says: the header's name never reaches the disk.
    const QFileInfo where(*staging);
    request->setDownloadDirectory(where.absolutePath());
    request->setDownloadFileName(where.fileName());
    // Connected before accepting, so that no progress or end of the download is missed.
    watch(download);
    request->accept();
}

void SubscriptionWebTab::watch(SubscriptionEngineDownload* download) {
    QWebEngineDownloadRequest* request = download->request;
    // The handlers read the request from the download each time, since downloadRequested() may
    // have put another in its place after a broken connection.
    const auto progress = [this, download] {
        if (browser && download->request)
            browser->delegate().progress(download, download->request->receivedBytes(), download->request->totalBytes());
    };
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, progress);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this, download](QWebEngineDownloadRequest::DownloadState state) {
        if (!browser || !download->request) return;
        using S = QWebEngineDownloadRequest;
        if (state == S::DownloadCompleted) {
            // The last byte counts are reported before the finish, so the delegate has the final
            // numbers when it handles the end.
            browser->delegate().progress(download, download->request->receivedBytes(), download->request->totalBytes());
            browser->delegate().didFinish(download);
        } else if (state == S::DownloadCancelled) {
            // A cancelled download is marked by its own code and carries no sentence, while an
            // interrupted one passes on the engine's reason and a text for the user.
            browser->delegate().didFail(download, SubscriptionDownloadDelegate::cancelledCode, QString(), std::nullopt);
        } else if (state == S::DownloadInterrupted) {
            browser->delegate().didFail(download, int(download->request->interruptReason()),
                                        interruptSentence(int(download->request->interruptReason()),
                                                          download->request->interruptReasonString()),
                                        std::nullopt);
        }
    });
}

}  // namespace lumora
