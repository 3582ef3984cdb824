/*
 * Checks the JSON sidecar that is filed with a download: what is taken from the download's
 * details, how it is written, and what is refused when read back. Most tests build a sidecar from
 * a small set of details and a fixed date, then look at its fields, its raw text or both. Decoding
 * the written text must give an equal sidecar. The decoding test starts from valid output and
 * breaks one key at a time, so each failure has a single cause.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "model/json/Json.h"

namespace lumora {
namespace {

const Date filedAt = Date::fromUnix(1743499800.75);  // 2025-04-01T09:30:00.75Z

// Only the provider and its ID are filled in; tests add what they need, and a sidecar made from
// this alone shows which keys are written regardless.
MediaDownloadDetails bareDetails() {
    MediaDownloadDetails d;
    d.provider = "Grace Media";
    d.providerID = "custom-grace.test";
    return d;
}

// Reads the raw text because a parsed QJsonObject sorts its keys and would hide the written order.
// It relies on an indent of four spaces: the key starts at index 5, after the spaces and the
// quote, and runs to the next quote. Nested keys are indented further, so their fifth character is
// a space and they don't match.
QStringList topKeys(const QByteArray& data) {
    // The keys in the order they stand in the file.
    QStringList keys;
    for (const QByteArray& line : data.split('\n'))
        if (line.startsWith("    \"")) keys.append(QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5)));
    return keys;
}

TEST(MediaDownloadSidecar, TheExampleSidecar) {
    MediaDownloadDetails d = bareDetails();
    d.title = "Easter Sunrise";
    d.tags = {"sunrise", "4k "};
    d.categories = {"Easter", "Countdowns"};
    d.pack = "Easter Collection";
    d.variant = MediaVariant{"4K", QString("4K"), QString("H.264"), std::nullopt, std::nullopt, false};
    d.sourceURL = QUrl("https://user:pw@grace.test/easter/sunrise?utm=1#top");
    d.thumbnailURL = QUrl("data:image/png;base64,AAAA");
    d.packURL = QUrl("ftp://grace.test/pack");
    d.ids = {{"post", "12"}};
    d.kind = "video";
    d.readBy = "motionworship";
    const auto s = MediaDownloadSidecar::make(d, "EasterSunrise_4K.mp4", filedAt, QString("Lumora"));
    EXPECT_EQ(s.tags, (QStringList{"sunrise", "4k"}));
    // The pack comes first, then the categories in their own order.
    EXPECT_EQ(s.collections, (QStringList{"Easter Collection", "Easter", "Countdowns"}));
    EXPECT_EQ(s.categories, d.categories);
    ASSERT_TRUE(s.variant);
    // The details give no size; 3840 by 2160 is derived from the "4K" label.
    EXPECT_EQ(s.variant->width, 3840);
    EXPECT_EQ(s.variant->height, 2160);
    // User name, password, query and fragment are all stripped, so sign-in data in an address
    // doesn't end up in the file.
    EXPECT_EQ(s.source, QUrl("https://grace.test/easter/sunrise"));
    // Addresses other than http and https are dropped, here data: and ftp:, rather than failing
    // the whole sidecar.
    EXPECT_FALSE(s.thumbnail);
    EXPECT_FALSE(s.packSource);

    const QByteArray data = s.jsonData();
    EXPECT_EQ(topKeys(data), (QStringList{"categories", "collections", "downloadedAt", "file", "ids", "kind", "pack",
                                          "provider", "readBy", "source", "tags", "title", "variant", "writtenBy"}));
    EXPECT_TRUE(data.contains("\"downloadedAt\": \"2025-04-01T09:30:00Z\""));
    EXPECT_TRUE(data.contains("\"source\": \"https://grace.test/easter/sunrise\"")) << "slashes stay unescaped";
    const QJsonObject variant = QJsonDocument::fromJson(data).object().value("variant").toObject();
    EXPECT_EQ(variant.keys(), (QStringList{"codec", "height", "name", "resolution", "width"}));
    // The text holds whole seconds only, so this also requires that the .75 of `filedAt` makes no
    // difference to `s`.
    EXPECT_EQ(MediaDownloadSidecar::decode(data), s);
}

TEST(MediaDownloadSidecar, EmptyValuesKeepOnlyTheRequiredKeys) {
    const auto s = MediaDownloadSidecar::make(bareDetails(), "a.mp4", filedAt, std::nullopt);
    const QByteArray data = s.jsonData();
    // Lists and ids are written even when empty, while absent optional values leave out their key
    // instead of writing null.
    EXPECT_EQ(topKeys(data), (QStringList{"categories", "collections", "downloadedAt", "file", "ids", "provider", "readBy", "tags"}));
    EXPECT_TRUE(data.contains("\"ids\": {\n")) << data.toStdString();
    EXPECT_FALSE(data.contains("null"));
    EXPECT_EQ(QJsonDocument::fromJson(data).object().value("tags").toArray().size(), 0);
    EXPECT_EQ(MediaDownloadSidecar::decode(data), s);
}

TEST(MediaDownloadSidecar, TagsCollectionsAndVariantSizes) {
    MediaDownloadDetails d = bareDetails();
    d.tags = {" 4k", "4K"};
    d.variant = MediaVariant{"HD", QString("4K"), std::nullopt, std::nullopt, std::nullopt, false};
    d.pack = "Easter";
    d.categories = {"easter", "Lent"};
    auto s = MediaDownloadSidecar::make(d, "f", filedAt, std::nullopt);
    // Tags are trimmed and then compared without regard to case; the first spelling is the one
    // kept.
    EXPECT_EQ(s.tags, QStringList{"4k"});
    // The category "easter" repeats the pack in another case, so only the pack's spelling stays.
    EXPECT_EQ(s.collections, (QStringList{"Easter", "Lent"}));
    EXPECT_EQ(s.variant->width, 3840) << "the resolution wins over the name";

    d.variant = MediaVariant{"1080p", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false};
    // Without a resolution the variant's name is tried: "1080p" gives a width of 1920.
    EXPECT_EQ(MediaDownloadSidecar::make(d, "f", filedAt, std::nullopt).variant->width, 1920);
    d.variant = MediaVariant{"Original", QString("Master"), std::nullopt, std::nullopt, std::nullopt, false};
    s = MediaDownloadSidecar::make(d, "f", filedAt, std::nullopt);
    // Neither "Master" nor "Original" tells a size, so the width stays unset and its key is left
    // out.
    EXPECT_FALSE(s.variant->width);
    EXPECT_FALSE(QJsonDocument::fromJson(s.jsonData()).object().value("variant").toObject().contains("width"));
}

// A kept address retains its port and path. QUrl itself lowers the scheme's case, so "HTTP"
// compares equal to "http".
TEST(MediaDownloadSidecar, WebAddressesOnly) {
    struct Case {
        const char* url;
        std::optional<const char*> kept;
    } cases[] = {
        {"https://a.test/x?q=1#f", "https://a.test/x"},
        {"HTTP://u@a.test:8080/p", "http://a.test:8080/p"},
        {"ftp://a.test/x", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"data:text/plain,hi", std::nullopt},
        {"relative/path", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto kept = MediaDownloadSidecar::webURL(QUrl(c.url));
        if (c.kept)
            EXPECT_EQ(kept, QUrl(*c.kept));
        else
            EXPECT_FALSE(kept);
    }
    EXPECT_FALSE(MediaDownloadSidecar::webURL(std::nullopt));
}

TEST(MediaDownloadSidecar, DatesAreUtcWholeSeconds) {
    const QByteArray zone = qgetenv("TZ");
    // New Zealand is at least twelve hours ahead of UTC, so text made from local time would
    // plainly differ.
    qputenv("TZ", "Pacific/Auckland");
    EXPECT_EQ(MediaDownloadSidecar::dateText(filedAt), "2025-04-01T09:30:00Z");
    // TZ belongs to the whole process and must be put back for later tests. A null value means it
    // was unset, which is not the same as set but empty.
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    EXPECT_EQ(MediaDownloadSidecar::dateFromText("2025-04-01T09:30:00Z"), Date::fromUnix(1743499800));
    // Only the exact form that is written is read: a missing Z, a fraction, a space for the T,
    // month 13 and a numeric offset are each refused.
    for (const char* bad : {"2025-04-01T09:30:00", "2025-04-01T09:30:00.5Z", "2025-04-01 09:30:00Z", "2025-13-01T09:30:00Z",
                            "2025-04-01T09:30:00+02:00", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MediaDownloadSidecar::dateFromText(bad));
    }
}

TEST(MediaDownloadSidecar, DecodingRequiresTheFormat) {
    const QByteArray good = MediaDownloadSidecar::make(bareDetails(), "a.mp4", filedAt, std::nullopt).jsonData();
    const QJsonObject base = QJsonDocument::fromJson(good).object();
    struct Case {
        const char* what;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"no tags", "tags", QJsonValue::Undefined},          {"no file", "file", QJsonValue::Undefined},
        {"no ids", "ids", QJsonValue::Undefined},            {"numeric date", "downloadedAt", 700000000},
        {"local date", "downloadedAt", "2025-04-01T09:30:00"}, {"tag of a number", "tags", QJsonArray{1}},
        {"variant without name", "variant", QJsonObject{{"width", 3}}}, {"title number", "title", 4},
        {"no readBy", "readBy", QJsonValue::Undefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject o = base;
        // An undefined value in the table stands for a missing key; other values replace the valid
        // one with a wrong type or form.
        if (c.value.isUndefined())
            o.remove(c.key);
        else
            o.insert(c.key, c.value);
        EXPECT_THROW(MediaDownloadSidecar::decode(QJsonDocument(o).toJson()), JsonError);
    }
    EXPECT_THROW(MediaDownloadSidecar::decode("{not json"), JsonError);
    // This is valid JSON, but its top level is an array instead of an object, and it must raise
    // the same error as broken text.
    EXPECT_THROW(MediaDownloadSidecar::decode("[]"), JsonError);
}

}  // namespace
}  // namespace lumora
