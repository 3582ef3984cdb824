/*
 * Checks how a running media search copes when storage goes from under its indexed folder: a tmpfs
 * holding the folder, a tmpfs mounted on the folder itself, and an sshfs share. Each test mounts
 * and fills the storage before it builds a Service and starts the search, then waits in `until`
 * for results to come through the test's main queue. After that first start no test asks for a
 * run, so later changes have to be noticed by the search itself. The tmpfs tests also bring the
 * folder back with other media and expect the kept items to give way to the new ones.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "SshShare.h"
#include "media/search/LumoraMediaSearch.h"

// Runs inside private mount and network namespaces (see CMakeLists.txt): every mount it makes and
// the sshd it starts are its own.
namespace lumora {
namespace {

using mediatest::runProgram;

// ASSERT_EQ returns from this helper alone: a failed command marks the test failed, but the
// calling test carries on with its next line.
void run(const QString& program, const QStringList& arguments) {
    const auto ran = runProgram(program, arguments);
    ASSERT_EQ(ran.status, 0) << program.toStdString() << " " << arguments.join(' ').toStdString();
}

// The store looks items up by hash, so pictures of one size need different colours to count as
// separate items.
void addPicture(const QString& path, QColor colour) {
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

// Drops the work it is given, so nothing scheduled here can start a run and hide a change the
// watcher missed. Callers still get a real handle they can cancel and query.
class NoTasks final : public TaskScheduler {
public:
    struct Held final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        bool cancelled = false;
    };
    StoreTaskHandle after(double, std::function<void()>) override { return std::make_shared<Held>(); }
    StoreTaskHandle every(double, std::function<void()>) override { return std::make_shared<Held>(); }
};

// Member order matters: `search` is declared last and so destroyed first, while the queue, the
// scheduler and the index folder it was given still exist.
struct Service {
    QTemporaryDir dir;
    mediatest::MainQueue main;
    NoTasks tasks;
    std::unique_ptr<LumoraMediaSearch> search;

    explicit Service(const QString& mediaFolder) {
        MediaSearchEnvironment env;
        env.toMain = main.poster();
        env.tasks = &tasks;
        env.watcherLatency = 0.2;
        // The folder's display name is the last part of its path, which the status line shows when
        // it is away: ".../mnt/Loops" gives "Loops".
        search = std::make_unique<LumoraMediaSearch>(
            dir.path() + "/MediaIndex",
            std::make_unique<MemoryMediaFolderSettings>(MediaFolderSettings{{{"folder-1", mediaFolder, QFileInfo(mediaFolder).fileName()}}}),
            std::make_shared<NoMediaEmbedder>(), nullptr, true, std::nullopt, env);
    }
    // `done` is evaluated only while no run is in progress, so a count passing through the
    // expected value in mid-run doesn't end the wait.
    bool until(const std::function<bool()>& done) { return main.runUntil([&] { return !search->running() && done(); }); }
    // Empty when the index holds no item or several, so check it before dereferencing.
    std::optional<IndexedMedia> onlyItem() const {
        const auto shas = search->indexer()->store().itemHashes();
        if (shas.size() != 1) return std::nullopt;
        return search->indexer()->store().item(*shas.begin());
    }
};

class MediaVolumes : public testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so nothing is mounted
    // without root or where "/" would pass mounts on to other namespaces.
    void SetUp() override {
        if (geteuid() != 0) GTEST_FAIL() << "needs root in namespaces of its own (run through unshare, as ctest does)";
        // Only ever inside the test's own namespaces: ctest starts it through unshare.
        ASSERT_EQ(runProgram("findmnt", {"-n", "-o", "PROPAGATION", "/"}).out, "private");
    }
};

TEST_F(MediaVolumes, ATmpfsComingAndGoingRestartsWatchingAndIndexing) {
    QTemporaryDir base;
    // `loops` lies inside the tmpfs, so unmounting `mnt` makes the folder's path vanish
    // altogether.
    const QString mnt = base.path() + "/mnt", staging = base.path() + "/staging", loops = mnt + "/Loops";
    QDir().mkpath(mnt);
    QDir().mkpath(staging);
    run("mount", {"-t", "tmpfs", "tmpfs", mnt});
    QDir().mkpath(loops);
    addPicture(loops + "/blue.png", Qt::blue);

    Service s(loops);
    s.search->start();
    ASSERT_TRUE(s.until([&] { return s.search->itemCount() == 1; }));
    EXPECT_TRUE(s.search->away().empty());
    EXPECT_TRUE(s.search->onNetwork().empty());
    ASSERT_TRUE(s.onlyItem());
    EXPECT_EQ(s.search->locality(*s.onlyItem()), MediaLocality::local);

    // Unmounted: a run over everything finds the folder away and keeps what was found there.
    const qint64 revision = s.search->revision();
    // The revision was read before this unmount, so the wait below needs a change published after
    // it.
    run("umount", {mnt});
    ASSERT_TRUE(s.until([&] { return s.search->revision() > revision && s.search->away().contains("folder-1"); }));
    EXPECT_EQ(s.search->itemCount(), 1);
    EXPECT_EQ(s.search->locality(*s.onlyItem()), MediaLocality::away);
    EXPECT_EQ(s.search->status().line, "1 item indexed. Not reachable now: Loops. What was found there is kept.");

    // Mounted again (whole, in one move) with other media: indexed, and watched anew.
    run("mount", {"-t", "tmpfs", "tmpfs", staging});
    QDir().mkpath(staging + "/Loops");
    addPicture(staging + "/Loops/red.png", Qt::red);
    // Filled before it is moved, so the folder never appears at its path without red.png.
    run("mount", {"--move", staging, mnt});
    // The count is 1 both before and after, so the name has to tell the new red item from the kept
    // blue one.
    ASSERT_TRUE(s.until([&] { return s.search->away().empty() && s.onlyItem() && s.onlyItem()->name == "red"; }));
    ASSERT_TRUE(s.search->hasWatcher());
    addPicture(loops + "/green.png", Qt::green);
    ASSERT_TRUE(s.until([&] { return s.search->itemCount() == 2; }));
    // Stopped before unmounting, as a plain umount is refused while a file on the mount is open.
    s.search->stop();
    run("umount", {mnt});
}

TEST_F(MediaVolumes, AFolderThatIsItselfAMountPointIsAwayWhenUnmountedAndKeepsItsItems) {
    QTemporaryDir base;
    const QString usb = base.path() + "/usb", staging = base.path() + "/staging";
    QDir().mkpath(usb);
    QDir().mkpath(staging);
    run("mount", {"-t", "tmpfs", "tmpfs", usb});
    addPicture(usb + "/blue.png", Qt::blue);
    addPicture(usb + "/red.png", Qt::red);
    addPicture(usb + "/green.png", Qt::green);

    Service s(usb);
    s.search->start();
    ASSERT_TRUE(s.until([&] { return s.search->itemCount() == 3; }));
    ASSERT_EQ(s.search->folders().size(), 1u);
    // The settings passed in only an id, a path and a name, so the search found this out itself.
    // It matters because the path outlives the unmount as an empty folder, which by its contents
    // alone looks like one whose three files were deleted.
    EXPECT_TRUE(s.search->folders()[0].mountPoint);
    EXPECT_TRUE(s.search->away().empty());

    // Unmounted, its empty folder is left behind: away, and what was found there is kept.
    const qint64 revision = s.search->revision();
    run("umount", {usb});
    ASSERT_TRUE(s.until([&] { return s.search->revision() > revision && s.search->away().contains("folder-1"); }));
    EXPECT_EQ(s.search->itemCount(), 3);
    EXPECT_EQ(s.search->status().line, "3 items indexed. Not reachable now: usb. What was found there is kept.");

    // Plugged in again (mounted whole, in one move) with other media: indexed as it is now.
    run("mount", {"-t", "tmpfs", "tmpfs", staging});
    addPicture(staging + "/white.png", Qt::white);
    run("mount", {"--move", staging, usb});
    // Here the count is enough: the three kept items must go and white.png come in, 3 to 1.
    ASSERT_TRUE(s.until([&] { return s.search->away().empty() && s.search->itemCount() == 1; }));
    s.search->stop();
    run("umount", {usb});
}

TEST_F(MediaVolumes, AFolderOnAShareIsOnTheNetworkAndAwayWhenTheShareGoes) {
    QTemporaryDir base;
    mediatest::SshShare ssh(base.path() + "/keys", base.path() + "/remote", base.path() + "/share");
    QDir().mkpath(ssh.remote + "/Loops");
    addPicture(ssh.remote + "/Loops/sea.png", Qt::blue);
    const QString started = ssh.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    const QString share = ssh.mountPoint;

    // `ssh` is declared before the service, so the service is destroyed first and the share's own
    // clean-up comes after it.
    Service s(share + "/Loops");
    s.search->start();
    ASSERT_TRUE(s.until([&] { return s.search->itemCount() == 1; }));
    EXPECT_EQ(s.search->onNetwork(), std::set<QString>{"folder-1"});
    EXPECT_TRUE(s.search->away().empty());
    EXPECT_EQ(s.search->locality(*s.onlyItem()), MediaLocality::remote);

    // The server stops and the mount goes: the folder is away, and so is its only item.
    const qint64 revision = s.search->revision();
    ssh.goAway();
    ASSERT_TRUE(s.until([&] { return s.search->revision() > revision && s.search->away().contains("folder-1"); }));
    // A folder that is away no longer counts as on the network, and its item's locality changes
    // from remote to away.
    EXPECT_TRUE(s.search->onNetwork().empty());
    EXPECT_EQ(s.search->itemCount(), 1);
    EXPECT_EQ(s.search->locality(*s.onlyItem()), MediaLocality::away);
    s.search->stop();
}

}  // namespace
}  // namespace lumora
