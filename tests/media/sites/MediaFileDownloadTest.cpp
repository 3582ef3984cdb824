/*
 * Runs fileDownload against real temporary folders and checks where a finished download ends up. A
 * test puts bytes in the staging place, then files them with a context and details; the file
 * should move to a site and pack folder with a JSON sidecar beside it. The rules at stake are that
 * an existing file is not overwritten, that a zip which can't be unpacked is kept with a note, and
 * that a failed filing leaves the download in staging.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaFileDownload.h"
#include "media/sites/MediaSite.h"

namespace lumora {
namespace {

// A download as it lies in its staging folder.
QString staged(const QString& downloadFolder, const QByteArray& bytes, const QString& suggested = "clip.mp4") {
    // The path comes from the code under test, so the tests follow its staging layout. Its folders
    // don't exist yet and must be made before the file can be opened.
    const QString path = MediaDownloadFiling::stagingPath(downloadFolder, suggested);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The smallest valid zip: just the end-of-central-directory record, a 4-byte signature and 18 zero
// bytes that say there are no entries and no comment.
QByteArray emptyZip() {
    QByteArray b("PK\x05\x06", 4);
    b.append(QByteArray(18, '\0'));
    return b;
}

const MediaSite graceSite = MediaSite::custom(QUrl("https://grace.test/"), QString("Grace Media"));

MediaDownloadDetails easter() {
    MediaDownloadDetails d;
    d.provider = graceSite.name;
    d.providerID = graceSite.id;
    d.title = "Easter Sunrise";
    d.pack = "Easter";
    // Carries a query so the tests can see that it is dropped from what gets recorded.
    d.sourceURL = QUrl("https://grace.test/easter?utm=x");
    return d;
}

TEST(FileDownload, FilesIntoSiteAndPackFoldersWithSidecarAndWhereFrom) {
    QTemporaryDir root;
    const QString file = staged(root.path(), "video bytes");
    MediaDownloadContext context;
    context.suggestedFilename = "clip.mp4";
    context.downloadURL = QUrl("https://cdn.grace.test/clip.mp4?sig=1");
    // The final true turns unpacking on, which makes no difference to an mp4: unpacked stays empty
    // and there is no note.
    const auto filed = fileDownload(file, context, easter(), graceSite, root.path(), QString("Lumora"), true);

    const QString folder = root.filePath("Grace Media/Easter");
    EXPECT_EQ(filed.folder, folder);
    EXPECT_EQ(filed.media, folder + "/clip.mp4");
    EXPECT_EQ(filed.sidecar, folder + "/clip.mp4.json");
    EXPECT_TRUE(filed.unpacked.isEmpty());
    EXPECT_FALSE(filed.note);
    EXPECT_FALSE(QFileInfo::exists(root.filePath(".Velmar Downloads"))) << "the emptied staging folders go";
    QFile sidecar(*filed.sidecar);
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    // Decoding with the sidecar's own reader shows that the written file can be read back, not
    // merely that it exists.
    const auto record = MediaDownloadSidecar::decode(sidecar.readAll());
    EXPECT_EQ(record.file, "clip.mp4");
    // The source is stored without its "?utm=x".
    EXPECT_EQ(record.source, QUrl("https://grace.test/easter"));

    // The record as getfattr, a reader we did not write, finds it (a file system without user
    // attributes keeps none, which filing allows).
    char probe[1];
    // A size of 0 asks just for the attribute's length and leaves the buffer alone. A negative
    // answer ends the test here, after the checks on folders and sidecar have run.
    if (::getxattr(QFile::encodeName(filed.media).constData(), "user.xdg.origin.url", probe, 0) < 0) return;
    QProcess getfattr;
    getfattr.start("getfattr", {"-d", "-m", "^user\\.xdg\\.", "--absolute-names", filed.media});
    ASSERT_TRUE(getfattr.waitForFinished(10000)) << "getfattr (attr) is missing";
    const QByteArray dump = getfattr.readAllStandardOutput();
    // The download address loses its "?sig=1" too, so a signed query doesn't stay attached to the
    // file.
    EXPECT_TRUE(dump.contains("user.xdg.origin.url=\"https://cdn.grace.test/clip.mp4\"")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("user.xdg.referrer.url=\"https://grace.test/easter\"")) << dump.toStdString();
}

TEST(FileDownload, ATakenNameIsNeverReplaced) {
    QTemporaryDir root;
    MediaDownloadContext context;
    context.suggestedFilename = "clip.mp4";
    // Filing moves the file out of staging, so each call needs a freshly staged one.
    const auto first = fileDownload(staged(root.path(), "first"), context, easter(), graceSite, root.path(), std::nullopt, true);
    const auto second = fileDownload(staged(root.path(), "second"), context, easter(), graceSite, root.path(), std::nullopt, true);
    // The number goes before the extension, so the file keeps its type.
    EXPECT_EQ(QFileInfo(second.media).fileName(), "clip 2.mp4");
    QFile f(first.media);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "first");

    // Two filings racing for one name: the later move fails rather than replacing the other file.
    const QString later = staged(root.path(), "later");
    // fileDownload picks a free name first, so this calls the move directly with a taken one to
    // reach the case where the name was claimed in between.
    EXPECT_THROW(MediaDownloadFiling::moveWithoutReplacing(later, first.media), std::system_error);
    QFile again(first.media);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "first");
    // The refused file must still be at its old place, or its bytes would be lost.
    EXPECT_TRUE(QFileInfo::exists(later));
}

TEST(FileDownload, PacksUnpackOrStayZipsWithANote) {
    QTemporaryDir root;
    MediaDownloadContext context;
    context.suggestedFilename = "pack";  // no extension, no MIME type: sniffed by its bytes

    // The bytes mark it as a zip but hold no entries, so there is nothing to unpack and the zip
    // itself is filed, with a sidecar like other downloads.
    const auto left = fileDownload(staged(root.path(), emptyZip(), "pack"), context, easter(), graceSite, root.path(), std::nullopt, true);
    EXPECT_EQ(left.note, "Left as a zip: there was nothing in it but folders and hidden files.");
    EXPECT_EQ(QFileInfo(left.media).fileName(), "pack");
    EXPECT_TRUE(left.sidecar);

    const auto plain = fileDownload(staged(root.path(), emptyZip(), "pack"), context, easter(), graceSite, root.path(), std::nullopt, false);
    EXPECT_FALSE(plain.note) << "with unpacking off it is an ordinary file";
    // "pack" was taken by the filing above. With no extension, the number simply goes at the end.
    EXPECT_EQ(QFileInfo(plain.media).fileName(), "pack 2");

    // Here the name claims a zip and the bytes do not. It is still tried as a pack, and the
    // failure becomes a note instead of an exception, so the user keeps the file.
    context.suggestedFilename = "broken.zip";
    const auto broken = fileDownload(staged(root.path(), "not a zip at all, but named one"), context, easter(), graceSite,
                                     root.path(), std::nullopt, true);
    EXPECT_EQ(broken.note, QString::fromUtf8("Left as a zip: it couldn\u2019t be read as a zip (notAZip)."));
}

TEST(FileDownload, NoFolderNoMove) {
    QTemporaryDir root;
    const QString file = staged(root.path(), "bytes");
    // An ordinary file sits where the site folder belongs, so making "Grace Media/Easter" has to
    // fail.
    QFile blocker(root.filePath("Grace Media"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MediaDownloadContext context;
    context.suggestedFilename = "clip.mp4";
    EXPECT_THROW(fileDownload(file, context, easter(), graceSite, root.path(), std::nullopt, true), std::system_error);
    EXPECT_TRUE(QFileInfo::exists(file)) << "the download stays in staging";
}

}  // namespace
}  // namespace lumora
