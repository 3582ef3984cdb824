/*
 * Checks fetching against a local test site, plus two parts that need no network: building
 * responses and error texts, and racing an answer against a deadline. hostileAnswers installs one
 * table of replies on a site, fetchNow turns a callback fetch into a returned value, and the fetch
 * tests combine the two, reading site.received afterwards to see which headers went out. The
 * replies must be installed before the first fetch. The race test waits for nothing real, since a
 * manual clock and scheduler move time by hand.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "media/sites/MediaFirst.h"
#include "media/sites/MediaSiteFetching.h"
#include "sites/LoopbackSite.h"

namespace lumora {
namespace {

// The good and hostile answers of the fetch tests.
void hostileAnswers(LoopbackSite& site) {
    // The handler runs when a request arrives, so site.foreign is read at that moment: a test may
    // set it after this call, but before it fetches /away. An unlisted path falls through to the
    // 500 at the end, so a mistyped path shows as a wrong status.
    site.custom = [&site](QTcpSocket* s, const QString& path) {
        using L = LoopbackSite;
        if (path == "/page") return L::reply(s, "200 OK", "Content-Type: text/html\r\nX-Twice: a\r\nx-twice: b\r\n", "<p>hi</p>");
        if (path == "/json") return L::reply(s, "200 OK", "Content-Type: application/json; charset=utf-8\r\n", "{\"a\":1}");
        if (path == "/missing") return L::reply(s, "404 Not Found", "", "not here");
        if (path == "/bad-utf8") return L::reply(s, "200 OK", "", QByteArray("ok\xFF\xFE", 4));
        if (path == "/cookie") return L::reply(s, "200 OK", "Set-Cookie: session=1; Path=/\r\n", "");
        if (path == "/loop") return L::reply(s, "302 Found", "Location: /loop\r\n", "");
        if (path == "/to-file") return L::reply(s, "302 Found", "Location: file:///etc/passwd\r\n", "");
        if (path == "/same-origin") return L::reply(s, "302 Found", "Location: /headers\r\n", "");
        if (path == "/away") return L::reply(s, "302 Found", "Location: " + site.foreign("/headers").toEncoded() + "\r\n", "");
        if (path == "/headers") return L::reply(s, "200 OK", "", "seen");
        if (path == "/endless") return L::endless(s);
        L::reply(s, "500 Internal Server Error", "", "?");
    };
}

// ADD_FAILURE doesn't stop the test, so a fetch without an answer still returns a value, one with
// no response and a failure text. Callers assert response before they read through it.
MediaSiteFetched fetchNow(MediaSiteFetching& fetcher, const MediaSiteRequest& request) {
    const auto outcome = awaitAnswer<MediaSiteFetched>([&](auto done) { fetcher.fetch(request, done); });
    if (!outcome) ADD_FAILURE() << "no answer";
    return outcome.value_or(MediaSiteFetched{std::nullopt, "no answer"});
}

TEST(MediaSiteResponse, HeadersTextAndJson) {
    // Header names match without regard to case and the first of two equal names wins, so
    // text/html is dropped. The name is stored in lower case but the value keeps its spelling, so
    // isJSON has to ignore case as well. The body literal is split because an "a" right after \xFF
    // would be read as part of the hex escape.
    const auto r = MediaSiteResponse::make(200, {{"Content-Type", "Application/JSON; charset=utf-8"}, {"content-type", "text/html"}},
                                           QByteArray("\xFF" "a", 2));
    EXPECT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers.at("content-type"), "Application/JSON; charset=utf-8");
    EXPECT_TRUE(r.isJSON());
    EXPECT_EQ(r.text(), QString(QChar(0xFFFD)) + "a");
    EXPECT_FALSE(MediaSiteResponse::make(200, {}, {}).isJSON());
    EXPECT_EQ(MediaSiteError::status(404).text(), "The site answered 404.");
    EXPECT_EQ(MediaSiteError::unreadable("no page data").text(), "The site's answer couldn't be read: no page data.");
    EXPECT_EQ(MediaSiteError::status(404), MediaSiteError::status(404));
    EXPECT_FALSE(MediaSiteError::status(404) == MediaSiteError::status(500));
}

TEST(NetworkSiteFetcher, AnswersOfAnyStatusWithTheirHeaders) {
    LoopbackSite site;
    hostileAnswers(site);
    NetworkSiteFetcher fetcher({{"Accept", "text/html"}}, 5);
    // The request's Accept replaces the fetcher's default of the same name instead of joining it,
    // so text/html must not appear in what the site received.
    auto page = fetchNow(fetcher, {site.url("/page"), {{"Accept", "application/json"}}});
    ASSERT_TRUE(page.response) << page.failure.toStdString();
    EXPECT_EQ(page.response->status, 200);
    EXPECT_EQ(page.response->body, "<p>hi</p>");
    EXPECT_EQ(page.response->headers.at("content-type"), "text/html");
    EXPECT_TRUE(site.received["/page"].contains("Accept: application/json\r\n")) << site.received["/page"].toStdString();
    EXPECT_FALSE(site.received["/page"].contains("text/html"));

    // A 404 is a finished answer: it comes back as a response with its status and body, not as a
    // failure.
    auto missing = fetchNow(fetcher, {site.url("/missing"), {}});
    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->status, 404);
    EXPECT_EQ(missing.response->body, "not here");

    auto json = fetchNow(fetcher, {site.url("/json"), {}});
    ASSERT_TRUE(json.response);
    EXPECT_TRUE(json.response->isJSON());

    auto bad = fetchNow(fetcher, {site.url("/bad-utf8"), {}});
    ASSERT_TRUE(bad.response);
    EXPECT_TRUE(bad.response->text().startsWith("ok"));
    EXPECT_TRUE(bad.response->text().contains(QChar(0xFFFD)));
}

TEST(NetworkSiteFetcher, KeepsNoCookiesBetweenFetches) {
    LoopbackSite site;
    hostileAnswers(site);
    NetworkSiteFetcher fetcher({}, 5);
    // The cookie's path is / and both fetches share one fetcher and site, so a cookie kept between
    // them would go out with /headers.
    ASSERT_TRUE(fetchNow(fetcher, {site.url("/cookie"), {}}).response);
    ASSERT_TRUE(fetchNow(fetcher, {site.url("/headers"), {}}).response);
    EXPECT_FALSE(site.received["/headers"].toLower().contains("cookie:"));
}

TEST(NetworkSiteFetcher, HostileAnswersFailTheTransport) {
    LoopbackSite site;
    hostileAnswers(site);
    NetworkSiteFetcher fetcher({}, 10);
    // /loop redirects to itself and /to-file redirects out of http to a file address. Each must
    // end with no response and a reason, not with the 302 itself.
    for (const char* path : {"/endless", "/loop", "/to-file"}) {
        SCOPED_TRACE(path);
        const auto outcome = fetchNow(fetcher, {site.url(path), {}});
        EXPECT_FALSE(outcome.response);
        EXPECT_FALSE(outcome.failure.isEmpty());
    }
    // A file address is refused when asked for directly too, not just as a redirect target.
    EXPECT_FALSE(fetchNow(fetcher, {QUrl("file:///etc/passwd"), {}}).response);
}

TEST(NetworkSiteFetcher, ARedirectToAnotherOriginLosesTheCallersCredentials) {
    LoopbackSite site, other;
    hostileAnswers(site);
    hostileAnswers(other);
    // This makes the /away redirect of the first site lead to the second one, which records the
    // request under its own received map.
    site.foreign = [&](const QString& path) { return other.url(path); };
    NetworkSiteFetcher fetcher({{"Cookie", "session=secret"}, {"User-Agent", "Lumora-Tab"}}, 5);
    const std::map<QString, QString> own{{"Authorization", "Bearer t"}, {"Accept", "text/html"}};

    // Cookie comes from the fetcher's defaults and Authorization from the request; both must
    // survive a redirect that stays on the site.
    ASSERT_TRUE(fetchNow(fetcher, {site.url("/same-origin"), own}).response);
    const QByteArray same = site.received["/headers"];
    EXPECT_TRUE(same.contains("Cookie: session=secret")) << "the same origin keeps them";
    EXPECT_TRUE(same.contains("Authorization: Bearer t"));

    const auto away = fetchNow(fetcher, {site.url("/away"), own});
    ASSERT_TRUE(away.response) << away.failure.toStdString();
    EXPECT_EQ(away.response->body, "seen");
    const QByteArray foreign = other.received["/headers"].toLower();
    // Without this check the three absence checks below would pass on a request that never reached
    // the second site.
    ASSERT_FALSE(foreign.isEmpty());
    EXPECT_FALSE(foreign.contains("secret"));
    EXPECT_FALSE(foreign.contains("bearer"));
    EXPECT_FALSE(foreign.contains("lumora-tab"));
    // Accept carries no credentials and is still sent, so the redirect drops chosen headers rather
    // than all of them.
    EXPECT_TRUE(foreign.contains("accept: text/html"));
}

TEST(MediaFirst, TheFirstAnswerWinsAndLateOnesAreDropped) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    // Times are in the manual clock's units, counted from the start of the case. A limit of 0 or
    // NaN is expected to end at 0.05, so an unusable limit still leads to one call.
    struct Case {
        const char* what;
        double within;
        std::optional<double> answerAt;  // none: never answers
        std::optional<int> answer;
        std::optional<int> received;
        double receivedAt;
    } cases[] = {
        {"answers first", 8, 1, 7, 7, 1},
        {"answers nothing first", 8, 1, std::nullopt, std::nullopt, 1},
        {"never answers", 0, std::nullopt, std::nullopt, std::nullopt, 0.05},
        {"answers too late", 2, 3, 9, std::nullopt, 2},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt, std::nullopt, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock runs on from case to case, so times are measured from here.
        const double start = clock.uptime();
        int calls = 0;
        std::optional<int> received;
        double receivedAt = -1;
        mediaFirst<int>(
            scheduler, c.within,
            [&](std::function<void(std::optional<int>)> answer) {
                if (c.answerAt) scheduler.after(*c.answerAt, [answer, value = c.answer] { answer(value); });
            },
            [&](std::optional<int> value) {
                ++calls;
                received = value;
                receivedAt = clock.uptime() - start;
            });
        // Advancing to 10 passes both the limits and the answers. In the too-late case the limit
        // ends the race at 2 and the answer 9 still arrives at 3, so calls would be 2 if it
        // weren't dropped.
        scheduler.advance(10);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(received, c.received);
        EXPECT_NEAR(receivedAt, c.receivedAt, 1e-9);
    }
}

}  // namespace
}  // namespace lumora
