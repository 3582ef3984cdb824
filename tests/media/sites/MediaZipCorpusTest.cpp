/*
 * Unpacks zips generated by a Python script and compares the result on disk with what zipinfo and
 * unzip report for the same zips. corpusFolder runs the script on first use, makePack copies one
 * zip into a test's own temporary folder, and unpackIn turns the unpacker's return value or thrown
 * Failure into one struct to inspect. The corpus folder is shared between tests and must stay
 * unchanged, which is why they work on copies: a successful unpack deletes the zip it was given.
 * python3, zipinfo and unzip must be installed, or the tests that call them fail rather than skip.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaFileDownload.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaZipUnpacker.h"

namespace lumora {
namespace {

// Runs a judge we did not write; its output, or a failed test when it is missing or fails.
QByteArray judge(const QString& program, const QStringList& args, bool mustSucceed = true) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        // ADD_FAILURE records the failure and carries on; a fatal ASSERT_ would not compile in a
        // function that returns a value. The caller goes on with empty output.
        ADD_FAILURE() << program.toStdString() << " is missing";
        return {};
    }
    // Ends the child's standard input, so a tool that stops to ask something reads end of file
    // rather than waiting out the two minutes.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        // Waits for the kill to take effect, so that the process has ended before p is destroyed.
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
    }
    if (mustSucceed && p.exitCode() != 0) ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Each name is both the kind the script is asked for and the base name of its zip, so a kind must
// be listed here before a test can use it.
const QStringList corpusKinds{"good", "zip64", "comment", "dos-link", "parent", "absolute", "drive", "backslash",
                               "unix-link", "encrypted", "split", "grows", "longer", "many", "duplicate",
                               "file-and-folder", "only-junk", "deep"};

// The corpus is built once, in one run of the script, and each test takes copies.
const QString& corpusFolder() {
    // Must come before built, whose initialiser writes into this folder. Both are set up once, on
    // the first call, and the folder is deleted when the program exits.
    static QTemporaryDir folder;
    static const bool built = [] {
        // The script is found next to this source file, so the source tree must still be in place
        // when the tests run.
        QStringList args{QFileInfo(QStringLiteral(__FILE__)).dir().filePath("corpus/make_pack.py")};
        for (const QString& kind : corpusKinds) args << kind << folder.filePath(kind + ".zip");
        judge("python3", args);
        return true;
    }();
    (void)built;
    static const QString path = folder.path();
    return path;
}

QString makePack(const QString& kind, const QString& folder) {
    const QString out = QDir(folder).filePath(kind + ".zip");
    // QFile::copy never overwrites, so a kind can be copied into a given folder once. The path is
    // returned even if the copy failed, with the failure already recorded.
    if (!QFile::copy(QDir(corpusFolder()).filePath(kind + ".zip"), out)) ADD_FAILURE() << "no pack " << kind.toStdString();
    return out;
}

// Every path under `root` (links included, never followed).
QStringList everything(const QString& root) {
    QStringList out;
    // Hidden entries are listed so that a leftover work folder shows up under any name, and System
    // entries because Qt counts broken links among them.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) out.append(QDir(root).relativeFilePath(it.next()));
    // Directory order is unspecified; sorting lets two listings be compared directly.
    out.sort();
    return out;
}

bool anyLink(const QString& root) {
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).isSymLink()) return true;
    return false;
}

// unpackIn fills exactly one of the two: filed on success, failure when the unpacker threw.
struct Unpacked {
    std::optional<MediaDownloadFiling::Filed> filed;
    std::optional<QString> failure;
};

// Only the unpacker's own Failure is turned into a result. Any other exception leaves this
// function and fails the test through gtest.
Unpacked unpackIn(const QString& pack, const QString& destination, const MediaZipUnpacker::Limits& limits = {}) {
    MediaDownloadContext context;
    context.suggestedFilename = QFileInfo(pack).fileName();
    context.downloadURL = QUrl("https://cdn.test/pack.zip?sig=1");
    MediaDownloadDetails details;
    details.provider = "Grace";
    details.providerID = "custom-grace.test";
    details.pack = "Pack";
    try {
        return {MediaZipUnpacker::unpack(pack, destination, context, details, QString("Lumora"), limits), std::nullopt};
    } catch (const MediaZipUnpacker::Failure& f) {
        return {std::nullopt, f.description()};
    }
}

TEST(MediaZipCorpus, HostilePacksFailWithTheirSentence) {
    // Fixes the digit grouping, since the "many" sentence spells its count as 10,001 whatever the
    // machine's own locale is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* kind;
        const char* sentence;
    } cases[] = {
        {"parent", "it names a place outside its folder (\u201C../evil.mp4\u201D)"},
        {"absolute", "it names a place outside its folder (\u201C/tmp/evil.mp4\u201D)"},
        {"drive", "it names a place outside its folder (\u201CC:evil.mp4\u201D)"},
        {"backslash", "it names a place outside its folder (\u201C\\evil.mp4\u201D)"},
        {"unix-link", "it holds a link (\u201Clink.mp4\u201D)"},
        {"encrypted", "\u201Cclip.mp4\u201D in it is locked with a password"},
        {"split", "it couldn\u2019t be read as a zip (split)"},
        {"grows", "it unpacked to more than it said it held"},
        {"longer", "it unpacked to more than it said it held"},
        {"many", "it holds 10,001 files, more than a media pack would"},
        {"duplicate", "unpacking it failed (it names \u201Cx.mp4\u201D twice)"},
        {"file-and-folder", "unpacking it failed (a file and a folder share the name \u201Cx\u201D)"},
        {"only-junk", "there was nothing in it but folders and hidden files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir root;
        const QString packs = root.filePath("packs"), destination = root.filePath("dest");
        QDir().mkpath(packs);
        const QString pack = makePack(c.kind, packs);
        // Listed after the pack is copied in, so the zip itself belongs to the expected state.
        const QStringList before = everything(root.path());
        const Unpacked result = unpackIn(pack, destination);
        ASSERT_FALSE(result.filed);
        EXPECT_EQ(result.failure, QString::fromUtf8(c.sentence));
        EXPECT_TRUE(QFileInfo::exists(pack)) << "the zip stays";
        QStringList after = everything(root.path());
        // Drops only the exact entry "dest", which may or may not have been created. Something
        // inside it would be listed as "dest/..." and still break the comparison, so a failed
        // unpack must leave the destination empty too.
        after.removeAll("dest");
        EXPECT_EQ(after, before) << "nothing is left outside the destination, no work folder either";
        EXPECT_FALSE(anyLink(root.path()));
    }
    QLocale::setDefault(QLocale::system());
}

// A site's pack nests its files 25 folders of 200 characters deep, past the longest path the
// system takes: filed as any download is, it stays a zip and nothing of it is left in staging.
TEST(MediaZipCorpus, APackPastTheLongestPathStaysAZipAndLeavesNothingBehind) {
    QTemporaryDir root;
    // The pack starts out in the staging folder, as a download does, so that the later check can
    // tell whether that folder was cleared away. The 25 folder names alone come to 5,000
    // characters, over Linux's limit of 4,096 for a path, while each name of 200 stays under the
    // usual 255.
    const QString pack = MediaDownloadFiling::stagingPath(root.path(), "deep.zip");
    QDir().mkpath(QFileInfo(pack).absolutePath());
    ASSERT_TRUE(QFile::copy(QDir(corpusFolder()).filePath("deep.zip"), pack));
    MediaDownloadContext context;
    context.suggestedFilename = "deep.zip";
    MediaDownloadDetails details;
    details.provider = "Grace";
    details.providerID = "custom-grace.test";
    details.pack = "Deep";
    const MediaSite site = MediaSite::custom(QUrl("https://grace.test/"), QString("Grace"));
    const auto filed = fileDownload(pack, context, details, site, root.path(), std::nullopt, true);
    // The text in brackets is the system's own message for ENAMETOOLONG, so this line depends on
    // the platform's wording.
    EXPECT_EQ(filed.note, "Left as a zip: unpacking it failed (File name too long).");
    EXPECT_TRUE(QFileInfo(filed.media).isFile());
    // The listing in the message is cut to 2,000 characters, because leftovers of this pack would
    // have enormously long paths.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(MediaDownloadFiling::stagingFolderName())))
        << everything(root.path()).join('\n').left(2000).toStdString();
    // The whole tree is compared: provider folder, pack folder, the zip and its sidecar, so a
    // stray file anywhere fails the test.
    EXPECT_EQ(everything(root.path()), (QStringList{"Grace", "Grace/Deep", "Grace/Deep/deep.zip", "Grace/Deep/deep.zip.json"}));
}

TEST(MediaZipCorpus, ReadablePacksAgreeWithZipinfoAndUnzip) {
    // "dos-link" belongs with the packs that must unpack, and the anyLink check below holds it to
    // leaving no link on disk.
    for (const char* kind : {"good", "zip64", "comment", "dos-link"}) {
        SCOPED_TRACE(kind);
        QTemporaryDir root;
        const QString packs = root.filePath("packs"), destination = root.filePath("dest");
        QDir().mkpath(packs);
        const QString pack = makePack(kind, packs);

        // Everything read from the zip, here and through the judges, has to come before unpackIn,
        // which deletes it.
        const MediaZipArchive archive = MediaZipArchive::read(pack, MediaZipUnpacker::maxDirectoryBytes);
        QStringList ours;
        for (const auto& e : archive.entries) ours.append(e.name);
        // "-1" prints bare names, one to a line, in directory order, so the comparison covers
        // order as well as names.
        const QStringList theirs = QString::fromUtf8(judge("zipinfo", {"-1", pack})).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(ours, theirs);
        // zipinfo's full listing gives each entry's sizes in directory order.
        const QString verbose = QString::fromUtf8(judge("zipinfo", {"-v", pack}));
        std::vector<uint64_t> theirSizes, ourSizes;
        // The leading whitespace is part of the match, so "compressed" cannot match inside
        // "uncompressed". Each entry gives two numbers, compressed then uncompressed, and ourSizes
        // is filled in that same order.
        static const QRegularExpression size(QStringLiteral("^\\s+(compressed|uncompressed) size:\\s+(\\d+) bytes"),
                                             QRegularExpression::MultilineOption);
        for (auto it = size.globalMatch(verbose); it.hasNext();) theirSizes.push_back(it.next().captured(2).toULongLong());
        for (const auto& e : archive.entries) {
            ourSizes.push_back(e.compressedSize);
            ourSizes.push_back(e.uncompressedSize);
        }
        EXPECT_EQ(ourSizes, theirSizes);
        // unzip reads the name it is given as a pattern, so names in these packs should stay free
        // of wildcards such as * and [.
        std::map<QString, QByteArray> contents;
        for (const auto& e : archive.entries)
            if (!e.isDirectory) contents[e.name] = judge("unzip", {"-p", pack, e.name});

        const Unpacked result = unpackIn(pack, destination);
        ASSERT_TRUE(result.filed) << result.failure.value_or("").toStdString();
        EXPECT_FALSE(QFileInfo::exists(pack)) << "a pack unpacked is gone";
        EXPECT_EQ(everything(packs), QStringList{}) << "no work folder is left";
        EXPECT_FALSE(anyLink(root.path()));
        // Each placed item must sit directly in the destination. A folder placed whole gets no
        // byte comparison here.
        for (const QString& placed : result.filed->unpacked) {
            const QFileInfo info(placed);
            EXPECT_EQ(info.absolutePath(), QFileInfo(destination).absoluteFilePath());
            if (info.isDir()) continue;
            // Each placed file is one entry's bytes, as unzip reads them.
            const auto entry = std::find_if(contents.begin(), contents.end(), [&](const auto& c) {
                // Keys hold the path inside the zip and placed files have lost their folders, so
                // base names are compared. This works because the destination starts empty and no
                // file is renamed to avoid a clash.
                return QFileInfo(c.first).fileName() == info.fileName();
            });
            ASSERT_NE(entry, contents.end()) << placed.toStdString();
            QFile f(placed);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), entry->second) << placed.toStdString();
            // The mask keeps the read, write and execute bits of owner, current user, group and
            // others. The expected value is 0x6644, the usual mode 644 with nothing executable.
            EXPECT_EQ(info.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                                        QFile::ReadGroup | QFile::ReadOther);
        }
    }
}

TEST(MediaZipCorpus, AGoodPackIsPlacedInTheFileBrowsersOrderWithSidecars) {
    QTemporaryDir root;
    const QString packs = root.filePath("packs"), destination = root.filePath("dest");
    QDir().mkpath(packs);
    QDir().mkpath(destination);
    // An empty file already holds this name, so the pack's own Sky.PNG has to be placed as "Sky
    // 2.PNG" instead of replacing it.
    QFile taken(QDir(destination).filePath("Sky.PNG"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const Unpacked result = unpackIn(makePack("good", packs), destination);
    ASSERT_TRUE(result.filed) << result.failure.value_or("").toStdString();
    QStringList names;
    for (const QString& p : result.filed->unpacked) names.append(QFileInfo(p).fileName());
    // Numbers sort by value, so 2 comes before 10. Loop.motn is a folder, yet it is placed whole
    // and counts as one of the five.
    EXPECT_EQ(names, (QStringList{"Clip 2.mp4", "Clip 10.mp4", "Loop.motn", "notes.txt", "Sky 2.PNG"}));
    QStringList sidecars;
    for (const QString& p : result.filed->sidecars) sidecars.append(QFileInfo(p).fileName());
    // Three of the five get a sidecar; the Loop.motn folder and notes.txt get none.
    EXPECT_EQ(sidecars, (QStringList{"Clip 2.mp4.json", "Clip 10.mp4.json", "Sky 2.PNG.json"}));
    EXPECT_EQ(result.filed->media, destination);
    EXPECT_EQ(result.filed->folder, destination);
    EXPECT_FALSE(result.filed->sidecar);
    EXPECT_EQ(result.filed->note, "Unpacked 5 files.");
    EXPECT_TRUE(QFileInfo(QDir(destination).filePath("Loop.motn/inner.txt")).isFile());

    QFile sky(QDir(destination).filePath("Sky 2.PNG.json"));
    ASSERT_TRUE(sky.open(QIODevice::ReadOnly));
    const auto sidecar = MediaDownloadSidecar::decode(sky.readAll());
    EXPECT_EQ(sidecar.tags, QStringList{"stills"}) << "the shared top folder is no tag";
    EXPECT_EQ(sidecar.readBy, "page+zip");
    // The sidecar records the name the file ended up with, not the one it had in the pack.
    EXPECT_EQ(sidecar.file, "Sky 2.PNG");
    EXPECT_EQ(sidecar.writtenBy, "Lumora");
}

}  // namespace
}  // namespace lumora
