#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/search/LumoraMediaSearch.h"

// Runs as root inside a private mount namespace of its own (see CMakeLists.txt): the small tmpfs
// that holds the index is its own and goes with it. Without root it skips, saying so.
namespace lumora {
namespace {

using mediatest::runProgram;

// The space check's timer, run when the test says.
class HeldTasks final : public TaskScheduler {
public:
    struct Task final : StoreTask {
        void cancel() override { cancelled = true; }
        bool isCancelled() const override { return cancelled; }
        std::function<void()> body;
        bool cancelled = false;
    };
    StoreTaskHandle after(double, std::function<void()> body) override { return add(std::move(body)); }
    StoreTaskHandle every(double, std::function<void()> body) override { return add(std::move(body)); }
    void fire() {
        for (const auto& t : std::vector(tasks))
            if (!t->cancelled) t->body();
    }
    std::vector<std::shared_ptr<Task>> tasks;

private:
    StoreTaskHandle add(std::function<void()> body) {
        auto t = std::make_shared<Task>();
        t->body = std::move(body);
        tasks.push_back(t);
        return t;
    }
};

void addPictures(const QString& folder, int count, int hue) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((hue + i * 7) % 360, 40 + i * 4, 250 - i * 3));
        ASSERT_TRUE(image.save(QString("%1/picture %2.png").arg(folder).arg(i), "PNG"));
    }
}

// Takes every byte the disk has left: enough that giving it back is room again.
void fill(const QString& ballast) {
    runProgram("dd", {"if=/dev/zero", "of=" + ballast, "bs=4k"});
    ASSERT_GT(QFileInfo(ballast).size(), LumoraMediaSearch::spaceToRetry);
}

TEST(MediaIndexDisk, AFullDiskIsToldAndEveryFolderIsReadAgainWhenSpaceComesBack) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root in a mount namespace of its own for a small tmpfs";
    if (runProgram("findmnt", {"-n", "-o", "PROPAGATION", "/"}).out != "private")
        GTEST_SKIP() << "not in a private mount namespace (ctest starts it through unshare)";
    QTemporaryDir base;
    const QString disk = base.path() + "/disk", a = base.path() + "/A", b = base.path() + "/B";
    QDir().mkpath(disk);
    ASSERT_EQ(runProgram("mount", {"-t", "tmpfs", "-o", "size=3m", "lumora-index", disk}).status, 0);
    addPictures(a, 20, 0);
    addPictures(b, 20, 180);

    mediatest::MainQueue main;
    HeldTasks tasks;
    MediaSearchEnvironment env;
    env.toMain = main.poster();
    env.tasks = &tasks;
    auto search = std::make_unique<LumoraMediaSearch>(
        disk + "/MediaIndex",
        std::make_unique<MemoryMediaFolderSettings>(MediaFolderSettings{{{"folder-a", a, "A"}, {"folder-b", b, "B"}}}),
        std::make_shared<NoMediaEmbedder>(), nullptr, false, std::nullopt, env);
    ASSERT_FALSE(search->openError());
    const auto idle = [&](const std::function<bool()>& also = [] { return true; }) {
        return main.runUntil([&] { return !search->running() && also(); });
    };

    // The index made, then the disk full: the run says so instead of "0 items indexed.".
    fill(disk + "/ballast");
    search->start();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(search->status().line.startsWith("The media index couldn't be written: No space left on device."))
        << search->status().line.toStdString();
    EXPECT_EQ(search->problem(), "The media index couldn't be written: No space left on device");
    EXPECT_TRUE(search->waitsForSpace());
    // Still full: the check starts no run.
    tasks.fire();
    EXPECT_FALSE(search->running());

    // Room again: a change in one folder is followed by a run of every folder.
    QFile::remove(disk + "/ballast");
    search->reindex(QStringList{a});
    ASSERT_TRUE(idle([&] { return search->itemCount() == 40; })) << search->status().line.toStdString();
    EXPECT_EQ(search->status().line, "40 items indexed.");
    EXPECT_FALSE(search->problem());
    EXPECT_FALSE(search->waitsForSpace());

    // Full again: the space check alone reads every folder once space has come back.
    addPictures(a + "/more", 5, 90);
    addPictures(b + "/more", 5, 270);
    fill(disk + "/ballast");
    search->reindex();
    ASSERT_TRUE(idle());
    EXPECT_EQ(search->problem(), "The media index couldn't be written: No space left on device");
    QFile::remove(disk + "/ballast");
    tasks.fire();
    ASSERT_TRUE(idle([&] { return search->itemCount() == 50; })) << search->status().line.toStdString();
    EXPECT_EQ(search->status().line, "50 items indexed.");

    search->stop();
    search->closeIndex();
    search.reset();
    runProgram("umount", {disk});
}

}  // namespace
}  // namespace lumora
