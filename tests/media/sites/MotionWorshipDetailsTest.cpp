/*
 * Runs the Motion Worship lookup against a local web server that answers like WordPress, and
 * checks both the details found and the requests spent on them. The lookup asks for a post by the
 * number in the page's address, then by a slug made from the file name, then by a search on the
 * file's words. WordPressSite holds canned answers by path, and a test can set its custom handler
 * to script failures. The page address is what leads the lookup to the local server, so each
 * context has to set pageURL from it.
 */
#include <gtest/gtest.h>

#include "media/sites/MotionWorship.h"
#include "sites/LoopbackSite.h"

namespace lumora {
namespace {

// Each oddity here is undone in the first lookup test: the excerpt ends in a "[&hellip;]" mark
// that must go, and category 7 has no name among the answers, so it is dropped.
const char* postJson = R"({"id":12345,"slug":"calm-waters","title":{"rendered":"Calm Waters"},"link":"https://www.motionworship.example/12345/calm-waters/",)"
                       R"("categories":[7,3],"tags":[4,5],"excerpt":{"rendered":"<p>Still water [&hellip;]</p>"}})";

// A WordPress-shaped Motion Worship of the test's own, counting what it is asked.
struct WordPressSite {
    LoopbackSite site;
    MediaSite mw = MediaSite::motionWorship();

    WordPressSite() {
        site.answers["/wp-json/wp/v2/posts/12345"] = {"200 OK", "Content-Type: application/json\r\n", postJson};
        site.answers["/wp-json/wp/v2/categories"] = {"200 OK", "", R"([{"id":3,"name":"Loops"}])"};
        // The two names differ only in spaces and case, so they should come out as the single tag
        // "Easter".
        site.answers["/wp-json/wp/v2/tags"] = {"200 OK", "", R"([{"id":4,"name":" Easter "},{"id":5,"name":"easter"}])"};
    }
    std::optional<MediaDownloadDetails> describe(const MediaDownloadContext& context) {
        NetworkSiteFetcher fetcher({}, 5);
        // The outer optional says whether an answer arrived at all, the inner one whether a post
        // was found. Both empties are returned as nullopt, but a missing answer also fails the
        // test.
        const auto answer = awaitAnswer<std::optional<MediaDownloadDetails>>(
            [&](auto done) { MotionWorship::details(context, mw, fetcher, done); });
        if (!answer) ADD_FAILURE() << "no answer";
        return answer.value_or(std::nullopt);
    }
};

TEST(MotionWorshipDetails, FileWordsAndMatches) {
    EXPECT_EQ(MotionWorship::fileWords("Calm_Waters_HD.mp4"), (QStringList{"calm", "waters"}));
    EXPECT_EQ(MotionWorship::fileWords("Calm_Waters_4K_H265_PRV.mov"), (QStringList{"calm", "waters"}));
    // Version words are stripped from the end only, so a leading "HD" stays.
    EXPECT_EQ(MotionWorship::fileWords("HD_Calm_Waters.mp4"), (QStringList{"hd", "calm", "waters"}));
    EXPECT_TRUE(MotionWorship::fileWords("PRV.mp4").isEmpty());
    // Only the last extension is removed.
    EXPECT_EQ(MotionWorship::fileWords("clip.tar.gz"), (QStringList{"clip", "tar"}));
    EXPECT_EQ(MotionWorship::slugFromFileName("Calm_Waters_HD.mp4"), "calm-waters");
    EXPECT_FALSE(MotionWorship::slugFromFileName("PRV.mp4"));

    const auto post = [](qint64 id, const char* title, const char* slug = "") {
        MotionWorshipPost p;
        p.id = id;
        p.title = title;
        p.slug = slug;
        return p;
    };
    const QStringList words{"calm", "waters"};
    // Scores are shared words over distinct words in both: "Calm Waters Loop" gets 2/3 and "Calm
    // Waters" gets 1.
    EXPECT_EQ(MotionWorship::bestMatch({post(1, "Calm Waters Loop"), post(2, "Calm Waters")}, words)->id, 2);
    // A slug equal to the joined words beats even a title with a full score.
    EXPECT_EQ(MotionWorship::bestMatch({post(1, "Calm Waters"), post(2, "Calm Waters Loop", "calm-waters")}, words)->id, 2);
    EXPECT_EQ(MotionWorship::bestMatch({post(1, "Calm Waters"), post(2, "Waters Calm")}, words)->id, 1) << "a tie keeps the earlier";
    EXPECT_FALSE(MotionWorship::bestMatch({post(1, "Calm Sea Storm Sky Wind")}, words)) << "1/6 is under 0.5";
    EXPECT_FALSE(MotionWorship::bestMatch({post(1, "Calm Waters Loop Two Sky")}, words)) << "0.4 is under 0.5";
}

TEST(MotionWorshipDetails, APostByIdAfterOneRequest) {
    WordPressSite wp;
    MediaDownloadContext context;
    context.pageURL = wp.site.url("/12345/calm-waters/");
    context.downloadURL = QUrl("https://cdn.example/files/Calm_Waters_4K.mp4");
    context.suggestedFilename = "Calm_Waters_4K.mp4";
    const auto d = wp.describe(context);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, "Calm Waters");
    EXPECT_EQ(d->description, "Still water");
    EXPECT_EQ(d->categories, QStringList{"Loops"});
    EXPECT_EQ(d->tags, QStringList{"Easter"});
    EXPECT_EQ(d->ids, (std::map<QString, QString>{{"post", "12345"}}));
    EXPECT_EQ(d->readBy, "motionworship");
    EXPECT_EQ(d->provider, "Motion Worship");
    ASSERT_TRUE(d->variant);
    EXPECT_EQ(d->variant->downloadURL, context.downloadURL);
    EXPECT_EQ(d->sourceURL, QUrl("https://www.motionworship.example/12345/calm-waters/"));
    EXPECT_EQ(wp.site.requests.size(), 3u) << "one post and two term requests";
    // count compares whole paths, so the request for posts/12345 is not included here; zero means
    // neither slug nor search was tried.
    EXPECT_EQ(wp.site.count("/wp-json/wp/v2/posts"), 0u);
}

TEST(MotionWorshipDetails, SlugAndSearchFallbacksWithinSevenRequests) {
    WordPressSite wp;
    wp.site.answers.erase("/wp-json/wp/v2/posts/12345");
    wp.site.custom = [&](QTcpSocket* s, const QString& path) {
        // The handler receives the path without its query, so the slug and search requests are
        // told apart by the latest recorded request.
        const QUrl last = wp.site.requests.back();
        if (path == "/wp-json/wp/v2/posts/12345") return LoopbackSite::reply(s, "500 Oops", "", "");
        if (path == "/wp-json/wp/v2/posts" && last.query().contains("slug=")) return LoopbackSite::reply(s, "200 OK", "", "[]");
        // Fully encoded, because the default form of query() would turn %20 back into a space and
        // the text would not match.
        if (path == "/wp-json/wp/v2/posts" && last.query(QUrl::FullyEncoded).contains("search=calm%20waters"))
            return LoopbackSite::reply(s, "200 OK", "",
                                       R"([{"id":1,"title":{"rendered":"Calm Waters Loop"}},{"id":2,"title":{"rendered":"Calm Waters"}}])");
        const auto it = wp.site.answers.find(path);
        if (it != wp.site.answers.end()) return LoopbackSite::reply(s, it->second.status, "", it->second.body);
        LoopbackSite::reply(s, "404 Not Found", "", "<html>");
    };
    MediaDownloadContext context;
    context.pageURL = wp.site.url("/12345/calm-waters/");
    MediaPageInfo page;
    page.canonicalURL = wp.site.url("/12345/calm-waters/");
    context.page = page;
    context.downloadURL = QUrl("https://foreign.example/99999/x/");
    context.suggestedFilename = "Calm_Waters_HD.mp4";
    const auto d = wp.describe(context);
    ASSERT_TRUE(d);
    // Post 2 wins the search, as its title has just the file's two words while post 1 adds a
    // third.
    EXPECT_EQ(d->ids.at("post"), "2");
    EXPECT_EQ(d->sourceURL, context.pageURL) << "a post without a link points at the page";
    EXPECT_EQ(wp.site.count("/wp-json/wp/v2/posts/12345"), 2u) << "page and canonical address are not merged";
    EXPECT_EQ(wp.site.count("/wp-json/wp/v2/posts/99999"), 0u) << "a foreign address is skipped";
    // One request by slug, which finds an empty list, and one by search.
    EXPECT_EQ(wp.site.count("/wp-json/wp/v2/posts"), 2u);
    EXPECT_LE(wp.site.requests.size(), 7u);
    EXPECT_TRUE(d->categories.isEmpty());
}

TEST(MotionWorshipDetails, HostileOrMissingAnswersFindNothing) {
    for (const char* answer : {"404", "html", "endless", "bad-utf8"}) {
        SCOPED_TRACE(answer);
        WordPressSite wp;
        wp.site.custom = [&, answer](QTcpSocket* s, const QString&) {
            // Wrapped in QByteArray so that the text is compared, not the pointers.
            if (QByteArray(answer) == "404") return LoopbackSite::reply(s, "404 Not Found", "", "{}");
            if (QByteArray(answer) == "html") return LoopbackSite::reply(s, "200 OK", "", "<html><script>alert(1)</script></html>");
            if (QByteArray(answer) == "bad-utf8") return LoopbackSite::reply(s, "200 OK", "", QByteArray("[{\"id\":\xFF}]"));
            LoopbackSite::endless(s);
        };
        MediaDownloadContext context;
        context.pageURL = wp.site.url("/12345/calm-waters/");
        context.suggestedFilename = "Calm_Waters_HD.mp4";
        // The endless answer must also end in a reply from the lookup; otherwise describe itself
        // records a failure.
        EXPECT_FALSE(wp.describe(context));
        EXPECT_LE(wp.site.requests.size(), 7u);
    }
    WordPressSite none;
    MediaDownloadContext noWords;
    // "/about/" holds no post number and "PRV.mp4" leaves no words, so each of the three ways to
    // look is ruled out before a request is made.
    noWords.pageURL = none.site.url("/about/");
    noWords.suggestedFilename = "PRV.mp4";
    EXPECT_FALSE(none.describe(noWords));
    EXPECT_TRUE(none.site.requests.empty()) << "no id and no words: nothing is asked";
}

}  // namespace
}  // namespace lumora
