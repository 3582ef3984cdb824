/*
 * Runs the indexer over real pictures, clips and sounds in a temporary folder and checks its
 * reports, its store and the SQLite file behind them. Library holds folder, index and indexer
 * together; a test changes files, calls run() and compares the counts. Labeller and embedder give
 * fixed answers and are taken up only when open() builds an indexer, so a test that swaps one
 * calls open() again. Later tests cancel, destroy or kill runs midway and then look at what is
 * left in the index.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/index/FolderMediaSource.h"
#include "media/index/MediaIndexer.h"

namespace lumora {
namespace {

using mediatest::sqliteAnswer;

// Counts the files the indexer opens to read.
class CountingOpener : public MediaFileOpener {
public:
    std::unique_ptr<MediaByteSource> open(const QString& path) override {
        ++opened;
        return systemMediaFileOpener()->open(path);
    }
    std::atomic<int> opened{0};
};

// Answers the same label and print for whatever it is shown, so stored values can be foretold. The
// version is a parameter because a changed version makes the index describe its pictures again.
class FixedLabeller : public MediaLabeller {
public:
    explicit FixedLabeller(QString version = "fixed-1") : name(std::move(version)) {}
    QString version() const override { return name; }
    MediaVisualDescription describe(const std::vector<QImage>&) const override { return {{{"sky", 0.5}}, MediaVector{1, 0}}; }
    QString name;
};

class WordCountEmbedder : public MediaEmbedder {
public:
    MediaEmbeddingKind kind() const override { return MediaEmbeddingKind::wordAverage; }
    QString version() const override { return "count-1"; }
    // The first number is the text's length in UTF-16 units, not its words: "red" gives {3, 1}. An
    // empty text has no vector.
    std::optional<MediaVector> vector(const QString& text) const override {
        if (text.isEmpty()) return std::nullopt;
        return MediaVector{float(text.size()), 1};
    }
};

// A model that is still loading when the run reaches its embeddings: the run is cancelled then,
// as at a quit, and `ready` gives up only when the run says so.
class LoadingEmbedder : public WordCountEmbedder {
public:
    std::function<void()> onWait;
    // Calls onWait once, then spins until the run's own stop() is true and answers that it isn't
    // ready. Without a cancel it would never return, so a test must arrange one.
    bool ready(const std::function<bool()>& stop) const override {
        ++waits;
        if (onWait) onWait();
        while (!stop()) std::this_thread::yield();
        return false;
    }
    std::optional<MediaVector> vector(const QString& text) const override {
        ++asked;
        return WordCountEmbedder::vector(text);
    }
    // Mutable as the overrides are const, atomic as the run calls them off the test's thread.
    mutable std::atomic<int> waits{0};
    mutable std::atomic<int> asked{0};
};

// One flat colour, so the colour decides the bytes: the same colour twice gives files with the
// same hash.
QImage picture(QColor colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The order of the members matters: the folder exists before the paths built from it, and the
// indexer, declared last, is destroyed first, ending its runs while the folder is still there.
struct Library {
    QTemporaryDir dir;
    QString media;
    QString index;
    std::shared_ptr<CountingOpener> opener = std::make_shared<CountingOpener>();
    std::shared_ptr<const MediaLabeller> labeller = std::make_shared<FixedLabeller>();
    std::shared_ptr<const MediaEmbedder> embedder = std::make_shared<WordCountEmbedder>();
    std::unique_ptr<MediaIndexer> indexer;

    Library() : media(dir.path() + "/media"), index(dir.path() + "/MediaIndex") {
        QDir().mkpath(media);
        open();
    }
    void open() {
        // Destroys the old indexer first; the assignment below alone would build the new one while
        // the old still had the same index open.
        indexer.reset();
        indexer = std::make_unique<MediaIndexer>(
            index, MediaIndexer::Sources{std::make_shared<FolderMediaSource>("folder-1", std::nullopt, QStringList{media})}, embedder,
            labeller, MediaIndexOptions{2, {}}, true, opener);
    }
    // Writes over a file of the same name, which is how a test replaces bytes in place. A failed
    // ASSERT_TRUE leaves only this helper, not the calling test.
    void addPicture(const QString& name, QColor colour) const { ASSERT_TRUE(picture(colour).save(media + "/" + name, "PNG")); }
    MediaIndexReport run(std::optional<QStringList> paths = std::nullopt) {
        opener->opened = 0;
        return indexer->start(std::move(paths)).wait();
    }
    QString db() const { return index + "/MediaIndex.sqlite"; }
    QString count(const char* table) const { return sqliteAnswer(db(), QString("SELECT count(*) FROM %1").arg(table)); }
};

// Filled by position: {1, 1, 0, 0, 1, 2, 1, 1} means one added, one changed, one removed, two
// unchanged, one hashed and one described.
struct Counts {
    int added, changed, moved, duplicates, removed, unchanged, hashed, described;
};

// Demands a run without failures too. The text after << is built only when the check fails, so
// front() isn't reached on an empty list.
void expectCounts(const MediaIndexReport& r, Counts c) {
    EXPECT_EQ(r.added, c.added);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.moved, c.moved);
    EXPECT_EQ(r.duplicates, c.duplicates);
    EXPECT_EQ(r.removed, c.removed);
    EXPECT_EQ(r.unchanged, c.unchanged);
    EXPECT_EQ(r.hashed, c.hashed);
    EXPECT_EQ(r.described, c.described);
    EXPECT_TRUE(r.failures.empty()) << r.failures.front().path.toStdString() << ": " << r.failures.front().message.toStdString();
}

TEST(MediaIndexer, AFirstRunDescribesEachKindOnce) {
    Library lib;
    lib.addPicture("red.png", Qt::red);
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-pix_fmt", "yuv420p", lib.media + "/clip.mp4"}));
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", lib.media + "/tone.wav"}));
    std::vector<MediaIndexProgress> seen;
    const MediaIndexReport r = lib.indexer->start(std::nullopt, [&](const MediaIndexProgress& p) { seen.push_back(p); }).wait();
    expectCounts(r, {3, 0, 0, 0, 0, 0, 3, 3});
    EXPECT_EQ(r.embedded, 3);
    EXPECT_EQ(r.embedding, MediaEmbeddingKind::wordAverage);
    EXPECT_FALSE(r.cancelled);
    ASSERT_TRUE(r.secondsPerDescribedItem);
    EXPECT_EQ(seen.front(), (MediaIndexProgress{MediaIndexProgress::Phase::scanning, 0, 1, std::nullopt}));
    EXPECT_EQ(seen.back(), (MediaIndexProgress{MediaIndexProgress::Phase::finished, 0, 0, std::nullopt}));
    // Neighbouring equal phases are folded into one entry: reading, reading, describing becomes
    // two. A phase that came back later would show twice and fail the comparison.
    QStringList phases;
    for (const auto& p : seen)
        if (phases.isEmpty() || phases.back() != rawText(p.phase)) phases << rawText(p.phase);
    EXPECT_EQ(phases, (QStringList{"scanning", "reading", "describing", "tidying", "embedding", "finished"}));

    const MediaIndexStore& store = lib.indexer->store();
    const std::set<QString> shas = store.itemHashes();
    for (const auto& [sha, item] : store.items(QStringList(shas.begin(), shas.end()))) {
        SCOPED_TRACE(item.name.toStdString());
        if (item.kind == IndexedMedia::Kind::audio) {
            EXPECT_TRUE(item.labels.empty());
            EXPECT_EQ(item.thumbnail, std::nullopt);
        } else {
            EXPECT_EQ(item.labels, (std::vector<MediaLabel>{{"sky", 0.5}}));
            EXPECT_EQ(item.thumbnail, sha + ".jpg");
            EXPECT_TRUE(QFile::exists(*store.thumbnailPath(item)));
        }
    }
    EXPECT_EQ(store.metaValue("embedding"), "wordAverage count-1");
    EXPECT_TRUE(store.metaValue("indexedAt")->endsWith("Z"));
    EXPECT_EQ(sqliteAnswer(lib.db(), "PRAGMA integrity_check"), "ok");
    // Two floats of four bytes each make 8 bytes a row.
    EXPECT_EQ(sqliteAnswer(lib.db(), "SELECT count(*) FROM items WHERE length(embedding) = 8"), "3");
}

TEST(MediaIndexer, CountsWhatHappenedToTheFiles) {
    Library lib;
    lib.addPicture("a.png", Qt::red);
    lib.addPicture("b.png", Qt::green);
    expectCounts(lib.run(), {2, 0, 0, 0, 0, 0, 2, 2});

    // Nothing changed: nothing is read.
    expectCounts(lib.run(), {0, 0, 0, 0, 0, 2, 0, 0});
    EXPECT_EQ(lib.opener->opened, 0);

    // A rename is a move, known by the file's id without reading it.
    ASSERT_TRUE(QFile::rename(lib.media + "/a.png", lib.media + "/renamed.png"));
    expectCounts(lib.run(), {0, 0, 1, 0, 0, 1, 0, 0});
    EXPECT_EQ(lib.opener->opened, 0);
    EXPECT_EQ(lib.indexer->store().itemForPath(lib.media + "/renamed.png")->name, "renamed");
    EXPECT_EQ(lib.indexer->store().hashForPath(lib.media + "/a.png"), std::nullopt);

    // A copy is read (its id differs) and is a duplicate.
    ASSERT_TRUE(QFile::copy(lib.media + "/b.png", lib.media + "/copy.png"));
    // The copy is hashed but not described, as its content already has an item; renamed.png and
    // b.png are the two unchanged.
    expectCounts(lib.run(), {0, 0, 0, 1, 0, 2, 1, 0});

    // Bytes replaced in place: changed, a new item, the old one gone when nothing holds it.
    lib.addPicture("renamed.png", Qt::blue);
    // One file counts as changed and brings one added item; the red item counts as removed because
    // no path leads to it any longer. b.png and copy.png are the two unchanged.
    expectCounts(lib.run(), {1, 1, 0, 0, 1, 2, 1, 1});

    // Two new files with the same bytes: one item, one duplicate.
    lib.addPicture("twin1.png", Qt::yellow);
    lib.addPicture("twin2.png", Qt::yellow);
    expectCounts(lib.run(), {1, 0, 0, 1, 0, 3, 2, 1});

    // A file gone.
    ASSERT_TRUE(QFile::remove(lib.media + "/twin1.png"));
    ASSERT_TRUE(QFile::remove(lib.media + "/twin2.png"));
    // Two files went, but removed counts items, and the twins shared one.
    expectCounts(lib.run(), {0, 0, 0, 0, 1, 3, 0, 0});
    // Green, held by b.png and copy.png, and blue, held by renamed.png. The hash cache has three
    // rows, as many as there are files left.
    EXPECT_EQ(lib.indexer->store().count(), 2);
    EXPECT_EQ(lib.count("hash_cache"), "3");
    EXPECT_EQ(sqliteAnswer(lib.db(), "PRAGMA integrity_check"), "ok");
}

TEST(MediaIndexer, FailedAnalysesAreKeptAndNotTriedAgain) {
    Library lib;
    mediatest::writeFile(lib.media + "/broken.png", "not a picture at all");
    // The text can't be decoded as a picture, yet the file becomes an item: added is 1, described
    // 0. The second run neither tries it again nor reports the failure twice.
    const MediaIndexReport first = lib.run();
    ASSERT_EQ(first.failures.size(), 1u);
    EXPECT_EQ(first.failures[0], (MediaIndexReport::Failure{lib.media + "/broken.png",
                                                            "“" + lib.media + "/broken.png” couldn't be read."}));
    EXPECT_EQ(first.described, 0);
    EXPECT_EQ(first.added, 1);
    EXPECT_EQ(lib.indexer->store().count(), 1);
    const MediaIndexReport second = lib.run();
    EXPECT_TRUE(second.failures.empty());
    EXPECT_EQ(second.described, 0);
}

TEST(MediaIndexer, AnIndexDamagedWhileOpenIsMadeAgainFromEveryFolder) {
    Library lib;
    // Hues from 0 to 351 stay below the 360 that fromHsv needs and give forty different contents.
    for (int i = 0; i < 40; ++i) lib.addPicture(QString("picture %1.png").arg(i), QColor::fromHsv(i * 9, 200, 200));
    ASSERT_EQ(lib.run().added, 40);
    // Everything into the file itself, then pages written over behind the store's back, and a
    // write of another program so that the store reads its pages from the file again.
    ASSERT_EQ(sqliteAnswer(lib.db(), "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0");
    // The root page of `meta` is spared so that the write to that table further down still works
    // on the damaged file.
    const qint64 meta = sqliteAnswer(lib.db(), "SELECT rootpage FROM sqlite_master WHERE name = 'meta'").toLongLong();
    const qint64 pages = QFileInfo(lib.db()).size() / 4096;
    ASSERT_GT(pages, 8);
    QFile file(lib.db());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Starts at 2 because page 1 holds the file header and the schema, without which SQLite
    // couldn't read the file as a database at all.
    for (qint64 page = 2; page <= pages; ++page) {
        if (page == meta) continue;
        // Pages count from 1: page 9 begins at 8 * 4096 = 32768 and is hit 200 bytes further, at
        // 32968. The largest shift is 600, and 600 + 512 stays inside the page.
        ASSERT_TRUE(file.seek((page - 1) * 4096 + 100 * (page % 7)));
        ASSERT_EQ(file.write(QByteArray(512, char(0x5a + page))), 512);
    }
    file.close();
    sqliteAnswer(lib.db(), "INSERT OR REPLACE INTO meta(key, value) VALUES('touched', 'yes')");

    // A run of one file finds the damage; the index is made again from every folder.
    const MediaIndexReport r = lib.run(QStringList{lib.media + "/picture 3.png"});
    EXPECT_TRUE(r.failures.empty()) << r.failures.front().message.toStdString();
    EXPECT_EQ(r.added, 40);
    EXPECT_TRUE(QFile::exists(lib.db() + ".unreadable"));
    EXPECT_EQ(lib.indexer->store().timesSetAside(), 1);
    EXPECT_EQ(lib.indexer->store().count(), 40);
    EXPECT_EQ(sqliteAnswer(lib.db(), "PRAGMA integrity_check"), "ok");
}

TEST(MediaIndexer, ANewLabellerDescribesPicturesAgainButNotSounds) {
    Library lib;
    lib.addPicture("a.png", Qt::red);
    ASSERT_TRUE(mediatest::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.3", lib.media + "/tone.wav"}));
    lib.labeller = nullptr;
    lib.open();
    EXPECT_EQ(lib.run().described, 2);
    lib.labeller = std::make_shared<FixedLabeller>("fixed-2");
    lib.open();
    // Only the picture depends on the labeller, so the sound keeps its description. The run after
    // this one meets the same version and describes nothing.
    EXPECT_EQ(lib.run().described, 1);
    EXPECT_EQ(lib.run().described, 0);
}

TEST(MediaIndexer, SourcesThatGoOrFailAndScopedRuns) {
    Library lib;
    lib.addPicture("a.png", Qt::red);
    QDir().mkpath(lib.media + "/sub");
    lib.addPicture("sub/b.png", Qt::green);
    lib.run();
    // A run over given paths keeps what lies outside its scope.
    ASSERT_TRUE(QFile::remove(lib.media + "/a.png"));
    const MediaIndexReport scoped = lib.run(QStringList{lib.media + "/sub/b.png"});
    EXPECT_EQ(scoped.removed, 0);
    EXPECT_EQ(lib.indexer->store().count(), 2);
    // Without sources, a full run removes every path and item.
    lib.indexer->setSources({});
    const MediaIndexReport empty = lib.run();
    EXPECT_EQ(empty.removed, 2);
    EXPECT_EQ(lib.indexer->store().count(), 0);
}

TEST(MediaIndexer, TidyForgetsASource) {
    Library lib;
    lib.addPicture("a.png", Qt::red);
    lib.run();
    // The id is the one Library::open() gives its source. The picture stays on disk; its item and
    // its cached hash leave the index.
    lib.indexer->tidy("folder-1");
    EXPECT_EQ(lib.indexer->store().count(), 0);
    EXPECT_EQ(lib.count("hash_cache"), "0");
}

TEST(MediaIndexer, CancellingAtEachCheckPointLeavesAConsistentIndex) {
    for (const auto phase : {MediaIndexProgress::Phase::scanning, MediaIndexProgress::Phase::reading,
                             MediaIndexProgress::Phase::describing, MediaIndexProgress::Phase::embedding}) {
        SCOPED_TRACE(rawText(phase).toStdString());
        Library lib;
        for (int i = 0; i < 6; ++i) lib.addPicture(QString("p%1.png").arg(i), QColor::fromHsv(i * 50, 200, 200));
        // The handle reaches the callback through a promise: the first progress may come before
        // start() has returned.
        std::promise<MediaIndexRun> handle;
        // Shared because std::function needs a callback that can be copied, and a plain future can
        // only be moved.
        std::shared_future<MediaIndexRun> known = handle.get_future().share();
        bool once = false;
        const MediaIndexRun run = lib.indexer->start(std::nullopt, [&, known](const MediaIndexProgress& p) {
            // `once` keeps the cancel to the first progress of the phase. get() holds the run up
            // there until the handle is set below.
            if (p.phase == phase && !once) {
                once = true;
                known.get().cancel();
            }
        });
        // Has to come before wait(): the callback may be blocked on this value, and the two would
        // wait for each other for ever.
        handle.set_value(run);
        const MediaIndexReport r = run.wait();
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(sqliteAnswer(lib.db(), "PRAGMA integrity_check"), "ok");
        // Every item has its paths; the next run completes the index.
        EXPECT_EQ(sqliteAnswer(lib.db(), "SELECT count(*) FROM items WHERE sha256 NOT IN (SELECT sha256 FROM paths)"), "0");
        const MediaIndexReport next = lib.run();
        EXPECT_FALSE(next.cancelled);
        EXPECT_EQ(lib.indexer->store().count(), 6);
        EXPECT_EQ(lib.run().unchanged, 6);
        EXPECT_TRUE(lib.indexer->store().pendingEmbeddings("count-1").empty());
    }
}

TEST(MediaIndexer, RunsChainAndACancelledWaitingRunTouchesNothing) {
    Library lib;
    lib.addPicture("a.png", Qt::red);
    const MediaIndexRun first = lib.indexer->start();
    const MediaIndexRun second = lib.indexer->start();
    second.cancel();
    const MediaIndexReport a = first.wait();
    const MediaIndexReport b = second.wait();
    EXPECT_EQ(a.added, 1);
    EXPECT_TRUE(b.cancelled);
    // Had it gone ahead after the first run, a.png would count as unchanged and the sum would be
    // 1.
    EXPECT_EQ(b.added + b.unchanged + b.hashed, 0);
    EXPECT_EQ(lib.indexer->runsUnderWay(), 0);
}

TEST(MediaIndexer, ItsEndCancelsAndWaitsForItsRuns) {
    Library lib;
    for (int i = 0; i < 20; ++i) lib.addPicture(QString("p%1.png").arg(i), QColor::fromHsv(i * 15, 200, 200));
    std::vector<MediaIndexRun> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(lib.indexer->start());
    lib.indexer.reset();  // would use freed memory if a run outlived it
    // The handles outlive the indexer. isFinished() is asked rather than wait(), which would hide
    // a destructor that returned too early.
    for (const MediaIndexRun& r : runs) EXPECT_TRUE(r.isFinished());
    EXPECT_EQ(sqliteAnswer(lib.db(), "PRAGMA integrity_check"), "ok");
}

TEST(MediaIndexer, ACancelWhileTheEmbedderStillLoadsEndsTheRun) {
    Library lib;
    const auto loading = std::make_shared<LoadingEmbedder>();
    lib.embedder = loading;
    lib.open();
    for (int i = 0; i < 3; ++i) lib.addPicture(QString("p%1.png").arg(i), QColor::fromHsv(i * 90, 200, 200));
    std::promise<MediaIndexRun> handle;
    std::shared_future<MediaIndexRun> known = handle.get_future().share();
    loading->onWait = [known] { known.get().cancel(); };
    const MediaIndexRun run = lib.indexer->start();
    handle.set_value(run);
    const MediaIndexReport r = run.wait();
    // ready() is asked once for the whole run, not once for each item.
    EXPECT_EQ(loading->waits, 1);
    EXPECT_EQ(loading->asked, 0);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.embedded, 0);
    // What was described is kept; the embeddings are left for the next run.
    EXPECT_EQ(lib.indexer->store().count(), 3);
    EXPECT_EQ(lib.indexer->store().pendingEmbeddings("count-1").size(), 3u);
}

TEST(MediaIndexer, AKillMidRunLeavesAnIndexTheNextRunCompletes) {
    Library lib;
    for (int i = 0; i < 12; ++i) lib.addPicture(QString("p%1.png").arg(i), QColor::fromHsv(i * 25, 200, 200));
    // No indexer may be open across the fork: only the forking thread lives on in the child, so
    // locks held by others would stay locked, and an SQLite connection must not be carried over.
    lib.indexer.reset();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        lib.open();
        // Tells the parent through the pipe when three are completed and then works on, so the
        // kill can fall anywhere in the rest of the run.
        lib.indexer->start(std::nullopt, [&](const MediaIndexProgress& p) {
            if (p.phase == MediaIndexProgress::Phase::describing && p.completed == 3) (void)::write(fds[1], "k", 1);
        }).wait();
        ::pause();
        // Leaves without running destructors: the one of QTemporaryDir would remove the folder
        // that the parent still uses.
        _exit(0);
    }
    ::close(fds[1]);
    char signal = 0;
    // Blocks until the child has written. The parent's own write end is closed, so a child that
    // dies early gives 0 here instead of an endless wait.
    const bool told = ::read(fds[0], &signal, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    // Checked only once the child is killed and reaped; an ASSERT before that would return and
    // leave it running.
    ASSERT_TRUE(told);
    EXPECT_EQ(sqliteAnswer(lib.db(), "PRAGMA integrity_check"), "ok");
    lib.open();
    const MediaIndexReport next = lib.run();
    EXPECT_FALSE(next.cancelled);
    EXPECT_EQ(lib.indexer->store().count(), 12);
    EXPECT_EQ(lib.run().unchanged, 12);
}

TEST(MediaIndexOptions, ConcurrencyIsAtLeastOne) {
    EXPECT_EQ(MediaIndexOptions(0, {}).concurrency, 1);
    EXPECT_EQ(MediaIndexOptions(-3, {}).concurrency, 1);
    EXPECT_EQ(MediaIndexOptions{}.concurrency, 2);
    // Completed over total: 1 / 4 = 0.25. A total of 0 gives 0 instead of a division by it.
    EXPECT_EQ((MediaIndexProgress{MediaIndexProgress::Phase::reading, 1, 4, std::nullopt}).fraction(), 0.25);
    EXPECT_EQ((MediaIndexProgress{MediaIndexProgress::Phase::reading, 1, 0, std::nullopt}).fraction(), 0);
}

}  // namespace
}  // namespace lumora
