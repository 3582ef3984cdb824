/*
 * Drives MediaIndexStore against real SQLite files in temporary folders and checks what lands on
 * disk, what comes back, and what the store answers from memory. Small helpers build items and
 * paths that go in through saveDescription, while sqliteAnswer reads or alters the same database
 * by its path, outside the store. The cache tests keep one order: fill the store's memory with
 * reads, change something, then compare its answers with those of a second store opened on the
 * same folder. Writes move a generation number that marks remembered reads as stale, so several
 * tests use setMetaValue purely to force a new read. WordIndex carries the word-search tests,
 * including the upgrade from format 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/MediaIndexStore.h"
#include "media/index/MediaSQLite.h"
#include "model/media/Sha256.h"

namespace lumora {
namespace {

using mediatest::fakeSha;
using mediatest::sqliteAnswer;

// The smallest complete item. Its visualVersion "none" is the version later passed to
// featurePrints and sharedSearchTable, so a test that sets a featurePrint here finds it under that
// name. The one "person" label is also counted by ReadsOfOddRows.
MediaIndexStore::ItemRecord record(const QString& sha, IndexedMedia::Kind kind = IndexedMedia::Kind::still) {
    MediaIndexStore::ItemRecord r;
    r.sha = sha;
    r.kind = kind;
    r.size = 10;
    r.width = 640;
    r.height = 480;
    r.colors = {{MediaRGB{1, 0, 0}, 1}};
    r.labels = {{"person", 0.5}};
    r.visualVersion = "none";
    r.analysisVersion = 1;
    return r;
}

// The last member, the provided texts, starts empty; tests that need a title or tag assign it
// afterwards, because a title would take the place of the file name as the item's name.
MediaPath place(const QString& path, const QString& source = "folder-1", QStringList folders = {}) {
    return MediaPath{path, source, std::nullopt, std::move(folders), {}};
}

// A search table as plain values: each item's key, facet and vectors, to compare two tables.
using SearchTableRow = std::tuple<QString, MediaFacet, std::optional<MediaVector>, std::optional<MediaVector>>;
// Copies keys, facets and vectors out of the table, so the result stays a true snapshot whatever
// later happens to the table. Row order is kept and therefore compared too.
std::vector<SearchTableRow> searchTableRows(const MediaSearchTable& table) {
    // Vectors lie end to end in one flat array: offset 2 and length 2 give elements 2 and 3.
    // Comparing the slices and not the offsets lets two tables with different layouts count as
    // equal, and nullopt keeps a missing vector apart from an empty one.
    const auto vectorAt = [](const MediaSearchTable::Row& row, const std::vector<float>& flat) -> std::optional<MediaVector> {
        if (!row.present) return std::nullopt;
        return MediaVector(flat.begin() + std::ptrdiff_t(row.offset), flat.begin() + std::ptrdiff_t(row.offset + row.length));
    };
    std::vector<SearchTableRow> rows;
    for (size_t i = 0; i < table.size(); ++i)
        rows.emplace_back(*table.keys[i], *table.items[i], vectorAt(table.meaningRows[i], table.meaning),
                          vectorAt(table.lookRows[i], table.look));
    return rows;
}

TEST(MediaIndexStore, ANewFolderGetsTheSchemaWalAndFormatTwo) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/MediaIndex";
    MediaIndexStore store(folder, true);
    EXPECT_TRUE(QDir(folder + "/Thumbnails").exists());
    EXPECT_TRUE(store.usesFTS5());
    const QString db = store.databasePath();
    // Journal mode WAL is stored in the database file itself, which is why a query from outside
    // the store can see it.
    EXPECT_EQ(sqliteAnswer(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(sqliteAnswer(db, "PRAGMA user_version"), "2");
    EXPECT_EQ(sqliteAnswer(db, "PRAGMA integrity_check"), "ok");
    // The inner ORDER BY fixes the order of the joined names. The two NOT LIKE filters drop
    // SQLite's own indexes and the shadow tables of the full-text table; 'items_fts_%' needs at
    // least one character after "items_fts", so items_fts itself stays in the list.
    EXPECT_EQ(sqliteAnswer(db, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type IN "
                               "('table', 'index') AND name NOT LIKE 'sqlite_%' AND name NOT LIKE 'items_fts_%' ORDER BY name)"),
              "hash_cache hash_cache_file items items_fts meta paths paths_sha paths_source");
    // The schema is the file format: every column as written.
    EXPECT_TRUE(sqliteAnswer(db, ".schema items").contains("    embedded_hash TEXT NOT NULL DEFAULT '',\n    added REAL NOT NULL,"));
    EXPECT_TRUE(sqliteAnswer(db, ".schema items").contains("    updated REAL NOT NULL,\n    text_row INTEGER\n);"));
    // The column order matters beyond the file format: bm25 weights are given by position, so
    // moving a column would silently give its weight to another.
    EXPECT_TRUE(sqliteAnswer(db, ".schema items_fts")
                    .contains("sha256 UNINDEXED, names, tags, body, labels,\n    tokenize = 'porter unicode61 remove_diacritics 2'"));
}

TEST(MediaIndexStore, AFileOfAnotherFormatOrNoDatabaseIsMovedAsideAndRebuilt) {
    struct Case {
        const char* name;
        QByteArray setUp;
    } cases[] = {{"format 7", "CREATE TABLE items(x); PRAGMA user_version = 7;"}, {"not a database", {}}};
    // Both cases must end the same way: the old file kept under the suffix .unreadable, and a new,
    // usable index of format 2 in its place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString db = dir.path() + "/MediaIndex.sqlite";
        // An empty setUp stands for a file that is no database at all: 4096 bytes of 'x' lack the
        // header a SQLite file starts with.
        if (c.setUp.isEmpty()) mediatest::writeFile(db, QByteArray(4096, 'x'));
        else sqliteAnswer(db, QString::fromLatin1(c.setUp));
        MediaIndexStore store(dir.path(), true);
        EXPECT_TRUE(QFile::exists(db + ".unreadable"));
        EXPECT_EQ(sqliteAnswer(db, "PRAGMA user_version"), "2");
        store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
        EXPECT_EQ(store.count(), 1);
    }
}

// An index of a few hundred items, closed so that its log is folded into the file.
QString filledIndex(const QString& folder) {
    MediaIndexStore store(folder, true);
    // The number is padded with zeros to 64 digits, so i = 7 becomes 63 zeros and a 7: the length
    // of a SHA-256 in hex, and different for each item. The long file names help the database grow
    // past the size the damage test asks for.
    for (int i = 0; i < 400; ++i)
        store.saveDescription(record(QString("%1").arg(i, 64, 10, QChar('0'))),
                              {place(QString("/m/Loops/picture number %1 of the long evening service.png").arg(i))});
    return store.databasePath();
}

TEST(MediaIndexStore, ADamagedIndexIsMovedAsideAndMadeAgain) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> damage;
    } cases[] = {
        {"random pages over its middle", [](const QString& db) { return mediatest::scribble(db, 5 * 4096, 20 * 4096); }},
        {"cut short", [](const QString& db) { return QFile::resize(db, 120000); }},
    };
    // Each round fills a new folder, damages the closed database and opens it again. The
    // constructor has to notice the damage by itself, since the checks on the set-aside file and
    // counter follow it with no other call on the store between.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString db = filledIndex(dir.path());
        // The scribbling case works with 5 and 20 pages of 4096 bytes, so the file has to be
        // larger than 25 pages, or 102400 bytes, for the damage to fall inside it.
        ASSERT_GT(QFileInfo(db).size(), 25 * 4096);
        const QString thumbnails = dir.path() + "/Thumbnails/";
        // One thumbnail named by a hash and one unrelated file: starting afresh must clear the
        // first, which belongs to an item the new index no longer knows, and leave the second.
        ASSERT_TRUE(mediatest::writeFile(thumbnails + fakeSha('a') + ".jpg", "old thumbnail"));
        ASSERT_TRUE(mediatest::writeFile(thumbnails + "notes.txt", "not ours"));
        ASSERT_TRUE(c.damage(db));
        // Guards the test itself: if the damage had missed, the checks below would be judging a
        // sound index.
        ASSERT_NE(sqliteAnswer(db, "PRAGMA integrity_check"), "ok");

        std::unique_ptr<MediaIndexStore> store;
        // A constructor that gives up throws MediaIndexError; catching it here puts its
        // description in the test's output, and FAIL then leaves the test before the null store is
        // used.
        try {
            store = std::make_unique<MediaIndexStore>(dir.path(), true);
        } catch (const MediaIndexError& e) {
            FAIL() << e.description().toStdString();
        }
        EXPECT_TRUE(QFile::exists(db + ".unreadable"));
        EXPECT_EQ(store->timesSetAside(), 1);
        EXPECT_FALSE(store->whySetAside().isEmpty());
        EXPECT_FALSE(store->damaged());
        EXPECT_EQ(store->count(), 0);
        EXPECT_FALSE(QFile::exists(thumbnails + fakeSha('a') + ".jpg"));
        EXPECT_TRUE(QFile::exists(thumbnails + "notes.txt"));
        store->saveDescription(record(fakeSha('b')), {place("/m/b.png")});
        EXPECT_EQ(store->count(), 1);
        // Closes the store before the file is checked from outside and opened again.
        store.reset();
        EXPECT_EQ(sqliteAnswer(db, "PRAGMA integrity_check"), "ok");
        // The counter belongs to the store object and not to the folder: the .unreadable file
        // still lies there, yet a new store starts at 0.
        EXPECT_EQ(MediaIndexStore(dir.path(), true).timesSetAside(), 0) << "a sound index is kept";
    }
}

TEST(MediaIndexStore, ReopeningKeepsRowsAndFillsAFullTextTableOnlyWhenItIsNew) {
    QTemporaryDir dir;
    {
        // With false the store makes no full-text table, so this item is saved with nothing in
        // items_fts for it.
        MediaIndexStore plain(dir.path(), false);
        EXPECT_FALSE(plain.usesFTS5());
        plain.saveDescription(record(fakeSha('a')), {place("/m/Sunrise.png")});
    }
    const QString db = dir.path() + "/MediaIndex.sqlite";
    EXPECT_EQ(sqliteAnswer(db, "SELECT count(*) FROM sqlite_master WHERE name = 'items_fts'"), "0");
    {
        // Opening with word search on a file that lacks the table creates it and fills it from the
        // items already stored.
        MediaIndexStore full(dir.path(), true);
        EXPECT_EQ(sqliteAnswer(db, "SELECT count(*) FROM items_fts"), "1");
    }
    {
        // The table exists by now, so this open must not fill it again; a second filling would
        // leave two rows for the one item.
        MediaIndexStore again(dir.path(), true);
        EXPECT_EQ(sqliteAnswer(db, "SELECT count(*) FROM items_fts"), "1");
        EXPECT_EQ(again.count(), 1);
    }
}

TEST(MediaIndexStore, DescribingAgainKeepsAddedAndEmbeddingAndRewritesTheRest) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    const QString sha = fakeSha('b');
    store.saveDescription(record(sha), {place("/m/Loops/clip.mov", "folder-1", {"Loops"})});
    store.storeEmbedding(sha, MediaVector{1, 0}, "v1", "h");
    // A copy of the item as first saved, so the later save cannot change what it is compared with.
    const IndexedMedia first = *store.item(sha);
    EXPECT_EQ(first.name, "clip");
    ASSERT_EQ(first.paths.size(), 1u);
    EXPECT_EQ(first.paths[0].folders, QStringList{"Loops"});

    auto again = record(sha, IndexedMedia::Kind::video);
    // A width that was set and is now absent must be written as absent; keeping the old 640 would
    // mix two descriptions of the item.
    again.width.reset();
    again.duration = 3;
    store.saveDescription(again, {place("/m/Loops/clip.mov", "folder-1", {"Loops"})});
    const IndexedMedia second = *store.item(sha);
    EXPECT_EQ(second.added, first.added);
    EXPECT_EQ(second.kind, IndexedMedia::Kind::video);
    EXPECT_EQ(second.width, std::nullopt);
    EXPECT_EQ(second.duration, 3);
    // The second save carried no embedding, and the stored one must survive it: describing an item
    // again does not throw away its vector.
    EXPECT_EQ(store.embeddings("v1").size(), 1u);
}

TEST(MediaIndexStore, PathsMoveBetweenItemsKeepingTheirAddedTime) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
    // Saved with no path at all, so b gets its first path below from a.
    store.saveDescription(record(fakeSha('b')), {});
    const QString db = store.databasePath();
    const QString added = sqliteAnswer(db, "SELECT added FROM paths");
    // A path belongs to one item at a time. Saving it for b rewrites the row that pointed to a,
    // including its source, but keeps the time it was first added.
    store.savePaths({{fakeSha('b'), place("/m/a.png", "folder-2")}});
    EXPECT_EQ(store.hashForPath("/m/a.png"), fakeSha('b'));
    // The query has no WHERE, so it would also answer differently if the move had left a second
    // row behind.
    EXPECT_EQ(sqliteAnswer(db, "SELECT added FROM paths"), added);
    EXPECT_EQ(store.paths("folder-2").at("/m/a.png").path.sourceID, "folder-2");
    // The move took a's last path, which makes a an orphan; b was in that state before and is not
    // any more.
    EXPECT_EQ(store.orphanItems(), QStringList{fakeSha('a')});
}

TEST(MediaIndexStore, NamesComeFromATitleThenTheFileThenTheHash) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    MediaPath titled = place("/m/z.png");
    titled.provided = {{"sidecar", QStringLiteral("Easter Morning"), std::nullopt, {}, {}, std::nullopt}};
    // The title sits on the second path and still wins over the file name of the first, so a title
    // on either path is enough.
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png"), titled});
    store.saveDescription(record(fakeSha('b')), {place("/m/plain.name.jpg")});
    store.saveDescription(record(fakeSha('c')), {});
    EXPECT_EQ(store.item(fakeSha('a'))->name, "Easter Morning");
    // Just the last extension is cut: "plain.name.jpg" gives "plain.name", not "plain".
    EXPECT_EQ(store.item(fakeSha('b'))->name, "plain.name");
    EXPECT_EQ(store.item(fakeSha('c'))->name, fakeSha('c'));
    const qint64 before = store.generation();
    // Saving texts for a hash with no item returns nullopt, yet the generation still moves by one.
    // Callers cannot take a changed generation as proof that a row changed.
    EXPECT_EQ(store.saveTexts(fakeSha('d')), std::nullopt);
    EXPECT_EQ(store.generation(), before + 1);
}

TEST(MediaIndexStore, EmptyListsWriteNothingAndMoveNoGeneration) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.savePaths({});
    store.removePaths({});
    store.forgetHashes({});
    store.removeItems({});
    EXPECT_EQ(store.generation(), 0);
    // The list is not empty here, but no cached row has this path, and the generation stays where
    // it was.
    store.forgetHashes({"/x"});
    EXPECT_EQ(store.generation(), 0);
    // A row is written this time, still without moving the generation: filling the hash cache does
    // not make the store's remembered items and facets stale.
    store.writeHashCacheRow("/x", 1, 2.5, 9, fakeSha('a'));
    EXPECT_EQ(store.generation(), 0);
    store.setMetaValue("k", "v");
    EXPECT_EQ(store.generation(), 1);
}

TEST(MediaIndexStore, RemovingAnItemDeletesOnlyAThumbnailNamedByAHash) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    const QString thumbs = dir.path() + "/Thumbnails/";
    mediatest::writeFile(thumbs + fakeSha('a') + ".jpg", "jpeg");
    mediatest::writeFile(dir.path() + "/precious.txt", "keep");
    // Item a has a thumbnail name of the accepted form, a hash plus ".jpg"; item b has one that
    // would lead out of the Thumbnails folder.
    auto a = record(fakeSha('a'));
    a.thumbnail = fakeSha('a') + ".jpg";
    auto b = record(fakeSha('b'));
    b.thumbnail = "../precious.txt";  // from a damaged or hostile file: never joined and deleted
    store.saveDescription(a, {place("/m/a.png")});
    store.saveDescription(b, {place("/m/b.png")});
    EXPECT_EQ(store.thumbnailPath(*store.item(fakeSha('a'))), thumbs + fakeSha('a') + ".jpg");
    EXPECT_EQ(store.thumbnailPath(*store.item(fakeSha('b'))), std::nullopt);
    // The hash of 'z' has no item; it must not stop the other two from being removed.
    store.removeItems({fakeSha('a'), fakeSha('b'), fakeSha('z')});
    EXPECT_FALSE(QFile::exists(thumbs + fakeSha('a') + ".jpg"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/precious.txt"));
    EXPECT_EQ(store.count(), 0);
    // Two counts joined as text, so "00" means that both the paths and the text rows went with
    // their items.
    EXPECT_EQ(sqliteAnswer(store.databasePath(), "SELECT count(*) FROM paths") + sqliteAnswer(store.databasePath(), "SELECT count(*) FROM items_fts"), "00");
    EXPECT_TRUE(MediaIndexStore::isThumbnailName(fakeSha('0') + ".jpg"));
    // Upper-case hex is refused although it could spell the same hash, so a thumbnail has one
    // valid name.
    EXPECT_FALSE(MediaIndexStore::isThumbnailName(fakeSha('A') + ".jpg"));
    // A pattern that ends in "$" can also match just before a final line break, so this name needs
    // a check of its own.
    EXPECT_FALSE(MediaIndexStore::isThumbnailName(fakeSha('a') + ".jpg\n"));
}

TEST(MediaIndexStore, CachesServeReadsUntilTheNextWrite) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png", "one"), place("/n/a.png", "two")});
    store.saveDescription(record(fakeSha('b')), {});
    store.storeEmbedding(fakeSha('a'), MediaVector(512, 0.5f), "v1", "h");
    // Counts are compared with this starting value because the saves above may have read tables
    // too.
    const int start = store.tableReads();
    const auto facets = store.facets();
    EXPECT_EQ(store.facets(), facets);
    // Two calls, one read: the second was answered from memory.
    EXPECT_EQ(store.tableReads(), start + 1);
    EXPECT_EQ(facets.at(fakeSha('a')).sources, (std::set<QString>{"one", "two"}));
    EXPECT_TRUE(facets.at(fakeSha('b')).sources.empty());
    // No item changes here, but the generation moves, and that alone makes the next facets() go
    // back to the file.
    store.setMetaValue("k", "v");
    store.facets();
    EXPECT_EQ(store.tableReads(), start + 2);
    store.embeddings("v1");
    store.embeddings("v2");
    store.embeddings("v2");
    // One read for "v1", one for "v2" and none for the repeated "v2" bring start + 2 to start + 4.
    // A vector kept for one version does not answer for another.
    EXPECT_EQ(store.tableReads(), start + 4);
    // The vector is stored as plain 4-byte floats: 512 of them take 2048 bytes.
    EXPECT_EQ(sqliteAnswer(store.databasePath(), "SELECT length(embedding) FROM items WHERE embedding IS NOT NULL"), "2048");
}

// After each write the cached reads must equal what a fresh store reads from the file, while
// reading only the rows written.
TEST(MediaIndexStore, CachesReadAgainOnlyTheRowsAWriteChanged) {
    struct Case {
        const char* write;
        std::function<void(MediaIndexStore&)> apply;
    };
    // The starting state for each case is items a, b and c, each with a path under /m, and a
    // second path /n/a.png on a. The cases cover an item, path, embedding or text being added,
    // replaced or removed.
    const std::vector<Case> cases{
        {"a new item", [](MediaIndexStore& s) { s.saveDescription(record(fakeSha('d'), IndexedMedia::Kind::video), {place("/m/d.mp4")}); }},
        {"an item described again", [](MediaIndexStore& s) {
             auto r = record(fakeSha('a'));
             r.colors = {{MediaRGB{0, 0, 1}, 1}};
             r.featurePrint = MediaVector{9, 9};
             s.saveDescription(r, {});
         }},
        {"a path moved to another item", [](MediaIndexStore& s) { s.savePaths({{fakeSha('b'), place("/n/a.png", "two")}}); }},
        {"a path removed", [](MediaIndexStore& s) { s.removePaths({"/n/a.png"}); }},
        {"an embedding replaced", [](MediaIndexStore& s) { s.storeEmbedding(fakeSha('a'), MediaVector{0.25f, 0.5f}, "v1", "h2"); }},
        {"an embedding cleared", [](MediaIndexStore& s) { s.storeEmbedding(fakeSha('a'), std::nullopt, "v1", "h2"); }},
        {"an embedding of another version", [](MediaIndexStore& s) { s.storeEmbedding(fakeSha('b'), MediaVector{1}, "v2", "h"); }},
        {"texts saved", [](MediaIndexStore& s) { s.saveTexts(fakeSha('b')); }},
        {"an item removed", [](MediaIndexStore& s) { s.removeItems({fakeSha('b')}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        QTemporaryDir dir;
        MediaIndexStore store(dir.path(), true);
        // The letter's code goes into the vectors, 'a' giving {97, 1} and {97, 2}. A vector filed
        // under the wrong item, or a print mixed up with an embedding, therefore shows up as a
        // difference.
        for (const char key : {'a', 'b', 'c'}) {
            auto r = record(fakeSha(key));
            r.featurePrint = MediaVector{float(key), 1};
            store.saveDescription(r, {place(QString("/m/%1.png").arg(key))});
            store.storeEmbedding(fakeSha(key), MediaVector{float(key), 2}, "v1", "h");
        }
        store.savePaths({{fakeSha('a'), place("/n/a.png", "two")}});
        const auto oldFacets = store.sharedFacets();  // held, as a search on another thread would
        // Copied by value, since comparing the shared object with itself later would prove
        // nothing.
        const auto oldFacetsCopy = *oldFacets;
        const auto oldTable = store.sharedSearchTable("v1", "none");
        const auto oldTableRows = searchTableRows(*oldTable);
        // Compares the pointers: with no write between, the same table is handed out and not an
        // equal one built anew.
        EXPECT_EQ(store.sharedSearchTable("v1", "none"), oldTable);
        // Fills the two remaining caches before the counters are read; otherwise their first full
        // read would be counted as the cost of the write.
        store.embeddings("v1");
        store.featurePrints("none");
        const int tables = store.tableReads();
        const int rows = store.rowReads();

        c.apply(store);
        const auto facets = store.facets();
        const auto vectors = store.embeddings("v1");
        const auto prints = store.featurePrints("none");
        // One trip to the file for each of the three reads above. A refresh of changed rows counts
        // as a table read as well, and the row counter checked next shows that rows were read
        // singly.
        EXPECT_EQ(store.tableReads(), tables + 3);
        EXPECT_GT(store.rowReads(), rows);
        // Whoever still holds the older facets or table must see them unchanged, so a refresh may
        // not alter in place an object that has been handed out.
        EXPECT_EQ(*oldFacets, oldFacetsCopy);
        EXPECT_EQ(searchTableRows(*oldTable), oldTableRows);

        // Opened after the write, so this store has no earlier memory and can answer just from the
        // file.
        MediaIndexStore fresh(dir.path(), true);
        EXPECT_EQ(facets, fresh.facets());
        EXPECT_EQ(vectors, fresh.embeddings("v1"));
        EXPECT_EQ(prints, fresh.featurePrints("none"));
        EXPECT_EQ(searchTableRows(*store.sharedSearchTable("v1", "none")), searchTableRows(*fresh.sharedSearchTable("v1", "none")));
        EXPECT_EQ(store.facets(), facets);
        // Still three, although the search table was asked for again as well: it was put together
        // from the refreshed caches without another table read.
        EXPECT_EQ(store.tableReads(), tables + 3);
        // Another version's vectors make another table.
        EXPECT_EQ(searchTableRows(*store.sharedSearchTable("v2", "none")), searchTableRows(*fresh.sharedSearchTable("v2", "none")));
    }
}

TEST(MediaIndexStore, ManyWritesReadTheWholeTableOnce) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
    store.facets();
    const int rows = store.rowReads();
    QStringList gone;
    // 1500 hashes that were never stored. Removing them changes no row, but it gives the store a
    // long list of touched items.
    for (int i = 0; i < 1500; ++i) gone << Sha256::hexOf(QByteArray::number(i));
    store.removeItems(gone);
    EXPECT_EQ(store.facets().at(fakeSha('a')).sources, std::set<QString>{"folder-1"});
    // Reading the touched items one by one would have raised this counter; an unchanged value
    // shows that the store read the table whole instead.
    EXPECT_EQ(store.rowReads(), rows);
}

TEST(MediaIndexStore, AFailedReadIsReadAgainNotServedFromTheCache) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
    const QString db = store.databasePath();
    // With the table renamed the store's query fails. The failure must come back as an empty
    // answer without being remembered: nothing is written through the store before the next read,
    // so a kept empty answer would be served again below.
    sqliteAnswer(db, "ALTER TABLE paths RENAME TO paths_away");
    EXPECT_TRUE(store.facets().empty());
    sqliteAnswer(db, "ALTER TABLE paths_away RENAME TO paths");
    EXPECT_EQ(store.facets().size(), 1u);
}

// Items read again before a write come from memory: after each write they must be what a fresh
// store reads from the file.
TEST(MediaIndexStore, ItemsReadAgainSeeEveryWrite) {
    struct Case {
        const char* write;
        std::function<void(MediaIndexStore&)> apply;
    };
    const Case cases[] = {
        {"a new description", [](MediaIndexStore& s) {
             auto r = record(fakeSha('a'), IndexedMedia::Kind::video);
             r.duration = 12;
             s.saveDescription(r, {place("/m/a.mov")});
         }},
        {"a new path", [](MediaIndexStore& s) { s.savePaths({{fakeSha('b'), place("/n/b copy.png", "two")}}); }},
        {"a path moved to another item", [](MediaIndexStore& s) { s.savePaths({{fakeSha('b'), place("/m/a.png")}}); }},
        {"a removed path", [](MediaIndexStore& s) { s.removePaths({"/m/a.png"}); }},
        {"a removed item", [](MediaIndexStore& s) { s.removeItems({fakeSha('a')}); }},
        {"a file changed behind the store's back", [](MediaIndexStore& s) {
             // The store cannot notice this change, as it does not pass through it. The meta write
             // that follows moves the generation, and that is what makes the store drop the items
             // it remembers.
             sqliteAnswer(s.databasePath(), "UPDATE items SET name = 'renamed' WHERE sha256 LIKE 'b%'");
             s.setMetaValue("k", "v");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        QTemporaryDir dir;
        MediaIndexStore store(dir.path(), true);
        store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
        store.saveDescription(record(fakeSha('b')), {place("/m/b.png")});
        // The hash of 'c' has no item, so the comparison also covers a key that was asked for and
        // not found.
        const QStringList keys{fakeSha('a'), fakeSha('b'), fakeSha('c')};
        // Called for its effect: the items are now in memory, and the write has something stale to
        // leave behind.
        store.items(keys);
        c.apply(store);
        MediaIndexStore fresh(dir.path(), true);
        EXPECT_EQ(store.items(keys), fresh.items(keys));
        EXPECT_EQ(store.item(fakeSha('b')), fresh.item(fakeSha('b')));
    }
}

TEST(MediaIndexStore, AnItemReadInPartIsReadAgainNotServedFromMemory) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
    const QString db = store.databasePath();
    sqliteAnswer(db, "ALTER TABLE paths RENAME TO paths_away");
    // The item row can still be read while its paths cannot, so the item comes back with an empty
    // path list. Remembering it in that state would hide its path after the table returns.
    ASSERT_TRUE(store.item(fakeSha('a')));
    EXPECT_TRUE(store.item(fakeSha('a'))->paths.empty());
    sqliteAnswer(db, "ALTER TABLE paths_away RENAME TO paths");
    EXPECT_EQ(store.item(fakeSha('a'))->paths.size(), 1u);
}

TEST(MediaIndexStore, ReadsOfOddRows) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
    const QString db = store.databasePath();
    // The blob is nine bytes: four for 0.0, four for 1.0 in little-endian order, and one left over
    // that fills no float and must be dropped when read.
    sqliteAnswer(db, "UPDATE items SET kind = 'hologram', colors = 'not json', embedding = x'000000000000803f00', "
                     "embedding_version = 'v'");
    // The row was altered outside the store; moving the generation keeps it from answering with
    // what it remembered earlier.
    store.setMetaValue("touch", "1");
    // A hash given twice yields one entry, and an unknown one yields none.
    const auto items = store.items({fakeSha('a'), fakeSha('a'), fakeSha('z')});
    ASSERT_EQ(items.size(), 1u);
    // A kind the store does not know reads as still, and colours that do not parse read as none.
    // The intact labels show that one bad column does not cost the others.
    EXPECT_EQ(items.at(fakeSha('a')).kind, IndexedMedia::Kind::still);
    EXPECT_TRUE(items.at(fakeSha('a')).colors.empty());
    EXPECT_EQ(items.at(fakeSha('a')).labels.size(), 1u);
    EXPECT_EQ(store.embeddings("v").at(fakeSha('a')), (MediaVector{0.0f, 1.0f}));
    EXPECT_EQ(store.itemForPath("/m/a.png")->sha256, fakeSha('a'));
    EXPECT_EQ(store.itemForPath("/m/none.png"), std::nullopt);
}

TEST(MediaIndexStore, PendingEmbeddingsAndHashCacheMatches) {
    QTemporaryDir dir;
    MediaIndexStore store(dir.path(), true);
    store.saveDescription(record(fakeSha('a')), {place("/m/a.png")});
    store.saveDescription(record(fakeSha('b')), {place("/m/b.png")});
    store.saveDescription(record(fakeSha('c')), {place("/m/c.png")});
    const auto pending = store.pendingEmbeddings("v1");
    ASSERT_EQ(pending.size(), 3u);
    // What marks an item as done is the passage hash matching its present text, not the presence
    // of a vector; otherwise an item without a vector would come up again on each pass.
    store.storeEmbedding(fakeSha('a'), std::nullopt, "v1", pending[0].passageHash);  // no vector, still done
    // This one has a vector, but for a passage that is no longer the item's text, so it stays
    // pending together with c, which has nothing stored.
    store.storeEmbedding(fakeSha('b'), MediaVector{1}, "v1", "an older passage");
    const auto again = store.pendingEmbeddings("v1");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].sha256, fakeSha('b'));
    EXPECT_EQ(again[1].sha256, fakeSha('c'));

    store.writeHashCacheRow("/m/old.png", 10, 1.25, 42, fakeSha('a'));
    // The lookup goes by the three numbers without a path and returns the path they were stored
    // under with its hash. All three must be equal; even 1.2500001 in place of 1.25 finds nothing.
    EXPECT_EQ(store.hashCacheMatch(42, 10, 1.25), (std::vector<std::pair<QString, QString>>{{"/m/old.png", fakeSha('a')}}));
    EXPECT_TRUE(store.hashCacheMatch(42, 10, 1.2500001).empty());
    EXPECT_TRUE(store.hashCacheMatch(43, 10, 1.25).empty());
    EXPECT_TRUE(store.hashCacheMatch(42, 11, 1.25).empty());
    EXPECT_EQ(store.hashCacheRows().at("/m/old.png"), (MediaIndexStore::HashCacheRow{10, 1.25, fakeSha('a')}));
}

// Items whose texts are given directly, for the word searches.
struct WordIndex {
    // Declared before the store on purpose: members are destroyed in reverse order, so the
    // database is closed before its folder is deleted.
    QTemporaryDir dir;
    std::unique_ptr<MediaIndexStore> store;
    explicit WordIndex(bool fullText) : store(std::make_unique<MediaIndexStore>(dir.path(), fullText)) {
        // The texts are picked to tell cases apart: "sunrise" is in a's file name but in c's tag,
        // b has "stage wash" side by side while d has a word between, and b also holds the
        // characters % and _, which are wildcards in LIKE.
        const struct {
            char sha;
            const char* path;
            const char* title;
            const char* tag;
        } items[] = {
            {'a', "/m/Sunrise Loop.mov", nullptr, "worship"},
            {'b', "/m/stage_wash.mov", "Stage wash 100%", nullptr},
            {'c', "/m/red cross.png", nullptr, "sunrise"},
            {'d', "/m/other.png", "stage 100 wash", nullptr},
        };
        for (const auto& i : items) {
            MediaPath p = place(i.path);
            MediaProviderText t{"sidecar", {}, {}, {}, {}, {}};
            if (i.title) t.title = QString::fromLatin1(i.title);
            if (i.tag) t.tags = {QString::fromLatin1(i.tag)};
            p.provided = {t};
            auto r = record(fakeSha(i.sha));
            // Drops the "person" label that record() adds, so that matches can come from the names
            // and tags above alone.
            r.labels.clear();
            store->saveDescription(r, {p});
        }
    }
    // Gives the first letter of each hit's hash, in the order the search returned them. The limit
    // of 1000 is far above the four items, so nothing is cut off.
    QStringList hits(const char* text) const {
        QStringList out;
        for (const auto& h : store->searchWords(MediaQueryText::parse(QString::fromLatin1(text), false), 1000))
            out << h.sha256.left(1);
        return out;
    }
};

TEST(MediaIndexStoreWords, FullTextRanksAsAnIndependentBm25Query) {
    WordIndex index(true);
    QStringList sunrise = index.hits("sunrise");
    std::sort(sunrise.begin(), sunrise.end());
    EXPECT_EQ(sunrise, (QStringList{"a", "c"}));
    // Quotes ask for a phrase. d's title "stage 100 wash" has both words but not next to each
    // other, so b is the one hit.
    EXPECT_EQ(index.hits("\"stage wash\""), (QStringList{"b"}));
    // Common words are left out of a search, and a query with no words left finds nothing rather
    // than everything.
    EXPECT_TRUE(index.hits("the of").isEmpty());
    EXPECT_TRUE(index.hits("").isEmpty());
    // The same search written by hand. The words are joined by OR, so c counts with "sunrise"
    // alone. The weights follow the columns: 0 for the hash, 4 names, 3 tags, 1.5 body, 1 labels.
    // bm25 gives better matches lower values, so ascending order puts the best first.
    const QString judged = sqliteAnswer(index.store->databasePath(),
                                        "SELECT group_concat(substr(sha256, 1, 1), '') FROM (SELECT sha256 FROM items_fts "
                                        "WHERE items_fts MATCH '\"sunrise\" OR \"worship\"' "
                                        "ORDER BY bm25(items_fts, 0, 4, 3, 1.5, 1))");
    EXPECT_EQ(index.hits("sunrise worship").join(""), judged);
}

// Word searches asked again are answered from memory until a write: after each write the answer
// must be what a fresh store reads from the file.
TEST(MediaIndexStoreWords, ARepeatedSearchSeesEveryWrite) {
    struct Case {
        const char* write;
        std::function<void(MediaIndexStore&)> apply;
    };
    const Case cases[] = {
        {"a new item", [](MediaIndexStore& s) { s.saveDescription(record(fakeSha('e')), {place("/m/sunrise again.png")}); }},
        {"a renamed path", [](MediaIndexStore& s) { s.savePaths({{fakeSha('c'), place("/m/sunrise cross.png")}}); }},
        {"a removed path", [](MediaIndexStore& s) { s.removePaths({"/m/Sunrise Loop.mov"}); }},
        {"a removed item", [](MediaIndexStore& s) { s.removeItems({fakeSha('a')}); }},
        {"a file changed behind the store's back", [](MediaIndexStore& s) {
             sqliteAnswer(s.databasePath(), "UPDATE items SET names_text = 'sunrise' WHERE sha256 LIKE 'd%'");
             sqliteAnswer(s.databasePath(), "INSERT INTO items_fts(items_fts) VALUES('rebuild')");
             s.setMetaValue("k", "v");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        WordIndex index(true);
        // One word, two words, the start of a word and a word found in another item, so that
        // different kinds of remembered answers are tested against each write.
        const QStringList queries{"sunrise", "sunrise worship", "sunr*", "cross"};
        for (const QString& q : queries) index.hits(q.toLatin1().constData());
        c.apply(*index.store);
        MediaIndexStore fresh(index.dir.path(), true);
        for (const QString& q : queries) {
            SCOPED_TRACE(q.toStdString());
            const MediaQueryText parsed = MediaQueryText::parse(q, false);
            // Whole hits are compared in order, so a stale score or rank fails as well as a
            // missing item.
            EXPECT_EQ(index.store->searchWords(parsed, 1000), fresh.searchWords(parsed, 1000));
        }
    }
}

TEST(MediaIndexStoreWords, AFailedSearchIsAskedAgainNotServedFromMemory) {
    WordIndex index(true);
    const QString db = index.store->databasePath();
    // Makes the search fail without a write through the store. Had the empty answer been
    // remembered, the second search below would still find 0 items instead of 2.
    sqliteAnswer(db, "ALTER TABLE items_fts RENAME TO words_away");
    EXPECT_TRUE(index.hits("sunrise").isEmpty());
    sqliteAnswer(db, "ALTER TABLE words_away RENAME TO items_fts");
    EXPECT_EQ(index.hits("sunrise").size(), 2);
}

TEST(MediaIndexStoreWords, SearchesOfOtherWordsOrLimitsAreNotConfused) {
    WordIndex index(true);
    const MediaQueryText sunrise = MediaQueryText::parse("sunrise", false);
    EXPECT_EQ(index.store->searchWords(sunrise, 1000).size(), 2u);
    // Same words, smaller limit: the two hits remembered from the line before may not be returned
    // here, nor may this single hit answer the last search, which asks for 1000 again.
    EXPECT_EQ(index.store->searchWords(sunrise, 1).size(), 1u);
    EXPECT_EQ(index.store->searchWords(MediaQueryText::parse("cross", false), 1000).size(), 1u);
    EXPECT_EQ(index.store->searchWords(sunrise, 1000).size(), 2u);
}

TEST(MediaIndexStoreWords, PatternSearchWithoutFullTextTakesWildcardsLiterally) {
    WordIndex index(false);
    EXPECT_EQ(index.hits("\"wash 100%\""), (QStringList{"b"}));
    EXPECT_EQ(index.hits("\"stage_wash\""), (QStringList{"b"}));
    // A word and a word start: names (4) outweigh tags (3), ties by hash.
    EXPECT_EQ(index.hits("sunrise"), (QStringList{"a", "c"}));
    // One matching word is enough to be listed: c has just "sunrise" as a tag, while a has it in
    // its name and "worship" as a tag, and so comes first.
    EXPECT_EQ(index.hits("worship sunr*"), (QStringList{"a", "c"}));
    EXPECT_TRUE(index.hits("").isEmpty());
}

// Format 1 kept no key to an item's text row: its rows are made again from the items at the
// first open, whether or not that open asks for the word search, and answer as before.
TEST(MediaIndexStoreWords, AFirstFormatIndexGetsItsTextRowsKeyedAndEachItemKeepsOneRow) {
    // The format 2 case changes nothing before the reopening and serves as the control. The third
    // case makes the first open one without word search, which must upgrade the file all the same.
    struct Case {
        const char* name;
        bool firstFormat;
        bool firstOpenFullText;
    } cases[] = {{"format 2", false, true}, {"format 1", true, true}, {"format 1 opened first without word search", true, false}};
    const QStringList queries{"sunrise", "sunrise worship", "sunr*", "cross", "\"stage wash\""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordIndex index(true);
        // Sorted by hash because making the text rows again may change the order of hits with
        // equal scores; the hits themselves, and not just the hashes, are still compared.
        const auto answers = [&](MediaIndexStore& store) {
            std::vector<std::vector<MediaIndexStore::WordHit>> out;
            for (const QString& q : queries) {
                auto hits = store.searchWords(MediaQueryText::parse(q, false), 1000);
                std::sort(hits.begin(), hits.end(), [](const auto& x, const auto& y) { return x.sha256 < y.sha256; });
                out.push_back(hits);
            }
            return out;
        };
        const auto before = answers(*index.store);
        // The store must be closed before its tables are dropped and made again from outside.
        index.store.reset();
        const QString db = index.dir.path() + "/MediaIndex.sqlite";
        if (c.firstFormat) {
            // As the code of format 1 left it: no text_row, text rows in an order of their own.
            sqliteAnswer(db, "ALTER TABLE items DROP COLUMN text_row;"
                             "CREATE TABLE kept AS SELECT sha256, names, tags, body, labels FROM items_fts ORDER BY rowid DESC;"
                             "DROP TABLE items_fts;"
                             "CREATE VIRTUAL TABLE items_fts USING fts5(sha256 UNINDEXED, names, tags, body, labels, "
                             "tokenize = 'porter unicode61 remove_diacritics 2');"
                             "INSERT INTO items_fts(sha256, names, tags, body, labels) SELECT * FROM kept;"
                             "DROP TABLE kept; PRAGMA user_version = 1;");
            // Confirms that the setup is hard enough. Items a to d have rows 1 to 4 and their
            // texts now have 4 to 1, so no pair agrees, and an upgrade that simply took the item's
            // row number as its key would join the wrong texts.
            ASSERT_EQ(sqliteAnswer(db, "SELECT count(*) FROM items_fts JOIN items USING (sha256) WHERE items_fts.rowid = items.rowid"),
                      "0");
        }
        // A temporary that is closed again at once: the upgrade has to happen in the constructor.
        MediaIndexStore(index.dir.path(), c.firstOpenFullText);
        EXPECT_EQ(sqliteAnswer(db, "PRAGMA user_version"), "2");
        index.store = std::make_unique<MediaIndexStore>(index.dir.path(), true);
        // The old file was upgraded where it stood and not set aside and replaced by an empty one.
        EXPECT_EQ(index.store->timesSetAside(), 0);
        EXPECT_EQ(answers(*index.store), before);
        // Joins on the key and on the hash together, so a key that points to another item's text
        // is not counted. Four means that each of the four items reaches its own row.
        EXPECT_EQ(sqliteAnswer(db, "SELECT count(*) FROM items JOIN items_fts ON items_fts.rowid = items.text_row "
                                   "AND items_fts.sha256 = items.sha256"),
                  "4");

        // Described again (twice, with a new name) and its texts stored again: still one row.
        MediaPath renamed = place("/m/Sunrise Cross.mov");
        // The first round adds a second name to a, the second repeats the same save. Both must
        // replace a's text row through its key; adding a new one would raise the count of 4
        // checked below.
        for (int i = 0; i < 2; ++i) index.store->saveDescription(record(fakeSha('a')), {place("/m/Sunrise Loop.mov"), renamed});
        index.store->saveTexts(fakeSha('a'));
        const auto sorted = [&](const char* words) {
            QStringList hits = index.hits(words);
            hits.sort();
            return hits;
        };
        EXPECT_EQ(sorted("sunrise"), (QStringList{"a", "c"}));
        EXPECT_EQ(sorted("cross"), (QStringList{"a", "c"}));
        EXPECT_EQ(sqliteAnswer(db, "SELECT count(*) FROM items_fts"), "4");
        // Removal has to find the text row through the key as well: c leaves the search for
        // "cross", and three rows remain.
        index.store->removeItems({fakeSha('c')});
        EXPECT_EQ(index.hits("cross"), (QStringList{"a"}));
        EXPECT_EQ(sqliteAnswer(db, "SELECT count(*) FROM items_fts"), "3");
    }
}

}  // namespace
}  // namespace lumora
