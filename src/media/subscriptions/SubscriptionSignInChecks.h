#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QUrl>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSignIn.h"
#include "media/sites/MediaSite.h"
#include "model/core/Date.h"

namespace lumora {

// What the sign-in checks need of a site tab's page. Reads answer later, on the main thread.
class SubscriptionSignInPage {
public:
    virtual ~SubscriptionSignInPage() = default;
    // Every cookie of the site's store.
    virtual void readCookies(std::function<void(std::vector<MediaSiteCookie>)> done) = 0;
    // The page's facts; none when it could not be read.
    virtual void readPage(std::function<void(std::optional<MediaPageInfo>)> done) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual std::optional<QUrl> currentURL() const = 0;
};

// Whether the operator is signed in on a tab's site, from its cookies or from the start page's
// Inertia object, and the sign-in page opened when nobody is. A stale answer never acts: every
// command and every other navigation cancels what is pending.
class SubscriptionSignInChecks {
public:
    SubscriptionSignInChecks(MediaSite site, SubscriptionSignInPage& page, std::function<Date()> now = &Date::now);
    ~SubscriptionSignInChecks();
    SubscriptionSignInChecks(const SubscriptionSignInChecks&) = delete;
    SubscriptionSignInChecks& operator=(const SubscriptionSignInChecks&) = delete;

    MediaSignInState state() const { return signIn; }
    // Told only when the state really changes.
    std::function<void()> changed;

    // Reads the cookies, then opens the start page or the sign-in page.
    void goHome();
    void cancel();
    // After sign-out: signed out (or unknown without a sign-in mark) and the sign-in page opened.
    void reloadSignedOut();

    // The page's main-frame navigations as they start, commit and end.
    void navigationStarted();
    void navigationCommitted() { provisional = false; }
    void navigationSucceeded();
    void navigationFailed();
    bool isProvisional() const { return provisional; }

    // Pending steps, for the tab's tests.
    bool isReadingCookies() const { return readingCookies; }
    bool isWatchingStartPage() const { return watched.has_value() || armed; }

private:
    void setState(MediaSignInState state);
    void checkStartPage();

    const MediaSite site;
    SubscriptionSignInPage& page;
    std::function<Date()> now;
    MediaSignInState signIn = MediaSignInState::unknown;
    // Answers hold this weakly: a check that outlives the tab does nothing.
    std::shared_ptr<SubscriptionSignInChecks*> self;
    quint64 generation = 0;
    bool readingCookies = false;
    bool armed = false;                // the next navigation to start is the watched start page
    std::optional<qint64> watched;     // its number
    qint64 navigationCount = 0;
    bool provisional = false;
};

}  // namespace lumora
