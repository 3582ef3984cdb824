/*
 * Checks that folder trees too deep for any path to reach can still be measured and removed, both
 * directly and through the clean-up of staging folders. A helper builds the tree one level at a
 * time relative to an open descriptor, since naming the deeper levels by path would fail. The
 * links planted at each level lead out of the tree, so the size and the surviving outside file
 * show whether a link was followed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "media/sites/FolderTree.h"
#include "media/sites/MediaDownloadFiling.h"

namespace lumora {
namespace {

// Folders `levels` deep, each named by 200 characters, made through descriptors; a file of `bytes`
// and a link to `outside` at every level. Past about twenty levels no path reaches the bottom.
void deepTree(const QString& top, int levels, int bytes, const QString& outside) {
    ASSERT_EQ(::mkdir(QFile::encodeName(top).constData(), 0755), 0);
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const QByteArray payload(bytes, 'x');
    for (int level = 0; level < levels; ++level) {
        const int file = ::openat(fd, "clip.mp4", O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, payload.constData(), size_t(payload.size())), payload.size());
        ::close(file);
        ASSERT_EQ(::symlinkat(QFile::encodeName(outside).constData(), fd, "away"), 0);
        // Three digits and 197 letters make 200 bytes, within the 255 a Linux name may have; 40
        // such levels come to over 8000 bytes, past the 4096 of a path.
        const QByteArray name = QByteArray::number(level).rightJustified(3, '0') + QByteArray(197, 'd');
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        const int down = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(down, 0);
        fd = down;
    }
    ::close(fd);
}

TEST(FolderTree, MeasuresAndRemovesPastTheLongestPathWithoutFollowingLinks) {
    QTemporaryDir root;
    const QString outside = root.filePath("outside");
    QDir().mkpath(outside);
    QFile kept(outside + "/kept.mp4");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();
    const QString top = root.filePath("unpacked-1");
    deepTree(top, 40, 1000, outside);
    // Forty clips of 1000 bytes; neither the links nor kept.mp4 behind them add to the sum.
    EXPECT_EQ(FolderTree::regularFileBytes(top), 40u * 1000u);
    EXPECT_TRUE(FolderTree::remove(top));
    EXPECT_FALSE(QFileInfo::exists(top));
    EXPECT_TRUE(QFileInfo::exists(outside + "/kept.mp4")) << "a link is removed, never what it points at";

    // A link or a file in the folder's place is removed itself; nothing there is nothing to do.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(top).constData()), 0);
    EXPECT_EQ(FolderTree::regularFileBytes(top), 0u);
    EXPECT_TRUE(FolderTree::remove(top));
    EXPECT_FALSE(QFileInfo(top).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/kept.mp4"));
    EXPECT_TRUE(FolderTree::remove(top));
}

TEST(FolderTree, StagingLeftoversPastTheLongestPathAreCleared) {
    QTemporaryDir root;
    const QString staging = QDir(root.path()).filePath(MediaDownloadFiling::stagingFolderName());
    // The helper's mkdir makes only the last folder of its path, so the staging folder must exist
    // first.
    QDir().mkpath(staging);
    deepTree(staging + "/0F8FAD5B", 30, 10, root.filePath("nowhere"));
    // With a limit of -1 even folders made a moment ago are expected to go.
    MediaDownloadFiling::cleanStaging(root.path(), -1);
    EXPECT_FALSE(QFileInfo::exists(staging));
}

}  // namespace
}  // namespace lumora
