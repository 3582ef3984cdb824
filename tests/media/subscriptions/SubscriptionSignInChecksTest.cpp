// Sign-in checks of a site tab over a page of the test's own: its cookie and page reads answer
// when the test says, and the wall clock moves by hand.
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QUrl>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSignIn.h"
#include "media/sites/MediaSite.h"
#include "media/subscriptions/SubscriptionSignInChecks.h"
#include "model/core/Date.h"

namespace lumora::signinchecks {

// Holds each read until the test answers it; records every load.
class HeldPage : public SubscriptionSignInPage {
public:
    // Just the latest read is held: a second one would replace the first callback unanswered.
    void readCookies(std::function<void(std::vector<MediaSiteCookie>)> done) override { cookieRead = std::move(done); }
    void readPage(std::function<void(std::optional<MediaPageInfo>)> done) override { pageRead = std::move(done); }
    // Records the address and nothing more: at stays as it was, so a test decides whether and
    // where a load arrives.
    void load(const QUrl& url) override { loads.push_back(url); }
    std::optional<QUrl> currentURL() const override { return at; }

    void answerCookies(std::vector<MediaSiteCookie> cookies) {
        ASSERT_TRUE(cookieRead) << "no cookie read asked for";
        // The slot is emptied before the callback runs, so a read that the callback asks for in
        // turn isn't wiped out, and an empty slot afterwards means that no read is pending.
        std::exchange(cookieRead, nullptr)(std::move(cookies));
    }
    void answerPage(std::optional<QString> inertia) {
        ASSERT_TRUE(pageRead) << "no page read asked for";
        std::optional<MediaPageInfo> info;
        if (inertia) info = MediaPageInfo{.inertiaPage = inertia};
        std::exchange(pageRead, nullptr)(info);
    }

    std::function<void(std::vector<MediaSiteCookie>)> cookieRead;
    std::function<void(std::optional<MediaPageInfo>)> pageRead;
    std::vector<QUrl> loads;
    std::optional<QUrl> at;
};

const QUrl start("https://media.example.org/");
const QUrl signInPage("https://media.example.org/login");

// Without a sign the site gets no sign-in mark at all, and so no sign-in page address either.
MediaSite siteWith(std::optional<MediaSignIn::Sign> sign) {
    std::optional<MediaSignIn> mark;
    if (sign) mark = MediaSignIn{signInPage, *sign};
    return MediaSite::make(QStringLiteral("example"), QStringLiteral("Example"), MediaSite::Kind::custom, start,
                           QStringList{QStringLiteral("media.example.org")}, mark);
}

// The instant at which a Rig's clock starts and from which cookie lifetimes are counted, which
// keeps expiry independent of the real time.
const Date noon = Date::fromUnix(1'800'000'000);

// A tab's checks with its page and a clock at noon.
struct Rig {
    // Both lambdas hold this, so a Rig must stay where it was built: a copy would still read the
    // clock and count in the old object.
    explicit Rig(std::optional<MediaSignIn::Sign> sign) : checks(siteWith(sign), page, [this] { return clock; }) {
        checks.changed = [this] { ++told; };
    }
    // The page's navigation to `url` started, committed and finished.
    void navigate(const QUrl& url, bool succeeds = true) {
        // The address changes between start and commit, so the checks still see the old page when
        // the navigation starts and the new one from the commit on.
        checks.navigationStarted();
        page.at = url;
        checks.navigationCommitted();
        if (succeeds)
            checks.navigationSucceeded();
        else
            checks.navigationFailed();
    }
    // page and clock stand before checks because checks is built with them; they are also
    // destroyed after it.
    HeldPage page;
    Date clock = noon;
    SubscriptionSignInChecks checks;
    int told = 0;
};

// expiresIn counts seconds from noon: 60 lives for a minute, -0.5 ran out half a second ago, and
// no value makes a session cookie without an end.
MediaSiteCookie cookie(const char* name, const char* domain, std::optional<double> expiresIn = std::nullopt) {
    std::optional<Date> expires;
    if (expiresIn) expires = Date{noon.seconds + *expiresIn};
    return {QString::fromUtf8(name), QString::fromUtf8(domain), expires};
}

// With no mark there is nothing to look for: goHome loads the start page at once and reads neither
// cookies nor page. reloadSignedOut also goes to the start page and has no change of state to
// report.
TEST(SubscriptionSignInChecks, ASiteWithoutAMarkGoesStraightHomeAndStaysUnknown) {
    Rig rig(std::nullopt);
    rig.checks.goHome();
    EXPECT_FALSE(rig.page.cookieRead);
    EXPECT_EQ(rig.page.loads, std::vector<QUrl>{start});
    rig.navigate(start);
    EXPECT_FALSE(rig.page.pageRead);
    EXPECT_EQ(rig.checks.state(), MediaSignInState::unknown);

    rig.checks.reloadSignedOut();
    EXPECT_EQ(rig.checks.state(), MediaSignInState::unknown);
    EXPECT_EQ(rig.page.loads.back(), start);
    EXPECT_EQ(rig.told, 0);
}

// goHome asks for the cookies and loads a page once they arrive. A cookie mark settles the state
// right then. For the Inertia mark the cookies can settle only signed out, when none of the site's
// is live; with a live one the state stays unknown and the start page is watched for the answer.
TEST(SubscriptionSignInChecks, TheCookiesDecideWhereTheTabGoes) {
    const auto prefix = MediaSignIn::Sign::cookie(QStringLiteral("remember_web_"));
    const auto inertia = MediaSignIn::Sign::inertiaUser();
    struct Case {
        const char* what;
        MediaSignIn::Sign sign;
        std::vector<MediaSiteCookie> cookies;
        MediaSignInState state;
        QUrl opens;
        bool watchesStartPage;
    };
    // The mark's text is a prefix, so remember_web_59ba fits remember_web_. The domain may have a
    // leading dot or be a subdomain of the site's host. The last two rows differ only in expiry:
    // at -10 the cookie is dead and the sign-in page opens, at 10 it is live and the start page
    // opens.
    const std::vector<Case> cases = {
        {"a live sign-in cookie", prefix, {cookie("remember_web_59ba", "media.example.org", 3600)},
         MediaSignInState::signedIn, start, false},
        {"a session sign-in cookie without expiry", prefix, {cookie("remember_web_59ba", ".media.example.org")},
         MediaSignInState::signedIn, start, false},
        {"the sign-in cookie of a subdomain", prefix, {cookie("remember_web_1", "cdn.media.example.org", 60)},
         MediaSignInState::signedIn, start, false},
        {"the sign-in cookie expired a moment ago", prefix, {cookie("remember_web_59ba", "media.example.org", -0.5)},
         MediaSignInState::signedOut, signInPage, false},
        {"a sign-in cookie of another site", prefix, {cookie("remember_web_59ba", "example.net", 3600)},
         MediaSignInState::signedOut, signInPage, false},
        {"only other cookies of the site", prefix, {cookie("XSRF-TOKEN", "media.example.org", 3600)},
         MediaSignInState::signedOut, signInPage, false},
        {"an Inertia site without a live cookie", inertia, {cookie("session", "media.example.org", -10)},
         MediaSignInState::signedOut, signInPage, false},
        {"an Inertia site with a live cookie", inertia, {cookie("session", "media.example.org", 10)},
         MediaSignInState::unknown, start, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.sign);
        rig.checks.goHome();
        // Nothing moves until the cookies are read.
        EXPECT_TRUE(rig.page.loads.empty());
        EXPECT_TRUE(rig.checks.isReadingCookies());
        rig.page.answerCookies(c.cookies);
        EXPECT_EQ(rig.checks.state(), c.state);
        EXPECT_EQ(rig.page.loads, std::vector<QUrl>{c.opens});
        // The recorded load starts no navigation by itself, so the test reports the start before
        // it asks whether this page is watched.
        rig.checks.navigationStarted();
        EXPECT_EQ(rig.checks.isWatchingStartPage(), c.watchesStartPage);
    }
}

// Runs the second stage, where the finished start page is read and its JSON judged. With a props
// object, a user that is false, null or absent means signed out and opens the sign-in page as a
// second load, while an object or true means signed in. Without readable props nothing is
// concluded and nothing more is opened.
TEST(SubscriptionSignInChecks, TheStartPageObjectTellsWhenTheCookiesCannot) {
    struct Case {
        const char* what;
        std::optional<QString> inertia;
        MediaSignInState state;
        bool opensSignIn;
    };
    const std::vector<Case> cases = {
        {"no user", R"({"props":{"auth":{"user":null}}})", MediaSignInState::signedOut, true},
        {"user false", R"({"props":{"auth":{"user":false}}})", MediaSignInState::signedOut, true},
        {"no auth", R"({"props":{}})", MediaSignInState::signedOut, true},
        {"auth not an object", R"({"props":{"auth":"yes"}})", MediaSignInState::signedOut, true},
        {"a user object", R"({"props":{"auth":{"user":{"id":7}}}})", MediaSignInState::signedIn, false},
        {"user true", R"({"props":{"auth":{"user":true}}})", MediaSignInState::signedIn, false},
        {"no props", R"({"component":"Home"})", MediaSignInState::unknown, false},
        {"not JSON", "{props", MediaSignInState::unknown, false},
        {"no page object", std::nullopt, MediaSignInState::unknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(MediaSignIn::Sign::inertiaUser());
        rig.checks.goHome();
        rig.page.answerCookies({cookie("session", "media.example.org", 10)});
        rig.navigate(start);
        rig.page.answerPage(c.inertia);
        EXPECT_EQ(rig.checks.state(), c.state);
        std::vector<QUrl> loads{start};
        if (c.opensSignIn) loads.push_back(signInPage);
        EXPECT_EQ(rig.page.loads, loads);
        // The sign-in page's own load is not watched: it is never judged again.
        rig.navigate(signInPage);
        EXPECT_FALSE(rig.page.pageRead);
    }
}

TEST(SubscriptionSignInChecks, TheSignInPageIsNeverOpenedOnTopOfItself) {
    Rig rig(MediaSignIn::Sign::inertiaUser());
    rig.checks.goHome();
    rig.page.answerCookies({cookie("session", "media.example.org", 10)});
    // The site sent its start page on to its sign-in page, with a trailing slash and in capitals.
    rig.navigate(QUrl("https://MEDIA.example.org/Login/"));
    rig.page.answerPage(R"({"props":{"auth":{"user":null}}})");
    // Signed out is still recorded, but no second load follows. /Login/ and /login count as the
    // same page, so a comparison that minded case or the trailing slash would load the sign-in
    // page over itself.
    EXPECT_EQ(rig.checks.state(), MediaSignInState::signedOut);
    EXPECT_EQ(rig.page.loads, std::vector<QUrl>{start});
}

TEST(SubscriptionSignInChecks, ACommandWhileTheCookiesAreReadMakesTheAnswerStale) {
    const std::vector<std::pair<const char*, std::function<void(Rig&)>>> commands = {
        {"back, forward, stop, reload or a typed address", [](Rig& r) { r.checks.cancel(); }},
        {"another navigation started", [](Rig& r) { r.checks.navigationStarted(); }},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        Rig rig(MediaSignIn::Sign::cookie(QStringLiteral("remember_web_")));
        rig.checks.goHome();
        // Copied before the command, so the old callback can be fired afterwards whatever has
        // become of the slot.
        auto late = rig.page.cookieRead;
        command(rig);
        EXPECT_FALSE(rig.checks.isReadingCookies());
        // An empty cookie list would otherwise mean signed out and open the sign-in page, so the
        // unchanged state and empty loads prove that the answer was dropped.
        late({});
        EXPECT_EQ(rig.checks.state(), MediaSignInState::unknown);
        EXPECT_TRUE(rig.page.loads.empty());
        EXPECT_EQ(rig.told, 0);
    }
}

TEST(SubscriptionSignInChecks, AStartPageThatMovedOnIsNotJudged) {
    // Two guards are tried here. The second move changes nothing but the address, and of that only
    // the fragment; the third and fourth leave the address alone and only tell the checks of a
    // navigation or a stop. Either must be enough to drop the answer.
    const std::vector<std::pair<const char*, std::function<void(Rig&)>>> moves = {
        {"a script sent it elsewhere before it finished",
         [](Rig& r) {
             r.checks.navigationStarted();
             r.page.at = QUrl("https://media.example.org/welcome");
         }},
        {"it moved on without a navigation", [](Rig& r) { r.page.at = QUrl("https://media.example.org/#/browse"); }},
        {"a navigation is under way", [](Rig& r) { r.checks.navigationStarted(); }},
        {"the operator pressed stop", [](Rig& r) { r.checks.cancel(); }},
    };
    for (const auto& [what, move] : moves) {
        SCOPED_TRACE(what);
        Rig rig(MediaSignIn::Sign::inertiaUser());
        rig.checks.goHome();
        rig.page.answerCookies({cookie("session", "media.example.org", 10)});
        rig.navigate(start);
        auto late = rig.page.pageRead;
        ASSERT_TRUE(late);
        move(rig);
        late(MediaPageInfo{.inertiaPage = QStringLiteral(R"({"props":{"auth":{"user":null}}})")});
        EXPECT_EQ(rig.checks.state(), MediaSignInState::unknown);
        EXPECT_EQ(rig.page.loads, std::vector<QUrl>{start});
    }
}

TEST(SubscriptionSignInChecks, AScriptRedirectBeforeTheStartPageFinishesForcesNothing) {
    Rig rig(MediaSignIn::Sign::inertiaUser());
    rig.checks.goHome();
    rig.page.answerCookies({cookie("session", "media.example.org", 10)});
    rig.checks.navigationStarted();  // the start page
    // This start arrives before the start page has finished and ends the watch. The finish that
    // follows belongs to the welcome page and must not cause a read.
    rig.navigate(QUrl("https://media.example.org/welcome"));
    EXPECT_FALSE(rig.page.pageRead);
    EXPECT_FALSE(rig.checks.isWatchingStartPage());
}

TEST(SubscriptionSignInChecks, AFailedStartPageIsOnlyForgotten) {
    Rig rig(MediaSignIn::Sign::inertiaUser());
    rig.checks.goHome();
    rig.page.answerCookies({cookie("session", "media.example.org", 10)});
    // A failure ends the watch instead of keeping it for a retry: the next load of the same
    // address succeeds but isn't read, since no new goHome asked for it.
    rig.navigate(start, false);
    EXPECT_FALSE(rig.page.pageRead);
    EXPECT_FALSE(rig.checks.isWatchingStartPage());
    rig.navigate(start);
    EXPECT_FALSE(rig.page.pageRead);
}

TEST(SubscriptionSignInChecks, SigningOutResetsEvenWhileACheckIsPending) {
    Rig rig(MediaSignIn::Sign::inertiaUser());
    rig.checks.goHome();
    rig.page.answerCookies({cookie("session", "media.example.org", 10)});
    rig.navigate(start);
    auto late = rig.page.pageRead;
    // Takes effect without waiting for the held read and makes it stale: the user object in the
    // late answer would otherwise turn the state to signed in.
    rig.checks.reloadSignedOut();
    EXPECT_EQ(rig.checks.state(), MediaSignInState::signedOut);
    EXPECT_EQ(rig.page.loads.back(), signInPage);
    late(MediaPageInfo{.inertiaPage = QStringLiteral(R"({"props":{"auth":{"user":{"id":1}}}})")});
    EXPECT_EQ(rig.checks.state(), MediaSignInState::signedOut);
    EXPECT_EQ(rig.told, 1);
    // Signed out already: saying so again tells nobody.
    rig.checks.reloadSignedOut();
    EXPECT_EQ(rig.told, 1);
}

TEST(SubscriptionSignInChecks, ACheckThatOutlivesItsTabDoesNothing) {
    // Lives outside the block because it has to outlast the checks and still show its loads at the
    // end.
    HeldPage page;
    std::function<void(std::vector<MediaSiteCookie>)> late;
    {
        SubscriptionSignInChecks checks(siteWith(MediaSignIn::Sign::cookie(QStringLiteral("remember_web_"))), page,
                                        [] { return noon; });
        checks.goHome();
        late = page.cookieRead;
    }
    // checks is destroyed by now. A live sign-in cookie would normally load the start page, so the
    // callback has to notice that its owner is gone before it touches anything of it.
    late({cookie("remember_web_1", "media.example.org", 60)});
    EXPECT_TRUE(page.loads.empty());
}

TEST(SubscriptionSignInChecks, TheCookiesAreJudgedAtTheMomentTheyArrive) {
    Rig rig(MediaSignIn::Sign::cookie(QStringLiteral("remember_web_")));
    rig.checks.goHome();
    // Live when asked for, expired by the time the store answered.
    rig.clock = Date{noon.seconds + 5};
    // The cookie ends at noon + 4 and the clock stands at noon + 5. Judged by the time of the
    // goHome call, it would count as live and open the start page.
    rig.page.answerCookies({cookie("remember_web_1", "media.example.org", 4)});
    EXPECT_EQ(rig.checks.state(), MediaSignInState::signedOut);
    EXPECT_EQ(rig.page.loads, std::vector<QUrl>{signInPage});
}

}  // namespace lumora::signinchecks
