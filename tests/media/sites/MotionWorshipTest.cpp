/*
 * Checks MotionWorship's functions on literal input, with no network and no state carried between
 * tests. Answers in JSON are read into posts and term names, requests are built against a given
 * root address, and web addresses are read for a post reference or a preview mark. Unusable input
 * is expected to give an empty list or no value rather than an error.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrlQuery>

#include "media/sites/MotionWorship.h"

namespace lumora {
namespace {

TEST(MotionWorship, PostsFromAnswers) {
    EXPECT_EQ(MotionWorship::posts(R"({"id":42})").size(), 1u);
    // The middle object has no id and is dropped while the others keep their order, so the result
    // holds ids 1 and 3, the second read from a string.
    const auto three = MotionWorship::posts(R"([{"id":1,"slug":"a"},{"slug":"b"},{"id":"3","slug":"c"}])");
    // Stops the test here on a wrong size, because the lines below index into the list.
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].id, 1);
    EXPECT_EQ(three[1].id, 3);
    EXPECT_TRUE(MotionWorship::posts("<html><body>not json</body></html>").empty());
    EXPECT_TRUE(MotionWorship::posts("\"text\"").empty());

    // An id given as text must be a whole number from end to end, so "42a" and " 42" are refused
    // while "+7" gives 7. A JSON number loses its fraction, 42.9 becoming 42, and 1e300 is refused
    // because it doesn't fit in a qint64. True counts as 1.
    struct Case {
        const char* json;
        std::optional<qint64> id;
    } ids[] = {
        {R"({"id":"42"})", 42}, {R"({"id":42})", 42}, {R"({"id":42.9})", 42}, {R"({"id":"42a"})", std::nullopt},
        {R"({"id":" 42"})", std::nullopt}, {R"({"id":null})", std::nullopt}, {R"({"id":1e300})", std::nullopt},
        {R"({"id":"+7"})", 7}, {R"({"id":true})", 1},
    };
    for (const Case& c : ids) {
        SCOPED_TRACE(c.json);
        const auto posts = MotionWorship::posts(c.json);
        // A post without a usable id is left out of the list, so an empty list stands for no id
        // here.
        EXPECT_EQ(posts.empty() ? std::nullopt : std::optional(posts[0].id), c.id);
    }
}

TEST(MotionWorship, PostFields) {
    // Taking element 0 by value copies the post before the temporary list is destroyed; a
    // reference would dangle.
    const auto post = MotionWorship::posts(
        R"({"id":5,"slug":"calm","title":{"rendered":"Calm &amp; Still"},"link":"https://mw.test/5/calm/",)"
        R"("categories":[3,"7","x",9.0],"tags":"no","excerpt":{"rendered":"<p>Quiet water drifting [&hellip;]</p>\n"}})")[0];
    EXPECT_EQ(post.title, "Calm & Still");
    EXPECT_EQ(post.slug, "calm");
    EXPECT_EQ(post.link, QUrl("https://mw.test/5/calm/"));
    // Entries are read one by one: "7" and 9.0 become 7 and 9, and "x" is skipped without losing
    // the rest. Tags given as text instead of an array leave an empty list.
    EXPECT_EQ(post.categories, (std::vector<qint64>{3, 7, 9}));
    EXPECT_TRUE(post.tags.empty());
    EXPECT_EQ(post.excerpt, "Quiet water drifting");
    // The slug stands in for a missing title; with neither, both stay empty and the post is still
    // kept for its id.
    EXPECT_EQ(MotionWorship::posts(R"({"id":1,"slug":"s"})")[0].title, "s");
    const auto bare = MotionWorship::posts(R"({"id":1})")[0];
    EXPECT_EQ(bare.title, "");
    EXPECT_EQ(bare.slug, "");
    // An excerpt that is nothing but the cut-off mark ends as no value, not as an empty string.
    EXPECT_FALSE(MotionWorship::posts(R"({"id":1,"excerpt":"[\u2026]"})")[0].excerpt);

    // The closing link phrase is cut in either capitalisation, and so is a bracketed ellipsis. A
    // bare ellipsis belongs to the text and stays, as in the second case.
    struct Case {
        const char* text;
        const char* clean;
    } excerpts[] = {
        {"Soft light. Continue reading", "Soft light."},
        {"Waves \u2026 Continue reading", "Waves \u2026"},
        {"Waves [...]", "Waves"},
        {"Read more", ""},
        {"Text Read More", "Text"},
    };
    for (const Case& c : excerpts) EXPECT_EQ(MotionWorship::cleanExcerpt(QString::fromUtf8(c.text)), QString::fromUtf8(c.clean)) << c.text;
}

TEST(MotionWorship, TermNames) {
    // For a repeated id the later entry wins, so 5 ends as "Lent". The entry without an id is
    // dropped, and markup is stripped from names.
    const auto names = MotionWorship::termNames(R"([{"id":5,"name":"Easter &amp; Lent"},{"name":"x"},{"id":5,"name":"Lent"},{"id":"6","name":"<b>Loops</b>"}])");
    EXPECT_EQ(names, (std::map<qint64, QString>{{5, "Lent"}, {6, "Loops"}}));
    // Unlike posts(), a single object isn't taken as a list of one here.
    EXPECT_TRUE(MotionWorship::termNames(R"({"id":5,"name":"x"})").empty());
    EXPECT_TRUE(MotionWorship::termNames("garbage").empty());
}

TEST(MotionWorship, Requests) {
    const QUrl root("http://127.0.0.1:8080/");
    const auto post = MotionWorship::postRequest(12, root);
    EXPECT_EQ(post.url.path(), "/wp-json/wp/v2/posts/12");
    EXPECT_EQ(QUrlQuery(post.url).queryItemValue("_fields"), "id,slug,title,categories,tags,link,excerpt");
    EXPECT_EQ(post.headers, (std::map<QString, QString>{{"Accept", "application/json"}}));
    const auto terms = MotionWorship::termsRequest("tags", {12, 5, 12}, root);
    EXPECT_EQ(terms.url.path(), "/wp-json/wp/v2/tags");
    // The ids go out in the order given, with the repeated 12 kept.
    EXPECT_EQ(terms.url.query(QUrl::FullyDecoded), "include=12,5,12&per_page=100&_fields=id,name,slug");
    const auto search = MotionWorship::searchRequest("calm + still & more", root);
    EXPECT_EQ(QUrlQuery(search.url).queryItemValue("search", QUrl::FullyDecoded), "calm + still & more");
    EXPECT_EQ(QUrlQuery(search.url).queryItemValue("per_page"), "20");
    // The encoded form is checked as well, because a server may read a plain "+" as a space, and a
    // plain "&" would end the search value early.
    EXPECT_TRUE(search.url.toEncoded().contains("search=calm%20%2B%20still%20%26%20more"));
    EXPECT_EQ(QUrlQuery(MotionWorship::slugRequest("calm-waters", root).url).queryItemValue("slug"), "calm-waters");
}

TEST(MotionWorship, AddressesNamePostsAndPreviews) {
    using Ref = MotionWorship::PostReference;
    // A path counts when it starts with a number followed by one to three more parts. The last
    // part is the slug, and with two or three the first is kept as well, so /12345/a/b/c/ gives a
    // and c and drops b. An id in the query beats the one in the path: ?p=5 wins over 12345. An
    // unreadable p gives nothing, even with a good post_id beside it.
    struct Case {
        std::optional<QUrl> url;
        std::optional<Ref> ref;
    } cases[] = {
        {QUrl("https://mw.test/12345/calm-waters/"), Ref{12345, std::nullopt, QString("calm-waters")}},
        {QUrl("https://mw.test/12345/loops/calm-waters/"), Ref{12345, QString("loops"), QString("calm-waters")}},
        {QUrl("https://mw.test/12345/a/b/c/"), Ref{12345, QString("a"), QString("c")}},
        {QUrl("https://mw.test/12345/"), std::nullopt},
        {QUrl("https://mw.test/12345/a/b/c/d/"), std::nullopt},
        {QUrl("https://mw.test/?post_id=987"), Ref{987, std::nullopt, std::nullopt}},
        {QUrl("https://mw.test/12345/?p=5"), Ref{5, std::nullopt, std::nullopt}},
        {QUrl("https://mw.test/x?p=abc&post_id=5"), std::nullopt},
        {QUrl("https://mw.test/about/team/"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url->toString().toStdString() : "(none)");
        EXPECT_EQ(MotionWorship::postID(c.url), c.ref);
    }
    // The mark counts in any letter case, either as a whole folder name or after an underscore at
    // the end of the file's base name.
    for (const char* yes : {"https://mw.test/f/PRV/clip.mp4", "https://mw.test/prv/clip.mp4", "https://mw.test/Calm_Waters_prv.mov"})
        EXPECT_TRUE(MotionWorship::isPreview(QUrl(yes))) << yes;
    // PRV2 and PRVclip show that the letters must stand alone; merely containing them isn't
    // enough.
    for (const char* no : {"https://mw.test/Calm_Waters_PRV2.mov", "https://mw.test/PRVclip.mp4", "https://mw.test/clip.mp4"})
        EXPECT_FALSE(MotionWorship::isPreview(QUrl(no))) << no;
}

}  // namespace
}  // namespace lumora
