/*
 * Reads the central directory of a zip into a list of entries without inflating any data. Both
 * ways in, a path and a byte array, wrap their bytes in the same offset-reading callback and hand
 * it to one parser. That parser finds the end record from the back of the pack, turns to the ZIP64
 * record when a field is saturated, holds the declared sizes against the real one and then walks
 * the records. Structural faults leave as Problem, failed system calls as std::system_error.
 */
#include "media/sites/MediaZipArchive.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

namespace lumora {

namespace {

using Kind = MediaZipArchive::Problem::Kind;

constexpr uint32_t endSignature = 0x06054b50;
constexpr uint32_t zip64LocatorSignature = 0x07064b50;
constexpr uint32_t zip64EndSignature = 0x06064b50;
constexpr uint32_t centralSignature = 0x02014b50;
constexpr int64_t endRecordSize = 22;
// The longest possible comment, the end record and the ZIP64 locator before it, so the locator is
// in the tail even behind a full-length comment.
constexpr int64_t maxTail = 65535 + 22 + 20;

// Each byte passes through uint8_t first, because a signed char of 0x80 or more would smear its
// sign over the upper bits. The bytes 50 4B give 0x4B50, at any alignment.
uint16_t u16(const char* p) { return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8); }
uint32_t u32(const char* p) { return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16; }
uint64_t u64(const char* p) { return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32; }

// Where the bytes come from: a file read at offsets, or bytes in memory.
struct ZipSource {
    uint64_t size = 0;
    // Up to `length` bytes at `offset`; fewer at the end.
    std::function<QByteArray(uint64_t offset, uint64_t length)> at;
};

// Stateless makes a sequence cut off at the end an error too. Latin-1 then takes any bytes, one
// character each, so a name always comes out. The unpacker's rawName decodes the same way, and its
// comparison depends on that.
QString nameText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(bytes);
}

MediaZipArchive readFrom(const ZipSource& source, int64_t maxDirectoryBytes) {
    const uint64_t size = source.size;
    if (size < uint64_t(endRecordSize)) throw MediaZipArchive::Problem(Kind::notAZip);
    const uint64_t tailLength = std::min<uint64_t>(size, maxTail);
    const QByteArray tail = source.at(size - tailLength, tailLength);
    if (uint64_t(tail.size()) != tailLength) throw MediaZipArchive::Problem(Kind::notAZip);

    int64_t end = -1;
    // Starts at the last place where 22 bytes still fit, so every fixed field read from `e` lies
    // inside the tail.
    for (int64_t i = int64_t(tailLength) - endRecordSize; i >= 0; --i) {
        if (u32(tail.constData() + i) == endSignature) {
            end = i;
            break;
        }
    }
    if (end < 0) throw MediaZipArchive::Problem(Kind::notAZip);
    const char* e = tail.constData() + end;
    uint64_t count = u16(e + 10), directorySize = u32(e + 12), directoryOffset = u32(e + 16);

    // A field with all bits set means that its real value is in the ZIP64 record; one such field
    // is enough to take all three from there.
    if (count != 0xFFFF && directorySize != 0xFFFFFFFF && directoryOffset != 0xFFFFFFFF) {
        if (u16(e + 4) != 0 || u16(e + 6) != 0) throw MediaZipArchive::Problem(Kind::split);
    } else {
        // The locator is the 20 bytes right before the end record; the test on `end` keeps `e -
        // 20` from pointing before the buffer.
        if (end < 20 || u32(e - 20) != zip64LocatorSignature) throw MediaZipArchive::Problem(Kind::truncated);
        const uint64_t at = u64(e - 20 + 8);
        // The 56 bytes must lie within the file; `at` may be anything, so no sum that can wrap.
        if (at > size || size - at < 56) throw MediaZipArchive::Problem(Kind::truncated);
        const QByteArray record = source.at(at, 56);
        if (record.size() != 56 || u32(record.constData()) != zip64EndSignature)
            throw MediaZipArchive::Problem(Kind::truncated);
        const char* r = record.constData();
        if (u32(r + 16) != 0 || u32(r + 20) != 0) throw MediaZipArchive::Problem(Kind::split);
        count = u64(r + 32);
        directorySize = u64(r + 40);
        directoryOffset = u64(r + 48);
    }

    // Tested before the read, since the declared size decides how much is allocated. A negative
    // limit counts as zero and admits only an empty directory.
    if (directorySize > uint64_t(std::max<int64_t>(maxDirectoryBytes, 0))) throw MediaZipArchive::Problem(Kind::tooBig);
    // Subtracting avoids a sum that could wrap: an offset of 2^64 - 1 plus a size of 2 would come
    // out as 1 and pass.
    if (directoryOffset > size || size - directoryOffset < directorySize) throw MediaZipArchive::Problem(Kind::truncated);
    const QByteArray directory = source.at(directoryOffset, directorySize);
    if (uint64_t(directory.size()) != directorySize) throw MediaZipArchive::Problem(Kind::truncated);

    MediaZipArchive archive;
    // The count is only the pack's claim, so it is capped as a hint; the vector still grows past
    // 100000 if the records are there.
    archive.entries.reserve(size_t(std::min<uint64_t>(count, 100000)));
    const char* d = directory.constData();
    const uint64_t length = uint64_t(directory.size());
    uint64_t pos = 0;
    // `pos` never passes `length`, because `next` is checked before it is taken over, so the
    // subtraction cannot wrap.
    while (length - pos >= 46 && u32(d + pos) == centralSignature) {
        const char* h = d + pos;
        const uint16_t madeBy = u16(h + 4), flags = u16(h + 8), method = u16(h + 10);
        uint64_t compressed = u32(h + 20), uncompressed = u32(h + 24);
        const uint64_t n = u16(h + 28), m = u16(h + 30), k = u16(h + 32);
        const uint32_t external = u32(h + 38);
        const uint64_t next = pos + 46 + n + m + k;  // at most 46 + 3 × 65535 past pos: no wrap
        if (next > length) throw MediaZipArchive::Problem(Kind::truncated);

        MediaZipArchive::Entry entry;
        entry.name = nameText(QByteArray(h + 46, qsizetype(n)));
        const char* extra = h + 46 + n;
        uint64_t x = 0;
        while (x <= m && m - x >= 4) {
            const uint16_t id = u16(extra + x), dataLength = u16(extra + x + 2);
            if (x + 4 + dataLength > m) break;
            if (id == 0x0001) {
                uint64_t cursor = x + 4;
                const uint64_t blockEnd = x + 4 + dataLength;
                // The ZIP64 block holds just the values whose 32-bit fields are saturated,
                // uncompressed first. The cursor therefore moves only when a value was taken: if
                // only the compressed size is saturated, it is the first eight bytes.
                if (uncompressed == 0xFFFFFFFF && blockEnd - cursor >= 8) {
                    uncompressed = u64(extra + cursor);
                    cursor += 8;
                }
                if (compressed == 0xFFFFFFFF && blockEnd - cursor >= 8) compressed = u64(extra + cursor);
            }
            x += 4 + dataLength;
        }
        // Host 3 is Unix, which keeps the file mode in the upper 16 bits: 0xA1FF0000 gives 0xA000,
        // a link. Other hosts give 0, which matches neither type below.
        const uint32_t type = (madeBy >> 8) == 3 ? (external >> 16) & 0xF000 : 0;
        entry.compressedSize = compressed;
        entry.uncompressedSize = uncompressed;
        entry.method = method;
        // The DOS directory bit counts only for an entry without data, so a file that carries
        // bytes is not taken for a folder because of it.
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/')) || type == 0x4000 || (uncompressed == 0 && (external & 0x10));
        entry.isSymlink = type == 0xA000;
        entry.isEncrypted = flags & 1;
        archive.entries.push_back(std::move(entry));
        pos = next;
    }
    // The walk ends quietly at a foreign signature or a short rest; comparing the counts turns
    // such an early end into an error. A count of 65535 is exempt.
    if (archive.entries.size() != count && count != 65535) throw MediaZipArchive::Problem(Kind::truncated);
    return archive;
}

// pread may deliver less than asked, so it is repeated until the length is reached or the file
// ends. Callers must compare the size of the result: asking for 100 bytes with 40 left returns 40,
// not an error.
QByteArray readAt(int fd, uint64_t offset, uint64_t length) {
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    uint64_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, out.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "couldn't read the pack");
        }
        if (n == 0) break;
        done += uint64_t(n);
    }
    out.truncate(qsizetype(done));
    return out;
}

// Owns the descriptor, hence no copies: two owners would close the same number twice. A failed
// open leaves -1, which callers test before anything else can change errno.
struct OpenFile {
    explicit OpenFile(const QString& path) : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

}  // namespace

MediaZipArchive::Problem::Problem(Kind kind) : std::runtime_error("zip problem"), kind(kind) {}

QString MediaZipArchive::Problem::text() const {
    switch (kind) {
    case Kind::notAZip: return QStringLiteral("notAZip");
    case Kind::split: return QStringLiteral("split");
    case Kind::truncated: return QStringLiteral("truncated");
    case Kind::tooBig: break;
    }
    return QStringLiteral("tooBig");
}

uint64_t MediaZipArchive::totalUncompressedSize() const {
    uint64_t total = 0;
    for (const Entry& e : entries) total += e.uncompressedSize;  // wraps like the unsigned sum it is
    return total;
}

MediaZipArchive MediaZipArchive::read(const QString& path, int64_t maxDirectoryBytes) {
    OpenFile file(path);
    if (file.fd < 0) throw std::system_error(errno, std::generic_category(), "couldn't open the pack");
    const off_t end = ::lseek(file.fd, 0, SEEK_END);
    if (end < 0) throw std::system_error(errno, std::generic_category(), "couldn't read the pack");
    // The callback holds `file` by reference, which works because readFrom is done with it before
    // `file` closes.
    return readFrom({uint64_t(end), [&](uint64_t offset, uint64_t length) { return readAt(file.fd, offset, length); }},
                    maxDirectoryBytes);
}

MediaZipArchive MediaZipArchive::fromBytes(const QByteArray& bytes, int64_t maxDirectoryBytes) {
    return readFrom({uint64_t(bytes.size()),
                     [&](uint64_t offset, uint64_t length) {
                         // Returning early keeps the subtraction below from wrapping; a range that
                         // runs over the end is shortened, as readAt does.
                         if (offset >= uint64_t(bytes.size())) return QByteArray();
                         return bytes.mid(qsizetype(offset), qsizetype(std::min<uint64_t>(length, uint64_t(bytes.size()) - offset)));
                     }},
                    maxDirectoryBytes);
}

bool MediaZipArchive::looksLikeZip(const QString& path) {
    OpenFile file(path);
    if (file.fd < 0) return false;
    char head[4];
    qsizetype got = 0;
    while (got < 4) {
        const ssize_t n = ::read(file.fd, head + got, size_t(4 - got));
        if (n < 0 && errno == EINTR) continue;
        // The end of the file and a read error both leave `got` under 4, and so give false.
        if (n <= 0) break;
        got += n;
    }
    if (got != 4 || head[0] != 'P' || head[1] != 'K') return false;
    return (head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6);
}

bool MediaZipArchive::isUnsafeName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0))) return true;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return true;
    // Any first character counts, so "1:intro.mov" is refused just like "C:intro.mov".
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return true;
    // Backslashes split as well, so "a\..\b" is caught. Only a whole piece counts: "a..b" passes.
    for (const QString& piece : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (piece == QLatin1String("..")) return true;
    return false;
}

}  // namespace lumora
