/*
 * Answers queries on the media index from SQLite, turning statement rows into Qt and standard
 * containers. Reads go through readRows, which reports a failure as false instead of throwing, so
 * callers decide whether a partial result may be kept. The write counter `writes` ties the caches
 * together: a cache stamped with the current value is served as it stands, while an older one is
 * cleared, or refreshed from its list of changed items. Facets, embeddings and feature prints are
 * handed out as shared maps, and the search table is built from those three. Methods call each
 * other while holding the lock, so the mutex must be recursive.
 */
#include "media/index/MediaIndexStore.h"

#include <algorithm>

#include <sqlite3.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "media/index/MediaSQLite.h"

namespace lumora {

namespace {

// Text that is not valid JSON, or whose top level is not an array, gives an empty array, so a bad
// column reads as an empty list.
QJsonArray storedArray(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).array(); }

// Expects the column order path, sha256, source_id, target, folders, provided. Column 1 is skipped
// because MediaPath does not receive the hash here; paths() reads it separately. Both SELECTs that
// feed this function must keep that order.
MediaPath pathFromRow(sqlite3_stmt* s) {
    MediaPath p;
    p.path = mediaColumnText(s, 0);
    p.sourceID = mediaColumnText(s, 2);
    if (!mediaColumnIsNull(s, 3)) p.target = mediaColumnText(s, 3);
    p.folders = mediaTextListFromJson(storedArray(mediaColumnText(s, 4)));
    p.provided = mediaProviderTextsFromJson(storedArray(mediaColumnText(s, 5)));
    return p;
}

// SQLite returns 0.0 for a NULL column, so the NULL test has to come first to keep "not known"
// apart from a real zero.
std::optional<double> optionalDouble(sqlite3_stmt* s, int column) {
    if (mediaColumnIsNull(s, column)) return std::nullopt;
    return sqlite3_column_double(s, column);
}

std::optional<qint64> optionalInt(sqlite3_stmt* s, int column) {
    if (mediaColumnIsNull(s, column)) return std::nullopt;
    return sqlite3_column_int64(s, column);
}

// The LIKE pattern of a text: its wildcards and escape character taken literally.
QString likePattern(const QString& text) {
    QString t = text;
    // The backslash must be doubled first; done last, it would also double the backslashes just
    // added before % and _. For example 50%_a becomes 50\%\_a, and the returned pattern is
    // %50\%\_a%. The statement must declare ESCAPE '\' for this to work.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}


// Reads never throw: a statement that cannot be prepared gives the empty result. True when the
// read ended with SQLITE_DONE. A failure is still noted on the connection, so that a damaged file
// is rebuilt rather than read as an empty one.
template <class Row>
bool readRows(MediaSQLite& db, const char* sql, const std::vector<MediaSQLValue>& values, Row&& row) {
    try {
        // Rows are handed over as they arrive, so when the read stops early the caller's container
        // already holds the first ones. A caller that needs a complete result has to check the
        // returned value.
        const bool done = mediaReadRows(db.prepare(QString::fromUtf8(sql), values, true), true, std::forward<Row>(row));
        if (!done) db.noteFailure();
        return done;
    } catch (const MediaIndexError&) {
        return false;
    }
}

// facetFromRow reads these columns by position, so the two change together. The text must also end
// right after the table name, because refreshFacets appends a WHERE clause to it.
const char* const facetColumnsSQL = "SELECT sha256, kind, width, height, duration, loops, motion, brightness, colors, added FROM items";

// A row of `facetColumnsSQL`, its sources left out; colours already parsed are taken from `memo`.
MediaFacet facetFromRow(sqlite3_stmt* s, const QHash<QString, std::vector<MediaSwatch>>& memo) {
    MediaFacet f;
    f.sha = mediaColumnText(s, 0);
    f.kind = mediaKindFromText(mediaColumnText(s, 1));
    f.width = optionalInt(s, 2);
    f.height = optionalInt(s, 3);
    f.duration = optionalDouble(s, 4);
    f.loops = sqlite3_column_int64(s, 5) != 0;
    f.motion = optionalDouble(s, 6);
    f.brightness = optionalDouble(s, 7);
    const QString colors = mediaColumnText(s, 8);
    // The memo is keyed by the stored JSON text, not by item, so items with the same colours share
    // one parse and a changed text simply misses.
    if (const auto known = memo.constFind(colors); known != memo.cend()) f.colors = *known;
    else f.colors = mediaSwatchesFromJson(storedArray(colors));
    f.added = sqlite3_column_double(s, 9);
    return f;
}

// A cached value to change in place; a search on another thread may still hold it, and then
// gets to keep the old one unchanged while the cache moves to a copy.
template <class Map>
Map& ownedCacheValue(std::shared_ptr<Map>& value) {
    // A count of 1 means that only the cache holds the map. The caller must hold the store's
    // mutex, since another thread could otherwise take a new reference between this test and the
    // edit.
    if (value.use_count() > 1) value = std::make_shared<Map>(*value);
    return *value;
}

}  // namespace

// Goes by the item's recorded analysis error, so an item with three paths contributes all three.
QStringList MediaIndexStore::unreadablePaths() const {
    std::lock_guard guard(mutex);
    QStringList out;
    readRows(*db, "SELECT paths.path FROM paths JOIN items ON items.sha256 = paths.sha256 WHERE items.analysis_error IS NOT NULL",
             std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) { out << mediaColumnText(s, 0); });
    return out;
}

// Gives 0 for a failed read as well as for an empty index.
int MediaIndexStore::count() const {
    std::lock_guard guard(mutex);
    int n = 0;
    readRows(*db, "SELECT COUNT(*) FROM items", std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) { n = sqlite3_column_int(s, 0); });
    return n;
}

// An empty optional means either that no row has this path or that the read failed; the two cannot
// be told apart here.
std::optional<QString> MediaIndexStore::hashForPath(const QString& path) const {
    std::lock_guard guard(mutex);
    std::optional<QString> sha;
    readRows(*db, "SELECT sha256 FROM paths WHERE path = ?", std::vector<MediaSQLValue>{path}, [&](sqlite3_stmt* s) { sha = mediaColumnText(s, 0); });
    return sha;
}

std::optional<QString> MediaIndexStore::metaValue(const QString& key) const {
    std::lock_guard guard(mutex);
    std::optional<QString> value;
    readRows(*db, "SELECT value FROM meta WHERE key = ?", std::vector<MediaSQLValue>{key}, [&](sqlite3_stmt* s) { value = mediaColumnText(s, 0); });
    return value;
}

// Unlike the reads built on readRows, this one throws when the query cannot be prepared or
// finished, so a failure is not mistaken for a missing table. It takes no lock itself. The name is
// looked up in sqlite_master without a type filter, so an index or view of that name counts too.
bool MediaIndexStore::tableExists(const QString& name) const {
    bool found = false;
    const bool done = mediaReadRows(db->prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?"), {name}, true),
                                    true, [&](sqlite3_stmt*) { found = true; });
    if (!done) throw db->failure();
    return found;
}

std::map<QString, MediaIndexStore::HashCacheRow> MediaIndexStore::hashCacheRows() const {
    std::lock_guard guard(mutex);
    std::map<QString, HashCacheRow> rows;
    readRows(*db, "SELECT path, size, mtime, sha256 FROM hash_cache", std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) {
        rows[mediaColumnText(s, 0)] = {sqlite3_column_int64(s, 1), sqlite3_column_double(s, 2), mediaColumnText(s, 3)};
    });
    return rows;
}

// Finds cached hashes by file identity rather than by path, so a file whose path has changed can
// still be matched. All three values must be equal, the modification time exactly as a double.
std::vector<std::pair<QString, QString>> MediaIndexStore::hashCacheMatch(quint64 fileID, qint64 size, double mtime) const {
    std::lock_guard guard(mutex);
    std::vector<std::pair<QString, QString>> rows;
    readRows(*db, "SELECT path, sha256 FROM hash_cache WHERE file_id = ? AND size = ? AND mtime = ?",
               std::vector<MediaSQLValue>{qint64(fileID), size, mtime},
               [&](sqlite3_stmt* s) { rows.emplace_back(mediaColumnText(s, 0), mediaColumnText(s, 1)); });
    return rows;
}

std::map<QString, MediaIndexStore::StoredPath> MediaIndexStore::paths(const QString& sourceID) const {
    std::lock_guard guard(mutex);
    std::map<QString, StoredPath> out;
    readRows(*db, "SELECT path, sha256, source_id, target, folders, provided FROM paths WHERE source_id = ?", std::vector<MediaSQLValue>{sourceID},
               [&](sqlite3_stmt* s) {
                   MediaPath p = pathFromRow(s);
                   // The key is copied before `p` is moved into the map, since the move may leave
                   // p.path empty.
                   const QString key = p.path;
                   out[key] = {mediaColumnText(s, 1), std::move(p)};
               });
    return out;
}

std::set<QString> MediaIndexStore::sourceIDs() const {
    std::lock_guard guard(mutex);
    std::set<QString> ids;
    readRows(*db, "SELECT DISTINCT source_id FROM paths", std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) { ids.insert(mediaColumnText(s, 0)); });
    return ids;
}

std::vector<MediaPath> MediaIndexStore::itemPaths(const QString& sha) const {
    std::lock_guard guard(mutex);
    std::vector<MediaPath> out;
    readItemPaths(sha, out);
    return out;
}

// Takes no lock, so the caller must hold it. Rows are appended to `out` without clearing it, in
// path order so that the result is stable. The returned value says whether the list is complete,
// which items() needs before it keeps an item.
bool MediaIndexStore::readItemPaths(const QString& sha, std::vector<MediaPath>& out) const {
    return readRows(*db, "SELECT path, sha256, source_id, target, folders, provided FROM paths WHERE sha256 = ? ORDER BY path",
                    std::vector<MediaSQLValue>{sha}, [&](sqlite3_stmt* s) { out.push_back(pathFromRow(s)); });
}

std::set<QString> MediaIndexStore::itemHashes() const {
    std::lock_guard guard(mutex);
    std::set<QString> out;
    readRows(*db, "SELECT sha256 FROM items", std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) { out.insert(mediaColumnText(s, 0)); });
    return out;
}

QStringList MediaIndexStore::orphanItems() const {
    std::lock_guard guard(mutex);
    QStringList out;
    // NOT IN matches nothing once its subquery yields a NULL, so this query relies on paths
    // holding no NULL sha256.
    readRows(*db, "SELECT sha256 FROM items WHERE sha256 NOT IN (SELECT DISTINCT sha256 FROM paths)", std::vector<MediaSQLValue>{},
               [&](sqlite3_stmt* s) { out << mediaColumnText(s, 0); });
    return out;
}

// Empty when there is no such item or nothing could be read. Of the analysis error only its
// presence is reported, not its text.
std::optional<MediaIndexStore::DescribeState> MediaIndexStore::describeState(const QString& sha) const {
    std::lock_guard guard(mutex);
    std::optional<DescribeState> state;
    readRows(*db, "SELECT kind, analysis_version, visual_version, analysis_error FROM items WHERE sha256 = ?", std::vector<MediaSQLValue>{sha},
               [&](sqlite3_stmt* s) {
                   state = DescribeState{mediaKindFromText(mediaColumnText(s, 0)), sqlite3_column_int64(s, 1),
                                         mediaColumnText(s, 2), !mediaColumnIsNull(s, 3)};
               });
    return state;
}

std::vector<MediaIndexStore::PendingEmbedding> MediaIndexStore::pendingEmbeddings(const QString& version) const {
    std::lock_guard guard(mutex);
    std::vector<PendingEmbedding> out;
    // An item is pending for either of two reasons: its embedding belongs to another version, or
    // the embedded hash differs from that of the current passage. Ordering by hash makes repeated
    // calls list the work in the same sequence.
    readRows(*db, "SELECT sha256, passage, passage_hash FROM items\nWHERE embedding_version != ? OR embedded_hash != passage_hash "
               "ORDER BY sha256", std::vector<MediaSQLValue>{version},
               [&](sqlite3_stmt* s) { out.push_back({mediaColumnText(s, 0), mediaColumnText(s, 1), mediaColumnText(s, 2)}); });
    return out;
}

// Looks up items one by one, through a memo that is valid for a single value of `writes`. Hashes
// without a row are left out of the result, so it can be smaller than the request.
std::map<QString, IndexedMedia> MediaIndexStore::items(const QStringList& shas) const {
    std::lock_guard guard(mutex);
    std::map<QString, IndexedMedia> out;
    if (itemGeneration != writes) {
        itemMemo.clear();
        itemGeneration = writes;
    }
    for (const QString& sha : shas) {
        // A hash given twice is read once. Without this check the second round would append its
        // paths again.
        if (out.count(sha)) continue;
        if (const auto known = itemMemo.find(sha); known != itemMemo.end()) {
            out.emplace(sha, known->second);
            continue;
        }
        const bool read = readRows(*db, "SELECT sha256, kind, name, size, duration, width, height, frame_rate, loops, loop_similarity, motion,\n"
                   "    brightness, colors, thumbnail, labels, added, updated\nFROM items WHERE sha256 = ?", std::vector<MediaSQLValue>{sha}, [&](sqlite3_stmt* s) {
                       IndexedMedia item;
                       item.sha256 = mediaColumnText(s, 0);
                       item.kind = mediaKindFromText(mediaColumnText(s, 1));
                       item.name = mediaColumnText(s, 2);
                       item.size = sqlite3_column_int64(s, 3);
                       item.duration = optionalDouble(s, 4);
                       item.width = optionalInt(s, 5);
                       item.height = optionalInt(s, 6);
                       item.frameRate = optionalDouble(s, 7);
                       item.loops = sqlite3_column_int64(s, 8) != 0;
                       item.loopSimilarity = optionalDouble(s, 9);
                       item.motion = optionalDouble(s, 10);
                       item.brightness = optionalDouble(s, 11);
                       item.colors = mediaSwatchesFromJson(storedArray(mediaColumnText(s, 12)));
                       // A NULL thumbnail leaves the field unset, which keeps it apart from an
                       // empty text.
                       if (!mediaColumnIsNull(s, 13)) item.thumbnail = mediaColumnText(s, 13);
                       item.labels = mediaLabelsFromJson(storedArray(mediaColumnText(s, 14)));
                       item.added = Date::fromUnix(sqlite3_column_double(s, 15));
                       item.updated = Date::fromUnix(sqlite3_column_double(s, 16));
                       out[sha] = std::move(item);
                   });
        const auto found = out.find(sha);
        if (found == out.end()) continue;
        // Only rows read whole are kept; a browse of thousands keeps the first few thousand.
        constexpr size_t mostItemsKept = 4096;
        // readItemPaths must stay first in this condition: it fills in the paths of the item being
        // returned, and that has to happen even when the row read failed or the memo is full.
        if (readItemPaths(sha, found->second.paths) && read && itemMemo.size() < mostItemsKept) itemMemo.emplace(sha, found->second);
    }
    return out;
}

std::optional<IndexedMedia> MediaIndexStore::item(const QString& sha) const {
    auto found = items({sha});
    if (found.empty()) return std::nullopt;
    // The map is local to this call, so its only value can be moved out instead of copied.
    return std::move(found.begin()->second);
}

std::optional<IndexedMedia> MediaIndexStore::itemForPath(const QString& path) const {
    // Held over both look-ups so that no other thread taking this lock can come between finding
    // the hash and reading its item. Both calls lock it again.
    std::lock_guard guard(mutex);
    const auto sha = hashForPath(path);
    if (!sha) return std::nullopt;
    return item(*sha);
}

// Copies the whole map for the caller; sharedFacets gives the same data without the copy.
std::map<QString, MediaFacet> MediaIndexStore::facets() const { return *sharedFacets(); }

// Tries three ways, cheapest first: the cached map if nothing was written since, then a refresh of
// only the changed items, then a full read. The refresh is correct only if `changed` names every
// item touched since the cache's generation.
MediaIndexStore::Facets MediaIndexStore::sharedFacets() const {
    std::lock_guard guard(mutex);
    if (facetCache && facetCache->generation == writes) return facetCache->value;
    // Counted once per call that finds no current cache, whether a refresh is enough or a full
    // read has to follow.
    ++reads;
    if (facetCache && refreshFacets(*facetCache)) {
        facetCache->generation = writes;
        facetCache->changed.clear();
        return facetCache->value;
    }
    // A failed refresh may have updated part of the map, so the cache is dropped before everything
    // is read anew.
    facetCache.reset();
    FacetMap out;
    // The colours of an unchanged item are not parsed again: the read after a write reuses what
    // the last read made of the same text, so it costs little more than the rows themselves.
    QHash<QString, std::vector<MediaSwatch>> swatches;
    bool done = readRows(*db, facetColumnsSQL, std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) {
        MediaFacet f = facetFromRow(s, swatchMemo);
        // The colours are copied here because the next line moves `f` away.
        swatches.insert(mediaColumnText(s, 8), f.colors);
        // The end hint makes insertion cheap when rows arrive in ascending hash order. In another
        // order the map is still correct, only slower to build.
        out.emplace_hint(out.end(), f.sha, std::move(f));
    });
    // One pass over the paths rather than a look-up per item.
    done = done && readRows(*db, "SELECT DISTINCT sha256, source_id FROM paths", std::vector<MediaSQLValue>{}, [&](sqlite3_stmt* s) {
        // A path whose item is not in the map is passed over rather than creating an empty facet.
        if (const auto it = out.find(mediaColumnText(s, 0)); it != out.end()) it->second.sources.insert(mediaColumnText(s, 1));
    });
    // Replacing the memo instead of adding to it drops colour texts that no item uses any more;
    // refreshFacets only ever adds to it.
    if (done) swatchMemo = std::move(swatches);
    else out.clear();  // a read that failed half way gives nothing, as every failed read does
    // Only a whole read is kept: a failed one is read again next time rather than served as complete.
    auto shared = std::make_shared<FacetMap>(std::move(out));
    if (done) facetCache = MediaReadCache<std::shared_ptr<FacetMap>>{writes, {}, shared, {}};
    return shared;
}

// Brings the cached map up to date one changed item at a time. On false the map may be half
// updated, so the caller must discard the cache. Maps already handed out are unaffected, because
// ownedCacheValue copies the map first if anyone else holds it.
bool MediaIndexStore::refreshFacets(MediaReadCache<std::shared_ptr<FacetMap>>& cache) const {
    FacetMap& map = ownedCacheValue(cache.value);
    const std::string rowSQL = std::string(facetColumnsSQL) + " WHERE sha256 = ?";
    for (const QString& sha : cache.changed) {
        ++rowsRead;
        std::optional<MediaFacet> facet;
        bool done = readRows(*db, rowSQL.c_str(), std::vector<MediaSQLValue>{sha}, [&](sqlite3_stmt* s) {
            facet = facetFromRow(s, swatchMemo);
            swatchMemo.insert(mediaColumnText(s, 8), facet->colors);
        });
        if (facet)
            done = done && readRows(*db, "SELECT DISTINCT source_id FROM paths WHERE sha256 = ?", std::vector<MediaSQLValue>{sha},
                                    [&](sqlite3_stmt* s) { facet->sources.insert(mediaColumnText(s, 0)); });
        // This check must precede the erase below: a failed read also leaves `facet` empty and
        // would otherwise look like a deleted item.
        if (!done) return false;
        if (facet) map.insert_or_assign(sha, std::move(*facet));
        else map.erase(sha);
    }
    return true;
}

// Ranks by full-text search where the database offers it, and by searchLike otherwise. A query
// that yields no match expression has no hits. Recent answers are remembered until the next write,
// keyed by both expression and limit, since a list cut at 10 cannot answer a request for 50.
std::vector<MediaIndexStore::WordHit> MediaIndexStore::searchWords(const MediaQueryText& query, int limit) const {
    std::lock_guard guard(mutex);
    if (!fullText) return searchLike(query, limit);
    const auto match = mediaMatchExpression(query);
    if (!match) return {};
    if (wordSearchGeneration != writes) {
        wordSearches.clear();
        wordSearchGeneration = writes;
    }
    for (const WordSearch& w : wordSearches)
        if (w.limit == limit && w.match == *match) return w.hits;
    std::vector<WordHit> hits;
    // FTS5's bm25 gives better matches lower, negative values, so ascending order puts the best
    // first and the sign is flipped to make a higher score better. The weights follow the table's
    // column order; a match in the first column adds nothing to the rank.
    const bool done = readRows(*db, "SELECT sha256, bm25(items_fts, 0.0, 4.0, 3.0, 1.5, 1.0) AS rank FROM items_fts\n"
                                    "WHERE items_fts MATCH ? ORDER BY rank LIMIT ?",
                               std::vector<MediaSQLValue>{*match, qint64(limit)},
                               [&](sqlite3_stmt* s) { hits.push_back({mediaColumnText(s, 0), -sqlite3_column_double(s, 1)}); });
    // A failed read is tried again next time rather than kept as the answer.
    if (done) {
        constexpr size_t mostWordSearchesKept = 16;
        // The list is in order of insertion and a hit does not move an entry, so the oldest search
        // is dropped, not the least recently used one.
        if (wordSearches.size() == mostWordSearchesKept) wordSearches.erase(wordSearches.begin());
        wordSearches.push_back({*match, limit, hits});
    }
    return hits;
}

// Substring search over the four text columns. Every phrase must occur within some column, and if
// there are words or prefixes at least one of them must occur too. Ranking is done here rather
// than in SQL, so all matching rows are read before the limit is applied.
std::vector<MediaIndexStore::WordHit> MediaIndexStore::searchLike(const MediaQueryText& query, int limit) const {
    QStringList needles;
    for (const QString& w : query.words) needles << MediaTokens::stem(w);
    needles << query.prefixes;
    if (needles.isEmpty() && query.phrases.isEmpty()) return {};
    // This order is shared with the SELECT list and with `weights` below; changing one alone would
    // score the wrong column.
    static const QStringList columns{"names_text", "tags_text", "body_text", "labels_text"};
    QStringList columnGroup;
    for (const QString& c : columns) columnGroup << c + QStringLiteral(" LIKE ? ESCAPE '\\'");
    const QString group = u'(' + columnGroup.join(QStringLiteral(" OR ")) + u')';
    QStringList conditions;
    std::vector<MediaSQLValue> values;
    QStringList scoring;
    for (const QStringList& phrase : query.phrases) {
        const QString text = phrase.join(u' ');
        conditions << group;
        // One value for each placeholder in `group`, added in the same order as the conditions.
        // One phrase and two needles give three groups, hence 12 placeholders and 12 values.
        for (int i = 0; i < 4; ++i) values.emplace_back(likePattern(text));
        scoring << text;
    }
    if (!needles.isEmpty()) {
        QStringList any;
        for (const QString& n : needles) {
            any << group;
            for (int i = 0; i < 4; ++i) values.emplace_back(likePattern(n));
        }
        conditions << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    scoring << needles;
    const QString sql = QStringLiteral("SELECT sha256, names_text, tags_text, body_text, labels_text FROM items WHERE ") +
                        conditions.join(QStringLiteral(" AND "));
    static const double weights[4] = {4.0, 3.0, 1.5, 1.0};
    std::vector<WordHit> hits;
    try {
        const bool done = mediaReadRows(db->prepare(sql, values, false), false, [&](sqlite3_stmt* s) {
            double score = 0;
            for (int c = 0; c < 4; ++c) {
                const QString text = mediaColumnText(s, c + 1).toLower();
                // Each term counts once per column, however often it occurs there. A term found in
                // the names and the body scores 4.0 + 1.5 = 5.5. Only the column text is lowered,
                // so terms must already be in lower case to count.
                for (const QString& t : scoring)
                    if (text.contains(t)) score += weights[c];
            }
            hits.push_back({mediaColumnText(s, 0), score});
        });
        if (!done) db->noteFailure();
    } catch (const MediaIndexError&) {
        return {};
    }
    std::sort(hits.begin(), hits.end(), [](const WordHit& a, const WordHit& b) {
        // Equal scores are common with these few weights, so the hash breaks ties and keeps both
        // the order and the cut at the limit repeatable.
        if (a.score != b.score) return a.score > b.score;
        return a.sha256 < b.sha256;
    });
    // A negative limit is treated as 0 and gives no hits.
    if (int(hits.size()) > limit) hits.resize(size_t(std::max(limit, 0)));
    return hits;
}

// Each list holds names, tags, body and labels, in that order. Items that are missing or could not
// be read have no entry.
std::map<QString, QStringList> MediaIndexStore::itemTexts(const QStringList& shas) const {
    std::lock_guard guard(mutex);
    std::map<QString, QStringList> out;
    for (const QString& sha : shas) {
        std::optional<QStringList> texts;
        const bool done = readRows(*db, "SELECT names_text, tags_text, body_text, labels_text FROM items WHERE sha256 = ?", std::vector<MediaSQLValue>{sha},
                                     [&](sqlite3_stmt* s) {
                                         texts = QStringList{mediaColumnText(s, 0), mediaColumnText(s, 1),
                                                             mediaColumnText(s, 2), mediaColumnText(s, 3)};
                                     });
        if (done && texts) out[sha] = *texts;
    }
    return out;
}

std::map<QString, MediaVector> MediaIndexStore::embeddings(const QString& version) const { return *sharedEmbeddings(version); }

// The two statements must apply the same conditions: the first fills the whole map, the second
// re-reads one item, and a difference would make a refreshed cache disagree with a fresh one.
MediaIndexStore::Vectors MediaIndexStore::sharedEmbeddings(const QString& version) const {
    return sharedVectors(vectorCache, version,
                         "SELECT sha256, embedding FROM items WHERE embedding_version = ? AND embedding IS NOT NULL",
                         "SELECT embedding FROM items WHERE sha256 = ? AND embedding_version = ? AND embedding IS NOT NULL");
}

std::map<QString, MediaVector> MediaIndexStore::featurePrints(const QString& version) const { return *sharedFeaturePrints(version); }

MediaIndexStore::Vectors MediaIndexStore::sharedFeaturePrints(const QString& version) const {
    return sharedVectors(printCache, version,
                         "SELECT sha256, feature_print FROM items WHERE visual_version = ? AND feature_print IS NOT NULL",
                         "SELECT feature_print FROM items WHERE sha256 = ? AND visual_version = ? AND feature_print IS NOT NULL");
}

std::shared_ptr<const MediaSearchTable> MediaIndexStore::sharedSearchTable(const QString& meaningVersion,
                                                                         const QString& lookVersion) const {
    // Held across all three reads, so other threads that take this lock cannot change the store
    // between them and the parts belong to the same value of `writes`.
    std::lock_guard guard(mutex);
    if (searchTable && searchTable->generation == writes && searchTable->meaningVersion == meaningVersion &&
        searchTable->lookVersion == lookVersion)
        return searchTable->value;
    const Facets facets = sharedFacets();
    const Vectors meaning = sharedEmbeddings(meaningVersion);
    const Vectors look = sharedFeaturePrints(lookVersion);
    auto table = MediaSearchTable::of(facets, *meaning, *look);
    // Kept only when made of whole reads: a failed one is read again next time.
    const bool whole = facetCache && facetCache->value == facets && vectorCache && vectorCache->value == meaning && printCache &&
                       printCache->value == look;
    if (whole) searchTable = SearchTableCache{writes, meaningVersion, lookVersion, table};
    else searchTable.reset();
    return table;
}

// Shared by embeddings and feature prints, each with its own cache and pair of statements. A cache
// holds a single version, so asking for another replaces it and alternating between two reads the
// table every time. A full read that fails still returns the rows it got, but they are not cached.
MediaIndexStore::Vectors MediaIndexStore::sharedVectors(std::optional<MediaReadCache<std::shared_ptr<VectorMap>>>& cache,
                                                        const QString& version, const char* tableSQL, const char* rowSQL) const {
    std::lock_guard guard(mutex);
    if (cache && cache->version == version) {
        if (cache->generation == writes) return cache->value;
        ++reads;
        if (refreshVectors(*cache, rowSQL)) {
            cache->generation = writes;
            cache->changed.clear();
            return cache->value;
        }
    } else {
        ++reads;
    }
    cache.reset();
    VectorMap out;
    const bool done = readRows(*db, tableSQL, std::vector<MediaSQLValue>{version}, [&](sqlite3_stmt* s) {
        const QByteArray blob = mediaColumnBlob(s, 1);
        // An empty blob counts as no vector; refreshVectors follows the same rule by erasing the
        // entry.
        if (!blob.isEmpty()) out[mediaColumnText(s, 0)] = floatsFromData(blob);
    });
    auto shared = std::make_shared<VectorMap>(std::move(out));
    if (done) cache = MediaReadCache<std::shared_ptr<VectorMap>>{writes, version, shared, {}};
    return shared;
}

bool MediaIndexStore::refreshVectors(MediaReadCache<std::shared_ptr<VectorMap>>& cache, const char* sql) const {
    VectorMap& map = ownedCacheValue(cache.value);
    for (const QString& sha : cache.changed) {
        ++rowsRead;
        QByteArray blob;
        // Both row statements take the hash first and the version second. An item that was
        // deleted, lost its vector or moved to another version returns no row, so its blob stays
        // empty and its entry is erased.
        const bool done = readRows(*db, sql, std::vector<MediaSQLValue>{sha, cache.version},
                                   [&](sqlite3_stmt* s) { blob = mediaColumnBlob(s, 0); });
        // Must come before the erase, as a failed read also leaves the blob empty. The caller then
        // drops the partly updated cache.
        if (!done) return false;
        if (!blob.isEmpty()) map.insert_or_assign(sha, floatsFromData(blob));
        else map.erase(sha);
    }
    return true;
}

// Counts the calls for facets or vectors that no current cache could answer, including those
// settled by a refresh of single items. Reads of items, paths and searches are not included.
int MediaIndexStore::tableReads() const {
    std::lock_guard guard(mutex);
    return reads;
}

// Counts the changed items looked up again during refreshes, including a look-up that failed; full
// reads add nothing to it.
int MediaIndexStore::rowReads() const {
    std::lock_guard guard(mutex);
    return rowsRead;
}

}  // namespace lumora
