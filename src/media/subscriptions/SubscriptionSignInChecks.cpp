/*
 * Settles a site tab's sign-in state in up to two stages and loads the page that follows from it.
 * goHome reads the cookies first; when they leave the state unknown, it arms the next navigation,
 * and once that start page has loaded, checkStartPage asks the page itself. Answers arrive later,
 * so each carries the generation it was asked under, and cancel makes it stale by raising that
 * number. Navigations must be reported start first, then success or failure, because the watched
 * load is recognised by its count.
 */
#include "media/subscriptions/SubscriptionSignInChecks.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSubscriptionSignIn, "lumora.media-providers.sign-in")

namespace lumora {

SubscriptionSignInChecks::SubscriptionSignInChecks(MediaSite site, SubscriptionSignInPage& page, std::function<Date()> now)
    : site(std::move(site)), page(page), now(std::move(now)), self(std::make_shared<SubscriptionSignInChecks*>(this)) {}

// Answers hold self weakly, so their lock fails once it is gone. Clearing the pointer also covers
// an answer that already holds the lock while this object is destroyed.
SubscriptionSignInChecks::~SubscriptionSignInChecks() { *self = nullptr; }

void SubscriptionSignInChecks::setState(MediaSignInState state) {
    if (signIn == state) return;
    // Stored before changed is called, so a listener that asks for state() gets the new value.
    signIn = state;
    if (changed) changed();
}

void SubscriptionSignInChecks::cancel() {
    // An answer asked for under generation 4 now finds 5 and returns without acting.
    ++generation;
    readingCookies = false;
    armed = false;
    watched.reset();
}

void SubscriptionSignInChecks::goHome() {
    cancel();
    if (!site.signIn) return page.load(site.startURL);
    // Until the cookies are read, the page keeps showing what it showed.
    readingCookies = true;
    page.readCookies([weak = std::weak_ptr(self), g = generation](std::vector<MediaSiteCookie> cookies) {
        const auto hold = weak.lock();
        SubscriptionSignInChecks* checks = hold ? *hold : nullptr;
        if (!checks || g != checks->generation) return;
        checks->readingCookies = false;
        const MediaSignIn mark = *checks->site.signIn;
        const MediaSignInState state = mark.state(cookies, checks->site, checks->now());
        checks->setState(state);
        if (state == MediaSignInState::signedOut) {
            qCInfo(lcSubscriptionSignIn, "%s: signed out by its cookies, opening its sign-in page",
                   qUtf8Printable(checks->site.name));
            return checks->page.load(mark.url);
        }
        // The cookies cannot tell: the start page's own object will.
        if (state == MediaSignInState::unknown) checks->armed = true;
        // Arming has to come before this load: navigationStarted takes the flag, and a navigation
        // that found it unset would cancel the check instead of being watched.
        checks->page.load(checks->site.startURL);
    });
}

void SubscriptionSignInChecks::reloadSignedOut() {
    // Done first, so a cookie answer asked for before the sign-out cannot set the state back.
    cancel();
    setState(site.signIn ? MediaSignInState::signedOut : MediaSignInState::unknown);
    page.load(site.signIn ? site.signIn->url : site.startURL);
}

void SubscriptionSignInChecks::navigationStarted() {
    provisional = true;
    ++navigationCount;
    // Taking the flag clears it, so one navigation is watched per arming. If this is number 7,
    // watched becomes 7; the next start makes the count 8 and reaches cancel, which forgets it.
    if (std::exchange(armed, false)) {
        watched = navigationCount;
        return;
    }
    // Any other navigation makes what is pending stale.
    cancel();
}

void SubscriptionSignInChecks::navigationSucceeded() {
    provisional = false;
    if (watched && *watched == navigationCount) {
        watched.reset();
        checkStartPage();
    }
}

void SubscriptionSignInChecks::navigationFailed() {
    provisional = false;
    // A failed start page is only forgotten: nothing follows from it.
    if (watched && *watched == navigationCount) watched.reset();
}

void SubscriptionSignInChecks::checkStartPage() {
    if (!site.signIn) return;
    // Kept to compare when the answer arrives, which catches an address that changed without a new
    // navigation being counted.
    const std::optional<QUrl> at = page.currentURL();
    page.readPage([weak = std::weak_ptr(self), g = generation, count = navigationCount, at](std::optional<MediaPageInfo> info) {
        const auto hold = weak.lock();
        SubscriptionSignInChecks* checks = hold ? *hold : nullptr;
        // The page read is no longer the start page that finished.
        if (!checks || g != checks->generation || count != checks->navigationCount || checks->provisional ||
            checks->page.currentURL() != at)
            return;
        const MediaSignIn mark = *checks->site.signIn;
        const MediaSignInState state = mark.state(info ? info->inertiaPage : std::nullopt);
        checks->setState(state);
        // If the start page already led to the sign-in page, only the state changes; loading it
        // again would gain nothing.
        if (state == MediaSignInState::signedOut && !mark.isSignInPage(at)) {
            qCInfo(lcSubscriptionSignIn, "%s: its start page says nobody's signed in, opening its sign-in page",
                   qUtf8Printable(checks->site.name));
            checks->page.load(mark.url);
        }
    });
}

}  // namespace lumora
