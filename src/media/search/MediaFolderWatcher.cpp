/*
 * Watches whole folder trees through inotify and reports the folders that changed in timed
 * batches. A thread started by start first watches each root's tree, then the folders above the
 * roots, and then sleeps in poll until events, a due batch or a stop wakes it. Events collect in a
 * pending list that goes to the callback on that same thread. The watch tables belong to the
 * thread alone, while the mutex guards starting, stopping and the watching flag. stop raises an
 * atomic flag, wakes the poll through an eventfd and joins before the descriptors are closed.
 */
#include "media/search/MediaFolderWatcher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>

#include <cerrno>
#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMediaIndex)

namespace lumora {

namespace {

// Adding a watch with this mask replaces the mask the folder had. It holds every event of
// aboveEvents, so a folder first watched as one above a root loses none of them.
constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// Added to whatever watch the folder has already (a folder above one root may lie in another).
constexpr uint32_t aboveEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                 IN_MASK_ADD;

bool isFolder(const QString& path) {
    struct stat st {};
    return stat(path.toUtf8().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString childPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

MediaFolderWatcher::MediaFolderWatcher(QStringList folders, OnChange onChange, double latency)
    : roots(std::move(folders)), onChange(std::move(onChange)), seconds(latency) {}

MediaFolderWatcher::~MediaFolderWatcher() { stop(); }

QStringList MediaFolderWatcher::batch(const QStringList& paths) {
    std::set<QString> unique;
    for (QString p : paths) {
        if (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
        unique.insert(p);
    }
    return QStringList(unique.begin(), unique.end());
}

void MediaFolderWatcher::start() {
    std::lock_guard guard(mutex);
    if (thread.joinable() || roots.isEmpty()) return;
    inotifyFD = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wakeFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotifyFD < 0 || wakeFD < 0) {
        qCWarning(lcMediaIndex) << "couldn't watch the media folders:" << strerror(errno);
        if (inotifyFD >= 0) close(inotifyFD);
        if (wakeFD >= 0) close(wakeFD);
        inotifyFD = wakeFD = -1;
        return;
    }
    stopping = false;
    // The mutex is held until threadID is set, so a stop called from the callback, which takes the
    // same mutex, compares against the right id.
    thread = std::thread([this] { run(); });
    threadID = thread.get_id();
}

bool MediaFolderWatcher::waitUntilWatching(int timeoutMs) const {
    std::unique_lock lock(mutex);
    return watchingChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return watching; });
}

bool MediaFolderWatcher::isWatching() const {
    std::lock_guard guard(mutex);
    return thread.joinable() && !stopping;
}

void MediaFolderWatcher::stop() {
    std::unique_lock lock(mutex);
    if (!thread.joinable()) return;
    stopping = true;
    // From inside the callback: the loop ends when the callback returns, and the next stop (or
    // the end of the watcher) from another thread waits for it.
    if (std::this_thread::get_id() == threadID) return;
    // Without a pending batch the poll has no timeout, so the flag alone would not be noticed
    // until the next file event.
    const uint64_t one = 1;
    (void)!write(wakeFD, &one, sizeof one);
    // Moved out under the lock, so another stop finds nothing joinable and returns. The lock is
    // then released before the join because the thread itself takes it, in run and whenever the
    // callback calls back into the watcher.
    std::thread ending = std::move(thread);
    lock.unlock();
    ending.join();
    lock.lock();
    // Closed only after the join: until then the thread still polls and reads these descriptors.
    close(inotifyFD);
    close(wakeFD);
    inotifyFD = wakeFD = -1;
    watching = false;
}

void MediaFolderWatcher::watchTree(const QString& folder) {
    const QByteArray native = folder.toUtf8();
    const int wd = inotify_add_watch(inotifyFD, native.constData(), watchedEvents);
    if (wd < 0) {
        if (errno == ENOSPC && !limitLogged) {
            limitLogged = true;
            qCWarning(lcMediaIndex) << "the system's watch limit is reached: changes under" << folder
                                    << "and the folders after it are seen only by full index runs";
        }
        return;
    }
    // A folder seen again (a second link to it, a root inside another root) is walked once.
    if (const auto it = folderOf.find(wd); it != folderOf.end()) return;
    // The watch is in place before the folder is listed, so a subfolder made meanwhile shows up in
    // the listing, as an event, or both. When it is both, the lookup above ends the second walk.
    folderOf[wd] = folder;
    DIR* dir = opendir(native.constData());
    if (!dir) return;
    QStringList children;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems leave the entry type unset. lstat then decides and does not follow
        // links, so a link to a folder is not descended into and cannot lead the walk in circles.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = lstat((native + '/' + name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) children << childPath(folder, QString::fromUtf8(name));
    }
    // Closed before going down, so a deep tree holds one directory open at a time rather than one
    // per level.
    closedir(dir);
    for (const QString& child : children) {
        if (stopping) return;
        watchTree(child);
    }
}

void MediaFolderWatcher::forgetTree(const QString& folder) {
    // The ending slash keeps siblings apart: forgetting "/m/a" drops "/m/a/b" but leaves "/m/ab"
    // watched.
    const QString inside = childPath(folder, QString());
    for (auto it = folderOf.begin(); it != folderOf.end();) {
        if (it->second == folder || it->second.startsWith(inside)) {
            inotify_rm_watch(inotifyFD, it->first);
            it = folderOf.erase(it);
        } else {
            ++it;
        }
    }
}

void MediaFolderWatcher::watchAncestors() {
    // inotify gives one watch per folder, so a descriptor also found in folderOf still serves a
    // watched tree and must stay.
    for (const auto& entry : aboveOf)
        if (!folderOf.count(entry.first)) inotify_rm_watch(inotifyFD, entry.first);
    aboveOf.clear();
    for (const QString& root : roots) {
        QString path = root;
        if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
        // Up to "/": the folders that are gone now are passed over, the ones above them tell when
        // they are back.
        while (path.size() > 1) {
            // For the root "/a/b/c" this watches "/a/b" for the name "c", "/a" for "b" and "/" for
            // "a", each entry leading back to that root.
            const qsizetype slash = path.lastIndexOf(u'/');
            if (slash < 0) break;
            const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
            const int wd = inotify_add_watch(inotifyFD, parent.toUtf8().constData(), aboveEvents);
            if (wd >= 0) aboveOf[wd].emplace_back(path.mid(slash + 1), root);
            path = parent;
        }
    }
}

void MediaFolderWatcher::run() {
    for (const QString& root : roots) watchTree(root);
    watchAncestors();
    {
        std::lock_guard guard(mutex);
        watching = true;
    }
    watchingChanged.notify_all();

    using Clock = std::chrono::steady_clock;
    const auto latency = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
    QStringList pending;
    std::set<QString> moved;
    bool aboveStale = false;
    std::optional<Clock::time_point> due;
    alignas(inotify_event) char buffer[64 * 1024];
    while (!stopping) {
        int timeout = -1;
        // Rounded up to whole milliseconds: rounding down would wake the poll just before the
        // batch is due and spin with a timeout of 0.
        if (due) timeout = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count()));
        pollfd fds[2] = {{inotifyFD, POLLIN, 0}, {wakeFD, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout);
        if (stopping) break;
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            for (;;) {
                // The descriptor is non-blocking, so this reads until the queue is empty and then
                // fails, which ends the inner loop.
                const ssize_t n = read(inotifyFD, buffer, sizeof buffer);
                if (n <= 0) break;
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += ssize_t(sizeof(inotify_event) + e->len);
                    // The kernel dropped events, so which folders changed is unknown: all roots
                    // are reported and the watches above them are set up again.
                    if (e->mask & IN_Q_OVERFLOW) {
                        pending << roots;
                        aboveStale = true;
                        continue;
                    }
                    // One descriptor can be in both tables, when a folder above one root lies
                    // inside another, so both are looked up.
                    if (const auto above = aboveOf.find(e->wd); above != aboveOf.end()) {
                        const bool itself = e->mask & (IN_MOVE_SELF | IN_DELETE_SELF);
                        const QString name = e->len > 0 ? QString::fromUtf8(e->name) : QString();
                        for (const auto& [onTheWay, root] : above->second)
                            if (itself || name == onTheWay) moved.insert(root);
                    }
                    if (const auto it = folderOf.find(e->wd); it != folderOf.end()) {
                        const QString folder = it->second;
                        pending << folder;
                        if (e->mask & (IN_IGNORED | IN_DELETE_SELF)) {
                            // IN_IGNORED is the last event of a watch the kernel has removed, so
                            // only then does its entry go.
                            if (e->mask & IN_IGNORED) folderOf.erase(it);
                        } else if (e->len > 0 && (e->mask & IN_ISDIR)) {
                            const QString child = childPath(folder, QString::fromUtf8(e->name));
                            if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
                                // Files may have landed in the new folder before its watch
                                // existed, so the folder itself is reported as well as its parent.
                                pending << child;
                                watchTree(child);
                            } else if (e->mask & IN_MOVED_FROM) {
                                pending << child;
                                forgetTree(child);
                            }
                        }
                    }
                }
            }
            // A watched folder moved or gone, or back: its tree is watched anew where it is now
            // (the old watches follow the folders to where they went), and so is the way to it.
            for (const QString& root : moved) {
                pending << root;
                forgetTree(root);
                if (isFolder(root)) watchTree(root);
            }
            if (!moved.empty() || aboveStale) watchAncestors();
            moved.clear();
            aboveStale = false;
            // Counted from the first change and not pushed back by later ones: with a latency of 2
            // s, changes at 0 s and 1.5 s go out together at 2 s.
            if (!pending.isEmpty() && !due) due = Clock::now() + latency;
        }
        if (due && Clock::now() >= *due) {
            const QStringList folders = batch(pending);
            pending.clear();
            due.reset();
            // Called without the mutex, so the callback may call stop. Events arriving meanwhile
            // wait in the kernel's queue for the next turn of the loop.
            if (!folders.isEmpty() && onChange) onChange(folders);
        }
    }
}

}  // namespace lumora
