#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "media/index/MediaIndexer.h"
#include "media/search/MediaFolders.h"
#include "media/search/ShowLibrarySource.h"
#include "model/media/MediaHotState.h"
#include "model/media/MediaLocality.h"
#include "store/StoreServices.h"
#include "store/StoreTasks.h"

namespace lumora {

class MediaFolderWatcher;
class MountWatch;

// The folders of a list that are away (missing, no folder, or no longer the mount point they
// were), on a share, and mount points now, by id.
struct MediaFolderVolumes {
    std::set<QString> away;
    std::set<QString> onNetwork;
    std::set<QString> mountPoints;
};

// What the media search service runs over besides the index; an empty slot gets the real thing.
struct MediaSearchEnvironment {
    // Runs work on the main thread later; none: queued to the application's thread.
    std::function<void(std::function<void()>)> toMain;
    TaskScheduler* tasks = nullptr;  // the network loop's timer; none: no loop
    std::function<MediaFolderVolumes(const std::vector<MediaFolder>&)> checkVolumes;  // none: the file system's
    double watcherLatency = 2.0;
    std::shared_ptr<MediaFileOpener> opener;  // none: the system's
    // The bytes free to the index's folder, none when that cannot be told; none: the file system's.
    std::function<std::optional<qint64>(const QString&)> freeSpace;
    // The index is opened on a thread of its own: its check and counts take a large index a good
    // part of a second the window need not wait for. Until it is in, requests wait for it.
    bool opensAside = false;
    // With opensAside: the labeller is made on the opening thread (its probe describes a picture),
    // in place of the one given.
    std::function<std::shared_ptr<const MediaLabeller>()> makeLabeller;
};

// The one service through which the windows reach the media index: the operator's media folders,
// the show's own media folder, when the index runs (at start, after changes on disk, when volumes
// come and go, every 600 s for folders on a share, on request), and the status line. Main thread
// only; it holds no lock, and everything that comes back from another thread hops to the main
// thread and does nothing once the service is gone.
class LumoraMediaSearch final : public QObject, public MediaSearchService {
    Q_OBJECT

public:
    struct Status {
        bool indexing = false;
        QString line;
        std::optional<double> fraction;
        bool operator==(const Status&) const = default;
    };

    // The one request that waits for the running run: everything, or some folders.
    struct Queued {
        bool everything = false;
        std::set<QString> folders;  // standard paths, so in path order
        bool operator==(const Queued&) const = default;
    };


    enum class Field { folders, status, itemCount, revision, lastReport, away, onNetwork };
    Q_ENUM(Field)

    using Volumes = MediaFolderVolumes;
    using Environment = MediaSearchEnvironment;


    static constexpr double networkInterval = 600;
    // After a run that found the index's disk full: how often the free space is looked at, and
    // how much must have come back for every folder to be read again.
    static constexpr double spaceCheckInterval = 30;
    static constexpr qint64 spaceToRetry = 256 << 10;

    LumoraMediaSearch(QString indexFolder, std::unique_ptr<MediaFolderSettingsStore> settingsStore,
                      std::shared_ptr<const MediaEmbedder> embedder, std::shared_ptr<const MediaLabeller> labeller, bool watches,
                      std::optional<QString> desktop, Environment environment = {});
    ~LumoraMediaSearch() override;

    const std::vector<MediaFolder>& folders() const { return folderList; }
    const Status& status() const { return currentStatus; }
    int itemCount() const { return items; }
    qint64 revision() const { return revisionNumber; }
    const std::optional<MediaIndexReport>& lastReport() const { return report; }
    const std::set<QString>& away() const { return awayIDs; }
    const std::set<QString>& onNetwork() const { return networkIDs; }
    const std::optional<QString>& openError() const { return openFailure; }
    // Why the last run ended without a report (the index could not be written, or read), until a
    // run ends with one.
    const std::optional<QString>& runFailure() const { return failedRun; }
    // What is wrong with the index, in the operator's words: it could not be opened, or the last
    // run could not read or write it. Searches that find nothing say this, not "nothing there".
    std::optional<QString> problem() const;
    const QString& indexFolder() const { return folder; }
    const std::optional<QString>& desktop() const { return desktopFolder; }
    MediaIndexer* indexer() const { return index.get(); }
    // For searches off the main thread: the index stays open while they read it.
    std::shared_ptr<const MediaIndexer> sharedIndexer() const { return index; }
    // The index is being opened off the main thread: no indexer yet, and no open error either.
    bool opening() const { return isOpening; }
    bool watches() const { return watching; }
    bool running() const { return isRunning; }
    const std::optional<Queued>& queued() const { return waiting; }
    bool started() const { return isStarted; }
    bool hasWatcher() const { return watcher != nullptr; }
    bool watchesMounts() const { return mounts != nullptr; }
    bool hasNetworkLoop() const { return networkTask != nullptr; }

    void start();
    void stop();
    void addFolders(const QStringList& paths);
    // By value: callers pass ids out of the very list this removes from.
    void removeFolder(QString id);
    void setLibraryFolder(const QString& folder, const std::vector<MediaItem>& media) override;
    // A run now, or folded into the one waiting request; none: everything.
    void reindex(const std::optional<QStringList>& folders = std::nullopt);

    QString statusLine(const std::optional<MediaIndexReport>& report) const;
    void progressLine(const MediaIndexProgress& progress);
    // `failure`: what ended a run that gave no report.
    void finishRun(const std::optional<MediaIndexReport>& report, const Volumes& volumes,
                   const std::optional<MediaIndexError>& failure = std::nullopt);
    bool owesEverything() const { return owesFullRun; }
    bool waitsForSpace() const { return spaceCheck != nullptr; }
    // The space check's tick: every folder is read again once space has come back.
    void checkSpace();
    void foldersChanged(const QStringList& folders);
    void volumesChanged();

    MediaLocality locality(const IndexedMedia& item) const;
    std::optional<MediaLocality> locality(const QString& sha256) const override;
    std::vector<QString> indexedPlaces(const QString& sha256) const override;
    MediaLocality foundLocality(const IndexedMedia& found) const override { return locality(found); }
    std::optional<QString> thumbnailFile(const IndexedMedia& found) const override { return thumbnailURL(found); }
    void reindexFolder(const QString& folder) override { reindex(QStringList{folder}); }
    void rememberHash(const QString& path, qint64 size, double mtime, const QString& sha256) override;
    // The indexed item of a file, by its recorded paths, else by its bytes read off the main
    // thread; `done` is called on the main thread. A lookup asked while the index opens waits for it.
    void item(const QString& path, std::function<void(std::optional<IndexedMedia>)> done) const;
    std::optional<QString> thumbnailURL(const IndexedMedia& item) const;
    std::map<QString, QString> sourceNames() const;
    QString sourceText(const IndexedMedia& item) const;
    std::vector<MediaSearchResult> similar(const QString& sha, const MediaSearchFilters& filters, int limit) const;

    static std::optional<QString> desktopURL();
    bool offersDesktop() const { return folderList.empty() && desktopFolder.has_value(); }
    void addDesktop();
    // At quit, after stop: runs and the opening are waited for and the index is closed, so its
    // folder can go.
    void closeIndex();

    // Off the main thread: missing folders and unmounted ones, folders on volumes that are not
    // local, and folders that are mount points.
    static Volumes checkVolumes(const std::vector<MediaFolder>& folders);
    // The SHA-256 of a regular file read in 1 MiB pieces; none when it is no regular file, cannot
    // be read, or `cancelled` says so.
    static std::optional<QString> fileSHA256(const QString& path, const std::function<bool()>& cancelled = {});

signals:
    void changed(LumoraMediaSearch::Field field);

private:
    // What opening the index found, worked out on the thread that opened it.
    struct Opened {
        std::shared_ptr<MediaIndexer> index;
        std::optional<MediaIndexError> failure;
        int items = 0;
        int setAside = 0;
        QStringList unreadable;
    };
    static Opened openIndex(const QString& folder, std::shared_ptr<const MediaEmbedder> embedder,
                            std::shared_ptr<const MediaLabeller> labeller, std::shared_ptr<MediaFileOpener> opener);
    void takeIndex(Opened opened);
    // The opened index comes in on the main thread: what waited for it is done now.
    void indexOpened(Opened opened);
    QString statusLine(const std::optional<MediaIndexReport>& report, const QStringList& storedUnreadable) const;
    void rebuildSources();
    void restartWatcher();
    // Folders found to be mount points are remembered as such.
    void noteMountPoints(const std::set<QString>& mountPoints);
    void runIndex(const std::optional<QStringList>& folders);
    void countItems();
    void setStatus(Status s);
    void showIdleLine();
    // Work for the main thread, dropped when the service is gone by then.
    std::function<void(std::function<void(LumoraMediaSearch&)>)> mainHop() const;

    QString folder;
    std::unique_ptr<MediaFolderSettingsStore> settings;
    bool watching;
    std::optional<QString> desktopFolder;
    Environment env;

    std::vector<MediaFolder> folderList;
    Status currentStatus;
    int items = 0;
    qint64 revisionNumber = 0;
    std::optional<MediaIndexReport> report;
    std::set<QString> awayIDs;
    std::set<QString> networkIDs;
    std::optional<QString> openFailure;
    QString openLine;
    std::optional<QString> failedRun;
    // A run failed part-way: whatever runs next, every folder is read again before this clears.
    bool owesFullRun = false;
    StoreTaskHandle spaceCheck;
    std::optional<qint64> freeAtFailure;
    std::optional<QStringList> runScope;  // the folders of the run going on; none: everything
    // Files the runs could not read that the index itself does not hold (those it could not hash).
    std::set<QString> unreadableFiles;
    int setAsideSeen = 0;      // how many times the index had been moved aside when the last run ended
    bool tellsSetAside = false;  // the idle line says the index was damaged and made again
    std::shared_ptr<MediaIndexer> index;  // shared with lookups still reading off the main thread
    std::shared_ptr<ShowLibrarySource> library = std::make_shared<ShowLibrarySource>();
    std::unique_ptr<MediaFolderWatcher> watcher;
    StoreTaskHandle networkTask;
    std::unique_ptr<MountWatch> mounts;
    bool isRunning = false;
    std::optional<Queued> waiting;
    bool isStarted = false;
    bool isOpening = false;
    std::thread opener;
    // What came while the index was being opened, done once it is in.
    std::set<QString> tidyWhenOpen;
    struct HashRow {
        QString path;
        qint64 size = 0;
        double mtime = 0;
        QString sha256;
    };
    std::vector<HashRow> hashesWhenOpen;
    mutable std::vector<std::pair<QString, std::function<void(std::optional<IndexedMedia>)>>> lookupsWhenOpen;
    bool quitting = false;  // stopped: no request is taken and no queued run starts
    // Held weakly by everything that comes back from another thread.
    std::shared_ptr<LumoraMediaSearch*> alive = std::make_shared<LumoraMediaSearch*>(this);
};

}  // namespace lumora
