/*
 * Covers finding out which media is already in the library by reading the sidecars next to the
 * files. One sidecar gives a MediaLibraryHolding with ids, a variant, a date and lookup keys;
 * scanFolder collects them from folders on disk; MediaLibraryHoldings merges them and answers
 * questions by key. Its byKey map stores positions in the list all, so whatever reorders or
 * shortens that list must renew the map. The tests for merging and summaries use holdings built in
 * memory, while the others write real files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaLibraryHoldings.h"

namespace lumora {
namespace {

// Opening for writing empties an existing file, so the tests can put new contents at the same path
// again and again. A failed ASSERT leaves this helper but not the calling test.
void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The smallest sidecar that is accepted. Keys in extra replace the defaults, because inserting an
// existing key overwrites its value.
QByteArray sidecarJson(const QJsonObject& extra = {}) {
    QJsonObject o{{"provider", "Loops"}, {"readBy", "page"}, {"file", "Loop.mp4"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson();
}

MediaLibraryHolding holding(const QString& file, std::map<QString, QString> ids, std::optional<QString> variant = {},
                            std::optional<double> at = {}) {
    MediaLibraryHolding h;
    h.provider = "P";
    h.file = file;
    h.sidecar = file + ".json";
    h.ids = std::move(ids);
    h.variant = std::move(variant);
    if (at) h.downloadedAt = Date{*at};
    // The title repeats the path, so a summary's title shows which holding it was taken from.
    h.title = file;
    return h;
}

TEST(MediaLibraryHolding, ReadsItsSidecar) {
    QTemporaryDir dir;
    const QString sidecar = dir.filePath("Loop.mp4.json");
    // The sidecar's own name points to Loop.mp4 and its file key to Other.mp4, so the checks can
    // tell the two ways of finding the media apart.
    put(sidecar, sidecarJson({{"file", "Other.mp4"}}));
    EXPECT_FALSE(MediaLibraryHolding::fromSidecar(sidecar)) << "no media file beside it";
    put(dir.filePath("Other.mp4"), "o");
    EXPECT_EQ(MediaLibraryHolding::fromSidecar(sidecar)->file, dir.filePath("Other.mp4"));
    put(dir.filePath("Loop.mp4"), "l");
    // Once both files exist, the one named by the sidecar's own filename, less ".json", wins over
    // the file key.
    EXPECT_EQ(MediaLibraryHolding::fromSidecar(sidecar)->file, dir.filePath("Loop.mp4"));

    // Nothing called "x" lies beside x.json, so the file key alone decides. Values that lead out
    // of the folder or to the folder itself must not be followed.
    const QString nested = dir.filePath("x.json");
    for (const char* file : {"sub/Other.mp4", "..", "."}) {
        put(nested, sidecarJson({{"file", file}}));
        EXPECT_FALSE(MediaLibraryHolding::fromSidecar(nested)) << file;
    }
    QDir().mkpath(dir.filePath("folder"));
    put(nested, sidecarJson({{"file", "folder"}}));
    EXPECT_FALSE(MediaLibraryHolding::fromSidecar(nested)) << "a folder is no media file";

    struct Case {
        const char* what;
        QJsonObject extra;
        bool reads;
    } cases[] = {
        {"two-space provider", {{"provider", "  "}}, false},
        {"no readBy", {{"readBy", QJsonValue::Null}}, false},
        {"numeric file", {{"file", 3}}, false},
        {"padded provider", {{"provider", " Loops "}}, true},
    };
    // Loop.mp4 exists by now, so a refusal comes from the changed key and not from missing media.
    // A wrong type for file is refused even though the sidecar's name would have led to the media.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject o = QJsonDocument::fromJson(sidecarJson(c.extra)).object();
        // A null in the table stands for a missing key, so the key is taken out here before the
        // sidecar is written.
        if (c.extra.value("readBy").isNull() && c.extra.contains("readBy")) o.remove("readBy");
        put(sidecar, QJsonDocument(o).toJson());
        const auto h = MediaLibraryHolding::fromSidecar(sidecar);
        EXPECT_EQ(bool(h), c.reads);
        if (h) {
            EXPECT_EQ(h->provider, "Loops");
        }
    }

    put(sidecar, sidecarJson({{"ids", QJsonObject{{"asset", "AbC"}, {"post", 123}, {"pack", ""}, {"x", true}}},
                              {"variant", QJsonObject{{"resolution", " 4K "}, {"codec", "H.265"}, {"name", "Ultra"}}},
                              {"downloadedAt", "2024-05-01T09:30:00Z"},
                              {"source", "https://www.motionworship.example/812/Easter-Sunrise/"},
                              {"title", "Easter"}}));
    const auto h = MediaLibraryHolding::fromSidecar(sidecar);
    ASSERT_TRUE(h);
    // Ids become lower-case text: the number 123 turns into "123" and true into "1". The empty
    // pack id is dropped, since it would match other items without one.
    EXPECT_EQ(h->ids, (std::map<QString, QString>{{"asset", "abc"}, {"post", "123"}, {"x", "1"}}));
    // Resolution and codec are trimmed and joined. The name "Ultra" is passed over because it only
    // serves when those two are missing.
    EXPECT_EQ(h->variant, "4K, H.265");
    EXPECT_EQ(h->downloadedAt, MediaDownloadSidecar::dateFromText("2024-05-01T09:30:00Z"));
    // The id "x" is stored but gives no key. The slug comes from the last folder of the source
    // address, in lower case, and lets a holding be found by its page.
    EXPECT_EQ(h->keys(), (QStringList{"asset:abc", "post:123", "slug:easter-sunrise"}));
    EXPECT_EQ(h->title, "Easter");

    struct Variant {
        QJsonObject variant;
        std::optional<QString> text;
    } variants[] = {
        {{{"resolution", ""}, {"name", "Ultra"}}, "Ultra"},
        {{{"name", ""}}, std::nullopt},
    };
    for (const Variant& v : variants) {
        put(sidecar, sidecarJson({{"variant", v.variant}, {"downloadedAt", "2024-05-01"}}));
        const auto read = MediaLibraryHolding::fromSidecar(sidecar);
        EXPECT_EQ(read->variant, v.text);
        // A date without a time is not read, but the holding itself survives without it.
        EXPECT_FALSE(read->downloadedAt);
    }
}

// The limit is inclusive: 262144 bytes are read and 262145 are not. The padding goes in after the
// opening brace, where JSON allows spaces, so size is the only thing that changes.
TEST(MediaLibraryHolding, SizeLimitAndSlugs) {
    QTemporaryDir dir;
    put(dir.filePath("Loop.mp4"), "l");
    const QByteArray base = sidecarJson();
    QByteArray padded = base;
    padded.insert(1, QByteArray(262144 - base.size(), ' '));
    put(dir.filePath("Loop.mp4.json"), padded);
    EXPECT_TRUE(MediaLibraryHolding::fromSidecar(dir.filePath("Loop.mp4.json")));
    padded.insert(1, " ");
    put(dir.filePath("Loop.mp4.json"), padded);
    EXPECT_FALSE(MediaLibraryHolding::fromSidecar(dir.filePath("Loop.mp4.json")));

    // With nothing but a source set, the slug is the one key that can appear.
    const auto slugKeys = [](const char* source) {
        MediaLibraryHolding h;
        h.source = QUrl(source);
        return h.keys();
    };
    // Segments made of digits give no slug, and neither does a query. In "/812/loops/Calm/" the
    // last segment counts, not the first one with letters.
    EXPECT_EQ(slugKeys("https://mw.test/812/2024/"), QStringList{});
    EXPECT_EQ(slugKeys("https://mw.test/?post_id=812"), QStringList{});
    EXPECT_EQ(slugKeys("https://mw.test/812/loops/Calm/"), QStringList{"slug:calm"});
}

TEST(MediaLibraryHoldings, ScanFoldersToTheirDepthOnce) {
    QTemporaryDir dir;
    const QString root = dir.filePath("downloads");
    // With a depth of 3 the start folder Site is the first level, so Site/a/b is the deepest one
    // read and Site/a/b/c falls outside. The two dotted entries check that hidden folders and
    // hidden files are skipped.
    for (const char* at : {"Site/x", "Site/a/x", "Site/a/b/x", "Site/a/b/c/x", "Site/.hidden/x", "Site/a/.y"}) {
        put(QDir(root).filePath(QString(at) + ".mp4"), "m");
        QJsonObject o{{"provider", "P"}, {"readBy", "page"}, {"file", QFileInfo(QString(at) + ".mp4").fileName()}};
        put(QDir(root).filePath(QString(at) + ".mp4.json"), QJsonDocument(o).toJson());
    }
    put(QDir(root).filePath("Site/notes.JSON"), sidecarJson());
    // One link leads to Site from outside and one leads from inside Site back to its own folder a,
    // which would list files twice if links were walked as new folders.
    ASSERT_EQ(::symlink(QFile::encodeName(QDir(root).filePath("Site")).constData(), QFile::encodeName(dir.filePath("again")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(QDir(root).filePath("Site/a")).constData(),
                        QFile::encodeName(QDir(root).filePath("Site/link")).constData()), 0);

    // Site is asked for twice and under two roots, one of which has no such folder, and an empty
    // name is mixed in. The result still lists the three files once.
    const auto found = MediaLibraryHoldings::scanFolder({root, dir.path()}, {"Site", "", "Site"}, 3);
    QStringList files;
    for (const auto& h : found) files.append(QDir(root).relativeFilePath(h.file));
    // Sorted so the check doesn't depend on the order in which the folders are read.
    files.sort();
    EXPECT_EQ(files, (QStringList{"Site/a/b/x.mp4", "Site/a/x.mp4", "Site/x.mp4"}));
    EXPECT_EQ(MediaLibraryHoldings::scanFolder({dir.path()}, {"again"}, 3).size(), 3u) << "a linked root resolves";
    // Both names resolve to one real folder, so the count is 3 and not 6.
    EXPECT_EQ(MediaLibraryHoldings::scanFolder({root, dir.path()}, {"Site", "again"}, 3).size(), 3u) << "walked once";
    EXPECT_TRUE(MediaLibraryHoldings::scanFolder({root}, {"missing"}, 3).empty());
}

TEST(MediaLibraryHoldings, MergeLookupAndSummary) {
    MediaLibraryHoldings holdings({holding("/d/a.mp4", {{"asset", "abc"}}), holding("/d/b.mp4", {{"asset", "abc"}})});
    // The key asked for is trimmed and lower-cased first, so it finds both files that share the
    // asset.
    EXPECT_EQ(holdings.holdings(" ASSET:AbC ").size(), 2u);
    // "/d/./a.mp4" and "/d/a.mp4" are one file, so these two new entries compete with each other
    // as well as with the one already held.
    holdings.add({holding("/d/./a.mp4", {{"asset", "abc"}, {"file", "f1"}}), holding("/d/a.mp4", {{"asset", "zzz"}})});
    ASSERT_EQ(holdings.all.size(), 2u);
    EXPECT_EQ(holdings.all[0].file, "/d/b.mp4");
    EXPECT_EQ(holdings.all[1].file, "/d/./a.mp4") << "held again: replaced and moved last, the first of the new kept";
    // Positions after the merge: b moved from 1 to 0 and a now sits at 1. Old positions would
    // point to the wrong holdings.
    EXPECT_EQ(holdings.byKey.at("asset:abc"), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(holdings.byKey.at("file:f1"), std::vector<size_t>{1});
    EXPECT_EQ(MediaLibraryHoldings::normalizedKey(" Asset:ABC12 "), "asset:abc12");
    EXPECT_EQ(MediaLibraryHoldings::normalizedKey("NoColon"), "nocolon");

    // Of the three holdings in pack 7, one is asset 7 itself and the other two share asset 9. That
    // gives a count of 1 and, for the rest of the pack, 1 item rather than 2.
    const MediaLibraryHoldings pack({holding("/p/1", {{"pack", "7"}, {"asset", "7"}}), holding("/p/2", {{"pack", "7"}, {"asset", "9"}}),
                                     holding("/p/3", {{"pack", "7"}, {"asset", "9"}})});
    const auto items = pack.summary("asset:7");
    ASSERT_TRUE(items);
    EXPECT_EQ(items->count, 1);
    EXPECT_EQ(items->items, 1);
    // Nothing held is asset 8, but one item belongs to pack 8. The summary exists with a count of
    // 0 and has no title, as there is no matching holding to take one from.
    const MediaLibraryHoldings onlyPack({holding("/p/2", {{"pack", "8"}, {"asset", "9"}})});
    const auto packOnly = onlyPack.summary("asset:8");
    ASSERT_TRUE(packOnly);
    EXPECT_EQ(packOnly->count, 0);
    EXPECT_EQ(packOnly->items, 1);
    EXPECT_FALSE(packOnly->title);
    EXPECT_FALSE(pack.summary("asset:unknown"));

    // Newest first, undated last: new (20), old (10), none. The two 4K variants differ only in
    // case, so they merge under the newest one's spelling, while count still includes all three
    // files.
    const MediaLibraryHoldings versions({holding("/v/old", {{"asset", "v"}}, QString("4K, H.265"), 10),
                                         holding("/v/none", {{"asset", "v"}}, QString("HD")),
                                         holding("/v/new", {{"asset", "v"}}, QString("4k, h.265"), 20)});
    const auto s = versions.summary("asset:v");
    EXPECT_EQ(s->variants, (QStringList{"4k, h.265", "HD"}));
    EXPECT_EQ(s->title, "/v/new");
    EXPECT_EQ(s->latest, Date{20});
    EXPECT_EQ(s->count, 3);
    EXPECT_EQ(mediaHoldingSummaryFromJson(toJson(MediaHoldingSummary{2, {"HD"}, QString("T"), 0, Date::fromUnix(1700000000)})),
              (MediaHoldingSummary{2, {"HD"}, QString("T"), 0, Date::fromUnix(1700000000)}));
    // An unset title is left out of the JSON instead of being written as null.
    EXPECT_FALSE(toJson(MediaHoldingSummary{}).toObject().contains("title"));

    MediaLibraryHoldings removing = versions;
    // Removing the middle holding shifts /v/new from position 2 to 1, so the map must read 0 and 1
    // afterwards. A stale 2 would lie past the end of the list.
    removing.removeAll([](const MediaLibraryHolding& h) { return h.file == "/v/none"; });
    EXPECT_EQ(removing.byKey.at("asset:v"), (std::vector<size_t>{0, 1}));
}

}  // namespace
}  // namespace lumora
