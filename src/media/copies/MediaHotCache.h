#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <QString>

#include "media/copies/MediaHotRecords.h"
#include "model/media/MediaHotState.h"
#include "model/media/MediaLocality.h"

namespace lumora {

class SerialQueue;
class UptimeClock;

// The cache folder could not be made; what() is the file system's description.
struct MediaHotOpenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What tests and benchmarks replace: the wall clock of the records and the uptime clock of the
// progress reports.
struct MediaHotClocks {
    std::function<Date()> now;            // none: Date::now
    const UptimeClock* uptime = nullptr;  // none: the system's
};

// Copies, on this computer's own disk, of media files the show uses whose originals live on a
// share, so they still play when the share is away. Files are known by their SHA-256; the folder
// holds one file per copy and HotMedia.json. One lock guards every field; copies are made one at
// a time on a serial worker thread of the cache's own. Shared by reference.
class MediaHotCache : public std::enable_shared_from_this<MediaHotCache> {
public:
    using Locality = MediaLocality;
    using State = MediaHotState;
    using Want = MediaHotWant;
    using Entry = MediaHotEntry;
    using Update = MediaHotUpdate;
    using Manifest = MediaHotManifest;
    using Stamp = MediaHotStamp;
    using LocalityFunction = std::function<Locality(const QString& path)>;

    struct Options {
        int64_t maxBytes = 107'374'182'400;  // 100 GiB
        double keepUnused = 1'209'600;       // 14 days
        bool copyLocalOriginals = false;
        double settle = 10;
        // Free space a copy must leave on the cache's disk, which is the show's: autosaves need room.
        int64_t reserveBytes = 2'147'483'648;
    };

    using Clocks = MediaHotClocks;

    // Makes the folder (and its parents), reads HotMedia.json and sweeps leftover partial copies.
    // Throws MediaHotOpenError when the folder cannot be made.
    static std::shared_ptr<MediaHotCache> open(const QString& folder, Options options, LocalityFunction locality = {},
                                               MediaHotClocks clocks = MediaHotClocks());
    ~MediaHotCache();
    MediaHotCache(const MediaHotCache&) = delete;
    MediaHotCache& operator=(const MediaHotCache&) = delete;

    const QString& folder() const { return folder_; }
    const Options& options() const { return options_; }
    void setOnChange(std::function<void()> onChange);

    static Locality defaultLocality(const QString& path);
    Locality locality(const QString& path) const { return localityOf(path); }

    // An owner's whole list of wants replaces its last one; what needs a copy is queued.
    void declare(const std::vector<Want>& wants, const QString& owner);
    // Checks the wanted copies and their sources, follows newer versions, queues what is missing
    // and gives up what is no longer kept. Runs on the caller's thread.
    void refresh();

    State state(const QString& hash, Locality locality) const;
    std::optional<QString> localURL(const QString& hash) const;
    std::optional<Entry> entry(const QString& hash) const;
    // The newest version of `hash` that has a copy, as an update from `hash`.
    std::optional<Update> latestUpdate(const QString& hash) const;
    QString summary() const;

    void saveManifest();
    void sweepPartials(double age);
    void removeExpired(Date now, bool replacedOnly);

    // At quit: the copy under way stops and nothing more is copied; waits a little for the copy
    // thread to let go.
    void stop(double waitSeconds = 2);
    bool isStopping() const { return stopping; }

    // Read-only views for tests and the service.
    Manifest manifest() const;
    std::vector<QString> pending() const;
    std::optional<QString> copying() const;
    std::optional<double> progress() const;
    bool isIdle() const;  // no pump scheduled or running
    // Runs `task` on the copy thread after what is queued there; for tests that wait for the pump.
    void afterQueued(std::function<void()> task);

    // The parts of the copy step and the eviction rule, public so their cases can be tested one by one.
    bool needsCopy(const QString& hash) const;
    std::set<QString> keptHashes() const;
    std::set<QString> newerHashes() const;
    // Gives up, in memory, what the rules say; the caller deletes the files.
    std::vector<Entry> expiredEntries(bool replacedOnly, Date now);
    void copyWant(const Want& want);
    bool followNewer(const Entry& entry, const QString& followedPath);

private:
    struct CopyResult {
        QString partial;
        QString digest;
        int64_t bytes = 0;
    };
    // Copy files no entry named when the cache opened: eviction gives them up like unwanted copies.
    enum class CopyError { none, cancelled, failed };

    MediaHotCache(QString folder, Options options, LocalityFunction locality, Clocks clocks);

    Date now() const;
    double uptime() const;
    void notify();
    void schedulePump();
    void pump();
    CopyError copyFile(const QString& source, const QString& hash, CopyResult& out);
    bool install(const CopyResult& copy, const QString& extension, const QString& source, const Stamp& stamp,
                 bool followed, const std::optional<QString>& replaces);
    bool leavesReserve(const Stamp& stamp) const;
    // Whether the source still holds what was copied from it; when not, it is left to rest.
    bool heldStill(const QString& source, const Stamp& before, const QString& digest);
    bool restedSince(const QString& source);

    // With the lock held.
    std::set<QString> wantedLocked() const;
    bool needsCopyLocked(const QString& hash) const;
    std::set<QString> keptLocked() const;
    std::set<QString> newerLocked() const;
    std::optional<Want> wantForLocked(const QString& hash) const;
    void queueMissingLocked();
    void recordFollowedLocked(const Entry& entry, const QString& path, const Stamp& stamp);
    bool newerHasCopyLocked(const QString& hash) const;
    std::vector<Entry> expiredLocked(bool replacedOnly, Date now);

    const QString folder_;
    const Options options_;
    const LocalityFunction localityOf;
    const Clocks clocks;
    std::unique_ptr<SerialQueue> queue;

    std::atomic<bool> stopping = false;
    mutable std::mutex lock;
    Manifest manifest_;
    std::map<QString, std::map<QString, Want>> owners;
    bool declared = false;
    std::deque<QString> pending_;
    std::optional<QString> copying_;
    std::optional<double> progress_;
    bool pumping = false;
    std::map<QString, std::map<QString, Stamp>> failed;
    // Followed sources seen changing under a copy, with when: not read again until they rest.
    std::map<QString, Date> restless;
    std::vector<Entry> strays;
    std::function<void()> onChange;
};

}  // namespace lumora
