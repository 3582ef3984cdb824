/*
 * Keeps an index of the user's media folders and the open show's library in step with the disk,
 * and answers lookups from it. The index opens in place or on a thread of its own; until it is
 * there, removals, hashes, lookups and run requests are queued and replayed by indexOpened.
 * Changes to the folders, mounts, timers and free space all end in reindex, which lets one run go
 * at a time and merges later requests into a single waiting one. A run is awaited on a detached
 * thread, and finishRun takes its result, updates the shown state and starts what waits. Other
 * threads reach the service through mainHop, which drops work once the service is gone.
 */
#include "media/search/LumoraMediaSearch.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QLocale>
#include <QStandardPaths>

#include "media/index/FolderMediaSource.h"
#include "media/index/MediaFiles.h"
#include "media/search/MediaFolderWatcher.h"
#include "media/search/MountWatch.h"
#include "model/media/Sha256.h"

Q_DECLARE_LOGGING_CATEGORY(lcMediaIndex)

namespace lumora {

namespace {

// The work is posted, so it runs in a later turn of the event loop even when asked for from the
// main thread itself. With no application object it is dropped.
void queueOnApplicationThread(std::function<void()> work) {
    if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// Gives an empty text for the finished phase; progressLine returns before asking for that one, so
// the status line is not blanked at the end of a run.
QString phaseLine(MediaIndexProgress::Phase phase, const QString& counts) {
    using Phase = MediaIndexProgress::Phase;
    switch (phase) {
    case Phase::scanning: return QStringLiteral("Looking through the media folders…");
    case Phase::reading: return QStringLiteral("Reading new files") + counts;
    case Phase::describing: return QStringLiteral("Describing new pictures and videos") + counts;
    case Phase::embedding: return QStringLiteral("Taking in their words") + counts;
    case Phase::tidying: return QStringLiteral("Tidying up…");
    case Phase::finished: break;
    }
    return {};
}

QStringList standardPaths(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << standardMediaPath(p);
    return out;
}

// Multiplies by f_frsize because that is the unit f_bavail is counted in: 250000 blocks of 4096
// bytes give 1024000000. None when the folder can't be asked, which checkSpace takes as a reason
// to retry rather than to wait.
std::optional<qint64> freeBytes(const QString& folder) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0) return std::nullopt;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// The slash keeps sibling folders apart: /m/loops2/a.mov does not lie in /m/loops. This compares
// text alone, so both sides must be in the same standard form.
bool liesIn(const QString& path, const QStringList& folders) {
    for (const QString& f : folders)
        if (path == f || path.startsWith(f.endsWith(u'/') ? f : f + u'/')) return true;
    return false;
}

QString asSentence(const QString& text) { return text.endsWith(u'.') ? text : text + u'.'; }

}  // namespace

// Unset hooks of the environment get their defaults before anything else, since mainHop copies
// toMain when it is called. With opensAside the constructor returns while isOpening is still set;
// otherwise the index is taken, or its failure noted, before it returns.
LumoraMediaSearch::LumoraMediaSearch(QString indexFolder, std::unique_ptr<MediaFolderSettingsStore> settingsStore,
                                     std::shared_ptr<const MediaEmbedder> embedder, std::shared_ptr<const MediaLabeller> labeller,
                                     bool watches, std::optional<QString> desktop, Environment environment)
    : folder(std::move(indexFolder)),
      settings(std::move(settingsStore)),
      watching(watches),
      desktopFolder(std::move(desktop)),
      env(std::move(environment)) {
    if (!env.toMain) env.toMain = queueOnApplicationThread;
    if (!env.checkVolumes) env.checkVolumes = checkVolumes;
    if (!env.freeSpace) env.freeSpace = freeBytes;
    folderList = settings->load().folders;
    std::shared_ptr<MediaFileOpener> files = env.opener ? env.opener : systemMediaFileOpener();
    if (env.opensAside) {
        isOpening = true;
        currentStatus = {true, QStringLiteral("Opening the media index…"), std::nullopt};
        rebuildSources();
        // The thread captures copies and no pointer to the service, apart from the weak one inside
        // the hop. The result sits behind a shared pointer because the hop's std::function has to
        // be copyable.
        opener = std::thread([folder = folder, embedder = std::move(embedder), labeller = std::move(labeller), files,
                              makeLabeller = env.makeLabeller, hop = mainHop()]() mutable {
            auto opened = std::make_shared<Opened>();
            try {
                // Called on the opening thread; what it makes replaces the labeller that was
                // passed in.
                if (makeLabeller) labeller = makeLabeller();
                *opened = openIndex(folder, std::move(embedder), std::move(labeller), std::move(files));
            } catch (const std::exception& e) {
                // Out of memory or no thread to be had: no index, said as any other failure to open.
                opened->index.reset();
                opened->failure = MediaIndexError::database(QString::fromLocal8Bit(e.what()));
            }
            // If the service has gone by now the hop does nothing, and the opened index is
            // released with its last shared pointer.
            hop([opened](LumoraMediaSearch& s) { s.indexOpened(std::move(*opened)); });
        });
        return;
    }
    takeIndex(openIndex(folder, std::move(embedder), std::move(labeller), std::move(files)));
}

// Gives either an index or a failure. The counts are read here, on the calling thread, so that
// takeIndex need not query the store when the index was opened aside.
LumoraMediaSearch::Opened LumoraMediaSearch::openIndex(const QString& folder, std::shared_ptr<const MediaEmbedder> embedder,
                                                       std::shared_ptr<const MediaLabeller> labeller,
                                                       std::shared_ptr<MediaFileOpener> opener) {
    Opened opened;
    try {
        opened.index = std::make_shared<MediaIndexer>(folder, MediaIndexer::Sources{}, std::move(embedder), std::move(labeller),
                                                      MediaIndexOptions{2, MediaAnalysisOptions{320, 512, 5}}, true, std::move(opener));
        // These reads can fail after the indexer was made; the catch below then gives the index up
        // as well, so a half-readable one is not handed on.
        opened.items = opened.index->store().count();
        opened.setAside = opened.index->store().timesSetAside();
        opened.unreadable = opened.index->store().unreadablePaths();
    } catch (const MediaIndexError& e) {
        opened.index.reset();
        opened.failure = e;
    }
    return opened;
}

// On failure the index stays null, which the other methods read as having no index. It sets the
// status line without telling of the change; indexOpened does that afterwards.
void LumoraMediaSearch::takeIndex(Opened opened) {
    index = std::move(opened.index);
    if (const std::optional<MediaIndexError>& e = opened.failure) {
        openFailure = e->description();
        // SQLite's own words after the prefix, not "couldn't be opened: … couldn't be read or written: …".
        openLine = QStringLiteral("The media index couldn't be opened: ") +
                   (e->kind() == MediaIndexError::Case::database ? e->text() : e->description());
    }
    tellsSetAside = index && opened.setAside > 0;
    // The index was opened with no sources, so a run before this call would have nothing to look
    // at.
    rebuildSources();
    if (index && opened.items != items) {
        items = opened.items;
        emit changed(Field::itemCount);
    }
    currentStatus.line = openFailure ? openLine : statusLine(std::nullopt, opened.unreadable);
}

// Replays what was queued in an order that matters: removed folders are tidied and noted hashes
// written before lookups and the waiting run make use of the index.
void LumoraMediaSearch::indexOpened(Opened opened) {
    // Closed meanwhile: the index opened goes with this.
    if (!isOpening) return;
    // Cleared before the replay, because rememberHash and item queue their work again as long as
    // it is set.
    isOpening = false;
    // The hop here is the thread's last step, so there is little left to wait for. A thread still
    // joinable when destroyed would end the program.
    if (opener.joinable()) opener.join();
    takeIndex(std::move(opened));
    if (openFailure) qCWarning(lcMediaIndex).noquote() << "the media index couldn't be opened:" << *openFailure;
    if (index) {
        for (const QString& id : std::exchange(tidyWhenOpen, {})) {
            try {
                index->tidy(id);
            } catch (const MediaIndexError&) {
                // Its rows go with the next tidy run.
            }
        }
        for (const HashRow& row : std::exchange(hashesWhenOpen, {})) rememberHash(row.path, row.size, row.mtime, row.sha256);
        countItems();
    }
    // Needed when opening failed: the branch above, which empties both queues, was then skipped.
    tidyWhenOpen.clear();
    hashesWhenOpen.clear();
    // Handed on even without an index: item then answers each with none, so no caller is left
    // waiting for its callback.
    for (auto& lookup : std::exchange(lookupsWhenOpen, {})) item(lookup.first, std::move(lookup.second));
    ++revisionNumber;
    emit changed(Field::revision);
    if (waiting && index && !quitting) {
        // Taken out before the run starts, so that requests arriving during the run form a new
        // entry.
        const Queued next = *std::exchange(waiting, std::nullopt);
        runIndex(next.everything ? std::nullopt : std::optional<QStringList>(QStringList(next.folders.begin(), next.folders.end())));
        return;
    }
    waiting.reset();
    setStatus({false, currentStatus.line, std::nullopt});
}

// The alive token goes first: work already posted then finds it expired and is dropped, and a file
// being hashed for a lookup stops at its next chunk. Joining the opener can wait for the whole
// opening.
LumoraMediaSearch::~LumoraMediaSearch() {
    alive.reset();
    if (opener.joinable()) opener.join();
    watcher.reset();
    mounts.reset();
    if (networkTask) networkTask->cancel();
    if (spaceCheck) spaceCheck->cancel();
}

// The token is locked inside the posted work, not when the work is posted. As long as the service
// is destroyed on that same thread, it can't vanish between the check and the call.
std::function<void(std::function<void(LumoraMediaSearch&)>)> LumoraMediaSearch::mainHop() const {
    return [weak = std::weak_ptr<LumoraMediaSearch*>(alive), toMain = env.toMain](std::function<void(LumoraMediaSearch&)> work) {
        toMain([weak, work = std::move(work)] {
            if (const auto self = weak.lock()) work(**self);
        });
    };
}

// Has to follow each change to folderList, and each switch of the library's folder, before the
// next run. A folder known as a mount point also passes its own path as the last argument; for
// others that list is empty.
void LumoraMediaSearch::rebuildSources() {
    MediaIndexer::Sources sources;
    for (const MediaFolder& f : folderList)
        sources.push_back(std::make_shared<FolderMediaSource>(f.id, f.name, QStringList{f.path}, FolderMediaSource::defaultProviders(), true,
                                                              4, f.mountPoint ? QStringList{f.path} : QStringList{}));
    if (library->folder()) sources.push_back(library);
    if (index) index->setSources(std::move(sources));
}

void LumoraMediaSearch::setStatus(Status s) {
    currentStatus = std::move(s);
    emit changed(Field::status);
}

void LumoraMediaSearch::showIdleLine() { setStatus({false, statusLine(report), std::nullopt}); }

void LumoraMediaSearch::countItems() {
    const int n = index ? index->store().count() : 0;
    if (n == items) return;
    items = n;
    emit changed(Field::itemCount);
}

// A failure to open outranks a failed run, as there are no runs without an index.
std::optional<QString> LumoraMediaSearch::problem() const {
    if (openFailure) return openLine;
    return failedRun;
}

// Asks the store for the unreadable paths; takeIndex uses the other overload because openIndex has
// already read them.
QString LumoraMediaSearch::statusLine(const std::optional<MediaIndexReport>& r) const {
    return statusLine(r, index ? index->store().unreadablePaths() : QStringList());
}

// Joins whole sentences, with trouble first. With three items, one folder away and one bad file:
// "3 items indexed. Not reachable now: Loops. What was found there is kept. 1 file couldn't be
// read."
QString LumoraMediaSearch::statusLine(const std::optional<MediaIndexReport>& r, const QStringList& storedUnreadable) const {
    QStringList parts;
    if (failedRun) parts << asSentence(*failedRun);
    if (tellsSetAside) parts << QStringLiteral("The media index was damaged: it was put aside and made again from the folders.");
    if (folderList.empty())
        parts << (items != 0 ? QStringLiteral("No media folders yet: only the show's own library is searched.")
                             : QStringLiteral("No media folders yet. Add the folders where your backgrounds and loops live."));
    if (!folderList.empty() || items > 0)
        parts << QLocale().toString(items) + QStringLiteral(" item") + (items == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" indexed.");
    QStringList awayNames;
    for (const MediaFolder& f : folderList)
        if (awayIDs.contains(f.id)) awayNames << f.name;
    if (!awayNames.isEmpty())
        parts << QStringLiteral("Not reachable now: ") + awayNames.join(QStringLiteral(", ")) + QStringLiteral(". What was found there is kept.");
    // What the index holds as unreadable, and what the runs could not read into it: not only the
    // last run's, which may have looked at one folder.
    std::set<QString> unreadable = unreadableFiles;
    if (r)
        for (const MediaIndexReport::Failure& f : r->failures) unreadable.insert(f.path);
    for (const QString& p : storedUnreadable) unreadable.insert(p);
    // All three lists went into one set, so a path that the store, the last report and earlier
    // runs name counts as one file.
    if (!unreadable.empty()) {
        const qsizetype n = qsizetype(unreadable.size());
        parts << QString::number(n) + QStringLiteral(" file") + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" couldn't be read.");
    }
    return parts.join(u' ');
}

// A second call does nothing until stop has been called. After stop it works again, since quitting
// is cleared; a request made while the cancelled run is still winding down then waits for
// finishRun.
void LumoraMediaSearch::start() {
    if (isStarted) return;
    isStarted = true;
    quitting = false;
    if (watching) {
        restartWatcher();
        mounts = std::make_unique<MountWatch>([hop = mainHop()] { hop([](LumoraMediaSearch& s) { s.volumesChanged(); }); });
        // The network folders are known from the last finished run's look at the volumes, so the
        // timer finds nothing to do before that.
        if (env.tasks) networkTask = env.tasks->every(networkInterval, [weak = std::weak_ptr<LumoraMediaSearch*>(alive)] {
            const auto self = weak.lock();
            if (!self) return;
            LumoraMediaSearch& s = **self;
            QStringList shares;
            for (const MediaFolder& f : s.folderList)
                if (s.networkIDs.contains(f.id)) shares << f.path;
            if (!shares.isEmpty()) s.reindex(shares);
        });
    }
    // While the index is opening this only leaves a waiting request, which indexOpened runs.
    if (index || isOpening) reindex();
}

// Keeps the index, so lookups still work afterwards. A cancelled run still reports to finishRun,
// which starts no further run while quitting is set.
void LumoraMediaSearch::stop() {
    watcher.reset();
    if (networkTask) networkTask->cancel();
    networkTask.reset();
    if (spaceCheck) spaceCheck->cancel();
    spaceCheck.reset();
    mounts.reset();
    if (index) index->cancelRuns();
    isStarted = false;
    // A request left waiting would start a run after quit has begun.
    waiting.reset();
    quitting = true;
}

// Clearing isOpening makes an indexOpened still on its way return at once. Lookups that waited for
// the index are answered with none, through the hop, so their callbacks do not run inside this
// call.
void LumoraMediaSearch::closeIndex() {
    stop();
    if (isOpening) {
        isOpening = false;
        if (opener.joinable()) opener.join();
        tidyWhenOpen.clear();
        hashesWhenOpen.clear();
        const auto hop = mainHop();
        for (auto& lookup : std::exchange(lookupsWhenOpen, {}))
            hop([done = std::move(lookup.second)](LumoraMediaSearch&) { done(std::nullopt); });
    }
    // Gives up this reference only; a lookup thread holds its own, and the index lives until that
    // thread is done.
    index.reset();
}

// Adds the folders not listed yet and indexes just those. Nothing is saved or announced when none
// is new.
void LumoraMediaSearch::addFolders(const QStringList& paths) {
    std::set<QString> known;
    for (const MediaFolder& f : folderList) known.insert(standardMediaPath(f.path));
    QStringList kept;
    for (const QString& p : paths) {
        const QString s = standardMediaPath(p);
        // The insert tests and records at once, so a path given twice in one call is kept once,
        // just like one already in the list.
        if (s.isEmpty() || !known.insert(s).second) continue;
        kept << s;
    }
    if (kept.isEmpty()) return;
    for (const QString& s : kept) folderList.push_back(MediaFolder::at(s));
    emit changed(Field::folders);
    settings->save({folderList});
    // Comes before the run, which would otherwise not know the new folders as sources.
    rebuildSources();
    if (isStarted && watching) restartWatcher();
    reindex(kept);
}

// The id is taken by value: a reference into folderList would no longer be valid once the entry is
// erased, and the id is still needed for the tidying.
void LumoraMediaSearch::removeFolder(QString id) {
    const auto gone = std::remove_if(folderList.begin(), folderList.end(), [&](const MediaFolder& f) { return f.id == id; });
    if (gone == folderList.end()) return;
    folderList.erase(gone, folderList.end());
    emit changed(Field::folders);
    settings->save({folderList});
    rebuildSources();
    if (isStarted && watching) restartWatcher();
    if (index) {
        try {
            index->tidy(id);
        } catch (const MediaIndexError&) {
            // The folder is gone from the list all the same; its rows go with the next tidy run.
        }
    } else if (isOpening) {
        // There is no index to tidy yet; indexOpened does it before the first run.
        tidyWhenOpen.insert(id);
    }
    countItems();
    ++revisionNumber;
    emit changed(Field::revision);
    // During a run or the opening the line shows progress, and their end writes a fresh one from
    // the changed list.
    if (!isRunning && !isOpening) {
        currentStatus.line = statusLine(report);
        emit changed(Field::status);
    }
}

// An empty showFolder means there is none. New media in the same folder needs no new sources, as
// the index already holds this library object; a switch of folder does, because rebuildSources
// lists the library only when it has one. Closing a show starts no run.
void LumoraMediaSearch::setLibraryFolder(const QString& showFolder, const std::vector<MediaItem>& media) {
    const std::optional<QString> previous = library->folder();
    const std::optional<QString> now = showFolder.isEmpty() ? std::nullopt : std::optional<QString>(showFolder);
    library->update(now, media);
    if (previous != now) rebuildSources();
    if (now) reindex(QStringList{*now});
}

// Requests made during a run or the opening are merged. If A and then B come in, the next run
// covers both; a request without folders turns it into a full run, and a later C is absorbed by
// that.
void LumoraMediaSearch::reindex(const std::optional<QStringList>& folders) {
    if ((!index && !isOpening) || quitting) return;
    // While the index opens, requests wait as they do for a run.
    if (!isRunning && !isOpening) {
        runIndex(folders);
        return;
    }
    if (!folders || (waiting && waiting->everything)) {
        waiting = Queued{true, {}};
        return;
    }
    if (!waiting) waiting = Queued{};
    // In standard form, so that two spellings of one folder make one entry.
    for (const QString& p : standardPaths(*folders)) waiting->folders.insert(p);
}

// Callers make sure that no other run is going, since isRunning and runScope describe a single
// run. The scope is kept for finishRun, which must know what the run looked at.
void LumoraMediaSearch::runIndex(const std::optional<QStringList>& folders) {
    if (!index) return;
    isRunning = true;
    runScope = folders ? std::optional<QStringList>(standardPaths(*folders)) : std::nullopt;
    setStatus({true, QStringLiteral("Looking through the media folders…"), std::nullopt});
    const auto hop = mainHop();
    const MediaIndexRun run = index->start(folders, [hop](const MediaIndexProgress& p) {
        hop([p](LumoraMediaSearch& s) { s.progressLine(p); });
    });
    // Waits for the run and looks at the volumes off the main thread: a share that does not
    // answer blocks only this thread. It holds nothing of the service but the hop.
    std::thread([run, snapshot = folderList, check = env.checkVolumes, hop] {
        std::optional<MediaIndexReport> r;
        std::optional<MediaIndexError> failure;
        // An exception leaving a detached thread would end the program, and without the hop to
        // finishRun isRunning would stay set and later requests would wait for good. So each
        // failure becomes a value.
        try {
            r = run.wait();
        } catch (const MediaIndexError& e) {
            // A run that failed gives no report; the last one stays, and the failure is told.
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = MediaIndexError::database(QStringLiteral("out of memory"));
        } catch (...) {
            failure = MediaIndexError::database(QStringLiteral("the run stopped"));
        }
        // Works on a copy of the folder list, as the main thread may change its own meanwhile.
        const Volumes volumes = check(snapshot);
        hop([r, failure, volumes](LumoraMediaSearch& s) { s.finishRun(r, volumes, failure); });
    }).detach();
}

// Progress that arrives after its run has ended is ignored. 3 of 12 gives ": 3 of 12" and a
// fraction of 0.25; a total of 0 gives neither, which also avoids dividing by zero.
void LumoraMediaSearch::progressLine(const MediaIndexProgress& p) {
    if (p.phase == MediaIndexProgress::Phase::finished || !isRunning) return;
    const bool counted = p.total >= 1;
    const QString counts = counted ? QStringLiteral(": %1 of %2").arg(p.completed).arg(p.total) : QString();
    setStatus({true, phaseLine(p.phase, counts), counted ? std::optional<double>(double(p.completed) / double(p.total)) : std::nullopt});
}

// Takes in the outcome of a run: a report, or a failure and no report. The volumes are taken in
// either way. Ends by starting the waiting run or showing the idle line.
void LumoraMediaSearch::finishRun(const std::optional<MediaIndexReport>& r, const Volumes& volumes,
                                  const std::optional<MediaIndexError>& failure) {
    const std::optional<QStringList> scope = std::exchange(runScope, std::nullopt);
    if (r) {
        if (scope) {
            // A run over some folders says nothing about the others. With the scope /m/a, an entry
            // for /m/a/x.mov is dropped and comes back if it failed again, while /m/b/y.mov stays.
            for (auto it = unreadableFiles.begin(); it != unreadableFiles.end();) it = liesIn(*it, *scope) ? unreadableFiles.erase(it) : std::next(it);
        } else {
            unreadableFiles.clear();
        }
        for (const MediaIndexReport::Failure& f : r->failures) unreadableFiles.insert(f.path);
    }
    if (r && r != report) {
        report = r;
        emit changed(Field::lastReport);
    }
    failedRun.reset();
    if (failure) {
        failedRun = failure->description();
        qCWarning(lcMediaIndex).noquote() << "an index run failed:" << failure->text();
        // A run that stopped part-way may have left any folder behind.
        owesFullRun = true;
        if (failure->kind() == MediaIndexError::Case::unwritable && env.tasks) {
            // The mark that checkSpace measures against; a later failure of this kind moves it,
            // while the timer is made once.
            freeAtFailure = env.freeSpace(folder);
            if (!spaceCheck)
                spaceCheck = env.tasks->every(spaceCheckInterval, [weak = std::weak_ptr<LumoraMediaSearch*>(alive)] {
                    if (const auto self = weak.lock()) (**self).checkSpace();
                });
        }
    } else if (r) {
        // A full run that succeeds pays the debt. If a run over one folder succeeds after a
        // failure, the debt stands, so a full run is queued in place of the folders waiting.
        if (!scope) owesFullRun = false;
        if (owesFullRun && !quitting) waiting = Queued{true, {}};
        if (!owesFullRun && spaceCheck) {
            spaceCheck->cancel();
            spaceCheck.reset();
        }
    }
    if (index) {
        const int aside = index->store().timesSetAside();
        // Tells of damage for one round: a count going from 0 to 1 shows the sentence, and the
        // next run, finding 1 again, drops it.
        tellsSetAside = aside > setAsideSeen;
        setAsideSeen = aside;
    }
    if (volumes.away != awayIDs) {
        awayIDs = volumes.away;
        emit changed(Field::away);
    }
    if (volumes.onNetwork != networkIDs) {
        networkIDs = volumes.onNetwork;
        emit changed(Field::onNetwork);
    }
    // Done before the waiting run starts, so that run already works with the rebuilt sources.
    noteMountPoints(volumes.mountPoints);
    countItems();
    ++revisionNumber;
    emit changed(Field::revision);
    // Cleared this late on purpose of order: a listener that calls reindex from one of the signals
    // above is put in the queue instead of starting a second run beside the next one.
    isRunning = false;
    if (waiting && !quitting) {
        const Queued next = *std::exchange(waiting, std::nullopt);
        runIndex(next.everything ? std::nullopt : std::optional<QStringList>(QStringList(next.folders.begin(), next.folders.end())));
        return;
    }
    showIdleLine();
}

// Had 100 MB been free at the failure and spaceToRetry been 50 MB, 149 MB would go on waiting and
// 150 MB would retry. If either figure is unknown it retries at once.
void LumoraMediaSearch::checkSpace() {
    if (isRunning || quitting || !index) return;
    const std::optional<qint64> free = env.freeSpace(folder);
    if (free && freeAtFailure && *free < *freeAtFailure + spaceToRetry) return;
    reindex();
}

// The mark is set and not taken back here. checkVolumes relies on it: a marked folder that is no
// longer a mount point counts as away.
void LumoraMediaSearch::noteMountPoints(const std::set<QString>& mountPoints) {
    bool noted = false;
    for (MediaFolder& f : folderList)
        if (!f.mountPoint && mountPoints.contains(f.id)) noted = f.mountPoint = true;
    if (!noted) return;
    // Remembered for good: the next run, even after a restart, tells an unmounted volume from an
    // emptied folder before it forgets anything.
    settings->save({folderList});
    rebuildSources();
    emit changed(Field::folders);
}

// Must follow each change of folderList, as the watcher gets its roots when it is made. The old
// one goes first, and an empty list leaves none. The show's library folder is not among the roots.
void LumoraMediaSearch::restartWatcher() {
    watcher.reset();
    if (folderList.empty()) return;
    QStringList roots;
    for (const MediaFolder& f : folderList) roots << f.path;
    watcher = std::make_unique<MediaFolderWatcher>(roots, [hop = mainHop()](const QStringList& changedFolders) {
        hop([changedFolders](LumoraMediaSearch& s) { s.foldersChanged(changedFolders); });
    }, env.watcherLatency);
    watcher->start();
}

void LumoraMediaSearch::foldersChanged(const QStringList& changedFolders) { reindex(changedFolders); }

void LumoraMediaSearch::volumesChanged() {
    // A notice posted before stop can still arrive after it, and would bring the watcher back.
    if (!isStarted) return;
    restartWatcher();
    reindex();
}

// The best place decides. One reachable copy off the network makes the item local; a copy on an
// unplugged disk and one on a reachable share make it remote; with no reachable path, or no paths,
// it is away. Reachability is as the last finished run found it.
MediaLocality LumoraMediaSearch::locality(const IndexedMedia& item) const {
    bool onShare = false;
    for (const MediaPath& p : item.paths) {
        if (p.sourceID == QLatin1String(ShowLibrarySource::sourceID)) return MediaLocality::local;
        const bool isAway = awayIDs.contains(p.sourceID);
        const bool isShared = networkIDs.contains(p.sourceID);
        if (!isAway && !isShared) return MediaLocality::local;
        if (isShared && !isAway) onShare = true;
    }
    return onShare ? MediaLocality::remote : MediaLocality::away;
}

// Looks the file up by its path first and by its contents last. The answer comes through the hop,
// so it is not given if the service has been destroyed by then.
void LumoraMediaSearch::item(const QString& path, std::function<void(std::optional<IndexedMedia>)> done) const {
    if (isOpening) {
        lookupsWhenOpen.emplace_back(path, std::move(done));
        return;
    }
    const auto hop = mainHop();
    if (!index) {
        hop([done](LumoraMediaSearch&) { done(std::nullopt); });
        return;
    }
    std::thread([path, done, hop, indexer = index, alive = std::weak_ptr<LumoraMediaSearch*>(alive)] {
        const MediaIndexStore& store = indexer->store();
        std::optional<IndexedMedia> found;
        // Follows symbolic links; it is empty when the file does not exist, and the loop skips it
        // then.
        const QString resolved = QFileInfo(path).canonicalFilePath();
        for (const QString& candidate : {path, standardMediaPath(path), resolved}) {
            if (candidate.isEmpty()) continue;
            if (const auto sha = store.hashForPath(candidate)) found = store.item(*sha);
            if (found) break;
        }
        // Reads the whole file, which is why it comes last. It finds an item that is indexed under
        // another path with the same contents.
        if (!found)
            if (const auto sha = fileSHA256(path, [&] { return alive.expired(); })) found = store.item(*sha);
        hop([done, found](LumoraMediaSearch&) { done(found); });
    }).detach();
}

// Hashes in chunks of 1 MiB so that a large video does not fill memory, and asks for cancellation
// before each read. None on cancellation or a read error; an empty file gives the hash of no
// bytes.
std::optional<QString> LumoraMediaSearch::fileSHA256(const QString& path, const std::function<bool()>& cancelled) {
    // A FIFO or device named by a caller is never read: only a regular file opens.
    const int fd = openRegularFile(path);
    if (fd < 0) return std::nullopt;
    constexpr size_t chunk = 1048576;
    std::vector<char> buffer(chunk);
    Sha256 hash;
    for (;;) {
        if (cancelled && cancelled()) {
            close(fd);
            return std::nullopt;
        }
        const ssize_t n = read(fd, buffer.data(), chunk);
        // A signal interrupted the read before any data came; that is no error, and the same read
        // is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        hash.add(buffer.data(), size_t(n));
    }
    close(fd);
    return hash.finishHex();
}

std::optional<QString> LumoraMediaSearch::thumbnailURL(const IndexedMedia& item) const {
    if (!index || !item.thumbnail) return std::nullopt;
    return index->store().thumbnailPath(item);
}

std::map<QString, QString> LumoraMediaSearch::sourceNames() const {
    std::map<QString, QString> names;
    for (const MediaFolder& f : folderList) names[f.id] = f.name;
    names[QString::fromLatin1(ShowLibrarySource::sourceID)] = library->name();
    return names;
}

// Ids without a name, such as those of a folder no longer listed, are left out. Sorting keeps the
// text the same whatever order the item's sources come in.
QString LumoraMediaSearch::sourceText(const IndexedMedia& item) const {
    const auto names = sourceNames();
    QStringList found;
    for (const QString& id : item.sourceIDs())
        if (const auto it = names.find(id); it != names.end()) found << it->second;
    found.sort();
    return found.join(QStringLiteral(", "));
}

// An index error looks the same to the caller as finding nothing similar.
std::vector<MediaSearchResult> LumoraMediaSearch::similar(const QString& sha, const MediaSearchFilters& filters, int limit) const {
    if (!index) return {};
    try {
        return index->similar(sha, filters, limit, MediaSearchWeights{});
    } catch (const MediaIndexError&) {
        return {};
    }
}

std::optional<QString> LumoraMediaSearch::desktopURL() {
    const QStringList places = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    if (places.isEmpty() || places.front().isEmpty()) return std::nullopt;
    return places.front();
}

void LumoraMediaSearch::addDesktop() {
    // desktopFolder is read without a check of its own, so offersDesktop must not hold when there
    // is none.
    if (offersDesktop()) addFolders({*desktopFolder});
}

// Can block on a share that does not answer, so runIndex calls it off the main thread. It uses
// nothing but the list it is given.
LumoraMediaSearch::Volumes LumoraMediaSearch::checkVolumes(const std::vector<MediaFolder>& list) {
    Volumes v;
    for (const MediaFolder& f : list) {
        struct stat st {};
        if (::stat(QFile::encodeName(f.path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            v.away.insert(f.id);
            continue;
        }
        // None means it could not be told, and matches neither test below, so doubt alone does not
        // make a folder away. A plain directory where a volume used to be mounted does.
        const std::optional<bool> mountPoint = mediaFolderIsMountPoint(f.path);
        if (mountPoint == true) v.mountPoints.insert(f.id);
        else if (f.mountPoint && mountPoint == false) v.away.insert(f.id);
    }
    // Covers the away folders too, so an id can be in both sets; locality lets away win.
    for (const MediaFolder& f : list)
        if (mediaVolumeIsLocal(f.path) == false) v.onNetwork.insert(f.id);
    return v;
}

std::optional<MediaLocality> LumoraMediaSearch::locality(const QString& sha256) const {
    if (!index) return std::nullopt;
    const std::optional<IndexedMedia> found = index->store().item(sha256);
    if (!found) return std::nullopt;
    return locality(*found);
}

// Gives a path's target where it has one and the path itself otherwise. Empty without an index or
// for an unknown hash.
std::vector<QString> LumoraMediaSearch::indexedPlaces(const QString& sha256) const {
    if (!index) return {};
    const std::optional<IndexedMedia> found = index->store().item(sha256);
    if (!found) return {};
    std::vector<QString> places;
    for (const MediaPath& p : found->paths) places.push_back(p.target.value_or(p.path));
    return places;
}

// Notes a hash the caller already has, so the index need not read the file for it. While opening,
// the row is kept as given and brought into standard form when indexOpened replays it.
void LumoraMediaSearch::rememberHash(const QString& path, qint64 size, double mtime, const QString& sha256) {
    if (isOpening) {
        hashesWhenOpen.push_back({path, size, mtime, sha256});
        return;
    }
    if (!index) return;
    QString standard = QDir::cleanPath(path);
    if (standard.size() > 1 && standard.endsWith(u'/')) standard.chop(1);
    try {
        index->store().writeHashCacheRow(standard, size, mtime, std::nullopt, sha256.toLower());
    } catch (const MediaIndexError&) {
        // The index then reads and hashes the file itself.
        qCInfo(lcMediaIndex).noquote() << "couldn't note the hash of" << QFileInfo(standard).fileName() << "in the index";
    }
}

}  // namespace lumora
