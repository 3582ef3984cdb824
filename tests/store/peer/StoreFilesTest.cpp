/*
 * The tests put a show file in a temporary folder, run a helper program on it as a separate
 * process, and then compare the lines it printed and the bytes it left on disk with what they
 * expect. Output is mostly matched by position, so the order in which the helper prints is part of
 * the contract. Conditions that need a special file system, full or read-only, are set up in a
 * mount namespace that ends with the command, and those tests are skipped where one can't be made.
 * The kill test instead reads the helper's output as it comes and starts each round from the file
 * the last round left.
 */
#include <csignal>
#include <random>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/show/ShowFile.h"
#include "support/SampleShow.h"
#include "support/TestMain.h"

using namespace lumora;

namespace {

// A file that can't be opened gives the same empty result as an empty file, so callers compare
// with bytes known not to be empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed assertion here leaves this function only; the test that called it is marked as failed
// but runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs a command to its end (at most a minute) and gives its output lines.
QStringList run(const QString& program, const QStringList& args) {
    QProcess p;
    // Errors go straight to the test's own error stream, so they can't shift the output lines that
    // are checked by position.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    // The exit code isn't looked at: a command that starts and then fails shows up as missing
    // output lines.
    EXPECT_TRUE(p.waitForFinished(60'000)) << program.toStdString();
    // Skipping empty parts drops the piece after the last newline, so the list's size is the
    // number of lines printed.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// A shell script run in a private mount namespace of its own, so its mounts vanish with it.
QStringList inPrivateMounts(const QString& script) {
    // With -e the script stops at the first failing mount. The helper then never runs on the
    // ordinary folder underneath, and the caller sees too few lines.
    return run("unshare", {"--mount", "--propagation", "private", "sh", "-ec", script});
}

// Being root isn't enough, as a container may still refuse a new namespace, so one is really made.
// A missing unshare program also gives a non-zero result and so false.
bool canMakeMountNamespaces() {
    return geteuid() == 0 && QProcess::execute("unshare", {"--mount", "--propagation", "private", "true"}) == 0;
}

const QString helper = QStringLiteral(STORE_FILE_HELPER);

}  // namespace

// The store is killed at random moments while it edits and saves a show of a few megabytes; the
// file left behind always reads whole and is one of the versions the store wrote.
TEST(StoreFiles, AKillAtAnyMomentLeavesAWholeShowThatWasWritten) {
    QTemporaryDir dir(test::sandboxFolder() + "/crash-XXXXXX");
    const QString file = dir.path() + "/show.json";
    const QByteArray baseBytes = writeShow(test::sampleShow(250, 8));
    ASSERT_GT(baseBytes.size(), 2'000'000);
    writeAll(file, baseBytes);
    // The base is read back from the written bytes, so both sides of the later comparison have
    // been through readShow.
    const ShowFile base = readShow(baseBytes).show;

    // The fixed seed repeats the same line counts in each run, though where a kill lands still
    // depends on timing.
    std::mt19937 random(20261216);
    const QDeadlineTimer limit(180'000);
    int kills = 0;
    // Kept across the rounds, because each new helper carries on from the version it finds in the
    // file.
    qint64 lastVersion = 0;
    while (kills < 55 && !limit.hasExpired()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(helper, {"crash-loop", file});
        ASSERT_TRUE(p.waitForStarted());
        // Kill after a random number of the helper's lines: anywhere from loading to mid-write.
        const int lines = int(random() % 12);
        // With 0 lines the loop is skipped and the kill follows the start at once. With 4, it
        // waits for "opened" and three "submitted" lines. If nothing arrives for 30 seconds the
        // loop ends and the kill goes ahead anyway.
        for (int seen = 0; seen < lines && p.waitForReadyRead(30'000);) {
            while (p.canReadLine() && seen < lines) {
                p.readLine();
                ++seen;
            }
        }
        ::kill(pid_t(p.processId()), SIGKILL);
        // The process must be gone before the file is read, so that nothing is still writing to
        // it.
        ASSERT_TRUE(p.waitForFinished(30'000));
        ++kills;

        const ShowRead read = readShow(readAll(file));
        EXPECT_TRUE(read.dropped.empty()) << "after kill " << kills;
        ShowFile expected = base;
        // Until a first save has landed, the fixture keeps its sample name and the file must equal
        // the base. Afterwards "Version 12" gives 12.
        if (read.show.fixtures.front().name.startsWith("Version ")) {
            const qint64 version = read.show.fixtures.front().name.section(' ', 1).toLongLong();
            // An equal version is fine: the kill may have come before the next save replaced the
            // file.
            EXPECT_GE(version, lastVersion) << "an older version came back";
            lastVersion = version;
            // An edit changes the first fixture's name and nothing else, so taking over that name
            // makes the comparison check all the rest of the show.
            expected.fixtures.front().name = read.show.fixtures.front().name;
        }
        // This stops the test at once, since the next round would start from the damaged file.
        ASSERT_TRUE(read.show == expected) << "after kill " << kills << ": " << read.show.fixtures.front().name.toStdString();
    }
    // A machine too slow to reach 50 kills within the three minutes fails here.
    EXPECT_GE(kills, 50);
    EXPECT_GT(lastVersion, 0) << "no kill came after a write";
}

TEST(StoreFiles, AFullDiskFailsTheSaveSaysSoAndTheNextSaveWithRoomSucceeds) {
    if (!canMakeMountNamespaces()) GTEST_SKIP() << "needs root and unshare for a private mount namespace with a tmpfs";
    QTemporaryDir dir(test::sandboxFolder() + "/full-XXXXXX");
    // The tmpfs hides the temporary folder inside the namespace, so the ballast can fill only
    // those 256k. Both paths are put in by a single arg call, so a percent sign in one is not
    // taken for a place marker.
    const QStringList out = inPrivateMounts(
        QStringLiteral("mount -t tmpfs -o size=256k lumora-full '%1'; '%2' full-disk '%1/show.json' '%1/ballast'")
            .arg(dir.path(), helper));
    // fullDisk prints six lines and doesn't call report, so there is no "saving on" line in front.
    ASSERT_EQ(out.size(), 6) << out.join('\n').toStdString();
    EXPECT_EQ(out[0], "first save written");
    EXPECT_TRUE(out[1].startsWith("full: Lumora couldn’t save the show (")) << out[1].toStdString();
    EXPECT_EQ(out[2], "show kept");
    EXPECT_EQ(out[3], "file is the last good one");
    EXPECT_EQ(out[4], "room: saved");
    EXPECT_EQ(out[5], "problem cleared");
}

TEST(StoreFiles, AnUnreadableFileThatCannotBeCopiedTurnsSavingOffAndStaysAsItWas) {
    if (!canMakeMountNamespaces()) GTEST_SKIP() << "needs root and unshare for a read-only bind mount";
    QTemporaryDir dir(test::sandboxFolder() + "/readonly-XXXXXX");
    const QByteArray garbage = "not a show at all";
    writeAll(dir.path() + "/show.json", garbage);
    // The folder is first bound onto itself because a bind remount needs a mount point. Read-only
    // then holds even for root, but just within the namespace, so the checks and the clean-up
    // outside work as usual.
    const QStringList out = inPrivateMounts(
        QStringLiteral("mount --bind '%1' '%1'; mount -o remount,bind,ro '%1'; '%2' open '%1/show.json'").arg(dir.path(), helper));
    // Loss lines could stand between the problem and the result of the save, so the save is looked
    // for in the last line.
    ASSERT_GE(out.size(), 3) << out.join('\n').toStdString();
    EXPECT_EQ(out[0], "saving off");
    EXPECT_TRUE(out[1].startsWith("problem: show.json couldn’t be read (")) << out[1].toStdString();
    EXPECT_TRUE(out[1].contains("and Lumora couldn’t keep a copy of it")) << out[1].toStdString();
    EXPECT_TRUE(out.last().startsWith("save failed: ")) << out.last().toStdString();
    EXPECT_EQ(readAll(dir.path() + "/show.json"), garbage);
    // Neither a half-made copy nor a temporary file may be left beside the show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"show.json"});
}

TEST(StoreFiles, AFileThatMayNotBeReadOpensEmptyWithSavingOffAndIsNotWrittenOver) {
    QTemporaryDir dir(test::sandboxFolder() + "/denied-XXXXXX");
    const QString file = dir.path() + "/show.json";
    const QByteArray show = writeShow(test::sampleShow(3, 1));
    writeAll(file, show);
    // The file can be written but not read, so the refusal has to come from the store and not from
    // the file system.
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    // Others may enter and write the folder, so the user the helper runs as under root can reach
    // the file, and the read is what fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // Root reads whatever it likes: run the store as nobody then.
    const QStringList out = geteuid() == 0
                                ? run("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", helper, "open", file})
                                : run(helper, {"open", file});
    // Read permission comes back before any assertion can leave the test, and the last check needs
    // it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Without root, empty output is not excused and fails the size check below.
    if (out.isEmpty() && geteuid() == 0) GTEST_SKIP() << "the helper could not run as nobody (a build folder only root may enter?)";
    ASSERT_GE(out.size(), 3) << out.join('\n').toStdString();
    EXPECT_EQ(out[0], "saving off");
    EXPECT_EQ(out[1], "problem: Lumora couldn’t read show.json (Permission denied), so it opened an empty show and "
                      "won’t save over the file. Fix the problem and restart Lumora.");
    EXPECT_TRUE(out.last().startsWith("save failed: ")) << out.last().toStdString();
    EXPECT_EQ(readAll(file), show);
}

TEST(StoreFiles, ALossyFileIsKeptAsItWasBeforeItsFirstSave) {
    QTemporaryDir dir(test::sandboxFolder() + "/lossy-XXXXXX");
    const QString file = dir.path() + "/show.json";
    QByteArray bytes = writeShow(test::sampleShow(3, 1));
    // This matches the writer's exact line break and indent. If that layout changes, nothing is
    // replaced, no loss is reported, and the check for three lines fails.
    bytes.replace("\"houseZones\": [\n    ]", "\"houseZones\": 7");
    writeAll(file, bytes);
    const QStringList out = run(helper, {"open", file});
    ASSERT_EQ(out.size(), 3) << out.join('\n').toStdString();
    EXPECT_EQ(out[0], "saving on");
    EXPECT_EQ(out[1], "loss: houseZones should be a list but is a number.");
    EXPECT_EQ(out[2], "saved");
    const QStringList copies = QDir(dir.path()).entryList({"show.before-repair-*.json"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The copy must hold the damaged bytes, not the repaired show.
    EXPECT_EQ(readAll(dir.path() + "/" + copies[0]), bytes);
    EXPECT_TRUE(readShow(readAll(file)).dropped.empty());
}

// Unlike an unreadable file, a lossy one leaves saving on. The failure comes only at the save,
// when the copy that must precede it can't be made.
TEST(StoreFiles, ALossyFileWhoseOriginalCannotBeKeptIsNotWrittenOver) {
    if (!canMakeMountNamespaces()) GTEST_SKIP() << "needs root and unshare for a read-only bind mount";
    QTemporaryDir dir(test::sandboxFolder() + "/lossy-readonly-XXXXXX");
    QByteArray bytes = writeShow(test::sampleShow(3, 1));
    bytes.replace("\"houseZones\": [\n    ]", "\"houseZones\": 7");
    writeAll(dir.path() + "/show.json", bytes);
    const QStringList out = inPrivateMounts(
        QStringLiteral("mount --bind '%1' '%1'; mount -o remount,bind,ro '%1'; '%2' open '%1/show.json'").arg(dir.path(), helper));
    ASSERT_EQ(out.size(), 3) << out.join('\n').toStdString();
    EXPECT_EQ(out[0], "saving on");
    EXPECT_TRUE(out[2].startsWith("save failed: Lumora couldn’t keep a copy of show.json as it was before its repairs ("))
        << out[2].toStdString();
    EXPECT_EQ(readAll(dir.path() + "/show.json"), bytes);
}
