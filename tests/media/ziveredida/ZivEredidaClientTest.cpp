/*
 * Follows a ZivEredida download from its link to its details, with a loopback server in the site's
 * place. Ids come from the link, or from the file name when the link has none. The page already
 * shown is used where it holds the asset's versions; otherwise the asset's own page is requested,
 * and the shown copy serves if that request fails. ZivSite holds the server, clock and scheduler
 * for one case, and pageObject builds the page data that is both shown and served.
 */
#include <gtest/gtest.h>

#include "media/ziveredida/ZivEredida.h"
#include "sites/LoopbackSite.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"

namespace lumora {
namespace {

// The ids are in upper case on purpose: results are compared with toLower(), so a missing
// conversion shows up.
const QString assetId = "0E6A4C1B-2F3D-4A5B-8C9D-0123456789AB";
const QString fileId = "9F8E7D6C-5B4A-4C3D-8E2F-ABCDEF012345";
const QString packId = "11111111-2222-4333-8444-555555555555";

// Builds the JSON of an asset page. With asPack the asset becomes an item inside a pack and
// shownId is not used. The item has no description of its own, which lets a test tell the pack's
// copy from the asset's own page. Without versions the list is empty, which is what makes the
// client ask for more.
QByteArray pageObject(const QString& shownId, bool withVersions, bool asPack = false) {
    const QString versions = withVersions
        ? QString(R"([{"uuid":"%1","resolution":"4K","links":{"download":"https://app.ziveredida.example/assets/%2/files/%1/download"}}])").arg(fileId, assetId)
        : "[]";
    const QString asset = asPack
        ? QString(R"({"uuid":"%1","name":"Easter Pack","isPack":true,"description":"<p>All of Easter</p>","contents":[{"uuid":"%2","name":"Sunrise","tags":"dawn, light","fileVersions":%3}]})")
              .arg(packId, assetId, versions)
        : QString(R"({"uuid":"%1","name":"Sunrise","description":"Morning","tags":["dawn"],"style":"slow","assetCategory":"music_video","assetType":"video","image":"https://img.example/s.jpg","fileVersions":%2})")
              .arg(shownId, versions);
    return QString(R"({"component":"Assets/Show","version":"v7","props":{"asset":%1}})").arg(asset).toUtf8();
}

TEST(ZivEredidaClient, IdsInLinks) {
    const QString upperLink = QString("https://app.ziveredida.example/x/assets/%1/files/%2/download?token=1").arg(assetId, fileId);
    EXPECT_EQ(ZivEredida::downloadIDs(QUrl(upperLink)), (ZivEredida::FileIDs{assetId.toLower(), fileId.toLower()}));
    // Ids may come in either case, but the word "download" in the path may not.
    EXPECT_FALSE(ZivEredida::downloadIDs(QUrl(QString(upperLink).replace("download", "Download"))));
    // The first "assets" is followed by "nope", which is no id, so the search has to go on to the
    // later pair instead of giving up.
    const QString later = QString("https://z.example/assets/nope/files/assets/%1/files/%2/download").arg(assetId, fileId);
    EXPECT_EQ(ZivEredida::downloadIDs(QUrl(later))->asset, assetId.toLower());
    EXPECT_FALSE(ZivEredida::downloadIDs(std::nullopt));
    // Thirty-two hex digits pass without hyphens, fifteen are too few, and twenty letters "g" fail
    // because they are not hex.
    EXPECT_TRUE(ZivEredida::isID(QString(32, 'a')));
    EXPECT_FALSE(ZivEredida::isID(QString(15, 'a')));
    EXPECT_FALSE(ZivEredida::isID(QString(20, 'g')));
    EXPECT_TRUE(ZivEredida::isID(assetId));
    EXPECT_FALSE(ZivEredida::isID(assetId + "\n")) << "an escaped line break in a path is no id";
    // "%0A" decodes to a line break at the end of the asset id, which must spoil the whole match.
    EXPECT_EQ(ZivEredida::downloadIDs(QUrl(QString(upperLink).replace("/files/", "%0A/files/"))), std::nullopt);
    EXPECT_EQ(ZivEredida::assetID(QUrl("https://z.example/assets/" + assetId)), assetId.toLower());
    // Unlike downloadIDs, assetID wants the path to be exactly "/assets/" and an id: nothing may
    // follow it, and nothing such as a language may come before.
    EXPECT_FALSE(ZivEredida::assetID(QUrl("https://z.example/assets/" + assetId + "/more")));
    EXPECT_FALSE(ZivEredida::assetID(QUrl("https://z.example/en/assets/" + assetId)));

    const auto request = ZivEredida::pageRequest("abc", QUrl("http://127.0.0.1:9/"), std::nullopt);
    EXPECT_EQ(request.url, QUrl("http://127.0.0.1:9/assets/abc"));
    // With no known version the header is left out entirely, not sent empty.
    EXPECT_EQ(request.headers.count("X-Inertia-Version"), 0u);
    EXPECT_EQ(request.headers.at("X-Inertia"), "true");
    EXPECT_EQ(ZivEredida::pageRequest("abc", QUrl("http://h/"), QString("v")).headers.at("X-Inertia-Version"), "v");
}

// The clock is declared before the scheduler because members are initialised in that order and the
// scheduler is built from the clock.
struct ZivSite {
    LoopbackSite site;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    MediaSite ziv = MediaSite::zivEredida();

    // Runs downloadDetails to its end and returns what it found. Nothing found and no answer both
    // give nullopt, but the latter also records a failure, so a test that expects nothing cannot
    // pass by a timeout.
    std::optional<MediaDownloadDetails> describe(const MediaDownloadContext& context) {
        NetworkSiteFetcher fetcher({}, 5);
        const auto answer = awaitAnswer<std::optional<MediaDownloadDetails>>(
            [&](auto done) { ZivEredida::downloadDetails(context, ziv, fetcher, scheduler, 8, done); });
        if (!answer) ADD_FAILURE() << "no answer";
        return answer.value_or(std::nullopt);
    }
    // The link and the page address both point at the loopback server, so requests derived from
    // them stay local and are counted. The file name carries a codec that pageObject's versions
    // leave out.
    MediaDownloadContext context(const QByteArray& shown) {
        MediaDownloadContext c;
        c.downloadURL = site.url(QString("/assets/%1/files/%2/download").arg(assetId, fileId));
        c.suggestedFilename = "Sunrise_4K_H265.mp4";
        c.pageURL = site.url("/assets/" + assetId);
        MediaPageInfo page;
        page.inertiaPage = QString::fromUtf8(shown);
        c.page = page;
        return c;
    }
};

TEST(ZivEredidaClient, TheAssetsOwnPageNeedsNoRequest) {
    ZivSite z;
    const auto d = z.describe(z.context(pageObject(assetId, true)));
    ASSERT_TRUE(d);
    EXPECT_TRUE(z.site.requests.empty());
    EXPECT_EQ(d->title, "Sunrise");
    EXPECT_EQ(d->description, "Morning");
    // "dawn" is the asset's tag and "slow" its style, which is added to the tags.
    EXPECT_EQ(d->tags, (QStringList{"dawn", "slow"}));
    EXPECT_EQ(d->categories, QStringList{"Music Video"});
    EXPECT_EQ(d->kind, "video");
    EXPECT_EQ(d->readBy, "ziveredida");
    EXPECT_EQ(d->ids, (std::map<QString, QString>{{"asset", assetId.toLower()}, {"file", fileId.toLower()}}));
    ASSERT_TRUE(d->variant);
    EXPECT_EQ(d->variant->resolution, "4K");
    EXPECT_EQ(d->variant->codec, "H.265") << "the file name's codec fills the version's gap";
    EXPECT_EQ(d->sourceURL, z.site.url("/assets/" + assetId)) << "the letter case of the site's id is kept";
}

TEST(ZivEredidaClient, APacksPageAsksForTheAssetAsInertiaOrAfterA409) {
    // "html": a first answer of 200 that is an HTML page gives its page without a second request.
    for (const char* road : {"inertia", "409", "html"}) {
        SCOPED_TRACE(road);
        ZivSite z;
        const QByteArray own = pageObject(assetId, true);
        // The lambda refers to own and z, which live until the end of this pass, and keeps its own
        // copy of road.
        z.site.custom = [&, road](QTcpSocket* s, const QString& path) {
            const QByteArray head = z.site.received[path];
            const bool inertia = head.contains("X-Inertia: true");
            // The client asks with the lower-case id, although the page and link carry it in upper
            // case; another path gets a 404.
            if (path != "/assets/" + assetId.toLower()) return LoopbackSite::reply(s, "404 Not Found", "", "");
            if (QByteArray(road) == "inertia" && inertia) return LoopbackSite::reply(s, "200 OK", "Content-Type: application/json\r\n", own);
            if (QByteArray(road) == "409" && inertia) return LoopbackSite::reply(s, "409 Conflict", "X-Inertia-Location: /\r\n", "");
            // Escaping turns the JSON's quotes into entities; otherwise the first of them would
            // end the data-page attribute.
            const QByteArray html = "<html><body><div id=\"app\" data-page=\"" + QString::fromUtf8(own).toHtmlEscaped().toUtf8() + "\"></div><script>x()</script></body></html>";
            LoopbackSite::reply(s, "200 OK", "Content-Type: text/html\r\n", html);
        };
        // The shown pack lists the asset without versions, so its copy is not enough and a request
        // has to follow.
        const auto d = z.describe(z.context(pageObject(assetId, false, true)));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->pack, "Easter Pack");
        EXPECT_EQ(d->packDescription, "All of Easter");
        EXPECT_EQ(d->ids.at("pack"), packId.toLower());
        EXPECT_EQ(d->ids.at("file"), fileId.toLower());
        // Only the asset's own page says "Morning", so this shows that the fetched page was used,
        // while the pack's name and description still come from the shown one.
        EXPECT_EQ(d->description, "Morning");
        // Only the 409 costs a second request. The other two roads are settled by the first
        // answer, whether it is JSON or HTML.
        const bool second = QByteArray(road) == "409";
        EXPECT_EQ(z.site.requests.size(), second ? 2u : 1u);
        EXPECT_TRUE(z.site.received["/assets/" + assetId.toLower()].contains(second ? "Accept: text/html\r\n" : "X-Inertia-Version: v7"))
            << "the first request carries the page's version, the second is plain";
    }
}

TEST(ZivEredidaClient, HostileOrMissingAnswersFallBackOrFindNothing) {
    for (const char* answer : {"403", "endless", "garbage"}) {
        SCOPED_TRACE(answer);
        ZivSite z;
        z.site.custom = [answer](QTcpSocket* s, const QString&) {
            if (QByteArray(answer) == "403") return LoopbackSite::reply(s, "403 Forbidden", "", "");
            if (QByteArray(answer) == "endless") return LoopbackSite::endless(s);
            // The attribute holds a lone brace and a byte that is not valid UTF-8, so a status of
            // 200 still yields no page.
            LoopbackSite::reply(s, "200 OK", "", QByteArray("<html data-page=\"{\xFF\"></html>"));
        };
        // A pack page: the asset is asked for, and the answer will not do, so the page's copy serves.
        const auto fromPack = z.describe(z.context(pageObject(assetId, false, true)));
        ASSERT_TRUE(fromPack);
        EXPECT_EQ(fromPack->title, "Sunrise");
        // No page at all: nothing to fall back on.
        MediaDownloadContext bare = z.context("");
        bare.page.reset();
        EXPECT_FALSE(z.describe(bare));
    }
    ZivSite z;
    MediaDownloadContext offSite;
    offSite.downloadURL = QUrl("https://app.ziveredida.example/media/file.mp4");
    offSite.suggestedFilename = "Sunrise.mp4";
    EXPECT_FALSE(z.describe(offSite)) << "a link of the site without ids";
    MediaDownloadContext foreign = offSite;
    // The copied file name "Sunrise.mp4" is now the only clue, since neither host nor path of this
    // link holds an id.
    foreign.downloadURL = QUrl("https://cdn.elsewhere.example/file.mp4");
    MediaPageInfo page;
    page.inertiaPage = QString::fromUtf8(pageObject(assetId, false, true));
    foreign.page = page;
    z.site.custom = [](QTcpSocket* s, const QString&) { LoopbackSite::reply(s, "404 Not Found", "", ""); };
    const auto byName = z.describe(foreign);
    ASSERT_TRUE(byName) << "answered from another host: matched by its name within the page's pack";
    EXPECT_EQ(byName->ids.at("asset"), assetId.toLower());
}

}  // namespace
}  // namespace lumora
