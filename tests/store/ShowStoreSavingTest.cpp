/*
 * Checks when the show store writes its file, what the file holds afterwards, and what survives a
 * failed write. The store tests edit through SavingStore, which replaces real waiting with a
 * stepped clock, and compare the bytes on disk with the show in memory. The ShowWriter tests go
 * one level down: they submit jobs or call writeFileDurably directly, let the writer go idle, and
 * look at the outcomes and the folder. A recurring rule is that a failed write leaves the earlier
 * file whole and no temporary file beside it.
 */
#include <csignal>
#include <limits>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "store/ShowStore.h"
#include "store/ShowWriter.h"
#include "StoreHarness.h"
#include "support/SampleShow.h"

using namespace lumora;
using lumora::test::FieldLog;
using lumora::test::StoreHarness;
using lumora::test::fileBytes;
using lumora::test::putFile;

namespace {

// A store on show.json in its own folder, with a way to tell whether and when the file was written.
struct SavingStore : StoreHarness {
    SavingStore() { open(path("show.json")); }
    QString file() const { return path("show.json"); }
    // The number goes into the truss name, so edits with different numbers really differ and a
    // file read back tells which edit it came from. The edit asks for the save itself, since
    // setTrusses is called here apart from scheduleSave.
    void edit(int n) {
        Truss t;
        t.name = QStringLiteral("Truss %1").arg(n);
        store->setTrusses({t});
        store->scheduleSave();
    }
    // Steps the clock and takes in the writes the timers started.
    void step(double seconds) {
        // The order matters: advancing the clock fires the timers that are due, and waiting
        // afterwards lets the writes they started finish. Counters, file and fileProblem can then
        // be checked without a race.
        tasks.advance(seconds);
        store->waitForSaves();
    }
};

}  // namespace

TEST(ShowStoreSaving, ABurstOfEditsIsWrittenOnceFourTenthsOfASecondAfterTheLast) {
    SavingStore h;
    // The tenth edit lands at 0.9 s and the loop ends at 1.0 s, so the save is due at 1.3 s. The
    // steps below stop at 1.29 s, just before it, and at 1.31 s, just after.
    for (int i = 0; i < 10; ++i) {
        h.edit(i);
        h.step(0.1);
    }
    EXPECT_EQ(h.store->savesWritten(), 0);
    EXPECT_FALSE(QFile::exists(h.file()));
    h.step(0.29);
    EXPECT_EQ(h.store->savesWritten(), 0);
    h.step(0.02);
    EXPECT_EQ(h.store->savesWritten(), 1);
    EXPECT_EQ(readShow(fileBytes(h.file())).show, h.store->show());
    // Five idle seconds would bring out a timer left over from one of the nine earlier edits.
    h.step(5);
    EXPECT_EQ(h.store->savesWritten(), 1);
}

TEST(ShowStoreSaving, EachEditReplacesThePendingTaskAndObserversHearOfEachNewOne) {
    SavingStore h;
    FieldLog log(*h.store);
    h.edit(1);
    // Kept across the second edit so that the replaced task can still be asked whether it was
    // cancelled.
    const StoreTaskHandle first = h.store->saveTask();
    h.edit(2);
    EXPECT_NE(h.store->saveTask(), first);
    EXPECT_TRUE(first->isCancelled());
    // One notice per edit: replacing a pending task is announced as a single change, not as a
    // removal followed by a new task.
    EXPECT_EQ(log.count(ShowStore::Field::saveTask), 2);
    h.step(1);
    EXPECT_NE(h.store->saveTask(), nullptr) << "a task that has run stays until the next edit";
}

TEST(ShowStoreSaving, QuitSavesAtOnceAndAPendingAutosaveWritesTheSameBytes) {
    SavingStore h;
    h.edit(1);
    EXPECT_EQ(h.store->saveAndWait(), std::nullopt);
    EXPECT_EQ(h.store->savesWritten(), 1);
    const QByteArray atQuit = fileBytes(h.file());
    EXPECT_EQ(readShow(atQuit).show, h.store->show());
    // The autosave scheduled by the edit comes due here. Whether it writes again is left open,
    // since the count is not checked a second time; what matters is that the bytes stay the same.
    h.step(0.4);
    EXPECT_EQ(fileBytes(h.file()), atQuit);
}

TEST(ShowStoreSaving, TheFileIsSortedPrettyJsonThatReadsBackAsTheShow) {
    SavingStore h;
    h.edit(7);
    h.store->saveAndWait();
    const QByteArray bytes = fileBytes(h.file());
    EXPECT_EQ(bytes, writeShow(h.store->show()));
    // A line break followed by four spaces and a quote is an indented key. Compact JSON could not
    // contain it, because line breaks inside strings are escaped.
    EXPECT_TRUE(bytes.contains("\n    \""));
}

TEST(ShowStoreSaving, AFailedSaveSaysSoKeepsTheShowAndTheNextEditTriesAgain) {
    SavingStore h;
    h.edit(1);
    h.store->saveAndWait();
    const QByteArray good = fileBytes(h.file());
    // The folder goes away under the running store.
    QDir(h.folder.path()).removeRecursively();
    // Attached after the good save, so the counts below cover just the failure and the recovery.
    FieldLog log(*h.store);
    h.edit(2);
    // Copied before the clock moves, so it shows what the failing save must leave untouched.
    const ShowFile inMemory = h.store->show();
    h.step(0.4);
    ASSERT_TRUE(h.store->fileProblem());
    EXPECT_TRUE(h.store->fileProblem()->startsWith("Lumora couldn’t save the show (")) << h.store->fileProblem()->toStdString();
    EXPECT_TRUE(h.store->fileProblem()->endsWith("It will try again at your next change."));
    EXPECT_EQ(log.count(ShowStore::Field::fileProblem), 1);
    EXPECT_EQ(h.store->show(), inMemory);
    EXPECT_EQ(h.store->saveAndWait(), h.store->fileProblem()) << "quit hears that the last save failed";

    // Making the folder again is not enough by itself: nothing retries until the edit below
    // schedules another save. The store is not reopened.
    QDir().mkpath(h.folder.path());
    h.edit(3);
    h.step(0.4);
    EXPECT_EQ(h.store->fileProblem(), std::nullopt);
    // One notice for the problem appearing and one for it clearing. The failed saveAndWait in
    // between reported the same problem and added none.
    EXPECT_EQ(log.count(ShowStore::Field::fileProblem), 2);
    EXPECT_EQ(readShow(fileBytes(h.file())).show, h.store->show());
    EXPECT_NE(fileBytes(h.file()), good);
}

// The critical lines of the show's log category while it lives.
class ShowLog {
public:
    // Qt takes a plain function as message handler, so the object is reached through the static
    // pointer. That allows one ShowLog at a time: a second would take over the pointer, and its
    // end would clear it.
    ShowLog() : previous(qInstallMessageHandler(&ShowLog::take)) { current = this; }
    ~ShowLog() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    ShowLog(const ShowLog&) = delete;
    ShowLog& operator=(const ShowLog&) = delete;

    QStringList lines;

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // Messages that do not match are dropped rather than passed to the previous handler, so
        // other Qt output is silent while a ShowLog lives.
        if (current && type == QtCriticalMsg && QByteArray(context.category) == "com.orvane.lumora.Show")
            current->lines << text;
    }
    static inline ShowLog* current = nullptr;
    QtMessageHandler previous;
};

// The folder goes away before the first save, whether or not the read repaired the file and still
// owes a copy of it as it was: the save says why it failed, the show stays in memory, and once the
// folder is made again the next edit saves.
TEST(ShowStoreSaving, AFolderRemovedBeforeTheFirstSaveKeepsTheShowAndSavesOnceItIsBack) {
    struct Case {
        const char* name;
        bool repaired;
    };
    for (const Case c : {Case{"a clean show", false}, Case{"a repaired show", true}}) {
        SCOPED_TRACE(c.name);
        SavingStore h;
        QByteArray bytes = writeShow(test::sampleShow(3, 1));
        // Puts a number where the reader expects a list, so that opening the file has something to
        // repair. QByteArray::replace does nothing if the text is not found; the check of the loss
        // report after opening would catch that.
        if (c.repaired) bytes.replace("\"houseZones\": [\n    ]", "\"houseZones\": 7");
        putFile(h.file(), bytes);
        // The harness already opened this path when there was no file. Opening it again reads the
        // bytes just put there.
        h.open(h.file());
        ASSERT_EQ(h.store->lossReport().isEmpty(), !c.repaired);

        QDir(h.folder.path()).removeRecursively();
        // Starts after the read, so anything logged while repairing the file stays out of the
        // count of one below.
        ShowLog log;
        h.edit(1);
        const ShowFile inMemory = h.store->show();
        h.step(0.4);
        ASSERT_TRUE(h.store->fileProblem());
        EXPECT_TRUE(h.store->fileProblem()->startsWith("Lumora couldn’t save the show (")) << h.store->fileProblem()->toStdString();
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(log.lines[0].startsWith("couldn't save the show: ")) << log.lines[0].toStdString();
        EXPECT_GT(log.lines[0].size(), QString("couldn't save the show: ").size()) << "the reason is given";
        EXPECT_TRUE(h.store->savingEnabled());
        EXPECT_EQ(h.store->show(), inMemory);
        // The failing save must not make the folder itself.
        EXPECT_FALSE(QFileInfo::exists(h.folder.path()));

        QDir().mkpath(h.folder.path());
        h.edit(2);
        h.step(0.4);
        EXPECT_EQ(h.store->fileProblem(), std::nullopt);
        ASSERT_TRUE(QFileInfo::exists(h.file()));
        EXPECT_EQ(readShow(fileBytes(h.file())).show, h.store->show());
        // The damaged original went away with the folder, so even the repaired case has nothing to
        // set aside and the show is the one file there.
        EXPECT_EQ(QDir(h.folder.path()).entryList(QDir::Files), QStringList{"show.json"}) << "nothing was left to keep";
        EXPECT_EQ(log.lines.size(), 1);
    }
}

TEST(ShowStoreSaving, AShowThatCannotBeEncodedLeavesTheFileAsItWas) {
    SavingStore h;
    h.edit(1);
    h.store->saveAndWait();
    const QByteArray good = fileBytes(h.file());
    // JSON has no way to write NaN, so the encoding fails while the disk is fine. The change goes
    // straight into the show, and saveAndWait below returns the problem.
    h.store->changeShow([](ShowFile& s) { s.beat.bpm = std::numeric_limits<double>::quiet_NaN(); });
    EXPECT_TRUE(h.store->saveAndWait());
    EXPECT_EQ(fileBytes(h.file()), good);
}

TEST(ShowStoreSaving, AnEditWhileTheWriterHoldsTheShowChangesOnlyTheStoresCopy) {
    SavingStore h;
    h.edit(1);
    h.store->save();  // the writer may still be encoding this show while the next edit lands
    // This edit schedules a save too, but the clock is not advanced, so the first show is the one
    // written. If the store changed the object the writer holds, "Truss 2" could reach the file.
    h.edit(2);
    const ShowFile second = h.store->show();
    h.store->waitForSaves();
    const ShowFile written = readShow(fileBytes(h.file())).show;
    EXPECT_EQ(written.trusses.front().name, "Truss 1");
    EXPECT_EQ(h.store->show(), second);
}

TEST(ShowWriter, SavesRunInOrderAndAWaitingSaveIsReplacedByANewerOne) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/show.json";
    ShowWriter writer;
    for (int i = 1; i <= 20; ++i) {
        // A new show for each job, with its own tempo, so the file tells which job was written
        // last: 60 + 20 = 80.
        auto show = std::make_shared<ShowFile>(ShowFile::empty());
        show->beat.bpm = 60 + i;
        writer.submit({file, show, uint64_t(i), std::nullopt});
    }
    writer.waitIdle();
    const auto outcomes = writer.takeOutcomes();
    ASSERT_FALSE(outcomes.empty());
    // How many of the twenty jobs run depends on timing, since a waiting one may be replaced. So
    // the test asks for rising generations and for the last to be 20, not for a count.
    for (size_t i = 1; i < outcomes.size(); ++i) EXPECT_LT(outcomes[i - 1].generation, outcomes[i].generation);
    EXPECT_EQ(outcomes.back().generation, 20u);
    EXPECT_EQ(readShow(fileBytes(file)).show.beat.bpm, 80);
}

TEST(ShowWriter, ADurableWriteLeavesNoTemporaryFileBehind) {
    QTemporaryDir dir;
    writeFileDurably(dir.path() + "/a.json", "{}");
    writeFileDurably(dir.path() + "/a.json", "[]");
    // The first write creates the file and the second replaces it. Hidden files are listed as
    // well, so a leftover whose name starts with a dot would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
    EXPECT_EQ(fileBytes(dir.path() + "/a.json"), "[]");
}

TEST(ShowWriter, WhileItWritesAShowItHasACopyOfItReadyOnceForTheNextEdit) {
    QTemporaryDir dir;
    auto show = std::make_shared<ShowFile>(test::sampleShow(300, 10));
    ShowWriter writer;
    writer.submit({dir.path() + "/show.json", show, 1, std::nullopt});
    std::shared_ptr<ShowFile> spare;
    // The copy exists only while the write runs: ask until it is there or the write is over.
    for (int tries = 0; !spare && tries < 1'000'000; ++tries) {
        spare = writer.takeSpare(show.get());
        // Outcomes taken here are gone from the writer, which is fine because this test does not
        // read them later. An outcome without a copy means the write is over and asking further is
        // pointless.
        if (!spare && !writer.takeOutcomes().empty()) break;
    }
    writer.waitIdle();
    // Missing the copy is a matter of timing, not a failure, so the test is skipped.
    if (!spare) GTEST_SKIP() << "the write ended before the copy was asked for";
    EXPECT_NE(spare.get(), show.get());
    EXPECT_TRUE(*spare == *show);
    EXPECT_EQ(writer.takeSpare(show.get()), nullptr) << "given out once";
}

TEST(ShowWriter, AStreamedWriteReplacesTheFileWholeOrLeavesItAsItWas) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/show.json";
    writeFileDurably(file, QByteArray("old"));
    const QByteArray piece(1 << 20, 'x');  // 40 MiB in all: past the disk's start and wait points
    struct Case {
        const char* name;
        int piecesBeforeStop;  // -1: all of them
        bool jsonError;
        QByteArray expected;
    };
    // The order counts, as the cases share one file: both failing ones need "old" still in place,
    // and the last one replaces it.
    const Case cases[] = {
        {"stopped by a failing sink before anything", 0, false, "old"},
        {"stopped halfway by a show it cannot encode", 20, true, "old"},
        {"written whole, in pieces past the disk's start points", -1, false, piece.repeated(40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            writeFileDurably(file, [&](const FilePieces& sink) {
                for (int i = 0; i < 40; ++i) {
                    // With -1 this does not match any index and all 40 pieces are sent. With 20,
                    // pieces 0 to 19 have gone out, 20 MiB in all, before the throw.
                    if (i == c.piecesBeforeStop) {
                        if (c.jsonError) throw JsonError("scenes[3].bpm", "is not a finite number");
                        throw std::runtime_error("the disk is full");
                    }
                    sink(piece.constData(), size_t(piece.size()));
                }
            });
            EXPECT_EQ(c.piecesBeforeStop, -1) << "no error reached the caller";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(c.piecesBeforeStop, -1) << e.what();
        }
        EXPECT_EQ(fileBytes(file), c.expected);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.json"});
    }
}

TEST(ShowWriter, ASaveTheCallerWaitsForMakesNoCopyOfTheShow) {
    QTemporaryDir dir;
    auto show = std::make_shared<ShowFile>(test::sampleShow(300, 10));
    ShowWriter writer;
    ShowWriter::Job job{dir.path() + "/show.json", show, 1, std::nullopt};
    // The one difference from the job in the test of the ready copy: with this off, takeSpare has
    // nothing to give at any time.
    job.spare = false;
    writer.submit(std::move(job));
    // Asked for throughout the write, no copy is ever there.
    bool written = false;
    for (int tries = 0; !written && tries < 1'000'000; ++tries) {
        ASSERT_EQ(writer.takeSpare(show.get()), nullptr);
        written = !writer.takeOutcomes().empty();
    }
    writer.waitIdle();
    EXPECT_EQ(readShow(fileBytes(dir.path() + "/show.json")).show, *show);
}

// The system refuses to grow the file past a size (as a full disk would stop it): the failure
// reaches the text's maker, which stops, and the old file stays.
TEST(ShowWriter, AFileTheSystemWillNotGrowStopsTheTextAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/show.json";
    writeFileDurably(file, QByteArray("old"));
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process. Ignored, it turns the oversized write into an ordinary
    // error that writeFileDurably can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Lowers the soft limit to 6 MiB and leaves the hard limit alone, so the process may raise it
    // again afterwards.
    small.rlim_cur = 6 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QByteArray piece(1 << 20, 'x');
    int piecesMade = 0;
    std::optional<std::string> failure;
    try {
        writeFileDurably(file, [&](const FilePieces& sink) {
            // The counter lives outside the lambda and goes up after a piece is accepted, so it
            // outlasts the exception. About six pieces fit; the bound of 20 below leaves room for
            // a refusal noticed late, yet is far from 400.
            for (; piecesMade < 400; ++piecesMade) sink(piece.constData(), size_t(piece.size()));
        });
    } catch (const std::runtime_error& e) {
        failure = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    // Checked after the limit and the handler are back, because a failing ASSERT leaves the
    // function and both hold for the whole process.
    ASSERT_TRUE(failure) << "a save that could not be written was reported as done";
    EXPECT_FALSE(failure->empty());
    EXPECT_LT(piecesMade, 20) << "the text went on being made after the file refused it";
    EXPECT_EQ(fileBytes(file), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"show.json"});
}
