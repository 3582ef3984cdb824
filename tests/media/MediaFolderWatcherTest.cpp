/*
 * Runs a MediaFolderWatcher over temporary folders and checks which folders its batches name and
 * when they come. The watcher's callback puts a batch with its arrival time into a mutex-guarded
 * queue, and the test takes batches out in order, waiting a bounded time. A test that changes
 * files first waits until the watcher is watching, as an earlier change could go unseen. Since a
 * batch stays queued until taken, a test takes the one for its last change before it judges the
 * next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/search/MediaFolderWatcher.h"

namespace lumora {
namespace {

using Clock = std::chrono::steady_clock;
// In seconds, as the comparison with std::chrono::duration<double> below shows.
constexpr double shortLatency = 0.3;

// The batches a watcher hands over, with when each came.
struct Batches {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::pair<QStringList, Clock::time_point>> list;
    // Runs before the batch is queued and with the mutex free, so it may call into the watcher. It
    // is read without a lock and so must be set before the watcher starts.
    std::function<void()> inside;

    // The callback keeps a bare pointer to this object, so Batches has to outlive the watcher:
    // tests declare it first, and it is then destroyed last.
    MediaFolderWatcher::OnChange callback() {
        return [this](const QStringList& folders) {
            if (inside) inside();
            std::lock_guard guard(mutex);
            list.emplace_back(folders, Clock::now());
            arrived.notify_all();
        };
    }
    // The next batch; a bounded wait, so a watcher that never calls fails rather than hangs.
    std::optional<std::pair<QStringList, Clock::time_point>> next() {
        std::unique_lock lock(mutex);
        // The predicate covers a batch that came before the wait began as well as a wake-up
        // without one.
        if (!arrived.wait_for(lock, std::chrono::seconds(20), [&] { return !list.empty(); })) return std::nullopt;
        auto b = list.front();
        list.pop_front();
        return b;
    }
};

// Append makes the file when it is missing and keeps its bytes otherwise. A failed ASSERT leaves
// this helper, not the test that called it.
void touchWatched(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append)) << path.toStdString();
    f.write("x");
}

TEST(MediaFolderWatcher, ABatchIsSortedWithoutRepeatsOrTrailingSlashes) {
    struct Case {
        QStringList in, out;
    };
    // One trailing slash is taken off, not all of them: "/a//" becomes "/a/". The root "/" keeps
    // its slash, as it would be empty without it.
    const Case cases[] = {
        {{"/a/b/", "/a/b"}, {"/a/b"}},
        {{"/z", "/a", "/m"}, {"/a", "/m", "/z"}},
        {{"/"}, {"/"}},
        {{"/a//"}, {"/a/"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.join(" ").toStdString());
        EXPECT_EQ(MediaFolderWatcher::batch(c.in), c.out);
    }
}

TEST(MediaFolderWatcher, WithoutFoldersNothingIsWatched) {
    MediaFolderWatcher watcher({}, [](const QStringList&) {}, shortLatency);
    watcher.start();
    EXPECT_FALSE(watcher.isWatching());
    watcher.stop();
    // A repeated stop has to be harmless, even when nothing was being watched.
    watcher.stop();
}

TEST(MediaFolderWatcher, ChangesInSeveralFoldersComeAsOneSortedBatchAfterTheLatency) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/media";
    ASSERT_TRUE(QDir().mkpath(root + "/b/deep"));
    ASSERT_TRUE(QDir().mkpath(root + "/a"));
    Batches batches;
    MediaFolderWatcher watcher({root}, batches.callback(), shortLatency);
    watcher.start();
    watcher.start();  // a second start watches nothing twice
    ASSERT_TRUE(watcher.waitUntilWatching(10000));
    // Taken before the first touch, so the time measured below cannot come out shorter than the
    // watcher's own wait.
    const auto changed = Clock::now();
    touchWatched(root + "/b/deep/one.png");
    touchWatched(root + "/a/two.png");
    touchWatched(root + "/a/three.png");
    const auto b = batches.next();
    ASSERT_TRUE(b);
    // Folders are named, not files: the two files touched in a give one entry.
    EXPECT_EQ(b->first, (QStringList{root + "/a", root + "/b/deep"}));
    EXPECT_GE(b->second - changed, std::chrono::duration<double>(shortLatency));

    // A folder made after the start is watched too, as is a folder renamed.
    ASSERT_TRUE(QDir().mkpath(root + "/new/inner"));
    // Takes the news of the new folders off the queue, so that the next batch is the one for
    // x.mov.
    ASSERT_TRUE(batches.next());
    touchWatched(root + "/new/inner/x.mov");
    auto after = batches.next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->first, QStringList{root + "/new/inner"});
    ASSERT_TRUE(QDir().rename(root + "/new", root + "/renamed"));
    after = batches.next();
    ASSERT_TRUE(after);
    // A rename names the parent, the old path and the new path.
    EXPECT_EQ(after->first, (QStringList{root, root + "/new", root + "/renamed"}));
    touchWatched(root + "/renamed/inner/y.mov");
    after = batches.next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->first, QStringList{root + "/renamed/inner"});
}

TEST(MediaFolderWatcher, AFolderMovedAwayWithItsParentAndBackIsNamed) {
    QTemporaryDir dir;
    const QString shows = dir.path() + "/Shows", root = shows + "/Loops";
    ASSERT_TRUE(QDir().mkpath(root + "/deep"));
    Batches batches;
    MediaFolderWatcher watcher({root}, batches.callback(), shortLatency);
    watcher.start();
    ASSERT_TRUE(watcher.waitUntilWatching(10000));
    // Other names beside the way to the folder say nothing.
    touchWatched(shows + "/notes.txt");
    touchWatched(root + "/deep/a.png");
    auto b = batches.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->first, QStringList{root + "/deep"});

    ASSERT_TRUE(QDir().rename(shows, dir.path() + "/Moved"));
    b = batches.next();
    ASSERT_TRUE(b);
    // The move happens above the watched folder, yet the batch names the watched folder itself and
    // not the parent that was renamed.
    EXPECT_EQ(b->first, QStringList{root});
    ASSERT_TRUE(QDir().rename(dir.path() + "/Moved", shows));
    b = batches.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->first, QStringList{root});
    // Watched again where it is back.
    touchWatched(root + "/deep/b.png");
    b = batches.next();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->first, QStringList{root + "/deep"});
}

TEST(MediaFolderWatcher, AFloodOfDeletionsIsOneBatch) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/media";
    ASSERT_TRUE(QDir().mkpath(root + "/many"));
    ASSERT_TRUE(QDir().mkpath(root + "/marker"));
    // Made before the watcher starts, so their creation is in no batch.
    for (int i = 0; i < 10000; ++i) touchWatched(QString("%1/many/%2.png").arg(root).arg(i));
    Batches batches;
    MediaFolderWatcher watcher({root}, batches.callback(), 0.5);
    watcher.start();
    ASSERT_TRUE(watcher.waitUntilWatching(10000));
    const auto began = Clock::now();
    std::filesystem::remove_all((root + "/many").toStdString());
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    const auto first = batches.next();
    ASSERT_TRUE(first);
    touchWatched(root + "/marker/m.png");
    // The flood comes in one batch for each latency it lasted (a loaded machine can take longer
    // than one to delete 10,000 files), never one batch per file; the marker then follows.
    QStringList seen = first->first;
    int count = 1;
    // The marker is touched after the first batch was taken, so the batch that names it closes the
    // count.
    while (!seen.contains(root + "/marker")) {
        const auto b = batches.next();
        ASSERT_TRUE(b);
        seen += b->first;
        ++count;
    }
    seen.removeDuplicates();
    seen.sort();
    EXPECT_EQ(seen, (QStringList{root, root + "/many", root + "/marker"}));
    // Worked through: a deletion of 1.2 s at a latency of 0.5 s gives int(2.4) + 3, so at most 5
    // batches.
    EXPECT_LE(count, int(took / 0.5) + 3);
}

TEST(MediaFolderWatcher, StopFromInsideTheCallbackReturnsAndEndsWatching) {
    QTemporaryDir dir;
    Batches batches;
    MediaFolderWatcher* self = nullptr;
    // A stop that waited for the running callback to end would wait for itself here. The batch is
    // queued after this returns, so next() still gets it.
    batches.inside = [&] { self->stop(); };
    MediaFolderWatcher watcher({dir.path()}, batches.callback(), 0.05);
    // The lambda had to exist before the watcher did; the pointer is set before start(), so no
    // callback finds it null.
    self = &watcher;
    watcher.start();
    ASSERT_TRUE(watcher.waitUntilWatching(10000));
    touchWatched(dir.path() + "/a.png");
    ASSERT_TRUE(batches.next());
    EXPECT_FALSE(watcher.isWatching());
    watcher.stop();
}

}  // namespace
}  // namespace lumora
