/*
 * Checks the rules a folder scan relies on: which files count as media, which names are passed
 * over, which paths a scan can speak for, and when two file records are equal. It also compares
 * the SHA-256 helper with known digests, both in one call and fed piece by piece.
 */
#include <gtest/gtest.h>

#include "model/media/MediaSourceFile.h"
#include "model/media/Sha256.h"

namespace lumora {
namespace {

// A name that starts with its only dot has no extension, and a dot in a folder name does not
// count.
TEST(MediaSourceFile, KindsComeFromTheExtensionInAnyCase) {
    using K = IndexedMedia::Kind;
    struct Case {
        const char* name;
        std::optional<K> kind;
    } cases[] = {{"a.MOV", K::video}, {"a.Mov", K::video}, {"a.mov", K::video}, {"a.JPEG", K::still},
                 {"a.flac", K::audio}, {"a.pdf", std::nullopt}, {"a.mkv", std::nullopt}, {"noextension", std::nullopt},
                 {".mov", std::nullopt}, {"/x.y/clip", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mediaKindOfFile(c.name), c.kind);
    }
}

// The lookups expect lower-case text, so the caller lowers the name first. Only the last suffix
// matters, which makes clip.mp4.part a partial download and not a video.
TEST(MediaSourceFile, PartialDownloadsAndSystemFoldersAreKnownByLowerCaseNames) {
    EXPECT_EQ(mediaFileExtension("clip.mp4.part"), "part");
    EXPECT_TRUE(MediaSourceFile::isPartialSuffix(mediaFileExtension("clip.mp4.part").toLower()));
    EXPECT_TRUE(MediaSourceFile::isPartialSuffix(mediaFileExtension("clip.mov.TMP").toLower()));
    EXPECT_TRUE(MediaSourceFile::isPartialSuffix("download"));
    EXPECT_FALSE(MediaSourceFile::isPartialSuffix("mp4"));
    EXPECT_TRUE(MediaSourceFile::isSkippedFolder(QStringLiteral("#Recycle").toLower()));
    EXPECT_TRUE(MediaSourceFile::isSkippedFolder(QStringLiteral("System Volume Information").toLower()));
    EXPECT_FALSE(MediaSourceFile::isSkippedFolder("recycle"));
}

// No scope means every path is covered, while an empty scope covers none. An unreachable folder
// wins over the scope and takes in the folder itself as well as its content. Whole folder names
// are compared, so /m/a does not cover /m/ab.
TEST(MediaSourceScan, CoversFollowsScopeAndUnreachableFolders) {
    struct Case {
        std::optional<QStringList> scope;
        QStringList unreachable;
        const char* path;
        bool covered;
    } cases[] = {
        {std::nullopt, {}, "/a/b.mov", true},
        {QStringList{}, {}, "/a/b.mov", false},
        {std::nullopt, {"/Volumes/NAS/Broken/"}, "/Volumes/NAS/Broken/a.mov", false},
        {std::nullopt, {"/Volumes/NAS/Broken/"}, "/Volumes/NAS/Broken", false},
        {std::nullopt, {"/Volumes/NAS/Broken/"}, "/Volumes/NAS/BrokenOld/a.mov", true},
        {QStringList{"/"}, {}, "/any/where.mov", true},
        {QStringList{"/"}, {"/any"}, "/any/where.mov", false},
        {QStringList{"/m/a"}, {}, "/m/ab/c.mov", false},
        {QStringList{"/m/a"}, {}, "/m/a/c.mov", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ((MediaSourceScan{{}, c.scope, c.unreachable}).covers(c.path), c.covered);
    }
}

TEST(MediaSourceFile, EqualFilesHashAlikeWithNegativeZero) {
    MediaSourceFile a{"/a.mov", {}, IndexedMedia::Kind::video, 3, 0.0, 7, {}, {}};
    MediaSourceFile b = a;
    // Negative zero equals zero, so both must hash alike, or a hash lookup could miss an equal
    // file.
    b.modified = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.fileID.reset();
    EXPECT_NE(a, b);
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256::hexOf({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::hexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The split into 1 and 2 bytes must not affect the digest.
    Sha256 pieces;
    pieces.add("a", 1);
    pieces.add("bc", 2);
    EXPECT_EQ(pieces.finishHex(), Sha256::hexOf("abc"));
    EXPECT_EQ(pieces.finishHex(), Sha256::hexOf({}));  // starts afresh after finishing
}

}  // namespace
}  // namespace lumora
