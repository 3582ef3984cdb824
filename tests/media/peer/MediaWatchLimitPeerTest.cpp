#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include "media/search/MediaFolderWatcher.h"

// Runs in a user namespace of its own whose inotify watch limit ctest sets low (see CMakeLists.txt):
// the limit is the namespace's, so the machine's watchers are untouched.
namespace lumora {
namespace {

constexpr int namespaceWatchLimit = 4;

std::mutex limitLogMutex;
QStringList limitLogLines;

void keepLimitLines(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard guard(limitLogMutex);
    if (message.contains("watch limit")) limitLogLines << message;
}

qsizetype limitLinesLogged() {
    std::lock_guard guard(limitLogMutex);
    return limitLogLines.size();
}

struct LimitBatches {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<QStringList> list;

    MediaFolderWatcher::OnChange callback() {
        return [this](const QStringList& folders) {
            std::lock_guard guard(mutex);
            list.push_back(folders);
            arrived.notify_all();
        };
    }
    // A bounded wait: a watcher that never calls fails the test rather than hangs it.
    std::optional<QStringList> next() {
        std::unique_lock lock(mutex);
        if (!arrived.wait_for(lock, std::chrono::seconds(20), [&] { return !list.empty(); })) return std::nullopt;
        QStringList b = list.front();
        list.pop_front();
        return b;
    }
};

void touchFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append)) << path.toStdString();
    f.write("x");
}

TEST(MediaWatchLimit, TheRestOfTheTreeGoesUnwatchedWithOneLogLine) {
    QFile limit("/proc/sys/user/max_inotify_watches");
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    ASSERT_EQ(limit.readAll().trimmed().toInt(), namespaceWatchLimit) << "run through unshare with the limit set, as ctest does";

    QTemporaryDir dir;
    const QString root = dir.path() + "/media";
    const QStringList folders{"a", "b", "c", "d", "e", "f"};
    for (const QString& f : folders) ASSERT_TRUE(QDir().mkpath(root + "/" + f));
    const QtMessageHandler previous = qInstallMessageHandler(keepLimitLines);
    LimitBatches batches;
    MediaFolderWatcher watcher({root}, batches.callback(), 0.3);
    watcher.start();
    ASSERT_TRUE(watcher.waitUntilWatching(20000));
    EXPECT_EQ(limitLinesLogged(), 1);

    // The root and the first three of its folders are watched; a change anywhere else is not seen.
    touchFile(root + "/top.png");
    for (const QString& f : folders) touchFile(root + "/" + f + "/x.png");
    auto batch = batches.next();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), namespaceWatchLimit) << batch->join(' ').toStdString();
    EXPECT_TRUE(batch->contains(root));
    QStringList unwatched;
    for (const QString& f : folders)
        if (!batch->contains(root + "/" + f)) unwatched << root + "/" + f;
    ASSERT_EQ(unwatched.size(), folders.size() - (namespaceWatchLimit - 1));

    // A folder made later is reported by its watched parent but cannot be watched itself, and the
    // limit is not logged again.
    ASSERT_TRUE(QDir().mkpath(root + "/new"));
    batch = batches.next();
    ASSERT_TRUE(batch);
    EXPECT_EQ(*batch, QStringList({root, root + "/new"}));
    touchFile(root + "/new/y.png");
    touchFile(unwatched.front() + "/y.png");
    touchFile(root + "/top.png");
    batch = batches.next();
    ASSERT_TRUE(batch);
    EXPECT_EQ(*batch, QStringList{root});
    EXPECT_EQ(limitLinesLogged(), 1);

    watcher.stop();
    qInstallMessageHandler(previous);
}

}  // namespace
}  // namespace lumora
