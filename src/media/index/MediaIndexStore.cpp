/*
 * Opens, checks and writes the media index, an SQLite file with a folder of thumbnails beside it.
 * Opening reads the file's format and structure first; one that fails is moved aside and an empty
 * index made in its place. Most writes run as one transaction that advances the generation and
 * names the items it changes, which is how the cached reads know what to read again. An item's
 * name and searchable texts are derived from its stored labels and paths, so they are made after
 * both are written. Private helpers rely on the lock and transaction of the method that calls
 * them.
 */
#include "media/index/MediaIndexStore.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

#include "media/index/MediaSQLite.h"

Q_LOGGING_CATEGORY(lcMediaIndex, "com.orvane.lumora.MediaIndex")

namespace lumora {

namespace {

// Run at every open, so each statement leaves an existing table alone. Items are keyed by content
// hash and paths by path: two copies of a file are two rows in paths sharing one item.
const char* const schemaText =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS items(\n"
    "    sha256 TEXT PRIMARY KEY,\n"
    "    kind TEXT NOT NULL,\n"
    "    name TEXT NOT NULL DEFAULT '',\n"
    "    size INTEGER NOT NULL DEFAULT 0,\n"
    "    duration REAL, width INTEGER, height INTEGER, frame_rate REAL,\n"
    "    loops INTEGER NOT NULL DEFAULT 0, loop_similarity REAL, motion REAL, brightness REAL,\n"
    "    colors TEXT NOT NULL DEFAULT '[]',\n"
    "    thumbnail TEXT,\n"
    "    labels TEXT NOT NULL DEFAULT '[]',\n"
    "    feature_print BLOB,\n"
    "    visual_version TEXT NOT NULL DEFAULT '',\n"
    "    analysis_version INTEGER NOT NULL DEFAULT 0,\n"
    "    analysis_error TEXT,\n"
    "    names_text TEXT NOT NULL DEFAULT '',\n"
    "    tags_text TEXT NOT NULL DEFAULT '',\n"
    "    body_text TEXT NOT NULL DEFAULT '',\n"
    "    labels_text TEXT NOT NULL DEFAULT '',\n"
    "    passage TEXT NOT NULL DEFAULT '',\n"
    "    passage_hash TEXT NOT NULL DEFAULT '',\n"
    "    embedding BLOB,\n"
    "    embedding_version TEXT NOT NULL DEFAULT '',\n"
    "    embedded_hash TEXT NOT NULL DEFAULT '',\n"
    "    added REAL NOT NULL,\n"
    "    updated REAL NOT NULL,\n"
    "    text_row INTEGER\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS paths(\n"
    "    path TEXT PRIMARY KEY,\n"
    "    sha256 TEXT NOT NULL,\n"
    "    source_id TEXT NOT NULL,\n"
    "    target TEXT,\n"
    "    folders TEXT NOT NULL DEFAULT '[]',\n"
    "    provided TEXT NOT NULL DEFAULT '[]',\n"
    "    added REAL NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS paths_sha ON paths(sha256);\n"
    "CREATE INDEX IF NOT EXISTS paths_source ON paths(source_id);\n"
    "CREATE TABLE IF NOT EXISTS hash_cache(\n"
    "    path TEXT PRIMARY KEY,\n"
    "    size INTEGER NOT NULL,\n"
    "    mtime REAL NOT NULL,\n"
    "    file_id INTEGER,\n"
    "    sha256 TEXT NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS hash_cache_file ON hash_cache(file_id);";

// The hash is stored with each row but not searched. Words are stemmed and lose their accents, so
// "running" finds "runs". The fill below repeats these columns and this tokenizer, and the two
// must stay alike.
const char* const ftsText =
    "CREATE VIRTUAL TABLE IF NOT EXISTS items_fts USING fts5(\n"
    "    sha256 UNINDEXED, names, tags, body, labels,\n"
    "    tokenize = 'porter unicode61 remove_diacritics 2');";

// Each item's text row has the item's own rowid and the item keeps it in text_row: the text table
// finds a row by its rowid at once, by a hash only by reading every row.
const char* const ftsFillText =
    "DROP TABLE IF EXISTS items_fts;\n"
    "CREATE VIRTUAL TABLE items_fts USING fts5(\n"
    "    sha256 UNINDEXED, names, tags, body, labels,\n"
    "    tokenize = 'porter unicode61 remove_diacritics 2');\n"
    "INSERT INTO items_fts(rowid, sha256, names, tags, body, labels)\n"
    "SELECT rowid, sha256, names_text, tags_text, body_text, labels_text FROM items;\n"
    "UPDATE items SET text_row = rowid;";

// The update leaves out added, so a path keeps the time it was first saved even when it now holds
// another file.
const char* const upsertPathText =
    "INSERT INTO paths(path, sha256, source_id, target, folders, provided, added) VALUES(?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(path) DO UPDATE SET sha256 = excluded.sha256, source_id = excluded.source_id, target = excluded.target,\n"
    "    folders = excluded.folders, provided = excluded.provided";

// Describing a known hash again replaces its measures but keeps added, the texts and the
// embedding, which are not listed in the update. The twenty values are bound by position, in the
// order saveDescription passes them.
const char* const describeText =
    "INSERT INTO items(sha256, kind, size, duration, width, height, frame_rate, loops, loop_similarity, motion,\n"
    "    brightness, colors, thumbnail, labels, feature_print, visual_version, analysis_version, analysis_error,\n"
    "    added, updated)\n"
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
    "ON CONFLICT(sha256) DO UPDATE SET kind = excluded.kind, size = excluded.size, duration = excluded.duration,\n"
    "    width = excluded.width, height = excluded.height, frame_rate = excluded.frame_rate, loops = excluded.loops,\n"
    "    loop_similarity = excluded.loop_similarity, motion = excluded.motion, brightness = excluded.brightness,\n"
    "    colors = excluded.colors, thumbnail = excluded.thumbnail, labels = excluded.labels,\n"
    "    feature_print = excluded.feature_print, visual_version = excluded.visual_version,\n"
    "    analysis_version = excluded.analysis_version, analysis_error = excluded.analysis_error,\n"
    "    updated = excluded.updated";

double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Sorted keys, compact; "[]" when the value cannot be written.
QString compactJson(const QJsonArray& array) {
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Compact);
    return text.isEmpty() ? QStringLiteral("[]") : QString::fromUtf8(text);
}

// An empty optional becomes SQL NULL, so an unknown measure stays distinct from a measured 0.
// Other numbers are widened to double or to a 64-bit integer.
template <class T>
MediaSQLValue orNull(const std::optional<T>& v) {
    if (!v) return MediaSQLNull{};
    if constexpr (std::is_same_v<T, QString>) return *v;
    else if constexpr (std::is_floating_point_v<T>) return double(*v);
    else return qint64(*v);
}

QString foldersJson(const QStringList& folders) { return compactJson(QJsonArray::fromStringList(folders)); }

// The order is kept, and it matters: storeTexts names an item by the first title that is not
// empty.
QString providedJson(const std::vector<MediaProviderText>& provided) {
    QJsonArray a;
    for (const MediaProviderText& t : provided) a.append(toJson(t));
    return compactJson(a);
}

QString mediaSwatchesJson(const std::vector<MediaSwatch>& swatches) {
    QJsonArray a;
    for (const MediaSwatch& s : swatches) a.append(toJson(s));
    return compactJson(a);
}

QString mediaLabelsJson(const std::vector<MediaLabel>& labels) {
    QJsonArray a;
    for (const MediaLabel& l : labels) a.append(toJson(l));
    return compactJson(a);
}

}  // namespace

// Making the Thumbnails folder also makes the index folder above it. What the owner asked for is
// kept apart from fullText, which tells what the open file was able to give.
MediaIndexStore::MediaIndexStore(const QString& folder, bool wantsFullText) : folderPath(QDir::cleanPath(folder)) {
    const QString thumbnails = folderPath + u'/' + QLatin1String(thumbnailsName);
    if (!QDir().mkpath(thumbnails)) throw MediaIndexError::database(QStringLiteral("can't create ") + thumbnails);
    asksFullText = wantsFullText;
    open(wantsFullText);
}

// Defined here because the header only declares MediaSQLite, and deleting it needs the full type.
MediaIndexStore::~MediaIndexStore() = default;

QString MediaIndexStore::databasePath() const { return folderPath + u'/' + QLatin1String(databaseName); }

qint64 MediaIndexStore::generation() const {
    std::lock_guard guard(mutex);
    return writes;
}

// Why the open file is no index this code may use, or none: no database at all, one of another
// format (columns are read by position, so it would be misread), or one SQLite finds damaged.
std::optional<QString> MediaIndexStore::unusableFile() {
    int version = 0;
    bool hasTables = false;
    mediaReadRows(db->prepare(QStringLiteral("PRAGMA user_version"), {}, false), false,
                  [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
    const bool listed = mediaReadRows(db->prepare(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"), {}, false), false,
                                      [&](sqlite3_stmt*) { hasTables = true; });
    if (!listed) db->noteFailure();
    // Damage is returned as a reason to replace the file, while any other failure is thrown: a
    // passing error must not cost a good index.
    if (db->damaged()) return db->damageMessage();
    if (!listed) throw db->failure();
    // Formats 1 and 2 pass, and so does 0 without tables, which is a new, empty file. Format 3, or
    // 0 with tables in it, is refused.
    if ((version < oldestFormatRead || version > formatVersion) && (version != 0 || hasTables))
        return QStringLiteral("format %1").arg(version);
    fileFormat = hasTables ? version : formatVersion;
    // Pages written over or cut off show only here, or in the middle of a later run: every page's
    // structure is read once at open, which costs a few milliseconds a thousand items.
    QStringList problems;
    // The check stops at its first problem. A sound file gives the single row "ok".
    const bool checked = mediaReadRows(db->prepare(QStringLiteral("PRAGMA quick_check(1)"), {}, false), false,
                                       [&](sqlite3_stmt* s) { problems << mediaColumnText(s, 0); });
    if (!checked) db->noteFailure();
    if (db->damaged()) return db->damageMessage();
    if (!checked) throw db->failure();
    if (problems != QStringList{QStringLiteral("ok")}) return problems.join(u' ');
    return std::nullopt;
}

// Runs at most twice: an unusable file is moved aside after the first round, and the second starts
// with no file. If that one is unusable too, the error goes to the caller instead of looping.
void MediaIndexStore::open(bool wantsFullText) {
    const QString path = databasePath();
    for (bool afresh = false;; afresh = true) {
        std::optional<QString> unusable;
        try {
            db = std::make_unique<MediaSQLite>(path);
            unusable = unusableFile();
            if (!unusable) {
                makeTables(wantsFullText);
                return;
            }
        } catch (const MediaIndexError& e) {
            // Only damage found on the first round leads to a rebuild. When the connection itself
            // could not be made, db is null and there is nothing to ask, so the error is passed
            // on.
            if (afresh || !db || !db->damaged()) throw;
            unusable = e.text();
        }
        if (afresh) throw MediaIndexError::database(*unusable);
        setAside(*unusable);
    }
}

void MediaIndexStore::setAside(const QString& why) {
    // The connection is closed before the files move; left open, it would go on using them under
    // their new names.
    db.reset();
    const QString path = databasePath();
    const QString aside = path + QStringLiteral(".unreadable");
    // The log and its shared memory go with the database, since SQLite could take a log left
    // behind for the new file's. An earlier ".unreadable" copy is removed first because
    // QFile::rename does not overwrite, so one copy is kept at most.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        QFile::remove(aside + QLatin1String(suffix));
        if (QFile::exists(path + QLatin1String(suffix)) && !QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix)))
            throw MediaIndexError::database(QStringLiteral("can't move aside ") + path + QLatin1String(suffix));
    }
    // The thumbnails of the items set aside would never be read or deleted again.
    const QDir thumbnails(folderPath + u'/' + QLatin1String(thumbnailsName));
    for (const QString& name : thumbnails.entryList(QDir::Files))
        if (isThumbnailName(name)) QFile::remove(thumbnails.filePath(name));
    qCWarning(lcMediaIndex).noquote() << "moved an index it cannot read aside, rebuilding:" << why;
    // These two values have a lock of their own, so they can be read while a long write holds the
    // store's lock.
    std::lock_guard guard(asideMutex);
    ++asideCount;
    asideWhy = why;
}

void MediaIndexStore::makeTables(bool wantsFullText) {
    // With a write-ahead log, NORMAL can lose the latest commits in a power cut but does not
    // corrupt the file.
    db->execute(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;"));
    db->execute(QString::fromLatin1(schemaText));
    bool hasTextRow = false;
    // CREATE TABLE IF NOT EXISTS does not add columns to a table already there, so an items table
    // made without text_row gets it here, before the fill and the writes use it.
    if (!mediaReadRows(db->prepare(QStringLiteral("SELECT 1 FROM pragma_table_info('items') WHERE name = 'text_row'"), {}, false),
                       false, [&](sqlite3_stmt*) { hasTextRow = true; }))
        throw db->failure();
    if (!hasTextRow) db->execute(QStringLiteral("ALTER TABLE items ADD COLUMN text_row INTEGER"));
    // Asked before the fill, which creates the table and would make the answer true every time.
    const bool existed = tableExists(QStringLiteral("items_fts"));
    // An index of format 1 keyed its text rows by hash alone: they are made again from the items.
    bool rowsKeyed = fileFormat >= 2 || !existed;
    fullText = false;
    if (wantsFullText) {
        try {
            // A text table with keyed rows is kept as it is. One of format 1, or none at all, is
            // filled from the texts stored in items, so turning full text on later does not start
            // with an empty table.
            if (existed && rowsKeyed) db->execute(QString::fromLatin1(ftsText));
            else fillTextRows();
            rowsKeyed = true;
            fullText = true;
        } catch (const MediaIndexError&) {
            // No FTS5 in this SQLite, or the fill failed: the word search uses patterns instead.
        }
    } else if (!rowsKeyed) {
        try {
            fillTextRows();
            rowsKeyed = true;
        } catch (const MediaIndexError&) {
            // Left as format 1, so that an open that can make the rows makes them.
        }
    }
    // Written last, so a file of format 1 keeps that number until its rows are keyed, and an
    // interrupted open begins the change again. If the fill failed with no earlier text table, the
    // number is still 2, as there are no old rows to key.
    db->execute(QStringLiteral("PRAGMA user_version = %1").arg(rowsKeyed ? formatVersion : 1));
}

// All or nothing: a text table half made would answer searches with some items missing.
void MediaIndexStore::fillTextRows() {
    // A savepoint works inside a transaction as well as outside one, where it acts as its own.
    db->execute(QStringLiteral("SAVEPOINT text_rows"));
    try {
        db->execute(QString::fromLatin1(ftsFillText));
        db->execute(QStringLiteral("RELEASE text_rows"));
    } catch (const MediaIndexError&) {
        try {
            // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then closes it.
            db->execute(QStringLiteral("ROLLBACK TO text_rows; RELEASE text_rows"));
        } catch (const MediaIndexError&) {
            // The fill's error is the one that counts.
        }
        throw;
    }
}

bool MediaIndexStore::damaged() const {
    std::lock_guard guard(mutex);
    // There is no connection after a fresh start that failed to open its new file.
    return db && db->damaged();
}

// Holds the lock from start to end, so no other thread meets the store without a connection or
// with cached rows of the old file.
void MediaIndexStore::startAfresh() {
    std::lock_guard guard(mutex);
    // Read first, because setAside destroys the connection that holds the message.
    const QString why = db ? db->damageMessage() : QString();
    // This path does not go through writeTransaction, so it advances the generation and empties
    // the caches itself.
    ++writes;
    allRowsChanged();
    itemMemo.clear();
    itemGeneration = -1;
    wordSearches.clear();
    wordSearchGeneration = -1;
    setAside(why.isEmpty() ? QStringLiteral("damaged") : why);
    db = std::make_unique<MediaSQLite>(databasePath());
    // unusableFile sets this at open but is not run here, so the new file's format is set by hand.
    fileFormat = formatVersion;
    // Uses the owner's wish and not fullText: if the old file had to do without full text, the new
    // one tries again.
    makeTables(asksFullText);
}

void MediaIndexStore::foldLog() {
    std::lock_guard guard(mutex);
    try {
        db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const MediaIndexError&) {
        // A search reading meanwhile keeps the log for now; the next run folds it.
    }
}

int MediaIndexStore::timesSetAside() const {
    std::lock_guard guard(asideMutex);
    return asideCount;
}

QString MediaIndexStore::whySetAside() const {
    std::lock_guard guard(asideMutex);
    return asideWhy;
}

// The lock is recursive but BEGIN does not nest, so a body must not call another method that opens
// a transaction. It calls the private helpers instead.
template <class Body>
void MediaIndexStore::writeTransaction(bool movesGeneration, Body&& body) {
    std::lock_guard guard(mutex);
    // Before the transaction: a write that then fails still invalidates the caches.
    if (movesGeneration) ++writes;
    // IMMEDIATE takes the write lock now, so another writer shows up here and not halfway through
    // the body. It stands outside the try because a BEGIN that failed leaves nothing to roll back.
    db->execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        body();
        db->execute(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            db->execute(QStringLiteral("ROLLBACK"));
        } catch (const MediaIndexError&) {
            // The first error is the one to report; a failed rollback leaves SQLite to undo it.
        }
        throw;
    }
}

// Call it inside the write, under the lock. Each cache notes the hash once, however often it is
// written: 1,024 different hashes are kept for reading again one by one, and the 1,025th drops
// that cache whole.
void MediaIndexStore::rowChanged(const QString& sha) {
    constexpr size_t mostRowsToReadAgain = 1024;
    searchTable.reset();
    // Past a few rows (an indexing run) one read of the table costs less than a read per row.
    for (auto* cache : {&vectorCache, &printCache})
        if (*cache && (*cache)->changed.insert(sha).second && (*cache)->changed.size() > mostRowsToReadAgain) cache->reset();
    if (facetCache && facetCache->changed.insert(sha).second && facetCache->changed.size() > mostRowsToReadAgain) facetCache.reset();
}

// The item a path belonged to before a write changes or removes it loses that path's source.
void MediaIndexStore::pathChanged(const QString& path) {
    std::optional<QString> sha;
    const bool done = mediaReadRows(db->prepare(QStringLiteral("SELECT sha256 FROM paths WHERE path = ?"), {path}, true), true,
                                    [&](sqlite3_stmt* s) { sha = mediaColumnText(s, 0); });
    if (!done) db->noteFailure();
    // When the owner of the path cannot be read, any row may be out of date, so every cache goes.
    // A path not yet stored changes no earlier item.
    if (!done) allRowsChanged();
    else if (sha) rowChanged(*sha);
}

void MediaIndexStore::allRowsChanged() {
    searchTable.reset();
    facetCache.reset();
    vectorCache.reset();
    printCache.reset();
}

void MediaIndexStore::setMetaValue(const QString& key, const QString& value) {
    // Names no row: the caches are read whole again, which also lets a caller that changed the
    // file behind the store's back have it read anew.
    writeTransaction(true, [&] {
        allRowsChanged();
        db->run(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)"), {key, value});
    });
}

void MediaIndexStore::forgetHashes(const QStringList& paths) {
    if (paths.isEmpty()) return;
    // Hash-cache rows are no part of what the item caches hold, so the generation stays and those
    // caches remain valid.
    writeTransaction(false, [&] {
        for (const QString& p : paths) db->run(QStringLiteral("DELETE FROM hash_cache WHERE path = ?"), {p});
    });
}

// Needs the caller's transaction. If a path moves from item A to item B, pathChanged marks A while
// the old row can still be read, and rowChanged marks B.
void MediaIndexStore::upsertPath(const StoredPath& stored) {
    const MediaPath& p = stored.path;
    pathChanged(p.path);
    rowChanged(stored.sha);
    db->run(QString::fromLatin1(upsertPathText), {p.path, stored.sha, p.sourceID, orNull(p.target), foldersJson(p.folders),
                                                  providedJson(p.provided), nowSeconds()});
}

// Stores the paths only. The texts made from them stay as they were until saveTexts runs for each
// item concerned.
void MediaIndexStore::savePaths(const std::vector<StoredPath>& paths) {
    if (paths.empty()) return;
    writeTransaction(true, [&] {
        for (const StoredPath& p : paths) upsertPath(p);
    });
}

// An item that loses its last path here stays in the index until removeItems takes it out.
void MediaIndexStore::removePaths(const QStringList& paths) {
    if (paths.isEmpty()) return;
    writeTransaction(true, [&] {
        for (const QString& p : paths) {
            pathChanged(p);
            db->run(QStringLiteral("DELETE FROM paths WHERE path = ?"), {p});
        }
    });
}

// The order inside counts: storeTexts reads the labels back from the item's row and gathers its
// paths, so it comes last. A failure anywhere undoes the whole description.
void MediaIndexStore::saveDescription(const ItemRecord& r, const std::vector<MediaPath>& paths) {
    writeTransaction(true, [&] {
        const double now = nowSeconds();
        rowChanged(r.sha);
        const MediaSQLValue print = r.featurePrint ? MediaSQLValue(dataFromFloats(*r.featurePrint)) : MediaSQLValue(MediaSQLNull{});
        db->run(QString::fromLatin1(describeText),
                {r.sha, rawText(r.kind), r.size, orNull(r.duration), orNull(r.width), orNull(r.height), orNull(r.frameRate),
                 qint64(r.loops ? 1 : 0), orNull(r.loopSimilarity), orNull(r.motion), orNull(r.brightness),
                 mediaSwatchesJson(r.colors), orNull(r.thumbnail), mediaLabelsJson(r.labels), print, r.visualVersion,
                 r.analysisVersion, orNull(r.analysisError), now, now});
        for (const MediaPath& p : paths) upsertPath({r.sha, p});
        storeTexts(r.sha);
    });
}

// Makes the texts anew from what is stored, for an item whose paths changed. Gives none, and
// writes nothing, when no item has this hash.
std::optional<MediaItemText> MediaIndexStore::saveTexts(const QString& sha) {
    std::optional<MediaItemText> out;
    writeTransaction(true, [&] {
        rowChanged(sha);
        out = storeTexts(sha);
    });
    return out;
}

// Runs in the caller's transaction. The returned texts are the ones just stored.
std::optional<MediaItemText> MediaIndexStore::storeTexts(const QString& sha) {
    std::optional<QString> labelsJson;
    MediaSQLValue textRow = MediaSQLNull{};
    const bool done =
        mediaReadRows(db->prepare(QStringLiteral("SELECT labels, text_row FROM items WHERE sha256 = ?"), {sha}, true), true,
                      [&](sqlite3_stmt* s) {
                          labelsJson = mediaColumnText(s, 0);
                          textRow = mediaColumnIsNull(s, 1) ? MediaSQLValue(MediaSQLNull{}) : MediaSQLValue(qint64(sqlite3_column_int64(s, 1)));
                      });
    // A failed read is thrown, which rolls the write back; only a read that worked and found no
    // row means there is no such item.
    if (!done) throw db->failure();
    if (!labelsJson) return std::nullopt;
    const std::vector<MediaLabel> labels =
        mediaLabelsFromJson(QJsonDocument::fromJson(labelsJson->toUtf8()).array());
    const std::vector<MediaPath> paths = itemPaths(sha);
    const MediaItemText texts = MediaItemText::make(paths, labels);
    QString name;
    // The first title that is not empty wins, in the order of the paths and of the texts within
    // each. Without one the name comes from the first path, and without a path it is the hash.
    for (const MediaPath& p : paths) {
        for (const MediaProviderText& t : p.provided)
            if (t.title && !t.title->isEmpty()) {
                name = *t.title;
                break;
            }
        if (!name.isEmpty()) break;
    }
    if (name.isEmpty()) name = paths.empty() ? sha : mediaBaseName(paths.front().path);
    if (fullText) {
        // The hash too: a row of another item is never taken for this one's.
        if (!std::holds_alternative<MediaSQLNull>(textRow))
            db->run(QStringLiteral("DELETE FROM items_fts WHERE rowid = ? AND sha256 = ?"), {textRow, sha});
        // No rowid is given, so the table picks one and text_row becomes the only link to it. It
        // is read straight away, before another insert changes the last rowid.
        db->run(QStringLiteral("INSERT INTO items_fts(sha256, names, tags, body, labels) VALUES(?, ?, ?, ?, ?)"),
                {sha, texts.names, texts.tags, texts.body, texts.labels});
        textRow = qint64(sqlite3_last_insert_rowid(db->handle()));
    }
    // The embedding columns are left alone: embedded_hash keeps the hash handed to storeEmbedding,
    // so after a change of text it can differ from passage_hash.
    db->run(QStringLiteral("UPDATE items SET name = ?, names_text = ?, tags_text = ?, body_text = ?, labels_text = ?, "
                           "passage = ?, passage_hash = ?, text_row = ?\nWHERE sha256 = ?"),
            {name, texts.names, texts.tags, texts.body, texts.labels, texts.passage, texts.passageHash(), textRow, sha});
    return texts;
}

// A missing vector is stored as NULL with its version and hash, so a passage that gave no vector
// can be told from one not yet tried. An unknown hash changes no row.
void MediaIndexStore::storeEmbedding(const QString& sha, const std::optional<MediaVector>& vector, const QString& version,
                                     const QString& passageHash) {
    writeTransaction(true, [&] {
        rowChanged(sha);
        db->run(QStringLiteral("UPDATE items SET embedding = ?, embedding_version = ?, embedded_hash = ? WHERE sha256 = ?"),
                {vector ? MediaSQLValue(dataFromFloats(*vector)) : MediaSQLValue(MediaSQLNull{}), version, passageHash, sha});
    });
}

void MediaIndexStore::removeItems(const QStringList& shas) {
    if (shas.isEmpty()) return;
    // Names are gathered inside the transaction but the files deleted only once it has committed:
    // a rollback brings rows back, but not pictures.
    QStringList thumbnails;
    writeTransaction(true, [&] {
        for (const QString& sha : shas) {
            rowChanged(sha);
            std::optional<qint64> textRow;
            const bool done =
                mediaReadRows(db->prepare(QStringLiteral("SELECT thumbnail, text_row FROM items WHERE sha256 = ?"), {sha}, true),
                              true, [&](sqlite3_stmt* s) {
                                  if (!mediaColumnIsNull(s, 0)) thumbnails << mediaColumnText(s, 0);
                                  if (!mediaColumnIsNull(s, 1)) textRow = sqlite3_column_int64(s, 1);
                              });
            if (!done) throw db->failure();
            // By the item's own rowid: by hash the text table reads every row (20,000 items took minutes).
            if (fullText && textRow)
                db->run(QStringLiteral("DELETE FROM items_fts WHERE rowid = ? AND sha256 = ?"), {*textRow, sha});
            db->run(QStringLiteral("DELETE FROM items WHERE sha256 = ?"), {sha});
            // The hash-cache rows of these paths stay, as they describe files on disk and not
            // items.
            db->run(QStringLiteral("DELETE FROM paths WHERE sha256 = ?"), {sha});
        }
    });
    // Outside the lock, after the commit; only a hash and ".jpg": a name from the file never
    // reaches beyond the Thumbnails folder.
    const QString thumbnailsFolder = folderPath + u'/' + QLatin1String(thumbnailsName) + u'/';
    for (const QString& name : thumbnails)
        if (isThumbnailName(name)) QFile::remove(thumbnailsFolder + name);
}

// The file id is stored as a signed number of the same 64 bits, so 2^64 - 1 becomes -1. A lookup
// has to convert its id the same way to match.
void MediaIndexStore::writeHashCacheRow(const QString& path, qint64 size, double mtime, std::optional<quint64> fileID,
                                        const QString& sha) {
    std::lock_guard guard(mutex);
    db->run(QStringLiteral("INSERT OR REPLACE INTO hash_cache(path, size, mtime, file_id, sha256) VALUES(?, ?, ?, ?, ?)"),
            {path, size, mtime, fileID ? MediaSQLValue(qint64(*fileID)) : MediaSQLValue(MediaSQLNull{}), sha});
}

bool MediaIndexStore::isThumbnailName(const QString& name) {
    // \A and \z tie the form to the whole text; $ would also accept a line break at the end. With
    // no slash or dot possible before ".jpg", a name cannot lead to another folder.
    static const QRegularExpression form(QStringLiteral("\\A[0-9a-f]{64}\\.jpg\\z"));
    return form.match(name).hasMatch();
}

// Builds the path without looking at the disk, so the file itself may be absent.
std::optional<QString> MediaIndexStore::thumbnailPath(const IndexedMedia& item) const {
    if (!item.thumbnail || !isThumbnailName(*item.thumbnail)) return std::nullopt;
    return folderPath + u'/' + QLatin1String(thumbnailsName) + u'/' + *item.thumbnail;
}

}  // namespace lumora
