/*
 * Keeps a stored index of media files in step with the sources that list them, and answers
 * searches from that store. start() gives a run its own thread, queued behind the run before it,
 * and shares a state object with the returned handle. The run scans, hashes, describes, records
 * paths, tidies and embeds, working from maps the earlier stages filled. Hashing and describing
 * fan out through runPhase(), whose collector stays on the run's thread, so those maps need no
 * lock. Items are keyed by SHA-256, so several paths can share one.
 */
#include "media/index/MediaIndexer.h"

#include <chrono>
#include <deque>
#include <map>
#include <set>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>

#include "model/media/Sha256.h"

namespace lumora {

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system's date during a run does not distort the seconds
// reported.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Index runs yield to the console: nice 10 for the processor, the idle class for the disk. Threads
// started from here inherit both.
void yieldToTheConsole() {
    // Linux keeps nice values and I/O classes per thread, so the thread's own id is passed; the
    // process id would slow the main thread instead.
    const auto tid = pid_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, id_t(tid), 10);
    // The I/O priority holds its class above bit 13 and a level below it: 3 << 13 is 24576, the
    // idle class with level 0.
    constexpr int whoProcess = 1, idleClass = 3, classShift = 13;
    ::syscall(SYS_ioprio_set, whoProcess, tid, idleClass << classShift);
}

// Runs `work` on at most `concurrency` threads, handing each outcome to `collect` on the calling
// thread one at a time; no further item starts once `cancelled` is set. An exception from `work`
// (out of memory) is rethrown here once the threads are done.
template <class Item, class Outcome, class Work, class Collect>
void runPhase(const std::vector<Item>& items, int concurrency, const std::atomic<bool>& cancelled, Work work, Collect collect) {
    if (items.empty()) return;
    // Guards next, outcomes, running and error. The workers hold references to these locals, so
    // the function may not leave before they are joined.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Outcome> outcomes;
    size_t next = 0;
    // There is never a thread without a first item to take: with concurrency 2, one item gets one
    // worker and five items get two.
    const int workers = std::min<int>(concurrency, int(items.size()));
    int running = workers;  // under `mutex`: the workers drop it as they end
    std::exception_ptr error;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([&] {
            for (;;) {
                size_t index;
                {
                    std::lock_guard guard(mutex);
                    // Cancellation, an error and the end of the list are tested under the same
                    // lock that hands out indexes, so no item is taken twice and none is begun
                    // after an error is recorded.
                    if (next >= items.size() || cancelled || error) break;
                    index = next++;
                }
                try {
                    // The work runs without the lock, which is what lets the workers overlap; the
                    // lock is taken again just to queue the outcome.
                    Outcome outcome = work(items[index]);
                    std::lock_guard guard(mutex);
                    outcomes.push_back(std::move(outcome));
                } catch (...) {
                    std::lock_guard guard(mutex);
                    // The first exception wins. The worker then goes round the loop, sees error
                    // set and ends.
                    if (!error) error = std::current_exception();
                }
                ready.notify_one();
            }
            std::lock_guard guard(mutex);
            // Dropped as the worker's last act, after its outcomes are queued. The notify is
            // needed even when nothing was queued, or the collecting loop could wait forever on
            // workers that have all left.
            --running;
            ready.notify_one();
        });
    for (;;) {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !outcomes.empty() || running == 0; });
        // An empty queue after the wait means running is 0, so no more outcomes can come. Testing
        // the queue rather than running makes sure outcomes left by the last worker are still
        // collected.
        if (outcomes.empty()) break;
        Outcome outcome = std::move(outcomes.front());
        outcomes.pop_front();
        // Released before collect, which may write to the store: the workers can go on queueing
        // outcomes and taking items meanwhile.
        lock.unlock();
        try {
            collect(std::move(outcome));
        } catch (...) {
            std::lock_guard guard(mutex);
            // A failing collect stops new items from starting, but the loop keeps draining, so
            // outcomes of items already begun still reach collect before the error is rethrown.
            if (!error) error = std::current_exception();
        }
    }
    for (std::thread& t : threads) t.join();
    if (error) std::rethrow_exception(error);
}

// What one file's reading came to. A cancelled outcome is neither a hash nor a failure: it moves
// the progress count and leaves the file without a hash for this run.
struct HashOutcome {
    enum class Kind { hashed, failed, cancelled } kind = Kind::cancelled;
    QString path;
    QString text;  // the SHA-256 or the message
};

// What one item's description came to. The record goes to the store for described and failed
// alike; a cancelled one is dropped, so a later run can take the item up again.
struct DescribeOutcome {
    enum class Kind { described, failed, cancelled } kind = Kind::cancelled;
    MediaIndexStore::ItemRecord record;
    QString path;
    QString message;
    // Filled for described items alone, since the average in the report is taken over those.
    double seconds = 0;
};

// Pairs a scan with its source, and holds the source alive should setSources() replace the list
// during the run. A source whose scan threw has no entry.
struct ScannedSource {
    std::shared_ptr<const MediaSource> source;
    MediaSourceScan scan;
};

// Thrown at a run's fixed points once the store has found its file damaged: what the run read
// from it since may be wrong, so the run starts again over an index made afresh.
struct IndexDamaged {};

}  // namespace

QString rawText(MediaIndexProgress::Phase phase) {
    switch (phase) {
    case MediaIndexProgress::Phase::scanning: return QStringLiteral("scanning");
    case MediaIndexProgress::Phase::reading: return QStringLiteral("reading");
    case MediaIndexProgress::Phase::describing: return QStringLiteral("describing");
    case MediaIndexProgress::Phase::embedding: return QStringLiteral("embedding");
    case MediaIndexProgress::Phase::tidying: return QStringLiteral("tidying");
    case MediaIndexProgress::Phase::finished: return QStringLiteral("finished");
    }
    // Reached for a value outside the enumeration, which gives a null string.
    return {};
}

void MediaIndexRun::cancel() const {
    // Just raises a flag; the run notices it between files, between blocks of a file and between
    // stages. A default-made handle has no state and ignores the call.
    if (state) state->cancelled = true;
}

bool MediaIndexRun::isCancelled() const { return state && state->cancelled; }

bool MediaIndexRun::isFinished() const {
    // A handle without a run counts as finished, so polling it ends at once.
    if (!state) return true;
    std::lock_guard guard(state->mutex);
    return state->done;
}

MediaIndexReport MediaIndexRun::wait() const {
    // Needs a handle that start() returned. It may be called repeatedly and from several handles:
    // the report is copied out, and the stored error is rethrown on every call.
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done; });
    // The run's thread sets done in the same locked section as report and error, so when there is
    // no error here the report is present.
    if (state->error) std::rethrow_exception(state->error);
    return *state->report;
}

MediaIndexer::MediaIndexer(const QString& folder, Sources sources, std::shared_ptr<const MediaEmbedder> embedder,
                           std::shared_ptr<const MediaLabeller> labeller, MediaIndexOptions options, bool fullText,
                           std::shared_ptr<MediaFileOpener> opener)
    : indexStore(std::make_unique<MediaIndexStore>(folder, fullText)),
      embedder(embedder ? std::move(embedder) : std::make_shared<NoMediaEmbedder>()),
      labeller(std::move(labeller)),
      options(options),
      opener(opener ? std::move(opener) : systemMediaFileOpener()),
      currentSources(std::move(sources)) {}

MediaIndexer::~MediaIndexer() {
    // The threads are moved out and joined after the mutex is released: a run takes this mutex in
    // sources(), and joining with it held would block both sides for good.
    std::vector<std::thread> threads;
    {
        std::lock_guard guard(mutex);
        for (auto& [state, thread] : tasks) {
            state->cancelled = true;
            threads.push_back(std::move(thread));
        }
        tasks.clear();
    }
    // Runs use the store and the indexer: they must be over before either goes.
    for (std::thread& t : threads) t.join();
}

std::shared_ptr<const MediaLabeller> MediaIndexer::defaultLabeller() {
    // With no labeller visualVersion() is "none", and pictures are stored under that version until
    // a run with a labeller describes them again.
    if (!VisionMediaLabeller::isAvailable()) return nullptr;
    return std::make_shared<VisionMediaLabeller>(12, 0.1);
}

MediaIndexer::Sources MediaIndexer::sources() const {
    // Returns a copy, so a run works on one fixed list from start to end. A queued run takes its
    // copy when its turn comes, not when start() was called, and so sees changes made while it
    // waited.
    std::lock_guard guard(mutex);
    return currentSources;
}

void MediaIndexer::setSources(Sources sources) {
    std::lock_guard guard(mutex);
    currentSources = std::move(sources);
}

// Stored with each described item and compared by later runs: an image stored under "none" is
// described again once a labeller reports another version.
QString MediaIndexer::visualVersion() const { return labeller ? labeller->version() : QStringLiteral("none"); }

int MediaIndexer::runsUnderWay() const {
    std::lock_guard guard(mutex);
    int n = 0;
    for (const auto& [state, thread] : tasks) {
        // The indexer's mutex is taken before a state's mutex, here as in start(); the reverse
        // order elsewhere could deadlock. Runs still queued count as under way, since their done
        // is false.
        std::lock_guard stateGuard(state->mutex);
        if (!state->done) ++n;
    }
    return n;
}

void MediaIndexer::cancelRuns() {
    std::lock_guard guard(mutex);
    // Queued runs are stopped too. A finished run still in the list also gets the flag, but its
    // report is already made and does not change.
    for (const auto& [state, thread] : tasks) state->cancelled = true;
}

MediaSearchEngine MediaIndexer::searchEngine() const { return MediaSearchEngine(*indexStore, embedder, visualVersion()); }

std::vector<MediaSearchResult> MediaIndexer::search(const MediaSearchQuery& query) const { return searchEngine().search(query); }

std::vector<MediaSearchResult> MediaIndexer::similar(const QString& sha, const MediaSearchFilters& filters, int limit,
                                                     const MediaSearchWeights& weights) const {
    return searchEngine().similar(sha, filters, limit, weights);
}

MediaIndexRun MediaIndexer::start(std::optional<QStringList> paths, Progress progress) {
    // Held to the end, so that concurrent calls link their runs into one chain: two runs can never
    // wait on the same predecessor.
    std::lock_guard guard(mutex);
    // Threads of runs that are over are joined here rather than left to pile up.
    for (auto it = tasks.begin(); it != tasks.end();) {
        // The state's lock is confined to the inner block because erase below may destroy the
        // state together with its mutex.
        bool done;
        {
            std::lock_guard stateGuard(it->first->mutex);
            done = it->first->done;
        }
        if (done) {
            // Joining under the indexer's mutex is brief: done is set in the thread's last locked
            // section, after which it no longer needs this mutex.
            it->second.join();
            it = tasks.erase(it);
        } else {
            ++it;
        }
    }
    auto state = std::make_shared<MediaIndexRun::State>();
    state->previous = lastTask;
    std::thread thread([this, state, paths = std::move(paths), progress = std::move(progress)] {
        yieldToTheConsole();
        // The link is taken out of the state so that a finished run's state can be freed;
        // otherwise every state would keep all its predecessors alive. A cancelled run still waits
        // here for its turn before it ends.
        if (const auto previous = std::exchange(state->previous, nullptr)) {
            std::unique_lock lock(previous->mutex);
            previous->finished.wait(lock, [&] { return previous->done; });
        }
        std::optional<MediaIndexReport> report;
        std::exception_ptr error;
        try {
            report = runOverSoundIndex(state, paths, progress);
        } catch (...) {
            // An exception leaving a thread function would end the process, so it is kept for
            // wait() to rethrow on the caller's thread.
            error = std::current_exception();
        }
        std::lock_guard stateGuard(state->mutex);
        state->report = std::move(report);
        state->error = error;
        state->done = true;
        state->finished.notify_all();
    });
    tasks.emplace_back(state, std::move(thread));
    lastTask = state;
    return MediaIndexRun(state);
}

void MediaIndexer::tidy(const QString& sourceID) {
    QStringList paths;
    for (const auto& [path, stored] : indexStore->paths(sourceID)) paths << path;
    // The paths go first because an item becomes an orphan once no path holds it. This runs on the
    // calling thread and is not queued behind runs.
    indexStore->removePaths(paths);
    indexStore->forgetHashes(paths);
    indexStore->removeItems(indexStore->orphanItems());
}

MediaIndexReport MediaIndexer::runOverSoundIndex(const std::shared_ptr<MediaIndexRun::State>& state,
                                                 const std::optional<QStringList>& paths, const Progress& progress) {
    // The index is a cache of the folders: one SQLite finds damaged is moved aside and made again,
    // and then every folder is read again, not only those this run was asked for.
    std::optional<QStringList> scope = paths;
    // Two attempts at most. If the first run meets damage, the check below sees it on the second
    // pass and makes a new index; damage in that second run becomes an error. Progress then starts
    // again from scanning, and the report is a new one.
    for (bool again = false;; again = true) {
        if (indexStore->damaged()) {
            indexStore->startAfresh();
            scope = std::nullopt;
        }
        try {
            return run(state, scope, progress);
        } catch (const IndexDamaged&) {
            if (again) throw MediaIndexError::database(QStringLiteral("the index made afresh is damaged too"));
        } catch (const MediaIndexError&) {
            // A store error may be the first sign of damage, so it leads to a second attempt if
            // the store now says it is damaged. Other errors, and those of the second attempt, go
            // to the caller.
            if (again || !indexStore->damaged()) throw;
        }
    }
}

MediaIndexReport MediaIndexer::run(const std::shared_ptr<MediaIndexRun::State>& state, const std::optional<QStringList>& paths,
                                   const Progress& progress) {
    const auto started = Clock::now();
    const std::atomic<bool>& cancelled = state->cancelled;
    MediaIndexReport report;
    report.embedding = embedder->kind();
    const auto tell = [&](MediaIndexProgress::Phase phase, int completed, int total) {
        if (progress) progress({phase, completed, total, std::nullopt});
    };
    // Used while scanning, before this run has written anything to the index, so there is nothing
    // to record; failures gathered so far stay in the report.
    const auto endEarly = [&] {
        report.cancelled = true;
        report.seconds = secondsSince(started);
        tell(MediaIndexProgress::Phase::finished, 0, 0);
        return report;
    };
    const auto checkIndex = [&] {
        if (indexStore->damaged()) throw IndexDamaged{};
    };
    const Sources runSources = sources();
    const int sourceCount = int(runSources.size());
    tell(MediaIndexProgress::Phase::scanning, 0, sourceCount);

    // Scanning.
    std::vector<ScannedSource> scanned;
    int scannedCount = 0;
    const std::function<bool()> isCancelled = [&] { return cancelled.load(); };
    for (const auto& source : runSources) {
        if (cancelled) return endEarly();
        // One source's failure does not end the run. It is reported and left out of scanned, so
        // its stored paths are not taken for removed ones later. Running out of memory does end
        // the run.
        try {
            scanned.push_back({source, source->scan(paths, isCancelled)});
        } catch (const MediaIndexError& e) {
            report.failures.push_back({source->name(), e.description()});
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            report.failures.push_back({source->name(), QString::fromUtf8(e.what())});
        }
        tell(MediaIndexProgress::Phase::scanning, ++scannedCount, sourceCount);
    }
    // A scan that was cancelled may have stopped short, so its list must not be used to judge
    // which files exist.
    if (cancelled) return endEarly();

    // The file list, first source and first file winning.
    std::vector<std::pair<QString, MediaSourceFile>> files;
    std::set<QString> seenPaths;
    for (const ScannedSource& s : scanned)
        for (const MediaSourceFile& f : s.scan.files)
            if (seenPaths.insert(f.path).second) files.emplace_back(s.source->id(), f);
    // Taken before describing, which stores paths along with items. Read later, the rows would
    // already hold the new hashes and changed files would count as unchanged.
    std::map<QString, MediaIndexStore::StoredPath> storedByPath;
    for (const ScannedSource& s : scanned) storedByPath.merge(indexStore->paths(s.source->id()));

    // Reusing known hashes: a path unchanged, or a file moved (same id, size and time, its old
    // path gone from the scan).
    std::map<QString, QString> hashes;
    std::vector<MediaSourceFile> toRead;
    const auto cacheRows = indexStore->hashCacheRows();
    checkIndex();
    for (const auto& [sourceID, file] : files) {
        // Both size and time must match. A file still 5000 bytes long but with a newer time is
        // read again.
        if (const auto row = cacheRows.find(file.path);
            row != cacheRows.end() && row->second.size == file.size && row->second.mtime == file.modified) {
            hashes[file.path] = row->second.sha256;
            continue;
        }
        if (file.fileID) {
            std::optional<QString> moved;
            // A match whose old path is still in the scan is no move, so the file is read in the
            // ordinary way instead.
            for (const auto& [oldPath, sha] : indexStore->hashCacheMatch(*file.fileID, file.size, file.modified))
                if (!seenPaths.count(oldPath)) {
                    moved = sha;
                    break;
                }
            if (moved) {
                hashes[file.path] = *moved;
                // Stored under the new path, so the next run finds the hash by path alone.
                indexStore->writeHashCacheRow(file.path, file.size, file.modified, file.fileID, *moved);
                continue;
            }
        }
        toRead.push_back(file);
    }

    // Reading.
    std::set<QString> failedPaths;
    const int readTotal = int(toRead.size());
    int readDone = 0;
    tell(MediaIndexProgress::Phase::reading, 0, readTotal);
    runPhase<MediaSourceFile, HashOutcome>(
        toRead, options.concurrency, cancelled,
        [&](const MediaSourceFile& file) -> HashOutcome {
            // What is opened may be a target elsewhere, while outcomes and cache rows go by the
            // listed path.
            const QString opened = file.target.value_or(file.path);
            const auto source = opener->open(opened);
            if (!source) return {HashOutcome::Kind::failed, file.path, MediaIndexError::unreadable(opened).description()};
            Sha256 sha;
            if (cancelled) return {HashOutcome::Kind::cancelled, file.path, {}};
            std::vector<char> buffer(1 << 20);
            // Reads blocks of at most 1 << 20 bytes, 1 MiB, so memory stays bounded for large
            // files and cancellation is noticed after each block. A digest cut short is never
            // written.
            for (;;) {
                const qint64 n = source->read(buffer.data(), qint64(buffer.size()));
                if (n < 0) return {HashOutcome::Kind::failed, file.path, source->error()};
                if (n == 0) break;
                sha.add(buffer.data(), size_t(n));
                if (cancelled) return {HashOutcome::Kind::cancelled, file.path, {}};
            }
            const QString digest = sha.finishHex();
            // A row that cannot be written is the index's failure, not the file's: it ends the run.
            indexStore->writeHashCacheRow(file.path, file.size, file.modified, file.fileID, digest);
            return {HashOutcome::Kind::hashed, file.path, digest};
        },
        [&](HashOutcome outcome) {
            // Progress counts hashed, failed and cancelled files alike, while report.hashed leaves
            // out hashes reused from the cache.
            if (outcome.kind == HashOutcome::Kind::hashed) {
                hashes[outcome.path] = outcome.text;
                ++report.hashed;
            } else if (outcome.kind == HashOutcome::Kind::failed) {
                failedPaths.insert(outcome.path);
                report.failures.push_back({outcome.path, outcome.text});
            }
            tell(MediaIndexProgress::Phase::reading, ++readDone, readTotal);
        });

    checkIndex();

    // What is known after reading.
    std::map<QString, std::pair<QString, MediaPath>> current;
    std::map<QString, std::vector<MediaPath>> pathsBySha;
    std::map<QString, MediaSourceFile> firstFileBySha;
    for (const auto& [sourceID, file] : files) {
        const auto found = hashes.find(file.path);
        // Files that failed or were not read before a cancellation have no hash, so they drop out
        // of the stages below.
        if (found == hashes.end()) continue;
        MediaPath p{file.path, sourceID, file.target, file.folders, file.provided};
        current[file.path] = {found->second, p};
        pathsBySha[found->second].push_back(p);
        // emplace keeps the first file for a hash: content found at three paths is described once,
        // through the first, while pathsBySha lists all three.
        firstFileBySha.emplace(found->second, file);
    }

    // Choosing what to describe.
    const bool cancelledBeforeDescribing = cancelled;
    const QString visual = visualVersion();
    std::set<QString> newShas;
    std::vector<std::pair<QString, MediaSourceFile>> toDescribe;
    for (const auto& [sha, file] : firstFileBySha) {
        std::optional<MediaIndexStore::DescribeState> described;
        {
            // describeState is called with the store's lock held by the caller.
            std::lock_guard storeGuard(indexStore->lock());
            described = indexStore->describeState(sha);
        }
        bool describe;
        if (!described) {
            newShas.insert(sha);
            // A new analysis version makes known items due again. Otherwise audio is left alone,
            // having no pictures to label, and other kinds are due just when their visual version
            // differs.
            describe = true;
        } else if (described->analysisVersion != analysisVersion) {
            describe = true;
        } else if (described->kind == IndexedMedia::Kind::audio || described->visualVersion == visual) {
            describe = false;
        } else {
            describe = true;
        }
        if (describe) toDescribe.emplace_back(sha, file);
    }
    // newShas is kept: the counting below skips hashes that never got an item.
    if (cancelledBeforeDescribing) toDescribe.clear();

    // Describing.
    std::set<QString> storedShas;
    double describeSeconds = 0;
    const int describeTotal = int(toDescribe.size());
    int describeDone = 0;
    tell(MediaIndexProgress::Phase::describing, 0, describeTotal);
    const QString thumbnails = indexStore->folder() + u'/' + QLatin1String(MediaIndexStore::thumbnailsName) + u'/';
    MediaAnalysisControl control;
    control.isCancelled = isCancelled;
    runPhase<std::pair<QString, MediaSourceFile>, DescribeOutcome>(
        toDescribe, options.concurrency, cancelled,
        [&](const std::pair<QString, MediaSourceFile>& entry) -> DescribeOutcome {
            const auto& [sha, file] = entry;
            const auto begun = Clock::now();
            // Filled with identity and versions before the analysis, so a failed item is stored
            // under the same versions the choice above compares.
            MediaIndexStore::ItemRecord record;
            record.sha = sha;
            record.kind = file.kind;
            record.size = file.size;
            record.visualVersion = visual;
            record.analysisVersion = analysisVersion;
            const QString readPath = file.target.value_or(file.path);
            MediaAnalysis analysis;
            // Cancellation stores nothing, and a MediaIndexError becomes this item's failure. Any
            // other exception passes through runPhase() and ends the run.
            try {
                analysis = MediaAnalysis::analyze(readPath, file.kind, options.analysis, control);
            } catch (const MediaAnalysisCancelled&) {
                return {DescribeOutcome::Kind::cancelled, record, file.path, {}, 0};
            } catch (const MediaIndexError& e) {
                record.analysisError = e.description();
                return {DescribeOutcome::Kind::failed, record, file.path, e.description(), 0};
            }
            if (cancelled) return {DescribeOutcome::Kind::cancelled, record, file.path, {}, 0};
            // The analysis has the last word on the kind; the one from the scan stands only when
            // analysis fails.
            record.kind = analysis.kind;
            record.width = analysis.width;
            record.height = analysis.height;
            record.duration = analysis.duration;
            record.frameRate = analysis.frameRate;
            record.loops = analysis.loops;
            record.loopSimilarity = analysis.loopSimilarity;
            record.motion = analysis.motion;
            record.brightness = analysis.brightness;
            record.colors = analysis.colors;
            if (labeller && !analysis.frames.empty()) {
                // If the labeller throws, labels and feature print stay unset, but the record
                // keeps the current visual version, so this failure alone does not make the item
                // due again.
                try {
                    const MediaVisualDescription d = labeller->describe(analysis.frames);
                    record.labels = d.labels;
                    record.featurePrint = d.featurePrint;
                } catch (const std::bad_alloc&) {
                    throw;
                } catch (const std::exception&) {
                    // A labeller that fails leaves the item without labels; it is not the operator's to fix.
                }
            }
            if (analysis.thumbnail) {
                // Named after the content, so duplicate files share one thumbnail and a new
                // description replaces it.
                const QString name = sha + QStringLiteral(".jpg");
                try {
                    MediaAnalysis::writeJPEG(*analysis.thumbnail, thumbnails + name, 0.8);
                    record.thumbnail = name;
                } catch (const MediaIndexError& e) {
                    // An unwritable folder would fail for other items too, so it ends the run; a
                    // picture that cannot be encoded is this item's failure.
                    if (e.kind() == MediaIndexError::Case::unwritable) throw;
                    record.analysisError = e.description();
                    return {DescribeOutcome::Kind::failed, record, file.path, e.description(), 0};
                }
            }
            return {DescribeOutcome::Kind::described, record, file.path, {}, secondsSince(begun)};
        },
        [&](DescribeOutcome outcome) {
            const QString& sha = outcome.record.sha;
            // All paths known for this content are handed over with the record, so the recording
            // step need not write them again.
            const std::vector<MediaPath>& itemPaths = pathsBySha[sha];
            // A description that cannot be stored is the index's failure, not the file's: it ends the run.
            if (outcome.kind == DescribeOutcome::Kind::described) {
                indexStore->saveDescription(outcome.record, itemPaths);
                storedShas.insert(sha);
                ++report.described;
                describeSeconds += outcome.seconds;
            } else if (outcome.kind == DescribeOutcome::Kind::failed) {
                indexStore->saveDescription(outcome.record, itemPaths);
                storedShas.insert(sha);
                report.failures.push_back({outcome.path, outcome.message});
            }
            tell(MediaIndexProgress::Phase::describing, ++describeDone, describeTotal);
        });
    // The mean of the time spent per item, not of elapsed time: items of 3 and 5 seconds give 4
    // even if two threads did them together. It stays empty when nothing was described.
    if (report.described > 0) report.secondsPerDescribedItem = describeSeconds / report.described;

    checkIndex();
    // Read once, so that finding removed paths and tidying agree even if a cancellation arrives
    // between them. In a cancelled run unread files are missing from current and would look
    // deleted, so both steps are skipped.
    const bool cancelledAtRecording = cancelled;

    // The paths that have gone.
    QStringList removedPaths;
    std::set<QString> removedShas;
    std::set<QString> touched;
    if (!cancelledAtRecording) {
        for (const ScannedSource& s : scanned)
            for (const auto& [path, stored] : indexStore->paths(s.source->id())) {
                // A path is kept if it was hashed, if it exists but could not be read, or if it
                // lies outside what this scan covered, as in a run limited to some paths.
                if (current.count(path) || failedPaths.count(path) || !s.scan.covers(path)) continue;
                removedPaths << path;
                removedShas.insert(stored.sha);
            }
        if (!paths) {
            std::set<QString> runIDs;
            // Built from the run's sources rather than the scanned ones, so a source whose scan
            // failed still counts as present.
            for (const auto& source : runSources) runIDs.insert(source->id());
            for (const QString& id : indexStore->sourceIDs()) {
                if (runIDs.count(id)) continue;
                for (const auto& [path, stored] : indexStore->paths(id)) {
                    removedPaths << path;
                    removedShas.insert(stored.sha);
                }
            }
        }
    }

    // Recording paths and counting.
    const std::set<QString> itemKeys = indexStore->itemHashes();
    // Checked before the item list is used: one read from a damaged index could lack items and
    // leave their paths unrecorded.
    checkIndex();
    std::vector<MediaIndexStore::StoredPath> rows;
    std::map<QString, int> newPathCounts;
    for (const auto& [path, entry] : current) {
        const auto& [sha, mediaPath] = entry;
        // Content whose description was cancelled has no item yet; its paths wait for a later run.
        if (!itemKeys.count(sha)) continue;
        const bool savedWithItem = storedShas.count(sha) > 0;
        bool write = false;
        if (const auto stored = storedByPath.find(path); stored != storedByPath.end()) {
            if (stored->second.sha == sha) {
                ++report.unchanged;
                // The content is the same, but the row is written again if its other details, such
                // as folders or target, differ.
                write = !savedWithItem && !(stored->second.path == mediaPath);
            } else {
                ++report.changed;
                // The old content has lost this path. If it turns up at a new path it counts as
                // moved, and if no path is left it becomes an orphan.
                removedShas.insert(stored->second.sha);
                touched.insert(stored->second.sha);
                write = !savedWithItem;
            }
        } else {
            // New paths of known content are counted apart; paths of new content are covered by
            // added and duplicates below.
            if (!newShas.count(sha)) ++newPathCounts[sha];
            write = !savedWithItem;
        }
        if (write) {
            rows.push_back({sha, mediaPath});
            touched.insert(sha);
        }
    }
    // Must come before the orphan check below: a moved item would otherwise have no path at that
    // moment and be removed along with its description.
    indexStore->savePaths(rows);
    for (const QString& sha : newShas) {
        if (!itemKeys.count(sha)) continue;
        ++report.added;
        // New content at three paths is one added and two duplicates.
        report.duplicates += std::max<int>(0, int(pathsBySha[sha].size()) - 1);
    }
    // If known content lost a path, one of its new paths is the move and the others are
    // duplicates: three new paths give one moved and two duplicates. If it lost none, all three
    // are duplicates.
    for (const auto& [sha, n] : newPathCounts) {
        if (removedShas.count(sha)) {
            ++report.moved;
            report.duplicates += std::max(0, n - 1);
        } else {
            report.duplicates += n;
        }
    }

    // Tidying.
    if (!cancelledAtRecording) {
        tell(MediaIndexProgress::Phase::tidying, 0, int(removedPaths.size()));
        indexStore->removePaths(removedPaths);
        indexStore->forgetHashes(removedPaths);
        touched.insert(removedShas.begin(), removedShas.end());
        const QStringList orphans = indexStore->orphanItems();
        indexStore->removeItems(orphans);
        // Counts items, not paths: deleting one of two copies leaves this at 0.
        report.removed = int(orphans.size());
        // Removed items have no texts to refresh.
        for (const QString& sha : orphans) touched.erase(sha);
    }

    // Refreshing texts.
    for (const QString& sha : touched) indexStore->saveTexts(sha);

    bool cancelledLater = false;
    if (!cancelledAtRecording) {
        // Embedding.
        const QString version = embedder->version();
        const auto pending = indexStore->pendingEmbeddings(version);
        const int embedTotal = int(pending.size());
        tell(MediaIndexProgress::Phase::embedding, 0, embedTotal);
        int embedDone = 0;
        // A model still loading is waited for only until the run is cancelled.
        const bool canEmbed = pending.empty() || embedder->ready([&] { return cancelled.load(); });
        for (const auto& item : pending) {
            // If the model did not become ready, the items stay pending and a later run asks for
            // them again.
            if (cancelled || !canEmbed) break;
            std::optional<MediaVector> vector;
            if (const auto made = embedder->vector(item.passage)) vector = unitVector(*made);
            // Stored even without a vector, so the attempt is on record for this version and
            // passage; report.embedded counts real vectors alone.
            indexStore->storeEmbedding(item.sha256, vector, version, item.passageHash);
            if (vector) ++report.embedded;
            tell(MediaIndexProgress::Phase::embedding, ++embedDone, embedTotal);
        }
        indexStore->setMetaValue(QStringLiteral("embedding"), rawText(embedder->kind()) + u' ' + version);
        indexStore->setMetaValue(QStringLiteral("indexedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        indexStore->foldLog();
        cancelledLater = cancelled;
    }
    // The last check, so that damage met while recording or embedding leads to a new attempt
    // instead of a report.
    checkIndex();
    report.cancelled = cancelledAtRecording || cancelledLater;
    report.seconds = secondsSince(started);
    tell(MediaIndexProgress::Phase::finished, 0, 0);
    return report;
}

}  // namespace lumora
