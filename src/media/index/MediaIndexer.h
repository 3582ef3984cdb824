#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QString>
#include <QStringList>

#include "media/index/MediaAnalysis.h"
#include "media/index/MediaEmbedder.h"
#include "media/index/MediaFiles.h"
#include "media/index/MediaIndexStore.h"
#include "media/index/MediaLabeller.h"
#include "media/index/MediaSource.h"
#include "media/search/MediaSearchEngine.h"

namespace lumora {

struct MediaIndexOptions {
    int concurrency = 2;  // child tasks a phase keeps running at once; below 1 is 1
    MediaAnalysisOptions analysis;

    MediaIndexOptions() = default;
    MediaIndexOptions(int concurrency, MediaAnalysisOptions analysis) : concurrency(std::max(1, concurrency)), analysis(analysis) {}
};

struct MediaIndexProgress {
    enum class Phase { scanning, reading, describing, embedding, tidying, finished };
    Phase phase = Phase::scanning;
    int completed = 0;
    int total = 0;
    std::optional<QString> path;

    bool operator==(const MediaIndexProgress&) const = default;
    double fraction() const { return total > 0 ? double(completed) / double(total) : 0; }
};

QString rawText(MediaIndexProgress::Phase phase);

struct MediaIndexReport {
    struct Failure {
        QString path;
        QString message;
        bool operator==(const Failure&) const = default;
    };

    int added = 0;
    int changed = 0;
    int moved = 0;
    int duplicates = 0;
    int removed = 0;
    int unchanged = 0;
    int hashed = 0;
    int described = 0;
    int embedded = 0;
    std::vector<Failure> failures;
    MediaEmbeddingKind embedding = MediaEmbeddingKind::none;
    bool cancelled = false;
    double seconds = 0;
    std::optional<double> secondsPerDescribedItem;

    bool operator==(const MediaIndexReport&) const = default;
};

// One index run: cancel it, wait for its report.
class MediaIndexRun {
public:
    MediaIndexRun() = default;
    void cancel() const;
    bool isCancelled() const;
    bool isFinished() const;
    // The report; rethrows the error that ended the run.
    MediaIndexReport wait() const;

private:
    friend class MediaIndexer;
    struct State {
        mutable std::mutex mutex;
        std::condition_variable finished;
        std::atomic<bool> cancelled{false};
        bool done = false;
        std::optional<MediaIndexReport> report;
        std::exception_ptr error;
        std::shared_ptr<State> previous;
    };
    explicit MediaIndexRun(std::shared_ptr<State> state) : state(std::move(state)) {}
    std::shared_ptr<State> state;
};

// Keeps MediaIndex.sqlite in step with the media files of its sources. Runs go one after another
// on threads of their own, at nice 10 and the idle I/O class; the indexer's end cancels them and
// waits for them.
class MediaIndexer {
public:
    using Progress = std::function<void(const MediaIndexProgress&)>;
    using Sources = std::vector<std::shared_ptr<const MediaSource>>;
    static constexpr int analysisVersion = 1;

    // Opens the store in `folder`; throws its error.
    MediaIndexer(const QString& folder, Sources sources, std::shared_ptr<const MediaEmbedder> embedder,
                 std::shared_ptr<const MediaLabeller> labeller, MediaIndexOptions options, bool fullText,
                 std::shared_ptr<MediaFileOpener> opener = systemMediaFileOpener());
    ~MediaIndexer();
    MediaIndexer(const MediaIndexer&) = delete;
    MediaIndexer& operator=(const MediaIndexer&) = delete;

    // A labeller when the start-up probe succeeds, else none.
    static std::shared_ptr<const MediaLabeller> defaultLabeller();
    // What describes the pictures of a run; none: they get no labels.
    const std::shared_ptr<const MediaLabeller>& pictureLabeller() const { return labeller; }

    Sources sources() const;
    void setSources(Sources sources);
    MediaIndexStore& store() { return *indexStore; }
    const MediaIndexStore& store() const { return *indexStore; }
    QString visualVersion() const;

    // A run of every source, or with `paths` of what they touch. `progress` is called on the run's
    // thread, one call at a time.
    MediaIndexRun start(std::optional<QStringList> paths = std::nullopt, Progress progress = {});
    // Forgets one source: its paths, their hash-cache rows and the items no path holds any more.
    void tidy(const QString& sourceID);
    // Runs started and not yet finished.
    int runsUnderWay() const;
    // Asks every run under way to stop at its next fixed point; waits for none.
    void cancelRuns();

    // Any thread: the engine over the store, embedder and labeller.
    MediaSearchEngine searchEngine() const;
    std::vector<MediaSearchResult> search(const MediaSearchQuery& query) const;
    // Throws MediaIndexError::unknownItem.
    std::vector<MediaSearchResult> similar(const QString& sha, const MediaSearchFilters& filters, int limit,
                                           const MediaSearchWeights& weights = {}) const;

private:
    struct Run;
    MediaIndexReport runOverSoundIndex(const std::shared_ptr<MediaIndexRun::State>& state, const std::optional<QStringList>& paths,
                                       const Progress& progress);
    MediaIndexReport run(const std::shared_ptr<MediaIndexRun::State>& state, const std::optional<QStringList>& paths,
                         const Progress& progress);

    std::unique_ptr<MediaIndexStore> indexStore;
    std::shared_ptr<const MediaEmbedder> embedder;
    std::shared_ptr<const MediaLabeller> labeller;
    MediaIndexOptions options;
    std::shared_ptr<MediaFileOpener> opener;

    mutable std::mutex mutex;
    Sources currentSources;
    std::vector<std::pair<std::shared_ptr<MediaIndexRun::State>, std::thread>> tasks;
    std::shared_ptr<MediaIndexRun::State> lastTask;
};

}  // namespace lumora
