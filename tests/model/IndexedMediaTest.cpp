/*
 * Checks the record kept for one piece of indexed media, from reading its JSON to the answers
 * derived from it. Reading is strict about one thing, the hash: without it the item throws, while
 * other bad values fall back to a default or are dropped from their list. The later tests fill
 * items directly and check what is worked out from them, such as shape, preferred file, sources
 * and error sentences.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/json/Json.h"
#include "model/media/IndexedMedia.h"

namespace lumora {
namespace {

// The value under test sits under "v", so that any kind of JSON value can be passed to a reader,
// not just an object.
QJsonValue indexedJson(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object().value(QStringLiteral("v"));
}

TEST(IndexedMediaJson, AnItemOfOnlyItsHashTakesEveryDefault) {
    const IndexedMedia item = indexedMediaFromJson(indexedJson(R"({"v": {"sha256": "abc"}})"));
    IndexedMedia expected;
    expected.sha256 = "abc";
    // A missing name is filled in from the hash rather than left empty.
    expected.name = "abc";
    EXPECT_EQ(item, expected);
    EXPECT_EQ(item.kind, IndexedMedia::Kind::still);
    EXPECT_EQ(item.added.unixSeconds(), 0);
    EXPECT_EQ(item.updated.unixSeconds(), 0);
}

TEST(IndexedMediaJson, AMissingOrUntypedHashFailsTheItemAndOnlyItInAList) {
    EXPECT_THROW(indexedMediaFromJson(indexedJson(R"({"v": {"name": "x"}})")), JsonError);
    EXPECT_THROW(indexedMediaFromJson(indexedJson(R"({"v": {"sha256": 7}})")), JsonError);
    EXPECT_THROW(indexedMediaFromJson(indexedJson(R"({"v": [1]})")), JsonError);
    // Paths of an item are a lenient list of their own: a bad one goes, the rest stay.
    const IndexedMedia item = indexedMediaFromJson(
        indexedJson(R"({"v": {"sha256": "a", "paths": [{"path": "/m/a.mov"}, {"sourceID": "s"}, 3]}})"));
    // Of the three entries only the first counts: the second has no path and the third isn't an
    // object.
    ASSERT_EQ(item.paths.size(), 1u);
    EXPECT_EQ(item.paths[0], (MediaPath{"/m/a.mov", "", std::nullopt, {}, {}}));
}

// An unknown word, a wrong type and null all give the default instead of throwing: still for a
// kind, landscape for an orientation.
TEST(IndexedMediaJson, KindsAndOrientationsReadLeniently) {
    struct Case {
        const char* json;
        IndexedMedia::Kind kind;
    } cases[] = {
        {R"({"v": {"sha256": "a", "kind": "movie"}})", IndexedMedia::Kind::still},
        {R"({"v": {"sha256": "a", "kind": 3}})", IndexedMedia::Kind::still},
        {R"({"v": {"sha256": "a", "kind": null}})", IndexedMedia::Kind::still},
        {R"({"v": {"sha256": "a", "kind": "audio"}})", IndexedMedia::Kind::audio},
        {R"({"v": {"sha256": "a", "kind": "video"}})", IndexedMedia::Kind::video},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(indexedMediaFromJson(indexedJson(c.json)).kind, c.kind);
    }
    EXPECT_EQ(mediaOrientationFromJson(QJsonValue("portrait")), MediaOrientation::portrait);
    EXPECT_EQ(mediaOrientationFromJson(QJsonValue("square")), MediaOrientation::square);
    EXPECT_EQ(mediaOrientationFromJson(QJsonValue("tall")), MediaOrientation::landscape);
    EXPECT_EQ(mediaOrientationFromJson(QJsonValue(5)), MediaOrientation::landscape);
}

TEST(IndexedMediaJson, BadListsAndElementsAreDroppedNotFatal) {
    const IndexedMedia item = indexedMediaFromJson(indexedJson(
        R"({"v": {"sha256": "a", "colors": "red", "labels": [{"confidence": 0.9}, {"identifier": "sky"}]}})"));
    // A value that isn't a list at all reads as an empty list.
    EXPECT_TRUE(item.colors.empty());
    ASSERT_EQ(item.labels.size(), 1u);
    // The label without an identifier is dropped, while the one without a confidence stays and
    // gets 0.
    EXPECT_EQ(item.labels[0], (MediaLabel{"sky", 0}));

    const IndexedMedia swatches = indexedMediaFromJson(indexedJson(R"({"v": {"sha256": "a", "colors": [{}, 4]}})"));
    ASSERT_EQ(swatches.colors.size(), 1u);
    // An empty object is a valid swatch, black with a 0, whereas the number 4 is dropped.
    EXPECT_EQ(swatches.colors[0], (MediaSwatch{MediaRGB{0, 0, 0}, 0}));

    const MediaPath path = mediaPathFromJson(indexedJson(R"({"v": {"path": "/a", "folders": ["x", 1]}})"));
    // Folders are all or nothing: one element that isn't text discards the list, "x" included,
    // unlike labels and swatches.
    EXPECT_TRUE(path.folders.isEmpty());
}

TEST(IndexedMediaJson, AnItemWrittenAndReadAgainIsEqualWithAbsentValuesLeftOut) {
    IndexedMedia item;
    item.sha256 = QString(64, u'a');
    item.kind = IndexedMedia::Kind::video;
    item.name = "Sunrise";
    item.paths = {{"/m/Loops/sunrise.mov", "folder-1", QStringLiteral("/n/sunrise.mov"), {"Loops"},
                   {{"sidecar", QStringLiteral("Sunrise"), std::nullopt, {"easter"}, {}, QStringLiteral("example.com")}}}};
    item.size = 1234;
    item.width = 1920;
    item.height = 1080;
    item.frameRate = 25;
    item.loops = true;
    item.loopSimilarity = 0.98;
    item.colors = {{MediaRGB{1, 0.5, 0}, 0.7}};
    item.thumbnail = QString(64, u'a') + ".jpg";
    item.labels = {{"person", 0.8}};
    item.added = Date{100};
    item.updated = Date{200};
    const QJsonObject o = toJson(item).toObject();
    // Duration and motion were never set above, so their keys must be missing rather than null.
    EXPECT_FALSE(o.contains("duration"));
    EXPECT_FALSE(o.contains("motion"));
    EXPECT_EQ(o.value("kind").toString(), "video");
    EXPECT_EQ(indexedMediaFromJson(o), item);
}

// Width divided by height counts as square from 0.95 to 1.05, both ends included: 1050 by 1000 is
// still square, 1051 is landscape and 949 portrait. A zero width or a missing height gives neither
// aspect nor orientation.
TEST(IndexedMedia, AspectAndOrientationFollowTheThresholds) {
    struct Case {
        std::optional<qint64> width, height;
        std::optional<MediaOrientation> orientation;
    } cases[] = {
        {1920, 1080, MediaOrientation::landscape}, {1000, 1000, MediaOrientation::square},
        {1050, 1000, MediaOrientation::square},    {1051, 1000, MediaOrientation::landscape},
        {949, 1000, MediaOrientation::portrait},   {950, 1000, MediaOrientation::square},
        {0, 1000, std::nullopt},                   {1000, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The -1 stands for a missing size in the trace text only; the item itself gets the empty
        // optional.
        SCOPED_TRACE(testing::Message() << c.width.value_or(-1) << "x" << c.height.value_or(-1));
        IndexedMedia item;
        item.width = c.width;
        item.height = c.height;
        EXPECT_EQ(item.orientation(), c.orientation);
        EXPECT_EQ(item.aspect().has_value(), c.orientation.has_value());
    }
    IndexedMedia hd;
    hd.width = 1920;
    hd.height = 1080;
    EXPECT_EQ(*hd.aspect(), 1920.0 / 1080.0);
    // NaN compares false with any threshold, so it ends up as neither landscape nor portrait.
    EXPECT_EQ(mediaOrientation(std::nan("")), MediaOrientation::square);
}

TEST(IndexedMedia, FilePathPrefersAPlaceThatIsNoLink) {
    IndexedMedia item;
    EXPECT_EQ(item.filePath(), std::nullopt);
    item.paths = {{"/a/link.mov", "s", QStringLiteral("/real/one.mov"), {}, {}}, {"/b/file.mov", "s", {}, {}, {}}};
    // The second place wins although it comes later, because it has no target and so is the file
    // itself.
    EXPECT_EQ(item.filePath(), "/b/file.mov");
    item.paths[1].target = QStringLiteral("/real/two.mov");
    // Once both places are links, the first one is used, and the answer is its target rather than
    // the path of the link.
    EXPECT_EQ(item.filePath(), "/real/one.mov");
}

TEST(IndexedMedia, SourceIDsProvidedTextsAndLabelWords) {
    IndexedMedia item;
    item.paths = {{"/1", "b", {}, {}, {{"x", {}, {}, {"t"}, {}, {}}}}, {"/2", "a", {}, {}, {}}, {"/3", "b", {}, {}, {{"y", {}, {}, {}, {"c"}, {}}}}};
    // The sources b, a and b come back sorted and without the repeat.
    EXPECT_EQ(item.sourceIDs(), (QStringList{"a", "b"}));
    ASSERT_EQ(item.providedTexts().size(), 2u);
    // Texts are gathered over all paths in their order: x from the first, none from the second, y
    // from the third.
    EXPECT_EQ(item.providedTexts()[1].provider, "y");
    EXPECT_EQ((MediaLabel{"water_body_x", 1}).words(), "water body x");
    EXPECT_EQ((MediaLabel{"sky", 1}).words(), "sky");
}

// The provider's name doesn't count as content, and an empty string counts as nothing. The last
// case turns this round: no provider name, but a site, is enough.
TEST(MediaProviderText, IsEmptyWhenItSaysNothing) {
    EXPECT_TRUE((MediaProviderText{"finder", {}, {}, {}, {}, {}}).isEmpty());
    EXPECT_TRUE((MediaProviderText{"finder", QString(""), {}, {}, {}, {}}).isEmpty());
    EXPECT_FALSE((MediaProviderText{"finder", {}, {}, {"tag"}, {}, {}}).isEmpty());
    EXPECT_FALSE((MediaProviderText{"", {}, {}, {}, {}, QStringLiteral("site.org")}).isEmpty());
}

TEST(MediaIndexError, SentencesAreExact) {
    EXPECT_EQ(MediaIndexError::unknownItem("ab12").description(), "No indexed media has the hash ab12.");
    EXPECT_EQ(MediaIndexError::unreadable("/m/a.mov").description(), "“/m/a.mov” couldn't be read.");
    EXPECT_EQ(MediaIndexError::notMedia("/m/a.txt").description(), "“/m/a.txt” isn't a video, a picture or audio.");
    EXPECT_EQ(MediaIndexError::database("disk I/O error").description(),
              "The media index couldn't be read or written: disk I/O error");
    EXPECT_EQ(MediaIndexError::notMedia("x"), MediaIndexError::notMedia("x"));
    // Errors are equal only if their kind matches too; the same text under another kind is a
    // different error.
    EXPECT_FALSE(MediaIndexError::notMedia("x") == MediaIndexError::unreadable("x"));
    // what() returns the same sentence as UTF-8 bytes, so quotes and accents outside ASCII have to
    // survive.
    EXPECT_STREQ(MediaIndexError::unreadable("é").what(), "“é” couldn't be read.");
}

}  // namespace
}  // namespace lumora
