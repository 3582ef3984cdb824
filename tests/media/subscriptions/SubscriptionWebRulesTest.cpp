/*
 * Runs the browser's web decisions as plain functions over tables of cases: what a typed address
 * opens, whether an answer is shown or downloaded, which address stands for a download, what a
 * load error says, which cookies go with a request and how text enters a script call. No page or
 * network takes part, and times and error codes are passed in as numbers. An empty optional means
 * that there is nothing to open, say or send.
 */
#include "media/subscriptions/SubscriptionWebRules.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumora {
namespace {

namespace R = SubscriptionWebRules;

TEST(SubscriptionWebRules, TypedAddresses) {
    const QUrl start(QStringLiteral("https://media.example.org/start"));
    struct Case {
        const char* typed;
        std::optional<const char*> expected;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"   \n\t ", std::nullopt},
        {"easter", "https://media.example.org/start"},
        {"easter sunday loops", "https://media.example.org/start"},
        {"loops.example.com/a b", "https://media.example.org/start"},  // a space: a phrase, not an address
        {"  loops.example.com/x  ", "https://loops.example.com/x"},
        {"http://10.0.0.5:8080/p?q=1", "http://10.0.0.5:8080/p?q=1"},
        {"ftp://files.example.com/a", "ftp://files.example.com/a"},
        {"http://exa mple.com/", std::nullopt},  // has "://" and does not parse
    };
    for (const Case& c : cases) {
        const auto got = R::typedAddress(QString::fromUtf8(c.typed), start);
        if (!c.expected) {
            // The message is built only when the check fails, which is when got has a value to
            // read.
            EXPECT_FALSE(got) << c.typed << " gave " << got->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(got) << c.typed;
        EXPECT_EQ(got->toString().toStdString(), std::string(*c.expected)) << c.typed;
    }
}

// The reasons have an order. A preview address on its own kind of site is shown despite an
// attachment header; otherwise that header downloads even a text/html page. Without it, video,
// audio and zip types download in the main frame but are left to a subframe that can show them.
TEST(SubscriptionWebRules, AnswersThatDownload) {
    using K = MediaSite::Kind;
    using P = R::AnswerPolicy;
    const QUrl plain(QStringLiteral("https://m.example/a/clip.mp4"));
    const QUrl preview(QStringLiteral("https://m.example/PRV/clip_PRV.mp4"));
    // Only one kind of site gives this path form a meaning: the last two rows send it as
    // text/plain, and the kind alone decides between download and show.
    const QUrl zivDownload(QStringLiteral(
        "https://z.example/assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/7c9e6679-7425-40de-944b-e07fc1f90ae7/download"));
    struct Case {
        const char* what;
        K kind;
        // Its last two values say whether the type can be shown and whether the answer is for the
        // main frame; rows that leave them out mean yes to both.
        R::Answer answer;
        P expected;
    };
    const Case cases[] = {
        {"preview with attachment header shows", K::motionWorship, {preview, "attachment; filename=a.mp4", "video/mp4"}, P::show},
        {"same file without the preview mark", K::motionWorship, {plain, "attachment; filename=a.mp4", "video/mp4"}, P::download},
        {"preview mark counts only for its own site", K::custom, {preview, "Attachment", "text/html"}, P::download},
        {"attachment header in any case", K::custom, {plain, "  ATTACHMENT;x", "text/html"}, P::download},
        {"inline disposition of a page", K::custom, {plain, "inline", "text/html"}, P::show},
        {"a showable page", K::custom, {plain, std::nullopt, "text/html"}, P::show},
        {"video in the main frame", K::custom, {plain, std::nullopt, "Video/MP4"}, P::download},
        {"video in a subframe plays", K::custom, {plain, std::nullopt, "video/mp4", true, false}, P::show},
        {"audio in the main frame", K::custom, {plain, std::nullopt, "audio/mpeg"}, P::download},
        {"zip in the main frame", K::custom, {plain, std::nullopt, "application/zip"}, P::download},
        {"zip in a subframe", K::custom, {plain, std::nullopt, "application/x-zip-compressed", true, false}, P::show},
        {"octet-stream in a subframe", K::custom, {plain, std::nullopt, "application/octet-stream", true, false}, P::show},
        {"unshowable type in a subframe", K::custom, {plain, std::nullopt, "application/x-thing", false, false}, P::download},
        {"no type at all", K::custom, {plain, std::nullopt, std::nullopt}, P::show},
        {"ZivEredida download address as text", K::zivEredida, {zivDownload, std::nullopt, "text/plain"}, P::download},
        {"the same address on another kind of site", K::custom, {zivDownload, std::nullopt, "text/plain"}, P::show},
    };
    for (const Case& c : cases) EXPECT_EQ(R::answerPolicy(c.answer, c.kind), c.expected) << c.what;
}

// For less than 120 seconds the followed link takes the place of the download's own address, which
// may be a storage address. With the click at 1000, 1119.9 still gives the link and 1120 gives the
// own address.
TEST(SubscriptionWebRules, AFollowedDownloadLinkNamesTheDownloadForTwoMinutes) {
    const QUrl link(QStringLiteral(
        "https://z.example/assets/0f8fad5b-d9cb-469f-a165-70867728950e/files/7c9e6679-7425-40de-944b-e07fc1f90ae7/download"));
    // Has other ids than link, so the last row shows which one was chosen: an own address that
    // already has the download form is kept even one second after a click.
    const QUrl otherLink(QStringLiteral(
        "https://z.example/assets/11111111-d9cb-469f-a165-70867728950e/files/22222222-7425-40de-944b-e07fc1f90ae7/download"));
    const QUrl storage(QStringLiteral("https://cdn.example/signed/abc.mp4?sig=1"));
    struct Case {
        const char* what;
        std::optional<QUrl> own;
        std::optional<QUrl> link;
        double after;
        std::optional<QUrl> expected;
    };
    const Case cases[] = {
        {"30 s after the click", storage, link, 30, link},
        {"a moment before two minutes", storage, link, 119.9, link},
        {"at two minutes", storage, link, 120, storage},
        {"at 121 s", storage, link, 121, storage},
        {"a download without an address", std::nullopt, link, 1, link},
        {"no link followed", storage, std::nullopt, 1, storage},
        {"its own ZivEredida address stays", otherLink, link, 1, otherLink},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::downloadAddress(c.own, c.link, 1000, 1000 + c.after), c.expected) << c.what;
}

TEST(SubscriptionWebRules, LoadProblemsShownAndQuiet) {
    // An aborted load stays quiet, while the other codes tried here pass the given text on
    // unchanged.
    EXPECT_EQ(R::loadProblem(R::abortedCode, QStringLiteral("net::ERR_ABORTED")), std::nullopt);
    EXPECT_EQ(R::loadProblem(-105, QStringLiteral("The host could not be found.")),
              QStringLiteral("The host could not be found."));
    EXPECT_EQ(R::loadProblem(404, QStringLiteral("Not Found")), QStringLiteral("Not Found"));
    struct Case {
        int code;
        std::optional<QString> sentence;
    };
    // unreachable words its own sentence from the code and the site's name: two of these codes
    // read as being offline, two as the site not answering. For the remaining ones, the aborted
    // code among them, it gives nothing.
    for (const Case& c : {Case{-105, QStringLiteral("Can't reach ZivEredida: this computer isn't online.")},
                          Case{-106, QStringLiteral("Can't reach ZivEredida: this computer isn't online.")},
                          Case{-102, QStringLiteral("Can't reach ZivEredida: the site isn't answering.")},
                          Case{-118, QStringLiteral("Can't reach ZivEredida: the site isn't answering.")},
                          Case{R::abortedCode, std::nullopt}, Case{-201, std::nullopt}, Case{404, std::nullopt}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(R::unreachable(c.code, QStringLiteral("ZivEredida")), c.sentence);
    }
}

TEST(SubscriptionWebRules, CookieMatching) {
    const auto cookie = [](const char* domain, const char* path, bool secure) {
        return R::Cookie{QStringLiteral("s"), "1", QString::fromUtf8(domain), QString::fromUtf8(path), secure};
    };
    struct Case {
        const char* what;
        R::Cookie cookie;
        const char* url;
        bool applies;
    };
    // Domain and path match at a boundary, not by mere ending or beginning: evilsite.example ends
    // in site.example but has no dot before it, and /apiary goes on after /api without a slash. A
    // cookie path of /api/ doesn't cover /api itself. A secure cookie also needs https.
    const Case cases[] = {
        {"same host", cookie("site.example", "/", false), "http://site.example/a", true},
        {"leading dot and case", cookie(".Site.Example", "/", false), "http://www.SITE.example/", true},
        {"subdomain of the cookie's domain", cookie("site.example", "/", false), "http://cdn.site.example/x", true},
        {"a host that only ends alike", cookie("site.example", "/", false), "http://evilsite.example/", false},
        {"parent of the cookie's domain", cookie("www.site.example", "/", false), "http://site.example/", false},
        {"no host", cookie("site.example", "/", false), "file:///tmp/x", false},
        {"secure over https", cookie("site.example", "/", true), "HTTPS://site.example/", true},
        {"secure over http", cookie("site.example", "/", true), "http://site.example/", false},
        {"path itself", cookie("site.example", "/api", false), "http://site.example/api", true},
        {"below the path", cookie("site.example", "/api", false), "http://site.example/api/v1", true},
        {"a path that only starts alike", cookie("site.example", "/api", false), "http://site.example/apiary", false},
        {"path with its own slash", cookie("site.example", "/api/", false), "http://site.example/api/x", true},
        {"above the path", cookie("site.example", "/api/", false), "http://site.example/api", false},
        {"empty request path is /", cookie("site.example", "/", false), "http://site.example", true},
        {"empty cookie path is /", cookie("site.example", "", false), "http://site.example/deep/er", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::cookieAppliesTo(c.cookie, QUrl(QString::fromUtf8(c.url))), c.applies) << c.what;
}

TEST(SubscriptionWebRules, CookieHeaderCarriesOnlyMatches) {
    const std::vector<R::Cookie> jar = {
        {QStringLiteral("a"), "1", QStringLiteral("site.example"), QStringLiteral("/"), false},
        {QStringLiteral("b"), "2", QStringLiteral("other.example"), QStringLiteral("/"), false},
        {QStringLiteral("c"), "3", QStringLiteral("site.example"), QStringLiteral("/api"), false},
    };
    // Matches are joined in the order of the jar. One step on, /apiary drops the cookie limited to
    // /api and keeps the one for the whole site.
    EXPECT_EQ(R::cookieHeader(jar, QUrl(QStringLiteral("http://site.example/api/x"))), QByteArray("a=1; c=3"));
    EXPECT_EQ(R::cookieHeader(jar, QUrl(QStringLiteral("http://site.example/apiary"))), QByteArray("a=1"));
    // No match gives no header at all, rather than an empty one.
    EXPECT_EQ(R::cookieHeader(jar, QUrl(QStringLiteral("http://none.example/"))), std::nullopt);
}

TEST(SubscriptionWebRules, ScriptCallsCarryOutsideTextAsData) {
    // Holds what could end the quote, the call and the line, so it has to come back as one
    // argument with the same characters.
    const QString hostile = QStringLiteral("https://x.example/'); alert(1); ('\u2028\u2029\"\\</script>");
    const QString call = R::scriptCall(QStringLiteral("go"), hostile,
                                       {{QStringLiteral("X-Note"), QStringLiteral("a\u2028b\"); evil(")}});
    // Left raw, these two characters end a line inside a string in older JavaScript engines and
    // would break the call.
    EXPECT_FALSE(call.contains(QChar(0x2028)));
    EXPECT_FALSE(call.contains(QChar(0x2029)));
    ASSERT_TRUE(call.startsWith(QStringLiteral("go(")) && call.endsWith(QLatin1Char(')')));
    // The arguments read back, as JSON, to exactly what went in.
    const QString args = QStringLiteral("[") + call.mid(3, call.size() - 4) + QStringLiteral("]");
    const QJsonDocument doc = QJsonDocument::fromJson(args.toUtf8());
    ASSERT_TRUE(doc.isArray());
    EXPECT_EQ(doc.array().at(0).toString(), hostile);
    EXPECT_EQ(doc.array().at(1).toObject().value(QStringLiteral("X-Note")).toString(), QStringLiteral("a\u2028b\"); evil("));
}

}  // namespace
}  // namespace lumora
