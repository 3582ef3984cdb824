/*
 * Tests reading a ZIP archive's directory from packs built byte by byte, so that any field can
 * hold a wrong value. le writes the numbers, Header, endRecord, zip64End and locator build the
 * records, and pack joins them in file order: leading bytes, directory, end record. problemOf
 * turns the exception a bad pack raises into a kind that can be compared. The tests then cover
 * entry fields, ZIP64 sizes, damaged end records, limits, unsafe names and the check of a file's
 * first bytes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "media/sites/MediaZipArchive.h"

namespace lumora {
namespace {

using ProblemKind = MediaZipArchive::Problem::Kind;

// Writes the lowest byte first, as ZIP stores its numbers: 0x031E in 2 bytes becomes 1E 03. Bits
// above the given width are dropped without notice, so the caller picks a width that holds the
// value.
void le(QByteArray& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

// One central-directory header, field by field.
struct Header {
    QByteArray name = "a.txt";
    uint16_t madeBy = 0x031E;  // Unix, 3.0
    // Bit 0 marks an encrypted entry.
    uint16_t flags = 0;
    // 8 is deflate and 0 is stored without compression.
    uint16_t method = 8;
    uint32_t compressed = 3;
    uint32_t uncompressed = 5;
    QByteArray extra;
    QByteArray comment;
    // The upper 16 bits hold the Unix mode, here a regular file with permissions 644. They mean
    // this because madeBy names Unix as the system.
    uint32_t external = 0100644u << 16;

    // The fixed part is 46 bytes, followed by name, extra field and comment. Their lengths are
    // taken from the real contents, so a test that wants a false length patches the bytes
    // afterwards. The name length sits at offset 28.
    QByteArray bytes() const {
        QByteArray b;
        le(b, 0x02014b50, 4);
        le(b, madeBy, 2);
        le(b, 20, 2);  // version needed
        le(b, flags, 2);
        le(b, method, 2);
        le(b, 0, 4);  // time, date
        le(b, 0, 4);  // crc
        le(b, compressed, 4);
        le(b, uncompressed, 4);
        le(b, uint64_t(name.size()), 2);
        le(b, uint64_t(extra.size()), 2);
        le(b, uint64_t(comment.size()), 2);
        le(b, 0, 2);  // disk start
        le(b, 0, 2);  // internal attributes
        le(b, external, 4);
        le(b, 0, 4);  // local header offset
        return b + name + extra + comment;
    }
};

// Without a comment the record is 22 bytes long, a number the tests below use to find or cut it.
// count is written twice, once for this disk and once for the whole archive, so the two agree
// here.
QByteArray endRecord(uint64_t count, uint64_t size, uint64_t offset, uint16_t disk = 0, uint16_t directoryDisk = 0,
                     const QByteArray& comment = {}) {
    QByteArray b;
    le(b, 0x06054b50, 4);
    le(b, disk, 2);
    le(b, directoryDisk, 2);
    le(b, count, 2);
    le(b, count, 2);
    le(b, size, 4);
    le(b, offset, 4);
    le(b, uint64_t(comment.size()), 2);
    return b + comment;
}

// The record is 56 bytes, and its own size field says 44 because it doesn't count the first 12
// bytes, the signature and that field. Count, size and offset are 8 bytes each, so they can hold
// values that the plain end record can't.
QByteArray zip64End(uint64_t count, uint64_t size, uint64_t offset, uint32_t disk = 0) {
    QByteArray b;
    le(b, 0x06064b50, 4);
    le(b, 44, 8);
    le(b, 45, 2);
    le(b, 45, 2);
    le(b, disk, 4);
    le(b, 0, 4);
    le(b, count, 8);
    le(b, count, 8);
    le(b, size, 8);
    le(b, offset, 8);
    return b;
}

// at is where the ZIP64 end record starts, counted from the start of the pack. The reader finds
// this locator through its place just before the plain end record.
QByteArray locator(uint64_t at) {
    QByteArray b;
    le(b, 0x07064b50, 4);
    le(b, 0, 4);
    le(b, at, 8);
    le(b, 1, 4);
    return b;
}

// A pack of some leading bytes, then the headers as its directory, then its end record.
constexpr uint64_t bodySize = 15;

QByteArray pack(const std::vector<Header>& headers, std::optional<uint64_t> declared = std::nullopt, const QByteArray& trailer = {}) {
    // These are 4 signature bytes and 11 of text, 15 in all. bodySize must match, since tests that
    // build their own end record use it as the directory's offset.
    QByteArray body("PK\x03\x04 local data");
    QByteArray directory;
    for (const Header& h : headers) directory += h.bytes();
    // The trailer counts towards the directory's size but not its entry count, which lets a test
    // put junk after the last header.
    directory += trailer;
    return body + directory + endRecord(declared.value_or(headers.size()), uint64_t(directory.size()), uint64_t(body.size()));
}

// An empty result means the pack was read. Exceptions other than Problem pass through and fail the
// test. The default limit is 64 MiB, far above the directories built here, so tests aimed at the
// limit pass their own.
std::optional<ProblemKind> problemOf(const QByteArray& bytes, int64_t limit = 1 << 26) {
    try {
        MediaZipArchive::fromBytes(bytes, limit);
        return std::nullopt;
    } catch (const MediaZipArchive::Problem& p) {
        return p.kind;
    }
}

TEST(MediaZipArchive, ReadsEntriesFieldByField) {
    Header dir;
    dir.name = "folder/";
    dir.uncompressed = 0;
    Header dosDir;
    dosDir.name = "dosdir";
    // The high byte 0 means the entry comes from DOS, so external holds DOS attributes, in which
    // 0x10 marks a folder.
    dosDir.madeBy = 0x0014;
    dosDir.uncompressed = 0;
    dosDir.external = 0x10;
    // The copy keeps the folder attribute but gets 5 bytes of content, and it is expected to be
    // read as a file: the DOS mark counts just for an entry without content.
    Header dosFile = dosDir;
    dosFile.name = "dosfile";
    dosFile.uncompressed = 5;
    Header link;
    link.name = "link";
    // 0120777 is the Unix mode of a symbolic link. The copy below has the same bits but a DOS
    // origin, so they don't make it a link.
    link.external = 0120777u << 16;
    Header dosLink = link;
    dosLink.name = "doslink";
    dosLink.madeBy = 0x0014;
    Header locked;
    locked.name = "locked";
    locked.flags = 1;
    locked.method = 0;
    Header latin;
    // \x82 alone isn't valid UTF-8, so the name is expected to be read as Latin-1 instead of being
    // refused.
    latin.name = QByteArray("\x82.txt");
    const auto archive = MediaZipArchive::fromBytes(pack({Header{}, dir, dosDir, dosFile, link, dosLink, locked, latin}), 1 << 20);
    ASSERT_EQ(archive.entries.size(), 8u);
    struct Expect {
        const char* name;
        bool dir, symlink, encrypted;
    } expected[] = {{"a.txt", false, false, false}, {"folder/", true, false, false}, {"dosdir", true, false, false},
                    {"dosfile", false, false, false}, {"link", false, true, false}, {"doslink", false, false, false},
                    {"locked", false, false, true}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& e = archive.entries[i];
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.isDirectory, expected[i].dir);
        EXPECT_EQ(e.isSymlink, expected[i].symlink);
        EXPECT_EQ(e.isEncrypted, expected[i].encrypted);
    }
    EXPECT_EQ(archive.entries[0].compressedSize, 3u);
    EXPECT_EQ(archive.entries[0].uncompressedSize, 5u);
    EXPECT_EQ(archive.entries[0].method, 8);
    EXPECT_EQ(archive.entries[6].method, 0);
    EXPECT_EQ(archive.entries[7].name, QString::fromLatin1("\x82.txt"));
    // Six of the eight entries hold 5 bytes and the two folders 0, which makes 30.
    EXPECT_EQ(archive.totalUncompressedSize(), 6u * 5) << "folders count too";
}

TEST(MediaZipArchive, Zip64SizesFromTheExtraField) {
    Header big;
    // 0xFFFFFFFF in a size field says that the real value stands in the ZIP64 block of the extra
    // field.
    big.uncompressed = 0xFFFFFFFF;
    big.compressed = 0xFFFFFFFF;
    // The reader has to step over this block by its length of 1 to reach the ZIP64 block behind
    // it.
    le(big.extra, 0x5455, 2);  // another block first
    le(big.extra, 1, 2);
    big.extra.append('x');
    le(big.extra, 0x0001, 2);
    le(big.extra, 8, 2);
    le(big.extra, 0x123456789ull, 8);
    Header both = big;
    both.extra.clear();
    le(both.extra, 0x0001, 2);
    // 16 bytes hold both values in a fixed order, the uncompressed size first. The first header
    // has just 8 bytes, so there the compressed size keeps its mark.
    le(both.extra, 16, 2);
    le(both.extra, 7000000000ull, 8);
    le(both.extra, 6000000000ull, 8);
    Header runsOver = big;
    runsOver.extra.clear();
    le(runsOver.extra, 0x0001, 2);
    // The block claims 20 bytes but 8 follow, so it is passed over whole and even the value that
    // is present isn't used.
    le(runsOver.extra, 20, 2);
    le(runsOver.extra, 1, 8);
    const auto archive = MediaZipArchive::fromBytes(pack({big, both, runsOver}), 1 << 20);
    ASSERT_EQ(archive.entries.size(), 3u);
    EXPECT_EQ(archive.entries[0].uncompressedSize, 0x123456789ull);
    EXPECT_EQ(archive.entries[0].compressedSize, 0xFFFFFFFFull) << "its 8 bytes are missing";
    EXPECT_EQ(archive.entries[1].uncompressedSize, 7000000000ull);
    EXPECT_EQ(archive.entries[1].compressedSize, 6000000000ull);
    EXPECT_EQ(archive.entries[2].uncompressedSize, 0xFFFFFFFFull) << "a block past the extra field is ignored";
}

TEST(MediaZipArchive, EndRecordsAndTheirProblems) {
    const QByteArray empty = endRecord(0, 0, 0);
    // One byte less than the 22 of an end record can't be an archive, while the whole record alone
    // is a valid empty one. That one passes even a limit of 0, as its directory has 0 bytes.
    EXPECT_EQ(problemOf(empty.left(21)), ProblemKind::notAZip);
    EXPECT_TRUE(MediaZipArchive::fromBytes(empty, 0).entries.empty());
    EXPECT_EQ(problemOf(QByteArray(100, 'x')), ProblemKind::notAZip);

    // The last two bytes of the record are the comment length. They are replaced by 65535, the
    // largest it can say, and a comment of that length follows, so the record lies as far from the
    // end as the format allows.
    const QByteArray longComment = pack({Header{}}).chopped(2) + QByteArray("\xFF\xFF", 2) + QByteArray(65535, 'c');
    EXPECT_EQ(MediaZipArchive::fromBytes(longComment, 1 << 20).entries.size(), 1u);
    EXPECT_EQ(problemOf(pack({Header{}}).chopped(2) + QByteArray("\xFF\xFF", 2) + QByteArray(65560, 'c')), ProblemKind::notAZip)
        << "a record further from the end than the longest comment";

    // A record inside the comment and the real one: the one nearest the end counts.
    const QByteArray withFake = pack({Header{}});
    // Cutting 22 bytes removes the end record, so that another one with a comment can take its
    // place.
    QByteArray decoy = withFake.left(withFake.size() - 22);
    decoy += endRecord(1, uint64_t(Header{}.bytes().size()), bodySize, 0, 0, endRecord(0, 0, 0) + "tail");
    EXPECT_TRUE(MediaZipArchive::fromBytes(decoy, 1 << 20).entries.empty());
    QByteArray partial = withFake.left(withFake.size() - 22);
    // The inner signature has 10 bytes left where a record needs 22, so the search goes on to the
    // outer record and finds its one entry.
    partial += endRecord(1, uint64_t(Header{}.bytes().size()), bodySize, 0, 0, endRecord(0, 0, 0).left(10));
    EXPECT_EQ(MediaZipArchive::fromBytes(partial, 1 << 20).entries.size(), 1u) << "a signature too near the end is no record";

    QByteArray splitPack = pack({Header{}});
    // Offset 4 of the end record is the number of this disk; anything but 0 means the archive is
    // spread over several.
    splitPack[splitPack.size() - 22 + 4] = 1;
    EXPECT_EQ(problemOf(splitPack), ProblemKind::split);

    const QByteArray directory = Header{}.bytes();
    EXPECT_EQ(problemOf(QByteArray("PK\x03\x04 local data") + directory + endRecord(0xFFFF, directory.size(), bodySize)), ProblemKind::truncated)
        << "ZIP64 marks without a locator";
    const QByteArray head = QByteArray("PK\x03\x04 local data") + directory;
    // The locator points to 2^40, far past the end of these few bytes.
    EXPECT_EQ(problemOf(head + locator(1ull << 40) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)), ProblemKind::truncated);
    EXPECT_EQ(problemOf(head + locator(~0ull - 10) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)), ProblemKind::truncated)
        << "an offset near 2^64 does not wrap";
    // The ZIP64 record starts right after head, so head.size() is the offset its locator needs.
    // The plain record holds nothing but marks, which sends the reader there for the real count,
    // size and offset.
    const QByteArray z64 = head + zip64End(1, directory.size(), bodySize);
    EXPECT_EQ(MediaZipArchive::fromBytes(z64 + locator(uint64_t(head.size())) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF), 1 << 20)
                  .entries.size(),
              1u);
    const QByteArray z64Split = head + zip64End(1, directory.size(), bodySize, 2);
    EXPECT_EQ(problemOf(z64Split + locator(uint64_t(head.size())) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)), ProblemKind::split);
    const QByteArray z64Far = head + zip64End(1, directory.size(), ~0ull - 4);
    EXPECT_EQ(problemOf(z64Far + locator(uint64_t(head.size())) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF)), ProblemKind::truncated);
    // The size is 2^64 - 5, more than even the largest limit, so the limit is what reports it.
    // This requires comparing without a cast that would turn the size negative.
    const QByteArray z64Huge = head + zip64End(1, ~0ull - 4, bodySize);
    EXPECT_EQ(problemOf(z64Huge + locator(uint64_t(head.size())) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF), INT64_MAX),
              ProblemKind::tooBig);
    // A size of 2^62 passes the INT64_MAX limit, so the bounds check has to catch it. With the
    // second offset, 2^64 - 1 - 2^61, size plus offset wraps round to 2^61 - 1, so a plain sum
    // can't be relied on.
    for (uint64_t offset : {bodySize, uint64_t(~0ull - (1ull << 61))}) {
        const QByteArray z64Wrap = head + zip64End(1, 1ull << 62, offset);
        EXPECT_EQ(problemOf(z64Wrap + locator(uint64_t(head.size())) + endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF), INT64_MAX),
                  ProblemKind::truncated)
            << offset;
    }
}

TEST(MediaZipArchive, DirectoryLimitsAndCounts) {
    const QByteArray one = pack({Header{}});
    // The default header takes 46 + 5 = 51 bytes. A limit equal to the size is enough, one less is
    // not, and 0 means no room rather than no limit.
    const int64_t size = Header{}.bytes().size();
    EXPECT_EQ(problemOf(one, size - 1), ProblemKind::tooBig);
    EXPECT_FALSE(problemOf(one, size));
    EXPECT_EQ(problemOf(one, 0), ProblemKind::tooBig);

    Header runs;
    runs.name = "x";
    QByteArray past = pack({runs});
    // The name length says 200 while the directory holds one byte of it.
    const qsizetype at = past.indexOf(QByteArray("PK\x01\x02", 4)) + 28;
    past[at] = char(200);
    EXPECT_EQ(problemOf(past), ProblemKind::truncated);

    EXPECT_FALSE(problemOf(pack({Header{}}, std::nullopt, QByteArray(10, '\0')))) << "fewer than 46 bytes end the walk";
    // Two headers are followed by 60 bytes of junk, enough for a third header but without its
    // signature. The walk stops there, and two found against three declared is an error.
    EXPECT_EQ(problemOf(pack({Header{}, Header{}}, 3, QByteArray(60, 'g'))), ProblemKind::truncated);
    const QByteArray two = Header{}.bytes() + Header{}.bytes();
    const QByteArray head = QByteArray("PK\x03\x04 local data") + two;
    // Both packs hold two headers. The count of 3 comes from the ZIP64 record and is held against
    // them, while 65535 is let through.
    for (uint64_t declared : {65535ull, 3ull}) {
        const QByteArray z64 = head + zip64End(declared, uint64_t(two.size()), bodySize) + locator(uint64_t(head.size())) +
                               endRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        EXPECT_EQ(problemOf(z64), declared == 65535 ? std::nullopt : std::optional(ProblemKind::truncated))
            << "a declared count of exactly 65535 accepts any number found";
    }

    // The end record claims a directory of 100 bytes at offset 0, but the whole pack is 26 bytes
    // long.
    const QByteArray shortDir = QByteArray("PK\x03\x04") + endRecord(1, 100, 0);
    EXPECT_EQ(problemOf(shortDir), ProblemKind::truncated);
}

TEST(MediaZipArchive, UnsafeNames) {
    // A name is unsafe if it is empty, holds a NUL, starts with a slash or backslash, has a colon
    // as its second character, or has a part that is exactly "..". Both slashes separate parts, so
    // a\..\b is caught, while "..b" is an ordinary part and the colon in ab:c comes too late to
    // name a drive.
    struct Case {
        QString name;
        bool unsafe;
    } cases[] = {
        {"", true},          {"a/../../b", true}, {"/etc/x", true}, {"\\evil", true}, {"C:x", true},
        {"..", true},        {"a\\..\\b", true},  {QString("a") + QChar(0) + "b", true},
        {"a/..b/c", false},  {"a//b", false},     {"./a", false},    {"ab:c", false}, {"x:", true},     {"folder/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(MediaZipArchive::isUnsafeName(c.name), c.unsafe);
    }
}

TEST(MediaZipArchive, SniffsTheFirstFourBytes) {
    QTemporaryDir dir;
    // The signatures of a local file header and of an end record count, the latter because an
    // empty archive starts with it. Fewer than four bytes are no match.
    struct Case {
        QByteArray bytes;
        bool zip;
    } cases[] = {
        {QByteArray("PK\x03\x04rest", 8), true}, {QByteArray("PK\x05\x06", 4), true}, {QByteArray("PK\x07\x08", 4), false},
        {QByteArray("PK\x03", 3), false},       {QByteArray(), false},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The files are named 0, 1, 2 and so on in table order, and the last check below relies on
        // 0 being the first row.
        const QString path = dir.filePath(QString::number(i++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(MediaZipArchive::looksLikeZip(path), c.zip) << i;
    }
    EXPECT_FALSE(MediaZipArchive::looksLikeZip(dir.filePath("missing")));
    // A file that can't be opened is a plain false for looksLikeZip but a system error for read.
    EXPECT_THROW(MediaZipArchive::read(dir.filePath("missing"), 100), std::system_error);
    // File 0 begins like a ZIP but its 8 bytes have no room for an end record, so passing the
    // first check doesn't mean read will succeed.
    EXPECT_THROW(MediaZipArchive::read(dir.filePath("0"), 100), MediaZipArchive::Problem);
}

}  // namespace
}  // namespace lumora
