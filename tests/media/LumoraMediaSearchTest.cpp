#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <cstdio>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/search/LumoraMediaSearch.h"

namespace lumora {
namespace {

using mediatest::fakeSha;
using Phase = MediaIndexProgress::Phase;

// Timers that run when the test says.
class HeldTasks final : public TaskScheduler {
public:
    // Cancelling only sets a flag. The task stays in the list, and both firing and counting skip
    // it, so a test can tell a cancelled timer from one that was not asked for.
    struct Task final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        double seconds = 0;
        std::function<void()> body;
        bool cancelled = false;
    };
    // One-shot and repeating timers are recorded alike: nothing in a Task says which it was, and
    // the delay is kept only to be checked.
    StoreTaskHandle after(double seconds, std::function<void()> body) override { return add(seconds, std::move(body)); }
    StoreTaskHandle every(double seconds, std::function<void()> body) override { return add(seconds, std::move(body)); }
    // Runs the body of each uncancelled task once, on the calling thread and whatever its delay.
    // Tasks are not taken off the list, so one that is still live runs again at the next call, as
    // a repeating timer would.
    void fire() {
        for (const auto& t : tasks)
            if (!t->cancelled) t->body();
    }
    int live() const {
        return int(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t->cancelled; }));
    }
    std::vector<std::shared_ptr<Task>> tasks;

private:
    // The list holds its own reference beside the handle given back, so a task's delay and
    // cancelled flag can still be read after the service has let go of it.
    StoreTaskHandle add(double seconds, std::function<void()> body) {
        auto t = std::make_shared<Task>();
        t->seconds = seconds;
        t->body = std::move(body);
        tasks.push_back(t);
        return t;
    }
};

// A folder list that counts its saves.
class CountingFolders final : public MediaFolderSettingsStore {
public:
    // The counter is borrowed and has to outlive this object; with a null pointer saves are kept
    // but not counted.
    explicit CountingFolders(std::vector<MediaFolder> folders = {}, int* saves = nullptr) : held{std::move(folders)}, saves(saves) {}
    MediaFolderSettings load() override { return held; }
    // Keeps the whole settings as written, so the next load, or a test looking at the held value,
    // sees what a restart would read back.
    void save(const MediaFolderSettings& s) override {
        held = s;
        if (saves) ++*saves;
    }
    MediaFolderSettings held;
    int* saves;
};

// The colour decides the bytes, and items are keyed by the hash of their bytes, so a test that
// wants two items needs two colours. A failed assertion here leaves only this helper; the calling
// test goes on.
void addPicture(const QString& path, QColor colour = Qt::red) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// Member order matters. The temporary folder, the queue, the timers and the save counter are
// declared before the service, so they are destroyed after it; the service reaches each of them
// through a path, a callback or a pointer.
struct Harness {
    QTemporaryDir dir;
    QString media = dir.path() + "/Media";
    mediatest::MainQueue main;
    HeldTasks tasks;
    int saves = 0;
    std::unique_ptr<LumoraMediaSearch> search;
    int runsStarted = 0;
    LumoraMediaSearch::Status lastStatus;
    std::optional<qint64> freeBytes;  // what the index's disk has free, as the service is told

    // Borrowed view of the folder store handed to the service, so that a test can see what was
    // saved and not only what the service holds in memory. Use it only while the service lives.
    CountingFolders* stored = nullptr;

    explicit Harness(std::vector<MediaFolder> folders = {}, bool watches = false, std::optional<QString> indexFolder = std::nullopt,
                     std::optional<QString> desktop = std::nullopt, std::shared_ptr<MediaFileOpener> opener = nullptr,
                     decltype(MediaSearchEnvironment::checkVolumes) checkVolumes = {}, bool opensAside = false) {
        QDir().mkpath(media);
        MediaSearchEnvironment env;
        env.toMain = main.poster();
        env.tasks = &tasks;
        env.watcherLatency = 0.2;
        env.opener = std::move(opener);
        // The value is read at each call and not copied here, so a test changes the free space by
        // assigning the member between two steps. An empty value means that the free space is not
        // known.
        env.freeSpace = [this](const QString&) { return freeBytes; };
        env.checkVolumes = std::move(checkVolumes);
        env.opensAside = opensAside;
        auto list = std::make_unique<CountingFolders>(std::move(folders), &saves);
        // Has to be taken before the list is moved into the service below; after the move the
        // local pointer is null.
        stored = list.get();
        search = std::make_unique<LumoraMediaSearch>(indexFolder.value_or(dir.path() + "/MediaIndex"), std::move(list),
                                                     std::make_shared<NoMediaEmbedder>(), nullptr, watches, desktop, env);
        // A run starts where the status turns to its first line from any other.
        QObject::connect(search.get(), &LumoraMediaSearch::changed, [this](LumoraMediaSearch::Field f) {
            if (f != LumoraMediaSearch::Field::status) return;
            const auto& now = search->status();
            const bool first = now.indexing && now.line == "Looking through the media folders…";
            // Counts the change into the first line, not each signal. The same line sent twice
            // counts once, while a queued run that follows straight on another counts again,
            // because the line before it was a different one. What happened during the service's
            // construction is not seen, as the connection is made afterwards.
            if (first && !(lastStatus.indexing && lastStatus.line == now.line)) ++runsStarted;
            lastStatus = now;
        });
    }
    // Pumps the queue until no run is going on. A run that starts straight from the end of another
    // is waited for too, since the service does not stop running in between. Callers assert the
    // result, because the checks after it mean nothing if the wait gave up.
    bool idle() { return main.runUntil([&] { return !search->running(); }); }
    // Points into the default index folder. Tests that pass an index folder of their own have to
    // build the path themselves.
    QString db() const { return dir.path() + "/MediaIndex/MediaIndex.sqlite"; }
};

// The display name is the last part of the path, so "/nowhere/Loops" shows as "Loops" in status
// lines. The path does not have to exist.
MediaFolder folderAt(const QString& id, const QString& path) { return {id, path, QFileInfo(path).fileName()}; }

// Calls the end-of-run step directly, so the wording is checked without a scan and with any mix of
// failures and unreachable folders.
TEST(LumoraMediaSearch, IdleLinesSayWhatIsIndexedWhatIsAwayAndWhatFailed) {
    Harness empty;
    EXPECT_EQ(empty.search->status().line, "No media folders yet. Add the folders where your backgrounds and loops live.");
    EXPECT_EQ(empty.search->itemCount(), 0);

    // Twelve items of the show's own library, no folders.
    MediaIndexStore& store = empty.search->indexer()->store();
    for (int i = 0; i < 12; ++i) {
        MediaIndexStore::ItemRecord r;
        r.sha = QString("%1").arg(i, 64, 10, QChar('0'));
        store.saveDescription(r, {MediaPath{QString("/show/%1.png").arg(i), "library", std::nullopt, {}, {}}});
    }
    // The items were written to the store behind the service's back. Ending a run, here one with
    // no report, makes it count them and write its idle line anew.
    empty.search->finishRun(std::nullopt, {});
    EXPECT_EQ(empty.search->itemCount(), 12);
    EXPECT_EQ(empty.search->status().line, "No media folders yet: only the show's own library is searched. 12 items indexed.");

    Harness one({folderAt("folder-1", "/nowhere/Loops"), folderAt("folder-2", "/nowhere/Worship")});
    MediaIndexStore::ItemRecord r;
    r.sha = fakeSha('a');
    // Neither folder exists on disk, yet the line below does not say so: what is away comes from
    // the volumes passed to the end of the run, and here that set is empty.
    one.search->indexer()->store().saveDescription(r, {MediaPath{"/nowhere/Loops/a.png", "folder-1", std::nullopt, {}, {}}});
    one.search->finishRun(std::nullopt, {});
    EXPECT_EQ(one.search->status().line, "1 item indexed.");

    struct Case {
        int failures;
        std::set<QString> away;
        QString line;
    };
    // The order is fixed: the count, then the folders out of reach, then the unreadable files,
    // with singular and plural told apart. In the last case "folder-9" is not in the folder list,
    // so it has no name to show and only Worship is mentioned.
    const Case cases[] = {
        {1, {}, "1 item indexed. 1 file couldn't be read."},
        {3, {}, "1 item indexed. 3 files couldn't be read."},
        {0, {"folder-2", "folder-1"}, "1 item indexed. Not reachable now: Loops, Worship. What was found there is kept."},
        {2, {"folder-2", "folder-9"}, "1 item indexed. Not reachable now: Worship. What was found there is kept. 2 files couldn't be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        MediaIndexReport report;
        for (int i = 0; i < c.failures; ++i) report.failures.push_back({QString("/f%1").arg(i), "unreadable"});
        one.search->finishRun(report, {c.away, {}});
        EXPECT_EQ(one.search->status(), (LumoraMediaSearch::Status{false, c.line, std::nullopt}));
        EXPECT_EQ(one.search->lastReport(), report);
    }
    // A run that failed keeps the last report, and its line.
    one.search->finishRun(std::nullopt, {});
    // The two failures come from the last case above. The folders out of reach were passed as
    // empty this time, so that sentence is gone while the failure count stays.
    EXPECT_EQ(one.search->status().line, "1 item indexed. 2 files couldn't be read.");
}

// Refuses to open the files whose names say so, as a file the console may not read.
class RefusingOpener final : public MediaFileOpener {
public:
    std::unique_ptr<MediaByteSource> open(const QString& path) override {
        // Only the file's own name is looked at, so renaming a file is enough to make it readable
        // with its bytes unchanged. The next test relies on this.
        if (QFileInfo(path).fileName().startsWith("refused")) return nullptr;
        return systemMediaFileOpener()->open(path);
    }
};

// Keeps apart two numbers: the failures of the last run, found in its report, and the unreadable
// files the index knows of in all folders, which the status line shows.
TEST(LumoraMediaSearch, TheUnreadableCountIsWhatTheIndexHoldsNotOnlyTheLastRuns) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/A", b = dir.path() + "/B";
    Harness h({folderAt("folder-a", a), folderAt("folder-b", b)}, false, std::nullopt, std::nullopt, std::make_shared<RefusingOpener>());
    for (const QString& f : {a, b}) {
        QDir().mkpath(f);
        addPicture(f + "/fine.png", f == a ? Qt::red : Qt::blue);
        addPicture(f + "/refused.png", Qt::green);
        // The text holds the folder's path, so the two broken files have different bytes and count
        // as two items.
        ASSERT_TRUE(mediatest::writeFile(f + "/broken.png", "no picture in " + f.toUtf8()));
    }
    h.search->reindex();
    ASSERT_TRUE(h.idle());
    // Items are the red, the blue and the two broken files, which can be hashed though they hold
    // no picture. The unreadable ones are the two broken and the two refused files, so a broken
    // file counts on both sides, while a refused one has no hash and is no item.
    EXPECT_EQ(h.search->status().line, "4 items indexed. 4 files couldn't be read.");
    // A run of one folder: the other folder's files are as unreadable as before.
    h.search->reindex(QStringList{a});
    ASSERT_TRUE(h.idle());
    // The folder has two unreadable files but this run reports one failure, so a line made from
    // the report alone would say 1 where the index knows of 4.
    EXPECT_EQ(h.search->lastReport()->failures.size(), 1u);
    EXPECT_EQ(h.search->status().line, "4 items indexed. 4 files couldn't be read.");
    // Once a folder's file reads, it is no longer counted.
    QFile::rename(a + "/refused.png", a + "/taken.png");
    h.search->reindex(QStringList{a});
    ASSERT_TRUE(h.idle());
    // The green picture of the first folder can now be opened: one item more, 5, and one
    // unreadable file fewer, 3. Left are the broken file there and both files of the other folder.
    EXPECT_EQ(h.search->status().line, "5 items indexed. 3 files couldn't be read.");
}

// Two kinds of failed run are compared. After a full disk a timer watches the free space and
// starts the run itself; after any other database error nothing is waited for, and the missed work
// is made good with the next request.
TEST(LumoraMediaSearch, ARunThatCouldNotWriteSaysSoAndEveryFolderIsReadAgainWhenSpaceComesBack) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/A", b = dir.path() + "/B";
    QDir().mkpath(a);
    QDir().mkpath(b);
    addPicture(a + "/red.png", Qt::red);
    addPicture(b + "/blue.png", Qt::blue);
    Harness h({folderAt("folder-a", a), folderAt("folder-b", b)});
    // Set before the failed run is reported, so 1000 bytes is what the service finds free when it
    // begins to wait.
    h.freeBytes = 1000;
    h.search->finishRun(std::nullopt, {}, MediaIndexError::unwritable("No space left on device"));
    EXPECT_EQ(h.search->status().line, "The media index couldn't be written: No space left on device. 0 items indexed.");
    // The problem is the first sentence alone, without its full stop and without the item count
    // that the status line adds.
    EXPECT_EQ(h.search->problem(), "The media index couldn't be written: No space left on device");
    EXPECT_TRUE(h.search->waitsForSpace());
    EXPECT_TRUE(h.search->owesEverything());
    ASSERT_EQ(h.tasks.live(), 1);
    EXPECT_EQ(h.tasks.tasks.back()->seconds, LumoraMediaSearch::spaceCheckInterval);

    // A few bytes freed are not yet room: nothing runs.
    h.freeBytes = 1000 + 4096;
    h.tasks.fire();
    EXPECT_FALSE(h.search->running());
    // Room again: every folder is read, and the check ends.
    h.freeBytes = 1000 + 2 * LumoraMediaSearch::spaceToRetry;
    h.tasks.fire();
    EXPECT_TRUE(h.search->running());
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.search->itemCount(), 2);
    EXPECT_EQ(h.search->status().line, "2 items indexed.");
    EXPECT_FALSE(h.search->problem());
    EXPECT_FALSE(h.search->waitsForSpace());
    EXPECT_FALSE(h.search->owesEverything());
    // The space check was cancelled, not merely ignored: a timer left live would still be counted
    // here.
    EXPECT_EQ(h.tasks.live(), 0);

    // After a run that failed, the next change in one folder is followed by a run of every folder.
    h.search->finishRun(std::nullopt, {}, MediaIndexError::database("disk I/O error"));
    EXPECT_EQ(h.search->status().line, "The media index couldn't be read or written: disk I/O error. 2 items indexed.");
    EXPECT_FALSE(h.search->waitsForSpace()) << "only a full disk is waited for";
    addPicture(a + "/green.png", Qt::green);
    addPicture(b + "/white.png", Qt::white);
    // Only the first folder is asked for. The picture added to the second one can get in only by
    // way of the run still owed to every folder.
    h.search->reindex(QStringList{a});
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.search->itemCount(), 4);
    // One run when the space came back, one for the folder asked for, and one over everything. The
    // failed runs were reported by hand and started nothing, so they do not count.
    EXPECT_EQ(h.runsStarted, 3);
    EXPECT_FALSE(h.search->owesEverything());
}

TEST(LumoraMediaSearch, ADamagedIndexIsMadeAgainAndTheLineSaysSo) {
    // Opened at construction, or on a thread of its own while the window comes up.
    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside ? "opened aside" : "opened at once");
        QTemporaryDir dir;
        const QString index = dir.path() + "/MediaIndex", loops = dir.path() + "/Loops";
        {
            // The inner block closes this store before its file is overwritten, so the damage is
            // done to a finished file that nobody has open.
            MediaIndexStore store(index, true);
            for (int i = 0; i < 300; ++i) {
                MediaIndexStore::ItemRecord r;
                r.sha = QString("%1").arg(i, 64, 10, QChar('0'));
                store.saveDescription(r, {MediaPath{QString("/old/Loops/the picture numbered %1.png").arg(i), "folder-1", std::nullopt, {}, {}}});
            }
        }
        ASSERT_TRUE(mediatest::scribble(index + "/MediaIndex.sqlite", 5 * 4096, 20 * 4096));
        QDir().mkpath(loops);
        addPicture(loops + "/red.png", Qt::red);
        addPicture(loops + "/blue.png", Qt::blue);
        const QString note = "The media index was damaged: it was put aside and made again from the folders.";

        Harness h({folderAt("folder-1", loops)}, false, index, std::nullopt, nullptr, {}, aside);
        if (aside) {
            EXPECT_EQ(h.search->status().line, "Opening the media index…");
            // Until the queue has been pumped the service is still opening, and an open error or
            // an item count would not yet mean anything.
            ASSERT_TRUE(h.main.runUntil([&] { return !h.search->opening(); }));
        }
        ASSERT_FALSE(h.search->openError());
        // The 300 old items are gone, and the pictures in the folder are not read before the
        // service is started.
        EXPECT_EQ(h.search->status().line, note + " 0 items indexed.");
        h.search->start();
        ASSERT_TRUE(h.idle());
        EXPECT_EQ(h.search->status().line, note + " 2 items indexed.");
        h.search->reindex();
        ASSERT_TRUE(h.idle());
        // The note about the damage lasts through the first run, which fills the new index, and is
        // dropped by the run after it.
        EXPECT_EQ(h.search->status().line, "2 items indexed.");
        // The old file is kept beside the new one under another name, not deleted.
        EXPECT_TRUE(QFile::exists(index + "/MediaIndex.sqlite.unreadable"));
    }
}

// The index opened off the main thread: whatever is asked before it is in waits for it, and
// then happens as it would have.
TEST(LumoraMediaSearch, WhatIsAskedWhileTheIndexOpensWaitsForIt) {
    QTemporaryDir dir;
    const QString index = dir.path() + "/MediaIndex", loops = dir.path() + "/Loops", old = dir.path() + "/Old";
    QDir().mkpath(loops);
    addPicture(loops + "/red.png", Qt::red);
    // One item belongs to the show's library, the other to a folder that is removed below while
    // the index is still opening. Neither file exists on disk.
    MediaIndexStore::ItemRecord kept, gone;
    kept.sha = fakeSha('k');
    gone.sha = fakeSha('g');
    {
        MediaIndexStore store(index, true);
        store.saveDescription(kept, {MediaPath{dir.path() + "/kept.png", "library", std::nullopt, {}, {}}});
        store.saveDescription(gone, {MediaPath{old + "/gone.png", "folder-old", std::nullopt, {}, {}}});
    }
    Harness h({folderAt("folder-old", old)}, false, index, std::nullopt, nullptr, {}, true);
    EXPECT_TRUE(h.search->opening());
    EXPECT_EQ(h.search->indexer(), nullptr);
    EXPECT_EQ(h.search->status(), (LumoraMediaSearch::Status{true, "Opening the media index…", std::nullopt}));
    // Not a problem, and not an empty index either.
    EXPECT_EQ(h.search->problem(), std::nullopt);

    h.search->start();
    h.search->removeFolder("folder-old");
    h.search->addFolders({loops});
    EXPECT_FALSE(h.search->running());
    EXPECT_EQ(h.search->status().line, "Opening the media index…");
    // Two layers: the outer optional says whether the callback has run at all, the inner one
    // whether the item was found. With a single one, "not answered yet" and "not found" would look
    // the same.
    std::optional<std::optional<IndexedMedia>> looked;
    h.search->item(dir.path() + "/kept.png", [&](std::optional<IndexedMedia> found) { looked = found; });
    // The size of 10 is what the SQL below finds the row by.
    h.search->rememberHash(dir.path() + "/new.png", 10, 1000, fakeSha('n'));
    EXPECT_FALSE(looked.has_value());

    // In: the lookup is answered from it, the removed folder's item is tidied away, the hash is
    // noted, and one run reads everything.
    ASSERT_TRUE(h.main.runUntil([&] { return looked.has_value(); }));
    ASSERT_TRUE(looked->has_value());
    EXPECT_EQ((*looked)->sha256, kept.sha);
    // Checked as soon as the lookup is answered, before the run has been waited for: the removed
    // folder's item is tidied away by the opening itself and does not need a run.
    EXPECT_FALSE(h.search->indexer()->store().item(gone.sha).has_value());
    EXPECT_EQ(mediatest::sqliteAnswer(index + "/MediaIndex.sqlite", "SELECT sha256 FROM hash_cache WHERE size = 10"),
              fakeSha('n'));
    ASSERT_TRUE(h.idle());
    // Starting, removing a folder and adding one would each ask for a run; put off together, they
    // make a single one.
    EXPECT_EQ(h.runsStarted, 1);
    // Two items were stored. One went with its folder, the red picture came in, and the library
    // item went with the run because its file is not on disk: 2 - 1 + 1 - 1 = 1.
    EXPECT_EQ(h.search->itemCount(), 1);
    EXPECT_EQ(h.search->status().line, "1 item indexed.");
    h.search->stop();
}

// An index that does not open off the main thread says so as one opened at once does, and
// nothing asked meanwhile is reported as done.
TEST(LumoraMediaSearch, AnIndexThatCannotBeOpenedAsideSaysSoAndRunsNothing) {
    QTemporaryDir dir;
    // A folder stands where the database file should be, so SQLite cannot open it, whatever rights
    // the test runs with.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/MediaIndex/MediaIndex.sqlite"));
    Harness h({}, false, dir.path() + "/MediaIndex", std::nullopt, nullptr, {}, true);
    h.search->start();
    h.search->addFolders({h.media});
    std::optional<std::optional<IndexedMedia>> looked;
    h.search->item(h.media + "/a.png", [&](std::optional<IndexedMedia> found) { looked = found; });
    ASSERT_TRUE(h.main.runUntil([&] { return looked.has_value(); }));
    // The waiting lookup is answered with "not found" and not left without an answer, so a caller
    // does not hang on an index that will not come.
    EXPECT_FALSE(looked->has_value());
    EXPECT_FALSE(h.search->opening());
    EXPECT_EQ(h.search->status(), (LumoraMediaSearch::Status{false, "The media index couldn't be opened: unable to open database file", std::nullopt}));
    EXPECT_EQ(h.search->problem(), h.search->status().line);
    EXPECT_FALSE(h.search->running());
    EXPECT_EQ(h.runsStarted, 0);
    // The folder list lives in the settings and not in the index, so adding a folder holds even
    // here.
    EXPECT_EQ(h.search->folders().size(), 1u);
}

// Closed at quit while it is still opening: the opening is waited for, nothing runs, and a
// lookup still waiting is answered "not found".
TEST(LumoraMediaSearch, ClosingWhileTheIndexOpensWaitsForItAndStartsNothing) {
    Harness h({}, false, std::nullopt, std::nullopt, nullptr, {}, true);
    h.search->start();
    std::optional<std::optional<IndexedMedia>> looked;
    h.search->item(h.media + "/a.png", [&](std::optional<IndexedMedia> found) { looked = found; });
    // Blocks until the opening thread is done, so right after it the service is no longer opening.
    // The waiting lookup is answered through the queue, which is why the queue still has to be
    // pumped.
    h.search->closeIndex();
    EXPECT_FALSE(h.search->opening());
    EXPECT_EQ(h.search->indexer(), nullptr);
    ASSERT_TRUE(h.main.runUntil([&] { return looked.has_value(); }));
    EXPECT_FALSE(looked->has_value());
    // What the opening thread sent back (posted before it was waited for) is dropped.
    ASSERT_TRUE(h.main.runUntil([&] {
        // The queue's list is shared with other threads that post to it, so it is read under its
        // lock.
        std::lock_guard guard(h.main.mutex);
        return h.main.work.empty();
    }));
    EXPECT_EQ(h.search->indexer(), nullptr);
    EXPECT_EQ(h.runsStarted, 0);
    EXPECT_TRUE(QDir(h.dir.path() + "/MediaIndex").removeRecursively());
}

TEST(LumoraMediaSearch, TheItemCountIsGroupedByTheLocale) {
    // A default-made locale is a copy of the current default. It is kept so that the process-wide
    // setting can be put back for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Harness h({folderAt("folder-1", "/nowhere/Loops")});
    MediaIndexStore& store = h.search->indexer()->store();
    for (int i = 0; i < 1234; ++i) {
        MediaIndexStore::ItemRecord r;
        r.sha = QString("%1").arg(i, 64, 10, QChar('0'));
        // Items saved without any path count as well; the number of items does not depend on where
        // they were found.
        store.saveDescription(r, {});
    }
    h.search->finishRun(std::nullopt, {});
    // The line is written when the run ends, so the German setting is needed only up to here. The
    // text checked below already holds its "1.234".
    QLocale::setDefault(before);
    EXPECT_EQ(h.search->status().line, "1.234 items indexed.");
}

// A real run is started so that progress is accepted, then progress is passed in by hand to check
// the words and the fraction for each phase.
TEST(LumoraMediaSearch, ProgressLinesByPhaseWhileARunIsGoingOn) {
    Harness h;
    h.search->reindex();
    ASSERT_TRUE(h.search->running());
    EXPECT_EQ(h.search->status(), (LumoraMediaSearch::Status{true, "Looking through the media folders…", std::nullopt}));
    struct Case {
        MediaIndexProgress progress;
        LumoraMediaSearch::Status status;
    };
    // The fraction is done over total: 3 of 10 gives 0.3, and 1 of 4 gives 0.25. A total of 0
    // gives no fraction and no count, so nothing is divided by zero. Tidying shows a fraction but
    // no numbers in its text, and scanning shows neither.
    const Case cases[] = {
        {{Phase::reading, 0, 0, std::nullopt}, {true, "Reading new files", std::nullopt}},
        {{Phase::reading, 3, 10, std::nullopt}, {true, "Reading new files: 3 of 10", 0.3}},
        {{Phase::describing, 1, 4, std::nullopt}, {true, "Describing new pictures and videos: 1 of 4", 0.25}},
        {{Phase::embedding, 2, 2, std::nullopt}, {true, "Taking in their words: 2 of 2", 1.0}},
        {{Phase::tidying, 0, 1, std::nullopt}, {true, "Tidying up…", 0.0}},
        {{Phase::scanning, 0, 0, std::nullopt}, {true, "Looking through the media folders…", std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.line.toStdString());
        // The queue is not pumped inside this loop, so nothing the real run posts can change the
        // line between this call and the check.
        h.search->progressLine(c.progress);
        EXPECT_EQ(h.search->status(), c.status);
    }
    const auto before = h.search->status();
    // The finished phase leaves the line as it is; the idle line is written by the end of the run,
    // which knows the counts and failures.
    h.search->progressLine({Phase::finished, 1, 1, std::nullopt});
    EXPECT_EQ(h.search->status(), before);
    ASSERT_TRUE(h.idle());
    const auto idle = h.search->status();
    EXPECT_FALSE(idle.indexing);
    // Progress that comes in after the run is over has no effect. Otherwise a late report would
    // leave the line saying "Reading new files" with nothing running.
    h.search->progressLine({Phase::reading, 3, 10, std::nullopt});
    EXPECT_EQ(h.search->status(), idle);
}

// While a run is going on, requests are merged into one waiting request. Folders add up, with
// their paths put into standard form ("/m/B/" becomes "/m/B"), and a request for everything
// replaces the folder list, after which single folders add nothing.
TEST(LumoraMediaSearch, RequestsDuringARunFoldIntoOne) {
    Harness h;
    using Q = LumoraMediaSearch::Queued;
    h.search->reindex();
    ASSERT_TRUE(h.search->running());
    h.search->reindex(QStringList{"/m/A"});
    EXPECT_EQ(h.search->queued(), (Q{false, {"/m/A"}}));
    h.search->reindex(QStringList{"/m/B/"});
    EXPECT_EQ(h.search->queued(), (Q{false, {"/m/A", "/m/B"}}));
    h.search->reindex();
    EXPECT_EQ(h.search->queued(), (Q{true, {}}));
    h.search->reindex(QStringList{"/m/C"});
    EXPECT_EQ(h.search->queued(), (Q{true, {}}));
    // The waiting request is taken up at the moment the first run ends, so its disappearance marks
    // the change from one run to the next.
    ASSERT_TRUE(h.main.runUntil([&] { return !h.search->queued(); }));
    EXPECT_TRUE(h.search->running());  // the queued run started straight away
    EXPECT_EQ(h.runsStarted, 2);
    // The revision goes up once for each finished run: 1 here, with the second run under way, and
    // 2 when that has ended.
    EXPECT_EQ(h.search->revision(), 1);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.search->revision(), 2);
    EXPECT_EQ(h.runsStarted, 2);
}

TEST(LumoraMediaSearch, StopDropsTheWaitingRequestAndARunEndingAfterItStartsNothing) {
    Harness h;
    h.search->start();
    ASSERT_TRUE(h.search->running());
    h.search->reindex(QStringList{"/m/A"});
    ASSERT_TRUE(h.search->queued());
    // Only the waiting request is dropped. The current run still comes to its end on the queue and
    // leaves a report, so it has to be waited for after stopping.
    h.search->stop();
    EXPECT_FALSE(h.search->queued());
    ASSERT_TRUE(h.idle());
    EXPECT_TRUE(h.search->lastReport());
    EXPECT_EQ(h.runsStarted, 1);
    EXPECT_FALSE(h.search->status().indexing);
    // Nor does a request that comes in after quit began.
    h.search->reindex();
    EXPECT_FALSE(h.search->running());
}

TEST(LumoraMediaSearch, AFolderIsAddedOnceHoweverItIsWritten) {
    Harness h;
    const QString loops = h.media + "/Loops";
    QDir().mkpath(loops);
    // Three spellings of one folder in one call: one entry, one save and one run. The folder "x"
    // does not exist, so the path has to be tidied as text; asking the disk to resolve it would
    // fail.
    h.search->addFolders({loops, loops + "/", h.media + "/x/../Loops"});
    ASSERT_EQ(h.search->folders().size(), 1u);
    EXPECT_EQ(h.search->folders()[0].path, loops);
    EXPECT_EQ(h.search->folders()[0].name, "Loops");
    EXPECT_TRUE(h.search->folders()[0].id.startsWith("folder-"));
    EXPECT_EQ(h.saves, 1);
    EXPECT_EQ(h.runsStarted, 1);
    ASSERT_TRUE(h.idle());
    // Nothing new is in this list, so nothing is saved and no run starts, which is why the service
    // is not running right after the call.
    h.search->addFolders({loops + "/./", h.media + "/Loops/sub/.."});
    EXPECT_EQ(h.search->folders().size(), 1u);
    EXPECT_EQ(h.saves, 1);
    EXPECT_EQ(h.runsStarted, 1);
    EXPECT_FALSE(h.search->running());
}

TEST(LumoraMediaSearch, RemovingAFolderForgetsItsItems) {
    Harness h;
    const QString loops = h.media + "/Loops";
    QDir().mkpath(loops);
    addPicture(loops + "/red.png");
    h.search->addFolders({loops});
    ASSERT_TRUE(h.idle());
    ASSERT_EQ(h.search->itemCount(), 1);
    const qint64 revision = h.search->revision();
    // An unknown id is ignored entirely: no save, no new revision and no error.
    h.search->removeFolder("folder-unknown");
    EXPECT_EQ(h.search->revision(), revision);
    EXPECT_EQ(h.saves, 1);
    // Removal takes effect within the call. The checks below follow without pumping the queue, and
    // the index file itself no longer holds the item.
    h.search->removeFolder(h.search->folders()[0].id);
    EXPECT_TRUE(h.search->folders().empty());
    EXPECT_EQ(h.saves, 2);
    EXPECT_EQ(h.search->itemCount(), 0);
    EXPECT_EQ(h.search->revision(), revision + 1);
    EXPECT_EQ(h.search->status().line, "No media folders yet. Add the folders where your backgrounds and loops live.");
    EXPECT_EQ(mediatest::sqliteAnswer(h.db(), "SELECT count(*) FROM items"), "0");
}

TEST(LumoraMediaSearch, AnIndexThatCannotBeOpenedLeavesFoldersWorkingAndRunsOff) {
    QTemporaryDir dir;
    // A plain file stands where the index's parent folder should be, so the folders of the index
    // cannot be made. The second harness below fails one step later, at the database file.
    const QString blocker = dir.path() + "/file";
    ASSERT_TRUE(mediatest::writeFile(blocker, "not a folder"));
    Harness h({}, true, blocker + "/MediaIndex");
    ASSERT_TRUE(h.search->openError());
    // SQLite's words or the folder's after the prefix, once.
    EXPECT_EQ(h.search->status().line, "The media index couldn't be opened: can't create " + blocker + "/MediaIndex/Thumbnails");
    EXPECT_EQ(h.search->problem(), h.search->status().line);
    QTemporaryDir folderInTheWay;
    ASSERT_TRUE(QDir().mkpath(folderInTheWay.path() + "/MediaIndex/MediaIndex.sqlite"));
    Harness blocked({}, false, folderInTheWay.path() + "/MediaIndex");
    EXPECT_EQ(blocked.search->status().line, "The media index couldn't be opened: unable to open database file");
    EXPECT_EQ(blocked.search->problem(), blocked.search->status().line);
    EXPECT_EQ(h.search->indexer(), nullptr);
    h.search->addFolders({h.media});
    EXPECT_EQ(h.search->folders().size(), 1u);
    EXPECT_EQ(h.saves, 1);
    h.search->start();
    // Watching and the network timer are set up even though no index is open; only runs are held
    // back.
    EXPECT_TRUE(h.search->hasWatcher());
    EXPECT_TRUE(h.search->watchesMounts());
    EXPECT_TRUE(h.search->hasNetworkLoop());
    EXPECT_FALSE(h.search->running());
    h.search->reindex(QStringList{h.media});
    EXPECT_FALSE(h.search->running());
    EXPECT_EQ(h.search->itemCount(), 0);
    EXPECT_TRUE(h.search->similar(fakeSha('a'), {}, 10).empty());
    // The answer comes through the queue here too, so a caller can count on its callback although
    // there is no index to ask.
    bool answered = false;
    h.search->item(h.media, [&](std::optional<IndexedMedia> found) {
        answered = true;
        EXPECT_FALSE(found);
    });
    EXPECT_TRUE(h.main.runUntil([&] { return answered; }));
    h.search->stop();
}

TEST(LumoraMediaSearch, TheShowsFolderIsIndexedAndRebuildsSourcesOnlyWhenItMoves) {
    Harness h({folderAt("folder-1", "/nowhere/a")});
    const QString show = h.media + "/ShowMedia";
    QDir().mkpath(show);
    addPicture(show + "/" + fakeSha('1') + ".png");
    MediaItem item;
    item.sha256 = fakeSha('1');
    item.name = "Sunrise";
    item.fileName = fakeSha('1') + ".png";
    h.search->setLibraryFolder(show, {item});
    // The folder from the list comes first and the show's library after it. The folder is a source
    // even though it is not on disk.
    ASSERT_EQ(h.search->indexer()->sources().size(), 2u);
    EXPECT_EQ(h.search->indexer()->sources()[1]->id(), "library");
    const auto sourcesBefore = h.search->indexer()->sources();
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.search->itemCount(), 1);
    EXPECT_EQ(mediatest::sqliteAnswer(h.db(), "SELECT name FROM items"), "Sunrise");
    // Same folder, same items: the source objects are kept, which the comparison of the source
    // lists shows, but a run is still started, as files in the folder may have changed.
    h.search->setLibraryFolder(show, {item});
    EXPECT_EQ(h.search->indexer()->sources(), sourcesBefore);
    EXPECT_TRUE(h.search->running());
    ASSERT_TRUE(h.idle());
    h.search->setLibraryFolder(h.media, {});
    EXPECT_NE(h.search->indexer()->sources(), sourcesBefore);
    ASSERT_TRUE(h.idle());
}

TEST(LumoraMediaSearch, StartingTwiceSetsUpOnceAndTheNetworkLoopAsksForShares) {
    Harness h({folderAt("folder-1", "/nowhere/a"), folderAt("folder-2", "/nowhere/b")}, true);
    h.search->start();
    h.search->start();
    // The second start adds no timer and no run: a live count of 2 would mean that the set-up was
    // done twice.
    EXPECT_EQ(h.tasks.live(), 1);
    EXPECT_EQ(h.tasks.tasks.front()->seconds, 600);
    EXPECT_EQ(h.runsStarted, 1);
    ASSERT_TRUE(h.idle());
    // Neither folder is there; the loop asks for nothing while no folder is on a share.
    EXPECT_EQ(h.search->away(), (std::set<QString>{"folder-1", "folder-2"}));
    h.tasks.fire();
    EXPECT_FALSE(h.search->running());
    // The first set holds the folders out of reach, the second those on a network share. Now one
    // folder is on a share, and the timer has something to ask for.
    h.search->finishRun(std::nullopt, {{}, {"folder-2"}});
    h.tasks.fire();
    EXPECT_TRUE(h.search->running());
    h.search->reindex(QStringList{"/x"});
    // With a run going on, the timer's request joins the waiting one: only the folder on the share
    // is added, not the other folder in the list.
    h.tasks.fire();
    EXPECT_EQ(h.search->queued(), (LumoraMediaSearch::Queued{false, {"/nowhere/b", "/x"}}));
    h.search->stop();
    EXPECT_EQ(h.tasks.live(), 0);
    EXPECT_FALSE(h.search->hasWatcher());
    ASSERT_TRUE(h.idle());
}

TEST(LumoraMediaSearch, LocalityFollowsTheFirstReachablePath) {
    Harness h;
    // "both" is on a share and out of reach at once; "library" and "home" are in neither set and
    // so count as local.
    h.search->finishRun(std::nullopt, {{"away", "both"}, {"share", "both"}});
    ASSERT_TRUE(h.idle());
    const auto at = [](QStringList sources) {
        IndexedMedia item;
        for (const QString& s : sources) item.paths.push_back({"/p/" + s, s, std::nullopt, {}, {}});
        return item;
    };
    struct Case {
        QStringList sources;
        MediaLocality locality;
    };
    // A path whose source is out of reach does not count, wherever it stands in the list: "away,
    // share" is remote and "away, home" is local. With no path left, or none to begin with, the
    // item is away. Being on a share does not help "both", because it cannot be reached.
    const Case cases[] = {
        {{"library", "away"}, MediaLocality::local},
        {{"away", "library"}, MediaLocality::local},
        {{"both"}, MediaLocality::away},
        {{"share", "away"}, MediaLocality::remote},
        {{"away", "share"}, MediaLocality::remote},
        {{"away", "home"}, MediaLocality::local},
        {{}, MediaLocality::away},
        {{"away", "both"}, MediaLocality::away},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sources.join(",").toStdString());
        EXPECT_EQ(h.search->locality(at(c.sources)), c.locality);
    }
}

TEST(LumoraMediaSearch, SourceNamesAndTexts) {
    // The third folder is written out because its name differs from the last part of its path.
    // That gives two different folders with the same name.
    Harness h({folderAt("folder-l", "/m/Loops"), folderAt("folder-b", "/m/Backgrounds"), {"folder-c", "/m/c", "Loops"}});
    EXPECT_EQ(h.search->sourceNames(), (std::map<QString, QString>{
                                           {"folder-l", "Loops"}, {"folder-b", "Backgrounds"}, {"folder-c", "Loops"}, {"library", "This show"}}));
    const auto at = [](QStringList sources) {
        IndexedMedia item;
        for (const QString& s : sources) item.paths.push_back({"/p/" + s, s, std::nullopt, {}, {}});
        return item;
    };
    // A source named twice is listed once, and the names come out sorted, not in the order of the
    // paths.
    EXPECT_EQ(h.search->sourceText(at({"folder-l", "folder-b", "folder-l"})), "Backgrounds, Loops");
    // Repeats are recognised by id and not by name, so two folders that are both called Loops stay
    // two entries.
    EXPECT_EQ(h.search->sourceText(at({"folder-l", "folder-c"})), "Loops, Loops");
    // An id that belongs to no folder has no name and is left out of the text.
    EXPECT_EQ(h.search->sourceText(at({"library", "gone"})), "This show");
    EXPECT_EQ(h.search->sourceText(at({})), "");
}

TEST(LumoraMediaSearch, TheDesktopIsOfferedOnlyWhileThereAreNoFolders) {
    Harness withOne({folderAt("folder-1", "/m/a")}, false, std::nullopt, QString("/home/u/Desktop"));
    EXPECT_FALSE(withOne.search->offersDesktop());
    // Asking for the desktop although it is not on offer changes nothing: the list keeps its one
    // folder.
    withOne.search->addDesktop();
    EXPECT_EQ(withOne.search->folders().size(), 1u);
    Harness none({}, false, std::nullopt, QString("/home/u/Desktop"));
    EXPECT_TRUE(none.search->offersDesktop());
    none.search->addDesktop();
    ASSERT_EQ(none.search->folders().size(), 1u);
    EXPECT_EQ(none.search->folders()[0].path, "/home/u/Desktop");
    EXPECT_FALSE(none.search->offersDesktop());
    ASSERT_TRUE(none.idle());
    Harness noDesktop;
    EXPECT_FALSE(noDesktop.search->offersDesktop());
}

TEST(LumoraMediaSearch, FilesAreFoundByPathLinkOrBytesAndOnlyRegularFilesAreRead) {
    Harness h;
    const QString loops = h.media + "/Loops";
    QDir().mkpath(loops);
    addPicture(loops + "/red.png");
    h.search->addFolders({loops});
    ASSERT_TRUE(h.idle());
    ASSERT_EQ(h.search->itemCount(), 1);
    ASSERT_TRUE(QFile::link(loops + "/red.png", h.dir.path() + "/link.png"));
    ASSERT_TRUE(QFile::copy(loops + "/red.png", h.dir.path() + "/copy.png"));
    // Opening a named pipe for reading blocks until somebody writes to it, so the lookup has to
    // see that it is no regular file before opening it, or it would hang.
    ASSERT_EQ(mkfifo((h.dir.path() + "/fifo.png").toUtf8().constData(), 0600), 0);
    struct Case {
        QString path;
        bool found;
    };
    // The copy lies outside the indexed folder, so its path is unknown and only its bytes lead to
    // the item. The link leads to the indexed file. The pipe, the folder and the missing file are
    // each answered with "not found".
    const Case cases[] = {
        {loops + "/red.png", true},       {loops + "/./red.png", true}, {h.dir.path() + "/link.png", true},
        {h.dir.path() + "/copy.png", true}, {h.dir.path() + "/fifo.png", false}, {loops, false},
        {h.dir.path() + "/missing.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::optional<std::optional<IndexedMedia>> answer;
        h.search->item(c.path, [&](std::optional<IndexedMedia> found) { answer = found; });
        ASSERT_TRUE(h.main.runUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->has_value(), c.found);
    }
    const auto sha = LumoraMediaSearch::fileSHA256(loops + "/red.png");
    ASSERT_TRUE(sha);
    EXPECT_EQ(mediatest::sqliteAnswer(h.db(), "SELECT sha256 FROM items"), *sha);
    // The callback is asked whether to give up. It says yes at once, so there is no hash at all,
    // not the hash of a part of the file.
    EXPECT_EQ(LumoraMediaSearch::fileSHA256(loops + "/red.png", [] { return true; }), std::nullopt);

    IndexedMedia item = *h.search->indexer()->store().item(*sha);
    ASSERT_TRUE(item.thumbnail);
    // The index stores only the name of the thumbnail; the folder in front of it is added when it
    // is asked for.
    EXPECT_EQ(h.search->thumbnailURL(item), h.dir.path() + "/MediaIndex/Thumbnails/" + *item.thumbnail);
    item.thumbnail.reset();
    EXPECT_EQ(h.search->thumbnailURL(item), std::nullopt);
    EXPECT_TRUE(h.search->similar(fakeSha('f'), {}, 60).empty());
}

TEST(LumoraMediaSearch, FoldersThatAreMissingOrFilesAreAway) {
    QTemporaryDir dir;
    ASSERT_TRUE(mediatest::writeFile(dir.path() + "/file", "x"));
    const auto v = LumoraMediaSearch::checkVolumes(
        {folderAt("here", dir.path()), folderAt("missing", dir.path() + "/gone"), folderAt("file", dir.path() + "/file")});
    // A path that leads to a plain file is as much out of reach as one that leads nowhere, since
    // neither can be scanned as a folder.
    EXPECT_EQ(v.away, (std::set<QString>{"missing", "file"}));
    EXPECT_TRUE(v.onNetwork.empty());
    EXPECT_TRUE(v.mountPoints.empty());
    // A plain folder remembered as a mount point is a volume gone; "/" is always one.
    MediaFolder unmounted = folderAt("unmounted", dir.path());
    // Same directory as "here" above, which was reachable. Only the remembered flag differs: a
    // folder known as a mount point that is now an ordinary directory means its volume is not
    // mounted.
    unmounted.mountPoint = true;
    const auto w = LumoraMediaSearch::checkVolumes({unmounted, folderAt("top", "/")});
    EXPECT_EQ(w.away, std::set<QString>{"unmounted"});
    EXPECT_EQ(w.mountPoints, std::set<QString>{"top"});
}

TEST(LumoraMediaSearch, AFolderThatWasAMountPointAndNoLongerIsKeepsItsItemsAndIsAway) {
    // Indexed while its volume is mounted: the volumes' check finds the folder a mount point.
    const auto mounted = [](const std::vector<MediaFolder>& list) {
        MediaFolderVolumes v = LumoraMediaSearch::checkVolumes(list);
        for (const MediaFolder& f : list)
            if (!v.away.contains(f.id)) v.mountPoints.insert(f.id);
        return v;
    };
    Harness h({}, false, std::nullopt, std::nullopt, nullptr, mounted);
    const QString usb = h.media + "/usb";
    QDir().mkpath(usb);
    addPicture(usb + "/red.png");
    addPicture(usb + "/blue.png", Qt::blue);
    h.search->addFolders({usb});
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.search->itemCount(), 2);
    ASSERT_EQ(h.search->folders().size(), 1u);
    EXPECT_TRUE(h.search->folders()[0].mountPoint);
    // The flag has to reach the saved settings as well, or it would be forgotten with the next
    // start and the empty folder taken for one whose files were deleted.
    EXPECT_TRUE(h.stored->held.folders[0].mountPoint);
    EXPECT_EQ(LumoraMediaSearch::checkVolumes(h.search->folders()).away, std::set<QString>{h.search->folders()[0].id});

    // Unmounted, it is an empty folder that is a mount point no more: away, not emptied, by a run
    // over everything and by one over the folder (as the watcher asks).
    ASSERT_TRUE(QFile::remove(usb + "/red.png") && QFile::remove(usb + "/blue.png"));
    // An empty optional asks for a run over everything; the list asks for the one folder. Both
    // have to keep the two items, although both files are really gone from the directory.
    for (const std::optional<QStringList>& folders : {std::optional<QStringList>(), std::optional<QStringList>(QStringList{usb})}) {
        h.search->reindex(folders);
        ASSERT_TRUE(h.idle());
        EXPECT_EQ(h.search->itemCount(), 2);
        EXPECT_EQ(h.search->away(), std::set<QString>{h.search->folders()[0].id});
        EXPECT_TRUE(h.search->status().line.contains("Not reachable now: usb. What was found there is kept.")) << h.search->status().line.toStdString();
    }
}

TEST(LumoraMediaSearch, AFolderMovedAwayItselfOrWithItsParentKeepsItsItemsAndIsAway) {
    QTemporaryDir base;
    const QString shows = base.path() + "/Shows", loops = shows + "/Loops";
    QDir().mkpath(loops);
    addPicture(loops + "/red.png");
    Harness h({folderAt("folder-1", loops)}, true);
    h.search->start();
    ASSERT_TRUE(h.idle());
    ASSERT_EQ(h.search->itemCount(), 1);
    struct Case {
        const char* name;
        QString from, to;
    };
    // Moving the parent leaves the folder's own name as it was, so a watch on the folder alone
    // could miss it. Each case is undone before the next, so both start from the same layout.
    const Case cases[] = {{"itself", loops, shows + "/Elsewhere"}, {"with its parent", shows, base.path() + "/Moved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::rename(QFile::encodeName(c.from).constData(), QFile::encodeName(c.to).constData()), 0);
        // No run is asked for here: the watcher has to notice the move. Both conditions are
        // needed, as the service is also idle before the move is seen.
        ASSERT_TRUE(h.main.runUntil([&] { return !h.search->running() && h.search->away().contains("folder-1"); }));
        EXPECT_EQ(h.search->itemCount(), 1);
        EXPECT_TRUE(h.search->status().line.contains("Not reachable now: Loops.")) << h.search->status().line.toStdString();
        // Back where it was: found again, and watched again.
        ASSERT_EQ(::rename(QFile::encodeName(c.to).constData(), QFile::encodeName(c.from).constData()), 0);
        ASSERT_TRUE(h.main.runUntil([&] { return !h.search->running() && h.search->away().empty(); }));
        EXPECT_EQ(h.search->itemCount(), 1);
    }
    // Checks the watch itself and not just the index: after two moves there and back, a new file
    // is found without any request only if the folder is being watched again.
    addPicture(loops + "/blue.png", Qt::blue);
    ASSERT_TRUE(h.main.runUntil([&] { return !h.search->running() && h.search->itemCount() == 2; }));
    h.search->stop();
}

TEST(LumoraMediaSearch, ChangesOnDiskAreIndexedAfterTheLatency) {
    Harness h;
    const QString loops = h.media + "/Loops";
    QDir().mkpath(loops + "/deep");
    addPicture(loops + "/deep/red.png");
    h.search->addFolders({loops});
    ASSERT_TRUE(h.idle());
    // Watching starts with `start`; this service was made without it, so a new one watches.
    Harness w({folderAt("folder-1", loops)}, true);
    w.search->start();
    ASSERT_TRUE(w.idle());
    EXPECT_EQ(w.search->itemCount(), 1);
    const int runs = w.runsStarted;
    addPicture(loops + "/deep/blue.png", Qt::blue);
    ASSERT_TRUE(w.main.runUntil([&] { return w.search->itemCount() == 2 && !w.search->running(); }));
    // One new file leads to exactly one run, not to one for each event the file system sends while
    // the file is being written.
    EXPECT_EQ(w.runsStarted, runs + 1);
    ASSERT_TRUE(QFile::remove(loops + "/deep/red.png"));
    ASSERT_TRUE(w.main.runUntil([&] { return w.search->itemCount() == 1 && !w.search->running(); }));
    w.search->stop();
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST(LumoraMediaSearch, AFolderInsideAnotherIsIndexedOnceUnderTheFirst) {
    Harness h;
    QDir().mkpath(h.media + "/Loops");
    addPicture(h.media + "/Loops/red.png");
    // The inner folder is kept in the list as a folder of its own, but its picture lies in both.
    // The single path row carries the id of the folder that was listed first.
    h.search->addFolders({h.media, h.media + "/Loops"});
    ASSERT_EQ(h.search->folders().size(), 2u);
    ASSERT_TRUE(h.idle());
    EXPECT_EQ(h.search->itemCount(), 1);
    EXPECT_EQ(mediatest::sqliteAnswer(h.db(), "SELECT source_id FROM paths"), h.search->folders()[0].id);
}

TEST(ShowLibrarySource, ScansTheShowsFilesOnlyWhenAPathConcernsItsFolder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ShowMedia";
    QDir().mkpath(folder + "/sub");
    ASSERT_TRUE(mediatest::writeFile(folder + "/a.png", "x"));
    ASSERT_TRUE(mediatest::writeFile(folder + "/b.mov", "y"));
    ShowLibrarySource source;
    // Before it is given a folder the source has nothing to scan and returns an empty list.
    EXPECT_TRUE(source.scan(std::nullopt, {}).files.empty());
    MediaItem still, video, missing, folderItem, escape;
    still.fileName = "a.png";
    still.name = "Sunrise";
    video.fileName = "b.mov";
    video.name = "Clouds";
    video.kind = MediaItem::Kind::video;
    missing.fileName = "gone.png";
    folderItem.fileName = "sub";
    escape.fileName = "../ShowMedia/a.png";
    // Five items go in and two are found. One file is missing, one name belongs to a directory,
    // and the last leaves the folder by way of ".." and is dropped, although it would lead back to
    // an existing file inside.
    source.update(folder, {still, video, missing, folderItem, escape});
    const MediaSourceScan all = source.scan(std::nullopt, {});
    ASSERT_EQ(all.files.size(), 2u);
    EXPECT_EQ(all.files[0].path, folder + "/a.png");
    EXPECT_EQ(all.files[0].kind, IndexedMedia::Kind::still);
    EXPECT_EQ(all.files[0].provided, (std::vector<MediaProviderText>{{"library", "Sunrise", std::nullopt, {}, {}, std::nullopt}}));
    EXPECT_EQ(all.files[1].kind, IndexedMedia::Kind::video);
    // No scope means that everything was looked at. It differs from an empty scope, which the
    // cases below expect when nothing was.
    EXPECT_FALSE(all.scope);
    EXPECT_TRUE(all.unreachable.isEmpty());

    struct Case {
        QStringList paths;
        size_t files;
    };
    // A path concerns the folder if it is the folder, lies inside it or contains it. The whole
    // folder is then scanned, so naming a.png alone still gives 2 files. A path elsewhere or an
    // empty list gives none.
    const Case cases[] = {
        {{folder}, 2}, {{folder + "/"}, 2}, {{folder + "/sub/../a.png"}, 2}, {{dir.path()}, 2}, {{"/elsewhere"}, 0}, {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.join(",").toStdString());
        const MediaSourceScan scan = source.scan(c.paths, {});
        EXPECT_EQ(scan.files.size(), c.files);
        ASSERT_TRUE(scan.scope);
        // The scope names the show's folder and not the path that was asked for, because the whole
        // folder is what was scanned.
        EXPECT_EQ(*scan.scope, c.files ? QStringList{folder} : QStringList{});
    }
}

TEST(LumoraMediaSearch, ANewVersionsHashIsRememberedUnderItsStandardPath) {
    Harness h;
    ASSERT_TRUE(h.search->indexer());
    // 63 letters and a capital B make the 64 characters of a hash in hex; the capital shows that
    // hashes are stored in lower case.
    const QString hash = QString(63, u'a') + u'B';
    h.search->rememberHash("/mnt/share/Clips/./Walk.mov/", 777, 1700000000.5, hash);
    // The path has lost its "/./" and its last slash, the half second of the time is kept, and the
    // file id is null. The path is tidied as text, so the file does not have to be there.
    EXPECT_EQ(mediatest::sqliteAnswer(h.db(), "SELECT path, size, mtime, file_id IS NULL, sha256 FROM hash_cache"),
              "/mnt/share/Clips/Walk.mov|777|1700000000.5|1|" + hash.toLower());
    // The same path again replaces its row.
    h.search->rememberHash("/mnt/share/Clips/Walk.mov", 778, 1700000001, QString(64, u'c'));
    // Tells three outcomes apart: "1|778" is a replaced row, "2|778" would be a second row and
    // "1|777" a write that was ignored.
    EXPECT_EQ(mediatest::sqliteAnswer(h.db(), "SELECT count(*), max(size) FROM hash_cache"), "1|778");
}

}  // namespace
}  // namespace lumora
