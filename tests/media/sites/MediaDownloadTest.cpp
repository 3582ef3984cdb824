/*
 * Pins down how facts read from a web page and the addresses of a download become the details a
 * file is stored with. A script's answer is read into a MediaPageInfo, which travels inside a
 * MediaDownloadContext to the resolver, and the resulting MediaDownloadDetails supply the folder
 * title and the stored JSON. The tests build these values by hand, so no page or network takes
 * part. They also fix which malformed JSON values are dropped quietly and which make the reader
 * throw.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSite.h"
#include "model/json/Json.h"

namespace lumora {
namespace {

const MediaSite grace = MediaSite::custom(QUrl("https://grace.test/"), QString("Grace Media"));

// The last part goes when it resembles the site name, not just when it equals it: "Grace" and
// "Grace Media Store" are both cut for "Grace Media", in whatever letter case. "Welcome - Home"
// keeps its ending because "Home" has nothing in common with the site. A title that is nothing but
// the site name stays, since cutting it would leave no pack name.
TEST(MediaDownloadResolver, TitlesDropATrailingSiteName) {
    struct Case {
        const char* title;
        const char* site;
        const char* pack;
    } cases[] = {
        {"Easter Sunrise | Grace Media", "Grace Media", "Easter Sunrise"},
        {"Palm Sunday \u2013 Loop \u2014 Grace Media", "Grace Media", "Palm Sunday"},
        {"Easter | Grace", "Grace Media", "Easter"},
        {"EASTER | GRACE MEDIA", "Grace Media", "EASTER"},
        {"Welcome - Home", "Grace Media", "Welcome - Home"},
        {"Easter &amp; Lent :: Grace Media", "Grace Media", "Easter & Lent"},
        {"Easter\u00A0|\u00A0Grace Media", "Grace Media", "Easter"},
        {"Easter  |  Grace Media", "Grace Media", "Easter"},
        {"Grace Media", "Grace Media", "Grace Media"},
        {"A | B | Grace Media", "Grace Media", "A | B"},
        {"<b>Loop</b> - Grace Media Store", "Grace Media", "Loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(MediaDownloadResolver::title(QString::fromUtf8(c.title), QString::fromUtf8(c.site)), QString::fromUtf8(c.pack));
    }
}

TEST(MediaPageInfo, ReadsTheScriptsAnswer) {
    // Mixes the kinds of value a script can hand back: padded text, a null, a number where text
    // belongs, an empty string and a keyword list with gaps.
    const QVariantMap answer{
        {"title", "  Doc title \n"}, {"headline", QVariant()},       {"description", 42},
        {"keywords", " a, ,b ,\tc,"}, {"siteName", ""},               {"canonical", "https://grace.test/p/1"},
        {"inertia", "{\"props\":{}}"},
    };
    const MediaPageInfo info = MediaPageInfo::fromScriptResult(answer);
    EXPECT_EQ(info.title, "Doc title");
    // Null, a number and an empty string come out as unset, so later code can test for presence
    // instead of checking for blank text.
    EXPECT_FALSE(info.headline);
    EXPECT_FALSE(info.description);
    // Split at commas, trimmed, blanks dropped: " a, ,b ,\tc," has five parts, of which the second
    // and the last are empty.
    EXPECT_EQ(info.keywords, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(info.siteName);
    EXPECT_EQ(info.canonicalURL, QUrl("https://grace.test/p/1"));
    EXPECT_EQ(info.inertiaPage, "{\"props\":{}}");
    // An answer that is no map gives an empty page info rather than an error, so a failed script
    // doesn't stop a download from being described.
    EXPECT_EQ(MediaPageInfo::fromScriptResult(QVariant("text")), MediaPageInfo{});
    EXPECT_EQ(MediaPageInfo::fromScriptResult(QVariant()), MediaPageInfo{});
    EXPECT_FALSE(MediaPageInfo::fromScriptResult(QVariantMap{{"canonical", "not an address"}}).canonicalURL);
    // Script and reader agree only through these key names. A key renamed on one side would read
    // as unset without any error, so the script's text is checked for every one of them.
    for (const char* key : {"title", "headline", "description", "keywords", "siteName", "canonical", "inertia"})
        EXPECT_TRUE(MediaPageInfo::pageInfoScript().contains(QString(key) + ":")) << key;
}

TEST(MediaDownloadResolver, DescribesFromThePageFacts) {
    MediaPageInfo page;
    page.title = "Doc | Grace Media";
    page.headline = "Easter Sunrise | Grace";
    page.description = "<p>Sunrise <b>loop</b></p>";
    page.keywords = {"easter", "sunrise"};
    page.canonicalURL = QUrl("https://grace.test/easter");
    // The sources disagree on purpose, so that each expectation below shows which one wins.
    MediaDownloadContext context;
    context.downloadURL = QUrl("https://grace.test/dl/1");
    context.responseURL = QUrl("https://cdn.grace.test/HEVC/file.mp4");
    context.suggestedFilename = "Sunrise_4K.mp4";
    context.pageURL = QUrl("https://grace.test/easter?ref=x");
    context.page = page;

    const MediaDownloadDetails d = MediaDownloadResolver::basicDetails(context, grace);
    EXPECT_EQ(d.provider, "Grace Media");
    // A custom site's id is "custom-" followed by the host of its address.
    EXPECT_EQ(d.providerID, "custom-grace.test");
    // The headline is taken before the document title, and loses its trailing "| Grace".
    EXPECT_EQ(d.pack, "Easter Sunrise");
    EXPECT_EQ(d.description, "Sunrise loop");
    EXPECT_EQ(d.tags, page.keywords);
    // The page's canonical address wins over pageURL, which here carries a query.
    EXPECT_EQ(d.sourceURL, page.canonicalURL);
    ASSERT_TRUE(d.variant);
    // The two halves come from different places: "4K" from the suggested filename and "H.265" from
    // the HEVC folder in responseURL.
    EXPECT_EQ(d.variant->name, "4K, H.265") << "the final address's folders name the codec";
    EXPECT_EQ(d.readBy, "page");
    EXPECT_FALSE(d.title);

    // Without a headline the document title is used. It is now compared with "Doc", the page's own
    // siteName, so the ending "Grace Media" no longer matches and stays.
    page.headline.reset();
    page.siteName = "Doc";
    // Markup with no text in it must give no description, not an empty one.
    page.description = "<br/><p></p>";
    context.page = page;
    const MediaDownloadDetails other = MediaDownloadResolver::basicDetails(context, grace);
    EXPECT_EQ(other.pack, "Doc | Grace Media") << "compared with the page's own site name";
    EXPECT_FALSE(other.description);

    // With no page facts the source falls back to pageURL, query included, and everything that
    // only a page could tell stays empty.
    context.page.reset();
    const MediaDownloadDetails bare = MediaDownloadResolver::basicDetails(context, grace);
    EXPECT_FALSE(bare.pack);
    EXPECT_FALSE(bare.description);
    EXPECT_FALSE(bare.thumbnailURL);
    EXPECT_TRUE(bare.tags.isEmpty());
    EXPECT_TRUE(bare.categories.isEmpty());
    EXPECT_TRUE(bare.ids.empty());
    EXPECT_EQ(bare.sourceURL, context.pageURL);
    EXPECT_EQ(bare.readBy, "page");
}

// The pack comes first and the title second, with an empty string counting as missing. The chosen
// text is returned as it is, spaces included, so cleaning it up for use as a folder name is left
// to the caller.
TEST(MediaDownloadDetails, FolderTitle) {
    MediaDownloadDetails d;
    d.pack = "";
    d.title = "Easter";
    EXPECT_EQ(d.folderTitle(), "Easter");
    d.pack = " Pack ";
    EXPECT_EQ(d.folderTitle(), " Pack ");
    d.pack.reset();
    d.title = "";
    EXPECT_FALSE(d.folderTitle());
}

TEST(MediaDownloadDetails, JsonReadsLenientlyKeyByKey) {
    // Fills the fields with distinct values, so one lost or swapped in the JSON shows up when the
    // whole struct is compared.
    MediaDownloadDetails full;
    full.provider = "P";
    full.providerID = "p";
    full.title = "T";
    full.description = "D";
    full.tags = {"a"};
    full.categories = {"c"};
    full.pack = "Pack";
    full.packDescription = "PD";
    full.variant = MediaVariant{"4K", QString("4K"), std::nullopt, std::nullopt, std::nullopt, true};
    full.sourceURL = QUrl("https://s.test/a");
    full.packURL = QUrl("https://s.test/p");
    full.ids = {{"asset", "1"}, {"file", "2"}};
    full.kind = "video";
    full.thumbnailURL = QUrl("https://s.test/t.jpg");
    full.readBy = "ziveredida";
    full.contents = {MediaDownloadItem{"Item", "ID", {"t"}, {"c"}, "video", QUrl("https://s.test/i"), {{"asset", "9"}}, std::nullopt}};
    EXPECT_EQ(mediaDownloadDetailsFromJson(toJson(full)), full);

    // Text that fails to parse would become an empty object here, so a typo in a sample looks like
    // missing keys.
    const auto read = [](const char* text) { return mediaDownloadDetailsFromJson(QJsonDocument::fromJson(text).object()); };
    // Provider and providerID are valid, so the reader gets past them. The other values have the
    // wrong type or content and fall back to empty, unset or the default "page".
    const MediaDownloadDetails lenient = read(
        R"({"provider":"P","providerID":"p","tags":"single","categories":[1],"ids":{"a":1},"variant":{"name":1},)"
        R"("sourceURL":5,"packURL":"not a url","thumbnailURL":[],"readBy":7,"contents":[{"title":"ok","tags":[],"categories":[],"ids":{}},{"title":1}]})");
    EXPECT_TRUE(lenient.tags.isEmpty());
    EXPECT_TRUE(lenient.categories.isEmpty());
    EXPECT_TRUE(lenient.ids.empty());
    EXPECT_FALSE(lenient.variant);
    EXPECT_FALSE(lenient.sourceURL);
    EXPECT_FALSE(lenient.packURL);
    EXPECT_FALSE(lenient.thumbnailURL);
    EXPECT_EQ(lenient.readBy, "page");
    EXPECT_TRUE(lenient.contents.empty()) << "one unreadable item empties the whole list";
    EXPECT_EQ(read(R"({"provider":"P","providerID":"p"})").readBy, "page");

    // These keys are strict: provider and providerID must be present as text, while title, kind
    // and pack may be missing but throw when they hold another type.
    for (const char* bad : {R"({"providerID":"p"})", R"({"provider":"P"})", R"({"provider":1,"providerID":"p"})",
                            R"({"provider":"P","providerID":"p","title":3})", R"({"provider":"P","providerID":"p","kind":{}})",
                            R"({"provider":"P","providerID":"p","pack":[]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(read(bad), JsonError);
    }
    // Unlike the details, an item has to carry its ids, and leaving them out throws. This is what
    // makes a single bad entry spoil the contents list above.
    EXPECT_THROW(mediaDownloadItemFromJson(QJsonDocument::fromJson(R"({"title":"t","tags":[],"categories":[]})").object()),
                 JsonError);
}

TEST(MediaDownloadContext, JsonRoundTrips) {
    MediaDownloadContext c;
    c.suggestedFilename = "a.zip";
    c.responseURL = QUrl("https://x.test/a.zip");
    // The page must exist before its keywords are set, because an unset page has nothing to point
    // to.
    c.page = MediaPageInfo{};
    c.page->keywords = {"k"};
    EXPECT_EQ(mediaDownloadContextFromJson(toJson(c)), c);
    // An empty object is refused, so a damaged record can't pass for a context with nothing in it.
    EXPECT_THROW(mediaDownloadContextFromJson(QJsonObject{}), JsonError);
    EXPECT_THROW(mediaPageInfoFromJson(QJsonObject{}), JsonError) << "keywords are required";
}

}  // namespace
}  // namespace lumora
