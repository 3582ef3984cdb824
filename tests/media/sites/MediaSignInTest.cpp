/*
 * Checks how the program decides whether someone is signed in to a media site. A MediaSignIn pairs
 * the address of the sign-in page with one sign: a cookie whose name starts with a given prefix,
 * or a user in the page's Inertia data. Cookies are first narrowed to live ones of the site, and
 * then the sign turns them, or the start page's JSON, into signedIn, signedOut or unknown. The
 * last tests cover recognising the sign-in page and storing the sign as JSON.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "media/sites/MediaSite.h"
#include "model/json/Json.h"

namespace lumora {
namespace {

const MediaSignIn inertiaMark{QUrl("https://app.site.test/login"), MediaSignIn::Sign::inertiaUser()};
const MediaSignIn cookieMark{QUrl("https://site.test/login"), MediaSignIn::Sign::cookie("wordpress_logged_in")};

// The site's domain is site.test although its address starts with www, so cookies from hosts such
// as app.site.test belong to it as well.
MediaSite siteWith(const MediaSignIn& mark) {
    return MediaSite::make("s", "S", MediaSite::Kind::custom, QUrl("https://www.site.test/"), QStringList{"site.test"}, mark);
}

// Expiry must lie after now: with now at 1000, a cookie lasting until 1001 counts and one ending
// at 1000 does not, while one without an expiry counts. The domain must equal site.test or end in
// ".site.test", ignoring case and a leading dot. That is why othersite.test fails even though its
// text ends the same way.
TEST(MediaSignIn, CookiesCountOnlyWhenLiveAndTheSites) {
    const Date now{1000};
    const MediaSite site = siteWith(cookieMark);
    struct Case {
        MediaSiteCookie cookie;
        bool counts;
    } cases[] = {
        {{"a", "site.test", std::nullopt}, true},
        {{"a", ".Site.TEST", std::nullopt}, true},
        {{"a", "app.site.test", Date{1001}}, true},
        {{"a", "site.test", Date{1000}}, false},
        {{"a", "site.test", Date{999}}, false},
        {{"a", "othersite.test", std::nullopt}, false},
        {{"a", "site.test.evil", std::nullopt}, false},
        {{"a", "bad host/x", std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookie.domain.toStdString());
        EXPECT_EQ(MediaSignIn::isLiveSiteCookie(c.cookie, site, now), c.counts);
    }
}

// For the Inertia sign, cookies can only rule a sign-in out: no live cookie means signedOut, and a
// live one means unknown until the page is read. The cookie sign decides at once, comparing the
// prefix with the cookie's name, case included, and not with its value. An empty prefix matches
// whichever live cookie is there.
TEST(MediaSignIn, StateFromCookies) {
    const Date now{1000};
    using S = MediaSignInState;
    struct Case {
        const char* what;
        MediaSignIn mark;
        std::vector<MediaSiteCookie> cookies;
        S state;
    } cases[] = {
        {"none", inertiaMark, {}, S::signedOut},
        {"only expired", inertiaMark, {{"x", "site.test", Date{1000}}}, S::signedOut},
        {"only foreign", cookieMark, {{"wordpress_logged_in_1", "other.test", std::nullopt}}, S::signedOut},
        {"inertia with a live one", inertiaMark, {{"x", "site.test", std::nullopt}}, S::unknown},
        {"named", cookieMark, {{"x", "site.test", {}}, {"wordpress_logged_in_9", ".site.test", {}}}, S::signedIn},
        {"value only", cookieMark, {{"x=wordpress_logged_in", "site.test", {}}}, S::signedOut},
        {"case differs", cookieMark, {{"WordPress_Logged_In_1", "site.test", {}}}, S::signedOut},
        {"named but expired", cookieMark, {{"wordpress_logged_in_1", "site.test", Date{10}}, {"y", "site.test", {}}}, S::signedOut},
        {"empty prefix", {cookieMark.url, MediaSignIn::Sign::cookie("")}, {{"y", "site.test", {}}}, S::signedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.mark.state(c.cookies, siteWith(c.mark), now), c.state);
    }
}

// Without a props object the page tells nothing, so the state is unknown. Once props is there, a
// missing, null or false user means signedOut. Other values mean signedIn, even 0 and the empty
// string, so this is not a test for truthiness.
TEST(MediaSignIn, StateFromTheStartPage) {
    using S = MediaSignInState;
    struct Case {
        std::optional<QString> page;
        S state;
    } cases[] = {
        {std::nullopt, S::unknown},
        {"not json", S::unknown},
        {"[1,2]", S::unknown},
        {R"({"component":"Home"})", S::unknown},
        {R"({"props":"text"})", S::unknown},
        {R"({"props":{}})", S::signedOut},
        {R"({"props":{"auth":[]}})", S::signedOut},
        {R"({"props":{"auth":{}}})", S::signedOut},
        {R"({"props":{"auth":{"user":null}}})", S::signedOut},
        {R"({"props":{"auth":{"user":false}}})", S::signedOut},
        {R"({"props":{"auth":{"user":true}}})", S::signedIn},
        {R"({"props":{"auth":{"user":{"id":4}}}})", S::signedIn},
        {R"({"props":{"auth":{"user":0}}})", S::signedIn},
        {R"({"props":{"auth":{"user":""}}})", S::signedIn},
        {R"({"props":{"Auth":{"user":{}}}})", S::signedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.value_or("(none)").toStdString());
        EXPECT_EQ(inertiaMark.state(c.page), c.state);
    }
    // The same JSON would mean signedIn for the Inertia sign, but a cookie sign can't be judged
    // from a page.
    EXPECT_EQ(cookieMark.state(QString(R"({"props":{"auth":{"user":{}}}})")), S::unknown);
}

// Only host and path are compared, so the port 8080 in the second case makes no difference either.
// The host must match exactly: site.test is not app.site.test.
TEST(MediaSignIn, SignInPageIgnoresCaseSlashesSchemeQueryAndFragment) {
    struct Case {
        std::optional<QUrl> page;
        bool isSignIn;
    } cases[] = {
        {QUrl("https://app.site.test/login"), true},
        {QUrl("http://APP.site.test:8080/LOGIN/?next=/x#top"), true},
        {QUrl("https://app.site.test/login//"), true},
        {QUrl("https://site.test/login"), false},
        {QUrl("https://app.site.test/login/more"), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page ? c.page->toString().toStdString() : "(none)");
        EXPECT_EQ(inertiaMark.isSignInPage(c.page), c.isSignIn);
    }
    // An address without a path has to equal one ending in a slash, so trailing slashes are
    // dropped even when nothing else is left.
    const MediaSignIn root{QUrl("https://h.test"), MediaSignIn::Sign::inertiaUser()};
    for (const char* same : {"https://h.test", "https://h.test/", "https://h.test///"}) {
        SCOPED_TRACE(same);
        EXPECT_TRUE(root.isSignInPage(QUrl(same)));
    }
    // With no host on either side the hosts are equal, and the path alone decides.
    const MediaSignIn hostless{QUrl("/login"), MediaSignIn::Sign::inertiaUser()};
    EXPECT_TRUE(hostless.isSignInPage(QUrl("/Login/")));
}

TEST(MediaSignIn, JsonNamesExactlyOneSign) {
    for (const MediaSignIn& mark : {inertiaMark, cookieMark}) EXPECT_EQ(mediaSignInFromJson(toJson(mark)), mark);
    EXPECT_EQ(QJsonDocument(toJson(cookieMark.sign).toObject()).toJson(QJsonDocument::Compact),
              R"({"cookie":{"prefix":"wordpress_logged_in"}})");
    // An unknown key beside a known one is ignored, so the rule of one sign counts the known keys
    // only.
    EXPECT_EQ(mediaSignInSignFromJson(QJsonDocument::fromJson(R"({"inertiaUser":{},"other":1})").object()),
              MediaSignIn::Sign::inertiaUser());
    // No sign, two signs and an unknown one alone fail with the same reason, since none of them
    // leaves exactly one known key.
    for (const char* bad : {R"({})", R"({"inertiaUser":{},"cookie":{"prefix":"a"}})", R"({"other":{}})"}) {
        SCOPED_TRACE(bad);
        // Caught by hand because EXPECT_THROW would not let the test read the reason. ADD_FAILURE
        // reports the case where nothing is thrown.
        try {
            mediaSignInSignFromJson(QJsonDocument::fromJson(bad).object());
            ADD_FAILURE() << "read";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.reason, "Invalid number of keys found, expected one.");
        }
    }
    // Naming the sign is not enough: a cookie sign needs its prefix, and a MediaSignIn needs a
    // sign beside its url.
    EXPECT_THROW(mediaSignInSignFromJson(QJsonDocument::fromJson(R"({"cookie":{}})").object()), JsonError);
    EXPECT_THROW(mediaSignInFromJson(QJsonDocument::fromJson(R"({"url":"https://a/"})").object()), JsonError);
    EXPECT_EQ(mediaSignInStateFromText("signedIn"), MediaSignInState::signedIn);
    // State names are matched with their exact case, and an unknown one gives no value instead of
    // an error.
    EXPECT_FALSE(mediaSignInStateFromText("SignedIn"));
}

}  // namespace
}  // namespace lumora
