/*
 * Unpacks a media zip into a destination folder and writes a details sidecar for the media files
 * in it. The order matters: the directory is judged before anything is written, the entries are
 * extracted into a fresh work folder beside the pack while their bytes are counted, the result is
 * listed and sorted, and each item is then moved out and matched by name to the items the page
 * listed. The pack is deleted only after all of them have moved, and the work folder is cleared
 * away on success and failure alike. Refusals and extraction errors travel as Failure.
 */
#include "media/sites/MediaZipUnpacker.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QUuid>

#include "media/sites/FolderTree.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaSiteText.h"

namespace lumora {

using Failure = MediaZipUnpacker::Failure;
using FailureKind = MediaZipUnpacker::Failure::Kind;

// What `text`, `first` and `second` hold depends on the kind: a name or reason, a count, or byte
// sizes, as description() puts them into its sentence. Only noRoom uses both numbers.
MediaZipUnpacker::Failure::Failure(Kind kind, QString text, uint64_t first, uint64_t second)
    : std::runtime_error("zip unpacking failed"), kind(kind), text(std::move(text)), first(first), second(second) {}

Failure MediaZipUnpacker::Failure::withText(Kind kind, QString text) { return Failure(kind, std::move(text), 0, 0); }
Failure MediaZipUnpacker::Failure::withNumbers(Kind kind, uint64_t first, uint64_t second) {
    return Failure(kind, {}, first, second);
}
Failure MediaZipUnpacker::Failure::plain(Kind kind) { return Failure(kind, {}, 0, 0); }

QString MediaZipUnpacker::byteCountText(uint64_t bytes) {
    // formattedDataSize takes a signed number; without the cap, a total that saturated at 2^64 - 1
    // would turn negative.
    const auto capped = qint64(std::min<uint64_t>(bytes, uint64_t(INT64_MAX)));
    QString text = QLocale().formattedDataSize(capped, 2, QLocale::DataSizeSIFormat);
    // Whole amounts read "5 GB", as the file manager writes them, not "5.00 GB".
    const QString zeros = QLocale().decimalPoint() + QStringLiteral("00 ");
    // Only zeros right after the decimal point and before the space are dropped, so "1.50 GB"
    // keeps its digits.
    text.replace(zeros, QStringLiteral(" "));
    return text;
}

// Each text is the rest of a sentence in which "it" is the pack. The last kind leaves the switch,
// so that every path returns a text.
QString MediaZipUnpacker::Failure::description() const {
    switch (kind) {
    case Kind::unreadable: return QStringLiteral("it couldn\u2019t be read as a zip (%1)").arg(text);
    case Kind::unsafeName: return QStringLiteral("it names a place outside its folder (\u201C%1\u201D)").arg(text);
    case Kind::link: return QStringLiteral("it holds a link (\u201C%1\u201D)").arg(text);
    case Kind::encrypted: return QStringLiteral("\u201C%1\u201D in it is locked with a password").arg(text);
    case Kind::tooMany:
        return QStringLiteral("it holds %1 files, more than a media pack would").arg(QLocale().toString(qint64(first)));
    case Kind::tooBig: return QStringLiteral("it unpacks to %1, more than a media pack would").arg(byteCountText(first));
    case Kind::noRoom:
        return QStringLiteral("it needs %1 and the disk has %2 free").arg(byteCountText(first), byteCountText(second));
    case Kind::bomb: return QStringLiteral("\u201C%1\u201D in it unpacks to far more than its size").arg(text);
    case Kind::ditto: return QStringLiteral("unpacking it failed (%1)").arg(text);
    case Kind::grewPastItsSize: return QStringLiteral("it unpacked to more than it said it held");
    case Kind::empty: break;
    }
    return QStringLiteral("there was nothing in it but folders and hidden files");
}

// Judges the pack by its directory alone and writes nothing. The first broken rule is thrown, so a
// pack with several faults reports one. The archive it returns is what extract must later find
// again in the same file.
MediaZipArchive MediaZipUnpacker::check(const QString& pack, std::optional<uint64_t> freeBytes, const Limits& limits) {
    MediaZipArchive archive;
    try {
        archive = MediaZipArchive::read(pack, maxDirectoryBytes);
    } catch (const MediaZipArchive::Problem& problem) {
        // Both kinds of read error become one Failure here, so callers need not know how the
        // directory is read.
        throw Failure::withText(FailureKind::unreadable, problem.text());
    } catch (const std::system_error& error) {
        throw Failure::withText(FailureKind::unreadable, QString::fromLocal8Bit(error.code().message()));
    }
    if (int64_t(archive.entries.size()) > limits.maxEntries)
        throw Failure::withNumbers(FailureKind::tooMany, archive.entries.size());
    // A pack without entries passes; unpack reports it as empty once extraction has yielded no
    // items.
    if (archive.entries.empty()) return archive;
    for (const MediaZipArchive::Entry& e : archive.entries) {
        if (MediaZipArchive::isUnsafeName(e.name)) throw Failure::withText(FailureKind::unsafeName, e.name);
        if (e.isSymlink) throw Failure::withText(FailureKind::link, e.name);
        if (e.isEncrypted) throw Failure::withText(FailureKind::encrypted, e.name);
        // Small entries are exempt, as short repetitive files can shrink enormously without harm.
        // The floor of 1 gives an entry that claims no compressed bytes a bound as well. With a
        // maxRatio of 100, 5 MB compressed may declare up to 500 MB.
        if (e.uncompressedSize > uint64_t(maxDirectoryBytes) &&
            double(e.uncompressedSize) > std::max(double(e.compressedSize), 1.0) * limits.maxRatio)
            throw Failure::withText(FailureKind::bomb, e.name);
    }
    // Summed with a check: declared sizes are the pack's word, and may add up past 2^64.
    uint64_t total = 0;
    for (const MediaZipArchive::Entry& e : archive.entries) {
        // Once saturated, the total stays at the maximum: adding zero keeps it, and anything more
        // overflows again.
        if (__builtin_add_overflow(total, e.uncompressedSize, &total)) total = UINT64_MAX;
    }
    if (total > limits.maxBytes) throw Failure::withNumbers(FailureKind::tooBig, total);
    // Without a figure for the free space, the room test is left out rather than failed.
    if (freeBytes && total > 0) {
        uint64_t needed = 0;
        if (__builtin_add_overflow(total, limits.keepFree, &needed)) needed = UINT64_MAX;
        // The amount reported as needed includes keepFree, so it can be larger than what the pack
        // unpacks to.
        if (*freeBytes < needed) throw Failure::withNumbers(FailureKind::noRoom, needed, *freeBytes);
    }
    return archive;
}

// An invalid volume and a count of zero both come back as no answer, and check then skips its room
// test.
std::optional<uint64_t> MediaZipUnpacker::freeSpace(const QString& folder) {
    const QStorageInfo volume(folder);
    if (!volume.isValid()) return std::nullopt;
    const qint64 free = std::max(volume.bytesAvailable(), qint64(0));
    if (free <= 0) return std::nullopt;
    return uint64_t(free);
}

// The most that extraction may write: the declared total plus some slack, never above maxBytes.
// The slack is 16777216 bytes below the threshold and one percent from there on, and the two meet
// exactly at 1677721600. So 10000000000 declared bytes allow 10100000000.
uint64_t MediaZipUnpacker::ceiling(uint64_t declaredTotal, uint64_t maxBytes) {
    const uint64_t margin = declaredTotal < 1677721600ull ? 16777216ull : declaredTotal / 100;
    uint64_t top = 0;
    if (__builtin_add_overflow(declaredTotal, margin, &top)) top = UINT64_MAX;
    return std::min(top, maxBytes);
}

namespace {

// Sole owner of a descriptor; -1 means none. Declaring the moves removes the copies, so no number
// is closed twice.
struct Descriptor {
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(Descriptor&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    // The swap hands the old descriptor to `o`, whose destructor closes it. folderAt relies on
    // this to let go of each parent folder as it steps down.
    Descriptor& operator=(Descriptor&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    int fd;
};

struct ZipHandle {
    zip_t* zip = nullptr;
    ~ZipHandle() {
        // Discarding closes the archive without writing anything back to the pack.
        if (zip) zip_discard(zip);
    }
};

// Lives inside the loop over the entries, so each stream is closed before the ZipHandle around it
// discards the archive.
struct ZipEntryHandle {
    zip_file_t* file = nullptr;
    ~ZipEntryHandle() {
        if (file) zip_fclose(file);
    }
};

[[noreturn]] void failExtraction(const QString& why) { throw Failure::withText(FailureKind::ditto, why); }

// The pieces of an entry's path; "." pieces and empty ones dropped.
QStringList pathPieces(const QString& name) {
    // "a/./b\c" gives a, b, c, and "./" gives nothing. A ".." would stay in the list, so
    // isUnsafeName has to come first.
    QStringList pieces;
    for (const QString& piece : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (piece != QLatin1String(".")) pieces.append(piece);
    return pieces;
}

// The folder at `pieces` under `root`, made as needed; never through a link.
Descriptor folderAt(int root, const QStringList& pieces, qsizetype count) {
    // Works on a duplicate, so that closing `current` leaves the caller's root open. With a count
    // of 0 the result is the root itself.
    Descriptor current(::dup(root));
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray piece = QFile::encodeName(pieces[i]);
        // An existing name is fine at this point even if it is a file; the open below tells the
        // two apart.
        if (::mkdirat(current.fd, piece.constData(), 0755) != 0 && errno != EEXIST)
            failExtraction(QString::fromLocal8Bit(std::strerror(errno)));
        // One piece at a time, relative to the folder already held open: O_NOFOLLOW guards only
        // the last part of a path, so a link in the middle of a longer one would be followed.
        Descriptor next(::openat(current.fd, piece.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.fd < 0) failExtraction(QStringLiteral("a file and a folder share the name \u201C%1\u201D").arg(pieces[i]));
        current = std::move(next);
    }
    return current;
}

// The raw flag keeps libzip from converting the name by its own guess at the encoding. Decoded as
// the directory reader does it, equal bytes give equal text. A failed lookup gives an empty name,
// which extract refuses either by the comparison or as unsafe.
QString rawName(zip_t* zip, zip_uint64_t index) {
    const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    if (!raw) return {};
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Tested at each level of the walk, so a junk folder drops out with everything in it. What is
// dropped stays in the work folder and goes when that is removed.
bool isJunk(const QString& name) {
    const QString lower = name.toLower();
    return name.startsWith(QLatin1Char('.')) || name == QLatin1String("__MACOSX") || lower == QLatin1String("thumbs.db") ||
           lower == QLatin1String("desktop.ini");
}

// Walks the tree depth first. `folders` is the chain of folder names from the root down to here;
// unpack makes tags of it. `root` must be canonical, because resolved paths are compared with it
// as text.
void collectBelow(const QString& folder, const QString& root, const QStringList& folders,
                  std::vector<MediaZipUnpacker::Extracted>& out) {
    QDir dir(folder);
    // Hidden and System also bring up dot files, broken links and special files, which would
    // otherwise be passed over here without being removed.
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        struct stat st;
        // lstat looks at the item itself; stat would report the target of a link, and the link
        // test below could never hold.
        if (::lstat(native.constData(), &st) != 0)
            throw std::system_error(errno, std::generic_category(), "couldn't read an unpacked item");
        if (S_ISLNK(st.st_mode)) {
            ::unlink(native.constData());
            continue;
        }
        const QString resolved = QFileInfo(path).canonicalFilePath();
        // The added slash matters: without it, "/w/unpacked-AB" would count as lying below
        // "/w/unpacked-A".
        if (!resolved.startsWith(root + QLatin1Char('/'))) continue;
        if (isJunk(name)) continue;
        if (S_ISDIR(st.st_mode)) {
            // A package is one item and is not searched further, so the files inside it are never
            // listed, tagged or moved one by one.
            if (MediaZipUnpacker::looksLikePackage(name)) {
                MediaZipUnpacker::tidyPackage(path);
                out.push_back({path, folders, true});
            } else {
                collectBelow(path, root, folders + QStringList{name}, out);
            }
        } else if (S_ISREG(st.st_mode)) {
            ::chmod(native.constData(), 0644);
            out.push_back({path, folders, false});
        } else {
            ::unlink(native.constData());
        }
    }
}

// Without the dot, and from the last one on: "a.tar.gz" gives "gz". A name with no dot gives an
// empty text, which is in no extension list.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString withoutExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace

// `workFolder` must not exist yet, while its parent must, and `archive` must come from this same
// pack. On a throw, whatever was written so far stays behind; removing it is up to the caller.
std::vector<MediaZipUnpacker::Extracted> MediaZipUnpacker::extract(const QString& pack, const MediaZipArchive& archive,
                                                                   const QString& workFolder, uint64_t declaredTotal,
                                                                   uint64_t maxBytes) {
    const QByteArray work = QFile::encodeName(workFolder);
    if (::mkdir(work.constData(), 0755) != 0) throw std::system_error(errno, std::generic_category(), "couldn't make the work folder");
    Descriptor root(::open(work.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (root.fd < 0) throw std::system_error(errno, std::generic_category(), "couldn't open the work folder");

    int error = 0;
    ZipHandle zip{zip_open(QFile::encodeName(pack).constData(), ZIP_RDONLY, &error)};
    if (!zip.zip) {
        // zip_open leaves only a number behind. The message belongs to `why`, so it is copied
        // before zip_error_fini releases it.
        zip_error_t why;
        zip_error_init_with_code(&why, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&why));
        zip_error_fini(&why);
        failExtraction(reason);
    }
    // Our own reading of the directory decided what may be written; libzip's must agree with it.
    if (zip_get_num_entries(zip.zip, 0) != zip_int64_t(archive.entries.size()))
        failExtraction(QStringLiteral("its entries do not match its directory"));

    const uint64_t top = ceiling(declaredTotal, maxBytes);
    uint64_t written = 0;
    std::set<QString> seen;
    std::vector<char> buffer(1 << 20);
    for (size_t i = 0; i < archive.entries.size(); ++i) {
        const MediaZipArchive::Entry& entry = archive.entries[i];
        // Equal counts do not prove equal order, so each name is compared at its index before the
        // sizes and flags of `entry` are relied on.
        if (rawName(zip.zip, i) != entry.name) failExtraction(QStringLiteral("its entries do not match its directory"));
        // Repeats the tests of check, so these rules hold here whatever the caller has done
        // before.
        if (MediaZipArchive::isUnsafeName(entry.name)) throw Failure::withText(FailureKind::unsafeName, entry.name);
        if (entry.isSymlink) throw Failure::withText(FailureKind::link, entry.name);
        if (entry.isEncrypted) throw Failure::withText(FailureKind::encrypted, entry.name);
        const QStringList pieces = pathPieces(entry.name);
        // A name such as "./" stands for the work folder itself, which already exists.
        if (pieces.isEmpty()) continue;
        // Written through descriptors it would fit, but nothing could list, move or open it after.
        if (work.size() + 1 + QFile::encodeName(pieces.join(QLatin1Char('/'))).size() >= PATH_MAX)
            failExtraction(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
        // Compared after normalizing, so "a/b", "a//b" and "a\b" are the same entry. Folder
        // entries count as well.
        if (!seen.insert(pieces.join(QLatin1Char('/'))).second)
            failExtraction(QStringLiteral("it names \u201C%1\u201D twice").arg(pieces.join(QLatin1Char('/'))));

        if (entry.isDirectory) {
            folderAt(root.fd, pieces, pieces.size());
            continue;
        }
        // Missing parents are made here, since a pack need not list its folders as entries of
        // their own.
        const Descriptor parent = folderAt(root.fd, pieces, pieces.size() - 1);
        // O_EXCL makes an existing name an error instead of overwriting it. That also catches
        // names which `seen` holds apart but the file system treats as one, such as "A.mov" and
        // "a.mov" where case is ignored.
        Descriptor out(::openat(parent.fd, QFile::encodeName(pieces.last()).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd < 0) {
            if (errno == EEXIST) failExtraction(QStringLiteral("it names \u201C%1\u201D twice").arg(pieces.join(QLatin1Char('/'))));
            failExtraction(QString::fromLocal8Bit(std::strerror(errno)));
        }
        ZipEntryHandle in{zip_fopen_index(zip.zip, i, 0)};
        if (!in.file) failExtraction(QString::fromUtf8(zip_strerror(zip.zip)));
        uint64_t entryWritten = 0;
        for (;;) {
            // Never ask for more than the entry declares, plus one byte to see whether there is more.
            const uint64_t left = entry.uncompressedSize - entryWritten;
            // The guard keeps `left + 1` from wrapping to 0, which would read as the end of the
            // entry. With 10 bytes declared and 10 written, one more is asked for: none ends the
            // loop, one fails below.
            const uint64_t ask = std::min<uint64_t>(buffer.size(), left == UINT64_MAX ? left : left + 1);
            const zip_int64_t n = zip_fread(in.file, buffer.data(), ask);
            if (n < 0) failExtraction(QString::fromUtf8(zip_file_strerror(in.file)));
            if (n == 0) break;
            // Checked before the bytes are written or counted, which also keeps entryWritten from
            // passing the declared size and `left` from wrapping.
            if (uint64_t(n) > left) throw Failure::plain(FailureKind::grewPastItsSize);
            // This limit runs across all entries, while the one above is for a single entry.
            if (written + uint64_t(n) > top) throw Failure::plain(FailureKind::grewPastItsSize);
            // write may take only part of the buffer; the loop goes on from where it stopped, and
            // an interrupted call is simply repeated.
            for (zip_int64_t done = 0; done < n;) {
                const ssize_t w = ::write(out.fd, buffer.data() + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR) continue;
                    failExtraction(QString::fromLocal8Bit(std::strerror(errno)));
                }
                done += w;
            }
            entryWritten += uint64_t(n);
            written += uint64_t(n);
        }
    }
    // A second count, taken from the files on disk instead of the running total.
    if (regularFileBytes(workFolder) > top) throw Failure::plain(FailureKind::grewPastItsSize);
    return collectItems(workFolder);
}

std::vector<MediaZipUnpacker::Extracted> MediaZipUnpacker::collectItems(const QString& folder) {
    // Resolved first because collectBelow compares against it; a folder that does not exist
    // resolves to nothing and gives an empty list.
    const QString root = QFileInfo(folder).canonicalFilePath();
    std::vector<Extracted> out;
    if (root.isEmpty()) return out;
    collectBelow(root, root, {}, out);
    std::stable_sort(out.begin(), out.end(), [](const Extracted& a, const Extracted& b) {
        return MediaZipUnpacker::fileBrowserOrder(a.path, b.path) < 0;
    });
    return out;
}

// Returns -1, 0 or 1. Both names are cut into runs of digits and non-digits and compared pair by
// pair, and the first unequal pair decides.
int MediaZipUnpacker::fileBrowserOrder(const QString& a, const QString& b) {
    // Runs of digits compare by value, everything else as the collator has it without case; Qt's
    // collator gives numbers their value only when it is built on ICU, so the runs are ours.
    static thread_local const QCollator words = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype ei = i, ej = j;
        while (ei < a.size() && a[ei].isDigit() == digitA) ++ei;
        while (ej < b.size() && b[ej].isDigit() == digitB) ++ej;
        const QStringView ra = QStringView(a).mid(i, ei - i), rb = QStringView(b).mid(j, ej - j);
        int c;
        if (digitA && digitB) {
            // Leading zeros go, except for a last one that stands for zero. After that the longer
            // run is the larger number, whatever its length, so nothing can overflow: "clip 9"
            // comes before "clip 10" because "9" is shorter.
            QStringView ta = ra, tb = rb;
            while (ta.size() > 1 && ta.front() == u'0') ta = ta.mid(1);
            while (tb.size() > 1 && tb.front() == u'0') tb = tb.mid(1);
            c = ta.size() != tb.size() ? (ta.size() < tb.size() ? -1 : 1) : ta.compare(tb);
        } else {
            c = words.compare(ra, rb);
        }
        if (c != 0) return c < 0 ? -1 : 1;
        i = ei;
        j = ej;
    }
    // All shared runs were equal, so the name with something left over comes later.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Names such as "Clip 07" and "clip 7" are equal run by run; the plain comparison still gives
    // them a fixed order, and 0 is left for identical strings.
    return QString::compare(a, b) < 0 ? -1 : QString::compare(a, b) > 0 ? 1 : 0;
}

// Keeps regular files and folders and unlinks the rest, links included. Hidden files stay, unlike
// in collectBelow, since a package may need them. Files lose their execute bits.
void MediaZipUnpacker::tidyPackage(const QString& folder) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        struct stat st;
        if (::lstat(native.constData(), &st) != 0)
            throw std::system_error(errno, std::generic_category(), "couldn't read a package's item");
        if (S_ISREG(st.st_mode))
            ::chmod(native.constData(), 0644);
        else if (S_ISDIR(st.st_mode))
            tidyPackage(dir.filePath(name));
        else
            ::unlink(native.constData());
    }
}

// Tells a package folder by an ending of 1 to 12 letters: "Intro.bundle" is one, while "v1.2" is
// not because of the digit, nor "Vol. 2" because of the space and digit.
bool MediaZipUnpacker::looksLikePackage(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QString extension = name.mid(dot + 1);
    if (extension.isEmpty() || extension.size() > 12) return false;
    return std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.isLetter(); });
}

uint64_t MediaZipUnpacker::regularFileBytes(const QString& folder) { return FolderTree::regularFileBytes(folder); }

// Lower case and without the dot, so callers must lower the extension before they look it up.
const QSet<QString>& MediaZipUnpacker::mediaExtensions() {
    static const QSet<QString> set{"mp4", "mov", "m4v", "png", "jpg", "jpeg", "heic", "heif", "tif", "tiff", "gif",
                                   "bmp", "webp", "mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac"};
    return set;
}

// Drops words that tell of format or size, or are mere filler, so that they cannot make two names
// look alike. Order and repeats are kept. The lookup is exact and the list is in lower case. A
// name made only of such words gives an empty list, which matchItem treats as no match.
QStringList MediaZipUnpacker::nameWords(const QString& text) {
    static const QSet<QString> noise{"4k",    "uhd",  "hd",     "fhd",   "sd",     "8k",     "1080p", "2160p",
                                     "720p",  "480p", "1080",   "2160",  "720",    "h",      "264",   "265",
                                     "h264",  "h265", "x264",   "x265",  "hevc",   "avc",    "prores", "triple",
                                     "double", "wide", "triplewide", "doublewide", "tw", "dw", "mp4",  "mov",
                                     "the",   "a",    "an",     "and",   "of"};
    QStringList words;
    for (const QString& w : MediaSiteText::splitWords(text))
        if (!noise.contains(w)) words.append(w);
    return words;
}

// Returns an index into `titles`, or nothing when no title is close enough or the best score is
// shared. The scores lie in separate bands: 4 for the same words, above 2 up to 3 for a title
// contained in the file name, and below that a measure of overlap.
std::optional<size_t> MediaZipUnpacker::matchItem(const QString& named, const QStringList& titles) {
    const QStringList fileWords = nameWords(withoutExtensionOf(named));
    if (fileWords.isEmpty() || titles.isEmpty()) return std::nullopt;
    const QSet<QString> fileSet(fileWords.begin(), fileWords.end());
    std::optional<size_t> best;
    double bestScore = 0;
    bool ambiguous = false;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const QStringList words = nameWords(titles[i]);
        if (words.isEmpty()) continue;
        const QSet<QString> titleSet(words.begin(), words.end());
        double score;
        // Joining the words lets "light leak" equal "lightleak".
        if (words == fileWords || words.join(QString()) == fileWords.join(QString())) {
            score = 4.0;
        } else if (fileSet.contains(titleSet)) {
            // The more of the file name a title covers, the higher it scores: "red smoke" in "red
            // smoke loop" gives 2 + 2/3, ahead of "smoke" with 2 + 1/3.
            score = 2.0 + double(titleSet.size()) / double(fileSet.size());
        } else {
            const double shared = double(QSet<QString>(titleSet).intersect(fileSet).size());
            const double either = double(QSet<QString>(titleSet).unite(fileSet).size());
            // Shared words over all distinct words: "red smoke slow" against "red smoke loop" has
            // 2 of 4, so 0.5, which is just enough.
            score = shared / either;
            if (score < 0.5) continue;
        }
        if (!best) {
            best = size_t(i);
            bestScore = score;
        } else if (std::abs(score - bestScore) < 0.0001) {
            // The earlier title stays in `best`, but unless a higher score follows, the tie ends
            // in no match rather than a guess.
            ambiguous = true;
        } else if (score > bestScore) {
            best = size_t(i);
            bestScore = score;
            // A better title makes an earlier tie among lower scores irrelevant.
            ambiguous = false;
        }
    }
    if (ambiguous) return std::nullopt;
    return best;
}

// Builds the details of one unpacked file from those of the page. `item` is the listed entry that
// matched by name, or null, in which case the page's own details have to serve.
MediaDownloadDetails MediaZipUnpacker::itemDetails(const MediaDownloadDetails& d, const MediaDownloadItem* item,
                                                   const QString& name, const QStringList& folderTags,
                                                   const std::optional<QString>& packTitle, bool oneMediaFile) {
    // True when the page describes the whole pack: it lists contents and names no pack above
    // itself. Its link, ids and kind then belong to the pack and not to a single file.
    const bool packPage = !d.pack && !d.contents.empty();
    MediaDownloadDetails out;
    out.provider = d.provider;
    out.providerID = d.providerID;
    out.pack = packTitle;
    // The file's own name says more about this file than the page does, so the page's variant is
    // only the fallback.
    out.variant = MediaVariant::fromName(name);
    if (!out.variant) out.variant = d.variant;
    out.readBy = d.readBy + QStringLiteral("+zip");
    if (item) {
        out.title = item->title;
        out.description = item->description ? item->description : d.description ? d.description : d.packDescription;
        out.tags = MediaSiteText::cleanList(item->tags + folderTags);
        out.categories = MediaSiteText::cleanList(item->categories + d.categories);
        // With a pack title or pack description present, the page's plain description is about an
        // item, so it is not passed off as the pack's.
        out.packDescription = d.packDescription || d.pack ? d.packDescription : d.description;
        out.sourceURL = item->sourceURL;
        out.packURL = d.packURL ? d.packURL : d.sourceURL;
        out.ids = item->ids;
        out.kind = item->kind;
        out.thumbnailURL = item->thumbnailURL;
    } else {
        // With several media files or a list of contents, the page's title does not name this
        // file, and the title is left unset.
        if (oneMediaFile && d.contents.empty()) out.title = d.title;
        out.description = d.description ? d.description : d.packDescription;
        out.tags = MediaSiteText::cleanList(d.tags + folderTags);
        out.categories = d.categories;
        out.packDescription = d.packDescription;
        if (!packPage) out.sourceURL = d.sourceURL;
        out.packURL = d.packURL ? d.packURL : packPage ? d.sourceURL : std::nullopt;
        if (!packPage) out.ids = d.ids;
        if (!packPage) out.kind = d.kind;
    }
    // Takes an id from the page and stores it under the pack's key, replacing an id the matched
    // item had there. An id the page lacks changes nothing.
    const auto copy = [&](const char* from, const char* to) {
        if (auto it = d.ids.find(QLatin1String(from)); it != d.ids.end()) out.ids[QLatin1String(to)] = it->second;
    };
    if (packPage) {
        copy("asset", "pack");
        copy("file", "packFile");
    } else {
        copy("pack", "pack");
    }
    return out;
}

// Gives "Unpacked 1 file." when the page listed nothing, otherwise for example "Unpacked 3 files;
// 2 of the pack's 5 items matched by name."
QString MediaZipUnpacker::note(qint64 unpacked, qint64 matched, qint64 listed) {
    QString text = QStringLiteral("Unpacked %1 file%2").arg(unpacked).arg(unpacked == 1 ? "" : "s");
    if (listed == 0) return text + QLatin1Char('.');
    return text + QStringLiteral("; %1 of the pack\u2019s %2 item%3 matched by name.").arg(matched).arg(listed).arg(listed == 1 ? "" : "s");
}

// Runs the whole job. If a step throws, the pack is still there, but items already moved stay in
// `destination`.
MediaDownloadFiling::Filed MediaZipUnpacker::unpack(const QString& pack, const QString& destination,
                                                    const MediaDownloadContext& context,
                                                    const MediaDownloadDetails& details,
                                                    const std::optional<QString>& writtenBy, const Limits& limits) {
    const QString packFolder = QFileInfo(pack).absolutePath();
    const MediaZipArchive archive = check(pack, freeSpace(packFolder), limits);
    // Placed beside the pack, in the folder whose free space was just measured. The random ending
    // keeps several runs there apart.
    const QString work =
        QDir(packFolder).filePath(QStringLiteral("unpacked-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8));
    // Set up before extract creates the folder, so a half-finished extraction is cleared away too.
    struct RemoveWork {
        QString path;
        // Through descriptors: a pack's paths may be longer than any path the system takes.
        ~RemoveWork() { FolderTree::remove(path); }
    } removeWork{work};

    uint64_t declared = 0;
    for (const auto& e : archive.entries)
        if (__builtin_add_overflow(declared, e.uncompressedSize, &declared)) declared = UINT64_MAX;
    const std::vector<Extracted> items = extract(pack, archive, work, declared, limits.maxBytes);
    if (items.empty()) throw Failure::plain(FailureKind::empty);

    // A folder that holds every item is just the pack's wrapper and says nothing about a single
    // file. With "Pack/Red/a.mov" and "Pack/Blue/b.mov", only Red and Blue become tags. An item at
    // the top level has no first folder, so nothing is shared then.
    const QString firstFolder = items.front().folders.value(0);
    const bool sharedTop = !firstFolder.isEmpty() && std::all_of(items.begin(), items.end(), [&](const Extracted& x) {
        return x.folders.value(0) == firstFolder;
    });
    const std::optional<QString> packTitle = details.pack ? details.pack : details.title;
    const auto isMedia = [](const Extracted& x) {
        return !x.isPackage && mediaExtensions().contains(extensionOf(QFileInfo(x.path).fileName()).toLower());
    };
    const bool oneMediaFile = std::count_if(items.begin(), items.end(), isMedia) == 1;

    if (!QDir().mkpath(destination))
        throw std::system_error(errno ? errno : EIO, std::generic_category(), "couldn't make the pack's folder");

    // Runs parallel to details.contents, so an index from matchItem is valid in both.
    QStringList titles;
    for (const MediaDownloadItem& item : details.contents) titles.append(item.title);
    // A set, so two files that match the same listed item count once in the note.
    std::set<size_t> matched;
    MediaDownloadFiling::Filed filed;
    filed.media = destination;
    filed.folder = destination;
    for (const Extracted& x : items) {
        const QString name = QFileInfo(x.path).fileName();
        const QString target =
            MediaDownloadFiling::freePath(QDir(destination).filePath(MediaDownloadFiling::safeName(name, QStringLiteral("File"))));
        MediaDownloadFiling::moveWithoutReplacing(x.path, target);
        filed.unpacked.append(target);
        // Packages and other files are moved and reported, but get neither tags nor a sidecar.
        if (!isMedia(x)) continue;

        QStringList tags;
        for (qsizetype i = sharedTop ? 1 : 0; i < x.folders.size(); ++i) {
            const QString tag = MediaDownloadFiling::safeName(x.folders[i], QString());
            // A folder named like the pack would only repeat the title, so it is dropped in any
            // case of letters.
            if (tag.isEmpty() || tag.compare(packTitle.value_or(QString()), Qt::CaseInsensitive) == 0) continue;
            tags.append(tag);
        }
        // Matches the name the pack gave the file, not the one in `target`, which may have been
        // altered.
        const auto index = matchItem(name, titles);
        if (index) matched.insert(*index);
        const MediaDownloadDetails own =
            itemDetails(details, index ? &details.contents[*index] : nullptr, name, tags, packTitle, oneMediaFile);
        const QString targetName = QFileInfo(target).fileName();
        // QSaveFile puts the sidecar in place only on commit, so no half-written one is left. A
        // failure in any step does not stop the unpacking; the path is just missing from
        // filed.sidecars.
        QSaveFile sidecar(MediaDownloadFiling::sidecarPath(target));
        if (sidecar.open(QIODevice::WriteOnly) &&
            sidecar.write(MediaDownloadSidecar::make(own, targetName, Date::now(), writtenBy).jsonData()) >= 0 &&
            sidecar.commit())
            filed.sidecars.append(sidecar.fileName());
        // The most specific page known comes first: the item's own, then the page's, then the one
        // the download started from.
        const QStringList froms = MediaDownloadFiling::webSource(
            {own.sourceURL ? own.sourceURL : details.sourceURL ? details.sourceURL : context.pageURL, context.downloadURL});
        try {
            setWhereFroms(target, froms);
        } catch (const std::runtime_error&) {
            // The record is a courtesy: a file system that refuses it keeps the file all the same.
        }
    }
    // Last of the file operations, so that an error further up never costs the user the pack.
    if (::unlink(QFile::encodeName(pack).constData()) != 0)
        throw std::system_error(errno, std::generic_category(), "couldn't remove the pack");
    filed.note = note(filed.unpacked.size(), qint64(matched.size()), qint64(details.contents.size()));
    return filed;
}

}  // namespace lumora
