#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "media/index/MediaItemText.h"
#include "media/index/MediaTokens.h"
#include "media/index/MediaSearchTable.h"
#include "media/index/MediaVectors.h"
#include "model/media/IndexedMedia.h"
#include "model/media/MediaFacet.h"

namespace lumora {

class MediaSQLite;

// A read kept for the generation (and version) it was made at, with the rows written since: the
// next read reads those rows again rather than the whole table.
template <class T>
struct MediaReadCache {
    qint64 generation = 0;
    QString version;
    T value;
    std::set<QString> changed;
};

// The one gateway to MediaIndex.sqlite and its Thumbnails folder. Writes throw MediaIndexError;
// reads give what they could read. Every use is serialised by one recursive lock.
class MediaIndexStore {
public:
    struct StoredPath {
        QString sha;
        MediaPath path;
        bool operator==(const StoredPath&) const = default;
    };

    // What the describing phase hands over for one item.
    struct ItemRecord {
        QString sha;
        IndexedMedia::Kind kind = IndexedMedia::Kind::still;
        qint64 size = 0;
        std::optional<double> duration;
        std::optional<qint64> width;
        std::optional<qint64> height;
        std::optional<double> frameRate;
        bool loops = false;
        std::optional<double> loopSimilarity;
        std::optional<double> motion;
        std::optional<double> brightness;
        std::vector<MediaSwatch> colors;
        std::optional<QString> thumbnail;
        std::vector<MediaLabel> labels;
        std::optional<MediaVector> featurePrint;
        QString visualVersion;
        qint64 analysisVersion = 0;
        std::optional<QString> analysisError;
        bool operator==(const ItemRecord&) const = default;
    };

    struct HashCacheRow {
        qint64 size = 0;
        double mtime = 0;
        QString sha256;
        bool operator==(const HashCacheRow&) const = default;
    };

    struct DescribeState {
        IndexedMedia::Kind kind = IndexedMedia::Kind::still;
        qint64 analysisVersion = 0;
        QString visualVersion;
        bool hasError = false;
    };

    struct PendingEmbedding {
        QString sha256;
        QString passage;
        QString passageHash;
        bool operator==(const PendingEmbedding&) const = default;
    };

    struct WordHit {
        QString sha256;
        double score = 0;
        bool operator==(const WordHit&) const = default;
    };

    static constexpr const char* databaseName = "MediaIndex.sqlite";
    static constexpr const char* thumbnailsName = "Thumbnails";
    // The file format this code writes, and the oldest it brings up to it; a file of another is
    // a cache to rebuild. Format 2 keys the text rows by the items' text_row.
    static constexpr int formatVersion = 2;
    static constexpr int oldestFormatRead = 1;

    // Opens or creates the index in `folder` (the folder and its Thumbnails made first). A file
    // that is no database, of another format, or damaged (SQLite finds it corrupt at open or at
    // its quick check) is moved aside as ".unreadable" and the index starts afresh.
    MediaIndexStore(const QString& folder, bool fullText);
    ~MediaIndexStore();
    MediaIndexStore(const MediaIndexStore&) = delete;
    MediaIndexStore& operator=(const MediaIndexStore&) = delete;

    const QString& folder() const { return folderPath; }
    QString databasePath() const;
    bool usesFTS5() const { return fullText; }
    qint64 generation() const;
    // Callers that run several reads as one (the describing step, the search engine) hold it.
    std::recursive_mutex& lock() const { return mutex; }

    // The index is a cache of the folders: once any read or write has found the file damaged,
    // the indexer moves it aside and starts afresh rather than read it as nearly empty.
    bool damaged() const;
    // Moves the file aside as ".unreadable" and opens an empty index in its place; throws when
    // the new one cannot be made either.
    void startAfresh();
    // Folds the write-ahead log into the file and empties it: a run's many small transactions
    // would otherwise keep up to 4 MB of log beside an index of a few hundred kilobytes.
    void foldLog();
    // How many times this store has moved a file aside (at open and since), and why it last did.
    int timesSetAside() const;
    QString whySetAside() const;

    // Writes.
    void setMetaValue(const QString& key, const QString& value);
    void forgetHashes(const QStringList& paths);
    void savePaths(const std::vector<StoredPath>& paths);
    void removePaths(const QStringList& paths);
    void saveDescription(const ItemRecord& record, const std::vector<MediaPath>& paths);
    std::optional<MediaItemText> saveTexts(const QString& sha);
    void storeEmbedding(const QString& sha, const std::optional<MediaVector>& vector, const QString& version,
                        const QString& passageHash);
    void removeItems(const QStringList& shas);
    // The indexer's hash-cache row: one statement, no transaction, generation unchanged.
    void writeHashCacheRow(const QString& path, qint64 size, double mtime, std::optional<quint64> fileID,
                           const QString& sha);

    // Reads.
    int count() const;
    // The paths of items whose analysis failed: the files the index holds as unreadable.
    QStringList unreadablePaths() const;
    std::optional<QString> hashForPath(const QString& path) const;
    std::optional<QString> metaValue(const QString& key) const;
    bool tableExists(const QString& name) const;  // throws
    std::map<QString, HashCacheRow> hashCacheRows() const;
    std::vector<std::pair<QString, QString>> hashCacheMatch(quint64 fileID, qint64 size, double mtime) const;
    std::map<QString, StoredPath> paths(const QString& sourceID) const;
    std::set<QString> sourceIDs() const;
    std::vector<MediaPath> itemPaths(const QString& sha) const;
    std::set<QString> itemHashes() const;
    QStringList orphanItems() const;
    std::optional<DescribeState> describeState(const QString& sha) const;
    std::vector<PendingEmbedding> pendingEmbeddings(const QString& version) const;
    std::map<QString, IndexedMedia> items(const QStringList& shas) const;
    std::optional<IndexedMedia> item(const QString& sha) const;
    std::optional<IndexedMedia> itemForPath(const QString& path) const;
    std::map<QString, MediaFacet> facets() const;
    std::vector<WordHit> searchWords(const MediaQueryText& query, int limit) const;
    std::map<QString, QStringList> itemTexts(const QStringList& shas) const;
    std::map<QString, MediaVector> embeddings(const QString& version) const;
    std::map<QString, MediaVector> featurePrints(const QString& version) const;
    // The same reads without a copy: the generation's cached value, shared. Searches read these
    // for every item, so a copy per search would cost more than the search.
    using Facets = std::shared_ptr<const std::map<QString, MediaFacet>>;
    using Vectors = std::shared_ptr<const std::map<QString, MediaVector>>;
    Facets sharedFacets() const;
    Vectors sharedEmbeddings(const QString& version) const;
    Vectors sharedFeaturePrints(const QString& version) const;
    // The facets with the embeddings and feature prints of these versions laid out flat, for the
    // searches that score every item; made once per generation.
    std::shared_ptr<const MediaSearchTable> sharedSearchTable(const QString& meaningVersion, const QString& lookVersion) const;

    // The thumbnail file of an item; none without one, or when its name is not a hash and ".jpg".
    std::optional<QString> thumbnailPath(const IndexedMedia& item) const;
    // "<64 lower-case hex>.jpg": the only names read or deleted in the Thumbnails folder.
    static bool isThumbnailName(const QString& name);

    // How many table reads the caches have saved a caller from, for tests of the caches: a read
    // after a write counts, whether it read the whole table or only the rows written.
    int tableReads() const;
    // How many rows the caches have read again one by one after writes, for the same tests.
    int rowReads() const;

private:
    template <class Body>
    void writeTransaction(bool movesGeneration, Body&& body);
    std::vector<WordHit> searchLike(const MediaQueryText& query, int limit) const;
    bool readItemPaths(const QString& sha, std::vector<MediaPath>& out) const;
    void open(bool wantsFullText);
    std::optional<QString> unusableFile();
    void makeTables(bool wantsFullText);
    void fillTextRows();
    void setAside(const QString& why);
    void upsertPath(const StoredPath& stored);
    std::optional<MediaItemText> storeTexts(const QString& sha);
    // Writes name the rows they change, so the caches read only those again.
    void rowChanged(const QString& sha);
    void pathChanged(const QString& path);
    void allRowsChanged();

    using FacetMap = std::map<QString, MediaFacet>;
    using VectorMap = std::map<QString, MediaVector>;
    bool refreshFacets(MediaReadCache<std::shared_ptr<FacetMap>>& cache) const;
    bool refreshVectors(MediaReadCache<std::shared_ptr<VectorMap>>& cache, const char* sql) const;
    Vectors sharedVectors(std::optional<MediaReadCache<std::shared_ptr<VectorMap>>>& cache, const QString& version,
                          const char* tableSQL, const char* rowSQL) const;

    QString folderPath;
    bool asksFullText = false;  // what the owner asked for, kept for starting afresh
    bool fullText = false;
    int fileFormat = formatVersion;  // of the file as it was opened
    std::unique_ptr<MediaSQLite> db;
    mutable std::recursive_mutex mutex;
    qint64 writes = 0;

    mutable std::optional<MediaReadCache<std::shared_ptr<FacetMap>>> facetCache;
    mutable QHash<QString, std::vector<MediaSwatch>> swatchMemo;  // the last facet read's colours by their stored text
    mutable std::optional<MediaReadCache<std::shared_ptr<VectorMap>>> vectorCache;
    mutable std::optional<MediaReadCache<std::shared_ptr<VectorMap>>> printCache;
    struct SearchTableCache {
        qint64 generation = 0;
        QString meaningVersion, lookVersion;
        std::shared_ptr<const MediaSearchTable> value;
    };
    // Dropped at every change, so that it holds no facets a refresh would then have to copy.
    mutable std::optional<SearchTableCache> searchTable;
    // The word searches of this generation, latest last: a drawer asks the same words again as
    // its filters change, and the full-text ranking is most of a warm search.
    struct WordSearch {
        QString match;
        int limit = 0;
        std::vector<WordHit> hits;
    };
    // Items read whole this generation: every search reads its results' rows, mostly the same ones.
    mutable qint64 itemGeneration = -1;
    mutable std::map<QString, IndexedMedia> itemMemo;
    mutable qint64 wordSearchGeneration = -1;
    mutable std::vector<WordSearch> wordSearches;
    mutable int reads = 0;
    mutable int rowsRead = 0;
    mutable std::mutex asideMutex;
    int asideCount = 0;
    QString asideWhy;
};

}  // namespace lumora
