/*
 * Covers reading ZivEredida's page data and searching it, with no network involved. Loose JSON
 * values are first reduced to text, flags and lists; assets, versions and pages are built from
 * those, either from plain JSON or from the data-page attribute of an HTML page. The later tests
 * query the resulting tree: finding assets and versions by id, merging two copies of an asset, and
 * matching a downloaded file's name to an item and its version.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "media/ziveredida/ZivEredidaPage.h"

namespace lumora {
namespace {

// The text is wrapped in an array so that bare values can be parsed as well: 12 is read as [12]
// and its first element returned. Text that does not parse gives an undefined value.
QJsonValue parsed(const char* text) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return doc.array().at(0);
}

std::optional<ZivEredidaAsset> assetOf(const char* json) { return ZivEredidaAsset::fromJson(parsed(json)); }

TEST(ZivEredidaPage, ValueReaders) {
    // Text is trimmed, and blank text counts as none. Numbers and booleans become text, with true
    // as "1" and false as "0"; null and arrays give nothing.
    struct Text {
        const char* json;
        std::optional<QString> text;
    } texts[] = {{"\" a \"", "a"}, {"\"   \"", std::nullopt}, {"12", "12"}, {"true", "1"}, {"false", "0"},
                 {"null", std::nullopt}, {"[1]", std::nullopt}, {"1.5", "1.5"}};
    for (const Text& t : texts) EXPECT_EQ(ZivEredida::stringValue(parsed(t.json)), t.text) << t.json;
    // Letter case is ignored but spaces are not trimmed, so " yes" is no flag. A number is true
    // unless it is zero.
    struct Flag {
        const char* json;
        std::optional<bool> flag;
    } flags[] = {{"\"Yes\"", true}, {"\" yes\"", std::nullopt}, {"0", false}, {"2", true}, {"\"NO\"", false},
                 {"\"1\"", true}, {"null", std::nullopt}, {"{}", std::nullopt}};
    for (const Flag& f : flags) EXPECT_EQ(ZivEredida::boolValue(parsed(f.json)), f.flag) << f.json;
    // A string is split at commas, and empty parts are dropped. In an array an object gives its
    // label or name, and one with neither is skipped. A bare true gives no words, yet inside an
    // array it becomes "1".
    struct List {
        const char* json;
        QStringList words;
    } lists[] = {
        {"\"calm, slow,,  ,warm \"", {"calm", "slow", "warm"}},
        {R"([{"label":"Calm"},"Slow",3,{"id":4}])", {"Calm", "Slow", "3"}},
        {R"({"name":"Calm"})", {"Calm"}},
        {"true", {}},
        {"[true]", {"1"}},
    };
    for (const List& l : lists) EXPECT_EQ(ZivEredida::stringList(parsed(l.json)), l.words) << l.json;
}

TEST(ZivEredidaPage, Assets) {
    EXPECT_FALSE(assetOf(R"({"uuid":"   "})"));
    EXPECT_EQ(assetOf(R"({"uuid":12})")->uuid, "12");
    EXPECT_EQ(assetOf(R"({"uuid":"a"})")->name, "Untitled");
    // An empty name counts as missing, so the title is tried before "Untitled".
    EXPECT_EQ(assetOf(R"({"uuid":"a","name":"","title":"Sunrise"})")->name, "Sunrise");
    EXPECT_TRUE(assetOf(R"({"uuid":"a","isPack":"Yes"})")->isPack);
    EXPECT_FALSE(assetOf(R"({"uuid":"a","isPack":" yes"})")->isPack);
    EXPECT_EQ(assetOf(R"({"uuid":"a","assetCategory":{"name":"Music Video"}})")->assetCategory, "Music Video");
    EXPECT_EQ(assetOf(R"({"uuid":"a","can":{"download":false}})")->canDownload, false);
    // This checks that the optional is empty: a page that does not say differs from the explicit
    // false above.
    EXPECT_FALSE(assetOf(R"({"uuid":"a"})")->canDownload);
    // A pack given as text and a list entry without a title are both passed over, so the second
    // entry of "packs" is taken.
    const auto packed = assetOf(R"({"uuid":"a","pack":"text","packs":[{"id":1},{"title":"Easter","uuid":"P1"}]})");
    EXPECT_EQ(packed->parentPack, (ZivEredidaPackRef{QString("P1"), "Easter"}));
    // Entries without a uuid are dropped from versions and contents alike, leaving two of three
    // versions and one of two items. A version without a name gets one from its resolution and
    // codec, or an empty one if it has neither.
    const auto versions = assetOf(
        R"({"uuid":"a","fileVersions":[{"uuid":"f1","resolution":"4K","codec":"H.265","links":{"download":"https://z.test/d"}},{"uuid":"f2"},{"name":"x"}],)"
        R"("contents":[{"uuid":"i1","name":"Item"},{"name":"no id"}],"animatedGifUrl":"https://z.test/a.gif","image":"not a url at all"})");
    ASSERT_EQ(versions->fileVersions.size(), 2u);
    EXPECT_EQ(versions->fileVersions[0].name, "4K, H.265");
    EXPECT_EQ(versions->fileVersions[0].downloadURL, QUrl("https://z.test/d"));
    EXPECT_EQ(versions->fileVersions[1].name, "");
    EXPECT_EQ(versions->contents.size(), 1u);
    EXPECT_EQ(versions->animatedGifURL, QUrl("https://z.test/a.gif"));
}

TEST(ZivEredidaPage, PagesFromJsonAndHtml) {
    const char* object = R"({"component":"Assets/Show","url":"/assets/x","version":"v1","props":{"asset":{"uuid":"A1","name":"Sun"},"isSubscribedToZivEredida":true}})";
    const auto page = ZivEredida::pageFromJsonText(object);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->version, "v1");
    EXPECT_EQ(page->asset->name, "Sun");
    EXPECT_EQ(page->isSubscribed, true);
    // Props of the wrong shape cost only what they would have held; the page itself is still read.
    // A missing component, as below, means no page at all.
    const auto arrayProps = ZivEredida::pageFromJsonText(R"({"component":"C","props":[1]})");
    EXPECT_FALSE(arrayProps->asset);
    EXPECT_FALSE(arrayProps->isSubscribed);
    EXPECT_FALSE(ZivEredida::pageFromJsonText(R"({"props":{}})"));

    QString escaped = QString(object).replace("\"", "&quot;");
    EXPECT_EQ(ZivEredida::pageFromHtml("<div id=app data-page=\"" + escaped + "\"></div>"), page);
    // Between single quotes the JSON's own double quotes need no escaping, and the result must
    // equal the page read from plain JSON.
    EXPECT_EQ(ZivEredida::pageFromHtml(QString("<div data-page='") + object + "'></div>"), page);
    // The attribute's closing quote is missing, so the value may be cut short and is refused.
    EXPECT_FALSE(ZivEredida::pageFromHtml("<div data-page=\"" + escaped));
    EXPECT_FALSE(ZivEredida::pageFromHtml("<html><script>var data-page = 1</script></html>"));
}

TEST(ZivEredidaPage, QueriesOfTheAssetTree) {
    // The id "deep" occurs at two depths and the version "F" in two assets, so the order of the
    // search decides which one is found.
    const auto pack = assetOf(R"({"uuid":"PACK","isPack":true,"fileVersions":[{"uuid":"F"}],
        "contents":[{"uuid":"a","contents":[{"uuid":"deep","fileVersions":[{"uuid":"F"},{"uuid":"G"}]}]},{"uuid":"deep","name":"second"}]})");
    // The search starts with the asset itself, ignores case and returns a pointer into the tree,
    // not a copy. Such a pointer is valid only as long as the asset it was found in.
    EXPECT_EQ(pack->asset("pack"), &*pack);
    ASSERT_TRUE(pack->asset("DEEP"));
    EXPECT_EQ(pack->asset("DEEP")->name, "Untitled") << "depth first: the nested one";
    // The pack's own version comes before the nested one with the same id.
    EXPECT_EQ(pack->fileVersion("f"), &pack->fileVersions[0]);
    ASSERT_TRUE(pack->fileVersion("g"));
    EXPECT_FALSE(pack->asset("none"));

    ZivEredidaAsset a = *assetOf(R"({"uuid":"a"})");
    a.assetCategory = "music_video";
    EXPECT_EQ(a.category(), "Music Video");
    // Without its separators nothing is left of this category, so there is none, not an empty one.
    a.assetCategory = " -- ";
    EXPECT_FALSE(a.category());
    struct Description {
        // Markup is removed first. If one text contains the other, ignoring case, only the longer
        // is kept: "Calm water" is dropped beside "CALM WATER drifting slowly". Otherwise they are
        // joined, so "Calm" and "Loop" give "Calm Loop". Text that is only markup counts as none.
        std::optional<QString> shortText, longText, plain;
    } descriptions[] = {
        {QString("Calm water"), QString("CALM WATER drifting slowly"), QString("CALM WATER drifting slowly")},
        {QString("<p>Calm water drifting</p>"), QString("water"), QString("Calm water drifting")},
        {QString("Calm"), QString("Loop"), QString("Calm Loop")},
        {std::nullopt, QString("<br/>"), std::nullopt},
    };
    for (const Description& d : descriptions) {
        a.description = d.shortText;
        a.longDescription = d.longText;
        EXPECT_EQ(a.plainDescription(), d.plain);
    }
    ZivEredidaAsset other = a;
    other.tags = {"x"};
    other.name = "Other";
    EXPECT_EQ(a.filling(std::nullopt), a);
    // Filling takes from the other copy only what is missing here: the empty tags are filled, the
    // name stays. Lists are not merged, as the last check shows.
    const ZivEredidaAsset filled = a.filling(other);
    EXPECT_EQ(filled.tags, QStringList{"x"});
    EXPECT_EQ(filled.name, a.name);
    a.tags = {"own"};
    EXPECT_EQ(a.filling(other).tags, QStringList{"own"});
}

TEST(ZivEredidaPage, VersionsMatchTheirFileNames) {
    const ZivEredidaFileVersion fourK{"4K", "f", std::nullopt, std::nullopt, false, std::nullopt};
    const MediaVariant uhd{"x", QString("2160p"), std::nullopt, std::nullopt, std::nullopt, false};
    MediaVariant hevc = uhd;
    hevc.codec = "H.265";
    // "2160p" and "4K" count as the same resolution. Once the variant also names a codec, a
    // version that does not mention it no longer matches.
    EXPECT_TRUE(fourK.matches(uhd));
    EXPECT_FALSE(fourK.matches(hevc));
    EXPECT_FALSE(fourK.matches(std::nullopt));

    const auto pack = assetOf(R"({"uuid":"P","contents":[
        {"uuid":"I1","name":"Ocean Waves","fileVersions":[{"uuid":"A","resolution":"HD"},{"uuid":"B","resolution":"HD"},{"uuid":"C","resolution":"SD"}]},
        {"uuid":"I2","name":"Ocean Waves Sunset","fileVersions":[{"uuid":"S1","resolution":"SD"}]}]})");
    // The name leads to "Ocean Waves", but its versions are HD, HD and SD, and none is 4K. With
    // several to choose from, the file id is left open instead of guessed.
    const auto noMatch = ZivEredida::fileIDs("Ocean_Waves_4K.mp4", MediaVariant::fromName("Ocean_Waves_4K.mp4"), *pack);
    EXPECT_EQ(noMatch, (ZivEredida::FileIDs{"i1", std::nullopt}));
    // Both item names fit the start of this file name, and the longer one wins. Its single version
    // is taken even though it is SD and the name says 4K.
    const auto single = ZivEredida::fileIDs("Ocean_Waves_Sunset_4K.mp4", MediaVariant::fromName("x_4K.mp4"), *pack);
    EXPECT_EQ(single, (ZivEredida::FileIDs{"i2", QString("s1")}));
    const auto lone = assetOf(R"({"uuid":"L","name":"Hope"})");
    // An asset without contents is matched by its own name, and having no versions it gives no
    // file id. If the name does not fit either, there is no result at all.
    EXPECT_EQ(ZivEredida::fileIDs("Hope.mp4", std::nullopt, *lone), (ZivEredida::FileIDs{"l", std::nullopt}));
    EXPECT_FALSE(ZivEredida::fileIDs("Despair.mp4", std::nullopt, *lone));
}

}  // namespace
}  // namespace lumora
