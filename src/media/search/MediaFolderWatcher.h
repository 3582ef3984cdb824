#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

namespace lumora {

// Tells which folders under the watched ones changed: one inotify watch per folder (added as
// folders appear), and one on each folder above a watched one, which names the watched folder
// when it, or a folder on its way, moves, goes or comes back; on a thread of its own, each batch handed over `latency` seconds after its
// first change, sorted and without repeats. Batches never overlap. End it from another thread
// than its own.
class MediaFolderWatcher {
public:
    using OnChange = std::function<void(const QStringList& folders)>;

    MediaFolderWatcher(QStringList folders, OnChange onChange, double latency);
    ~MediaFolderWatcher();
    MediaFolderWatcher(const MediaFolderWatcher&) = delete;
    MediaFolderWatcher& operator=(const MediaFolderWatcher&) = delete;

    const QStringList& paths() const { return roots; }
    double latency() const { return seconds; }

    // Watches from now on; a second start, or one without folders, does nothing. The thread adds
    // the watches; `waitUntilWatching` waits for that.
    void start();
    bool waitUntilWatching(int timeoutMs) const;
    // Stops watching; harmless when not watching, and allowed from inside the callback.
    void stop();
    bool isWatching() const;

    // A batch as it is handed over: one final "/" dropped (but from "/"), repeats removed, sorted.
    static QStringList batch(const QStringList& paths);

private:
    void run();
    void watchTree(const QString& folder);
    void forgetTree(const QString& folder);
    void watchAncestors();

    QStringList roots;
    OnChange onChange;
    double seconds;

    mutable std::mutex mutex;
    mutable std::condition_variable watchingChanged;
    bool watching = false;  // the first watches are in place
    std::thread thread;
    std::atomic<bool> stopping{false};
    int inotifyFD = -1;
    int wakeFD = -1;
    std::thread::id threadID;

    // The thread's own.
    std::map<int, QString> folderOf;
    // The folders above each watched one, by watch: (the name on the way down, that watched folder).
    // A folder moved away with its parent changes nothing inside it, only above it.
    std::map<int, std::vector<std::pair<QString, QString>>> aboveOf;
    bool limitLogged = false;
};

}  // namespace lumora
