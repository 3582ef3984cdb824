/*
 * Checks how downloads are named, foldered, staged and marked with their web origin. The naming
 * tests run tables of plain strings through the filing functions and touch no disk, while those
 * for free names, attributes and clean-up work on real files in temporary folders. Attribute
 * checks are skipped where the file system can't keep them. The clean-up test sets modification
 * times by hand instead of waiting, so it must build a folder's contents before ageing the folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <fcntl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadFiling.h"
#include "media/sites/MediaSite.h"

namespace lumora {
namespace {

using Filing = MediaDownloadFiling;

// Makes missing parent folders too, so a caller can name a file deep in a tree that doesn't exist
// yet. An existing file is emptied, because WriteOnly truncates.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Sets both access and modification time to `seconds` ago. Call it last: adding an entry to a
// folder renews the folder's modification time. Without AT_SYMLINK_NOFOLLOW, ageing a link would
// change the time of its target and leave the link fresh.
void age(const QString& path, double seconds) {
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(seconds);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Entities have to be decoded before separators are replaced: "&#47;etc&#47;passwd" becomes
// "/etc/passwd", then "-etc-passwd", and loses its leading hyphen. Leading dots and hyphens go,
// but trailing hyphens stay, as "Intro --" shows. The fallback is used when nothing is left.
TEST(MediaDownloadFiling, SafeNames) {
    struct Case {
        QString text;
        const char* fallback;
        QString safe;
    } cases[] = {
        {"   ", "x", "x"},
        {"a/b:c", "x", "a-b-c"},
        {"..hidden", "x", "hidden"},
        {"-- Intro --", "x", "Intro --"},
        {"Q&amp;A: Part 1", "x", "Q&A- Part 1"},
        {"two\twords\nhere", "x", "two words here"},
        {"../../evil name.zip", "x", "evil name.zip"},
        {QString("nul") + QChar(0) + "and\u200Bformat", "x", "nul and format"},
        {"what?*<>|\"\\ now", "x", "what now"},
        {"trailing dots...", "x", "trailing dots"},
        {".", "fallback", "fallback"},
        {"..", "fallback", "fallback"},
        {"&#47;etc&#47;passwd", "x", "etc-passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Filing::safeName(c.text, c.fallback), c.safe);
    }
}

TEST(MediaDownloadFiling, LongNamesAreCutByCharactersAndBytes) {
    const QString stem = QString(126, 'a');
    const QString cut = Filing::safeName(stem + ".mp4", "x");
    // The limit is 120 characters with the extension counted in: 126 + 4 is too long, so the stem
    // gives way to 116 and ".mp4" survives.
    EXPECT_EQ(cut, QString(116, 'a') + ".mp4");
    EXPECT_EQ(Filing::safeName(QString(116, 'b') + "   " + QString(7, 'c') + ".mp4", "x"), QString(116, 'b') + ".mp4")
        << "the cut stem is trimmed";
    // Nine letters after the dot are too many for an extension here, so the name is cut as a whole
    // and the ending is lost.
    EXPECT_EQ(Filing::safeName(QString(125, 'a') + ".longerext", "x"), QString(120, 'a'));

    // Four bytes a character: 120 of them would be 480 bytes, more than a Linux name holds.
    QString emoji;
    for (int i = 0; i < 130; ++i) emoji += QString::fromUcs4(U"\U0001F600", 1);
    const QString wide = Filing::safeName(emoji + ".mp4", "x");
    EXPECT_TRUE(wide.endsWith(".mp4"));
    EXPECT_LE(wide.toUtf8().size(), Filing::nameByteLimit);
    // " 9999.json" is ten bytes: the byte limit must leave room for a number and the sidecar's
    // suffix within the 255 bytes of a name.
    EXPECT_LE((wide + " 9999.json").toUtf8().size(), 255);
    // The ".mp4" takes four bytes and each emoji four, so the rest of the limit divided by four is
    // the number that fits whole.
    EXPECT_EQ(wide.toUcs4().count(U'\U0001F600'), (Filing::nameByteLimit - 4) / 4) << "no character is split";

    // A character of several code points stays whole at the cut.
    QString accents;
    // Each pair is two code points and three bytes, so a cut by code points alone could land
    // between the letter and its accent.
    for (int i = 0; i < 130; ++i) accents += QString::fromUtf8("e\u0301");
    const QString kept = Filing::safeName(accents, "x");
    EXPECT_FALSE(kept.endsWith('e')) << "the accent stays with its letter";
    EXPECT_LE(kept.toUtf8().size(), Filing::nameByteLimit);
}

// Case and anything after a semicolon don't matter, but a leading space is not forgiven. A type
// that says nothing about the content, such as application/octet-stream, gives no extension.
TEST(MediaDownloadFiling, ExtensionsFromMimeTypes) {
    struct Case {
        std::optional<QString> mime;
        std::optional<QString> extension;
    } cases[] = {
        {"Video/MP4; codecs=avc1", "mp4"}, {" video/mp4", std::nullopt}, {"application/octet-stream", std::nullopt},
        {"image/jpeg", "jpg"},             {"audio/x-wav", "wav"},       {"application/x-zip-compressed", "zip"},
        {";video/mp4", std::nullopt},      {std::nullopt, std::nullopt}, {"video/quicktime;", "mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mime.value_or("(none)").toStdString());
        EXPECT_EQ(Filing::fileExtension(c.mime), c.extension);
    }
}

// A generic suggestion such as "download" or "Attachment" gives way to the title, or to the pack
// when there is no title; a telling one such as "Clip" is kept. The extension comes from the
// suggested name in lower case, else from the MIME type: "final version" is no extension, so
// audio/mpeg adds ".mp3" after it.
TEST(MediaDownloadFiling, FileNamesToFileUnder) {
    MediaDownloadDetails easter;
    easter.title = "Easter Sunrise";
    easter.variant = MediaVariant{"x", QString("4K"), QString("H.264"), std::nullopt, std::nullopt, false};
    MediaDownloadDetails service;
    service.title = "Order of Service";
    MediaDownloadDetails packOnly;
    packOnly.pack = "Lent: Week 1";
    MediaDownloadDetails none;
    struct Case {
        const char* suggested;
        std::optional<QString> mime;
        const MediaDownloadDetails* details;
        const char* name;
    } cases[] = {
        {"download.mp4", std::nullopt, &easter, "Easter Sunrise (4K, H.264).mp4"},
        {"Clip.MP4", std::nullopt, nullptr, "Clip.mp4"},
        {"file", "video/quicktime", nullptr, "Download.mov"},
        {"Song.final version", "audio/mpeg", nullptr, "Song.final version.mp3"},
        {"download.mp4", std::nullopt, nullptr, "Download.mp4"},
        {"Attachment.PDF", std::nullopt, &service, "Order of Service.pdf"},
        {"file", std::nullopt, &none, "Download"},
        {"untitled.zip", std::nullopt, &packOnly, "Lent- Week 1.zip"},
        {"../../evil name.zip", std::nullopt, nullptr, "evil name.zip"},
        {"", "image/png", nullptr, "Download.png"},
        {"clip.verylongext", std::nullopt, nullptr, "clip.verylongext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(Filing::fileName(c.suggested, c.mime, c.details), c.name);
    }
}

TEST(MediaDownloadFiling, FoldersOfSitesAndTitles) {
    const MediaSite site = MediaSite::custom(QUrl("https://g.test/"), QString("Grace: Media"));
    MediaDownloadDetails d;
    EXPECT_EQ(Filing::destinationFolder(d, site, "/d"), "/d/Grace- Media");
    d.title = "Easter/Sunrise";
    EXPECT_EQ(Filing::destinationFolder(d, site, "/d"), "/d/Grace- Media/Easter-Sunrise");
    d.pack = "...";
    // The pack takes precedence over the title that is still set. Since "..." cleans to nothing,
    // the site's folder name stands in for it, hence the repeated folder.
    EXPECT_EQ(Filing::destinationFolder(d, site, "/d"), "/d/Grace- Media/Grace- Media");
    MediaSite blank = site;
    blank.name = "..//..";
    EXPECT_EQ(mediaSiteFolderName(blank), "Downloads");
    blank.name = " ?*| ";
    EXPECT_EQ(mediaSiteFolderName(blank), "Downloads");

    const QString staged = Filing::stagingPath("/d", "../x/clip.mp4");
    const QStringList parts = staged.split('/');
    // The leading slash makes the first part empty, followed by "d", the staging folder, a folder
    // of its own for the download, and the file. Stopping here on a wrong count keeps the indexing
    // below in range.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[2], ".Velmar Downloads");
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(parts[3].size(), 36);
    EXPECT_EQ(parts[3], parts[3].toUpper());
    EXPECT_EQ(parts[4], "x-clip.mp4");
    EXPECT_TRUE(Filing::stagingPath("/d", "").endsWith("/download"));
}

TEST(MediaDownloadFiling, FreeNamesSpareFilesSidecarsAndLinks) {
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    EXPECT_EQ(Filing::freePath(clip), clip);
    touch(clip + ".json");
    // The sidecar alone is enough to make the name taken, although clip.mp4 doesn't exist yet;
    // otherwise a new download would be paired with another file's sidecar.
    EXPECT_EQ(Filing::freePath(clip), dir.filePath("clip 2.mp4"));
    touch(clip);
    touch(dir.filePath("clip 2.mp4"));
    ASSERT_EQ(::symlink("/nowhere", QFile::encodeName(dir.filePath("clip 3.mp4")).constData()), 0);
    EXPECT_EQ(Filing::freePath(clip), dir.filePath("clip 4.mp4")) << "a dangling link is taken too";
    touch(dir.filePath("noext"));
    EXPECT_EQ(Filing::freePath(dir.filePath("noext")), dir.filePath("noext 2"));
}

// Query and fragment are dropped before duplicates are, so the first two addresses become one. The
// missing address and the file: address are left out, and the order is kept.
TEST(MediaDownloadFiling, WebSourcesAndWhereFroms) {
    EXPECT_EQ(Filing::webSource({QUrl("https://s.test/p?x=1"), QUrl("https://s.test/p#f"), std::nullopt,
                                 QUrl("file:///tmp/a"), QUrl("https://cdn.test/a.mp4?sig=2")}),
              (QStringList{"https://s.test/p", "https://cdn.test/a.mp4"}));

    QTemporaryDir dir;
    const QString file = dir.filePath("a.mp4");
    touch(file);
    try {
        setWhereFroms(file, {"https://s.test/p", "https://cdn.test/a.mp4"});
    } catch (const std::exception& e) {
        GTEST_SKIP() << "no user attributes here: " << e.what();
    }
    char buffer[256] = {};
    const ssize_t n = ::getxattr(QFile::encodeName(file).constData(), "user.xdg.origin.url", buffer, sizeof buffer);
    if (n < 0) GTEST_SKIP() << "this file system keeps no user attributes";
    // The last address of the list is stored as the origin and the first as the referrer.
    // Attribute values carry no terminating zero, so the returned length decides where the text
    // ends, also when the buffer is reused below.
    EXPECT_EQ(QByteArray(buffer, int(n)), "https://cdn.test/a.mp4");
    const ssize_t r = ::getxattr(QFile::encodeName(file).constData(), "user.xdg.referrer.url", buffer, sizeof buffer);
    ASSERT_GT(r, 0);
    EXPECT_EQ(QByteArray(buffer, int(r)), "https://s.test/p");
}

TEST(MediaDownloadFiling, StagingCleanUpByAgeNeverFollowsLinks) {
    QTemporaryDir dir, outside;
    const QString staging = dir.filePath(".Velmar Downloads");
    const QString old = staging + "/OLD/clip.mp4";
    const QString fresh = staging + "/FRESH/clip.mp4";
    touch(old);
    touch(fresh);
    touch(outside.filePath("keep.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(staging + "/OLD/link").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(staging + "/OLDLINK").constData()), 0);
    // The limit is 172800 seconds, or 48 hours; a minute to either side leaves room for a slow
    // test run. These calls come after the links are made, since making one inside OLD renews that
    // folder's time.
    age(staging + "/OLD", 172800 + 60);
    age(staging + "/OLDLINK", 172800 + 60);
    age(staging + "/FRESH", 172800 - 60);
    Filing::cleanStaging(dir.path(), 172800);
    EXPECT_FALSE(QFileInfo::exists(staging + "/OLD"));
    EXPECT_FALSE(QFileInfo(staging + "/OLDLINK").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));

    // OLD and OLDLINK are already gone, so once this file is removed FRESH is an empty folder and
    // the only thing left in staging.
    QFile::remove(fresh);
    Filing::removeEmptyStaging(staging + "/FRESH");
    EXPECT_FALSE(QFileInfo::exists(staging)) << "the hidden folder goes when it is empty";
    Filing::cleanStaging(dir.path(), 172800);  // no staging folder: nothing happens

    touch(dir.filePath("other/x"));
    // A folder that still holds a file must survive the call.
    Filing::removeEmptyStaging(dir.filePath("other"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("other/x")));
}

}  // namespace
}  // namespace lumora
