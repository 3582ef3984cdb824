#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "media/search/BackdropSearch.h"
#include "model/media/MediaItem.h"
#include "model/media/MediaSearch.h"
#include "store/MediaDrawer.h"
#include "store/StoreTasks.h"

namespace lumora {

class MediaIndexer;

// What the library drawer searches for: a new key drops the search in flight.
struct DrawerSearchKey {
    QString text;  // as typed
    MediaDrawerKind kind = MediaDrawerKind::all;
    std::optional<QString> like;  // the hash whose look-alikes are shown
    qint64 revision = 0;          // the index's revision; 0 without media search
    int library = 0;              // how many media items the show holds

    bool operator==(const DrawerSearchKey&) const = default;
    bool hasQuery() const { return !text.trimmed().isEmpty(); }
};

// One finished search; `found`, `used` and `understood` always change together.
struct DrawerSearchAnswer {
    std::vector<MediaSearchResult> found;
    MediaSearchFilters used;
    QStringList understood;
    // The index's records of the show's own items, read in one go: their loop flag and whether
    // More Like This can start from them.
    std::map<QString, IndexedMedia> showIndexed;

    bool operator==(const DrawerSearchAnswer&) const = default;
};

// Everything a search reads, copied on the main thread so the worker touches nothing else.
struct DrawerSearchInput {
    DrawerSearchKey key;
    std::shared_ptr<const MediaIndexer> indexer;  // none: media search is not set up
    std::map<QString, QString> sourceNames;
    QStringList showHashes;  // in the show's order
};

namespace DrawerSearch {

constexpr int resultLimit = 60;
constexpr double typingWait = 0.12;  // seconds before a search that has words
constexpr int sentenceWords = 3;

BackdropSearch::Filters kindFilters(MediaDrawerKind kind);
MediaSearchFilters searchFilters(MediaDrawerKind kind);
// The search of the field's words: a sentence from three words on, merged with the kind.
DrawerSearchAnswer searchWords(const QString& text, MediaDrawerKind kind, const MediaIndexer* indexer,
                               const std::map<QString, QString>& sourceNames);
// The same over any base filters; `anyKind`: the sentence may choose between videos and stills.
DrawerSearchAnswer searchWords(const QString& text, const MediaSearchFilters& base, bool anyKind,
                               const MediaIndexer* indexer, const std::map<QString, QString>& sourceNames);
// The look-alikes of an item within the filters; nothing once the item has left the index.
std::vector<MediaSearchResult> similar(const QString& sha256, const MediaSearchFilters& filters, const MediaIndexer* indexer);
// The media folders' newest items that the show does not hold, at most `count`.
std::vector<MediaSearchResult> newestInFolders(MediaDrawerKind kind, int count, const MediaIndexer* indexer,
                                               const QStringList& showHashes);
// Any thread: the similar search, the word search or browsing, as the key says.
DrawerSearchAnswer run(const DrawerSearchInput& input);

// The show's items of the kind, in the show's order; loops need the index's word.
std::vector<MediaItem> showMedia(const std::vector<MediaItem>& media, MediaDrawerKind kind,
                                 const std::map<QString, IndexedMedia>& showIndexed);
// What the keys walk: the found items while searching, else the show's items then the found ones.
QStringList tileIDs(bool searching, const std::vector<MediaItem>& shown, const std::vector<MediaSearchResult>& found);

}  // namespace DrawerSearch

// Runs a view's searches on a worker, one request at a time: a request may first wait on the
// injected clock, a newer request cancels the wait and makes the older answer stale, and a stale
// answer is dropped. Answers land on the thread that owns the runner.
class SearchRunner final : public QObject {
public:
    // Runs a job off the main thread; the default is a worker thread of the runner's own.
    using Worker = std::function<void(std::function<void()> job)>;
    using Job = std::function<DrawerSearchAnswer()>;
    using Done = std::function<void(DrawerSearchAnswer)>;

    explicit SearchRunner(TaskScheduler& tasks, Worker worker = {}, QObject* parent = nullptr);
    ~SearchRunner() override;

    // `job` runs on the worker, after the typing wait when `waits`; `done` gets its answer here.
    void request(bool waits, Job job, Done done);
    bool busy() const { return pending; }

private:
    void start(Job job, Done done, quint64 mine);

    TaskScheduler& tasks;
    Worker worker;
    struct Pool;
    std::unique_ptr<Pool> pool;
    StoreTaskHandle wait;
    bool pending = false;
    std::shared_ptr<std::atomic<quint64>> generation = std::make_shared<std::atomic<quint64>>(0);
};

// The library drawer's searches, keyed: a key with words waits first.
class DrawerSearcher final : public QObject {
    Q_OBJECT

public:
    using Worker = SearchRunner::Worker;

    explicit DrawerSearcher(TaskScheduler& tasks, Worker worker = {}, QObject* parent = nullptr);

    // A search for the input's key, unless that key is already searched for.
    void request(DrawerSearchInput input);
    // The next request searches even for the same key.
    void forget() { current.reset(); }
    const std::optional<DrawerSearchKey>& key() const { return current; }
    bool busy() const { return runner.busy(); }

signals:
    void answered(const lumora::DrawerSearchKey& key, const lumora::DrawerSearchAnswer& answer);

private:
    SearchRunner runner;
    std::optional<DrawerSearchKey> current;
};

}  // namespace lumora

Q_DECLARE_METATYPE(lumora::DrawerSearchKey)
Q_DECLARE_METATYPE(lumora::DrawerSearchAnswer)
