/*
 * Brings a picture or video into the show's media folder and describes it as a media item.
 * importFile() hashes the source, copies it under a name made from that hash, then reads size,
 * duration and thumbnail from the copy and, for a video, looks for black bars. The hash must come
 * first because it names both the copy and the thumbnail. What stops an import is thrown as a
 * Failure whose text names the file; a missing thumbnail or missing bars don't stop it.
 */
#include "media/show/MediaImport.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QUrl>

#include <libheif/heif.h>

#include "media/index/MediaAnalysis.h"
#include "media/index/VideoDecoding.h"
#include "media/show/BlackBars.h"
#include "model/core/Date.h"
#include "model/media/Sha256.h"

namespace lumora::MediaImport {

namespace {

// One mebibyte, 1,048,576 bytes: the buffer size for hashing and copying, so memory use doesn't
// grow with the file.
constexpr qint64 chunk = qint64(1) << 20;

QString quoted(const QString& name) { return QStringLiteral("“") + name + QStringLiteral("”"); }

[[noreturn]] void refuse(const QString& name, const QString& reason) {
    throw Failure(quoted(name) + QStringLiteral(" couldn't be imported: ") + reason);
}

// A descriptor closed on every way out.
struct Descriptor {
    // Negative means nothing to close.
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the source for reading only when it is a regular file: a FIFO or device would block or
// never end, a folder has no bytes.
int openSource(const QString& path, const QString& name) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Both codes mean that the path leads nowhere: the file itself is gone, or a part of the
        // path is no longer a folder.
        if (errno == ENOENT || errno == ENOTDIR) refuse(name, QStringLiteral("the file isn't there any more."));
        refuse(name, QStringLiteral("the file can't be read."));
    }
    if (S_ISDIR(st.st_mode)) refuse(name, QStringLiteral("it's a folder, not a file."));
    if (!S_ISREG(st.st_mode)) refuse(name, QStringLiteral("it isn't an ordinary file."));
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the file's place since the look
    // above. It is cleared again once fstat() has confirmed an ordinary file, so later reads
    // behave normally.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) refuse(name, QStringLiteral("the file can't be read."));
    struct stat opened {};
    // The path may have been swapped for something else between the look and the open.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        refuse(name, QStringLiteral("it isn't an ordinary file."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// read() until the buffer is full or the file ends; -1 on an error.
qint64 readSome(int fd, char* buffer, qint64 size) {
    // A single read() may deliver less than asked, so the parts are added up. A result below
    // `size` therefore means the end of the file, and 0 that nothing was left.
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size_t(size - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += n;
    }
    return got;
}

// -1 for a missing or irregular file equals no real size, so copyInto() takes such a destination
// as not yet there.
qint64 fileSize(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return qint64(st.st_size);
}

// Copies the source beside its final name and renames it there once whole, so a copy cut short
// (a full disk, a crash) never stands under the hash's name. Whether this import put the file there.
bool copyInto(const QString& source, const QString& destination, const QString& name) {
    Descriptor in{openSource(source, name)};
    struct stat st {};
    ::fstat(in.fd, &st);
    const qint64 size = qint64(st.st_size);
    // The name already carries the content's hash, so a file of equal size there is taken as the
    // same content. Returning false tells importFile() that the file isn't its own to delete.
    if (fileSize(destination) == size) return false;
    // Made in the destination's own folder because rename() works only within one file system. The
    // random number is padded to 16 hex digits, and NewOnly refuses a name that already exists.
    const QString temporary = QFileInfo(destination).dir().filePath(
        QStringLiteral(".import-%1.part").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0')));
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) refuse(name, QStringLiteral("the show's media folder can't be written to."));
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = readSome(in.fd, buffer.data(), chunk);
        if (n < 0) {
            out.remove();
            refuse(name, QStringLiteral("the file can't be read."));
        }
        if (n == 0) break;
        if (out.write(buffer.constData(), n) != n) {
            out.remove();
            refuse(name, QStringLiteral("there isn't room for it in the show's media folder."));
        }
        copied += n;
    }
    // The bytes copied are held against the size read at the start, so a source that grew or
    // shrank in the meantime is refused and its partial copy removed.
    if (!out.flush() || copied != size) {
        out.remove();
        refuse(name, QStringLiteral("the file changed while it was copied."));
    }
    out.close();
    // rename() replaces a file of another size that already stands under the name, in one step:
    // readers see the old file or the whole new one.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(temporary);
        refuse(name, QStringLiteral("the show's media folder can't be written to."));
    }
    return true;
}

bool isHeif(const QString& path) {
    const QString e = QFileInfo(path).suffix().toLower();
    return e == QLatin1String("heic") || e == QLatin1String("heif");
}

// The shown size of a HEIF picture, its turns applied.
std::optional<std::pair<qint64, qint64>> heifSize(const QString& path) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    std::optional<std::pair<qint64, qint64>> size;
    // The handle is asked for only after the file was read, and the size is set only if both steps
    // succeed. Otherwise the result is none and the caller keeps the size it had.
    if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok)
        size = std::pair<qint64, qint64>{heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)};
    if (handle) heif_image_handle_release(handle);
    heif_context_free(context);
    return size;
}

void writeThumbnail(const QImage& image, const QString& path) {
    try {
        MediaAnalysis::writeJPEG(MediaAnalysis::scaledDown(image, thumbnailSide), path, thumbnailQuality);
    } catch (const MediaIndexError&) {
        // No thumbnail is no failure: the panels draw a placeholder.
    }
}

Probe probePicture(const QString& file, const QString& thumbnail, const QString& name) {
    const QString unreadable = quoted(name) + QStringLiteral(" couldn't be read as a picture.");
    // Checked before decoding, so an oversized file costs no more than a stat().
    if (fileSize(file) > largestPictureBytes) throw Failure(unreadable);
    MediaAnalysisOptions options;
    options.thumbnailSize = thumbnailSide;
    options.analysisSize = thumbnailSide;
    MediaAnalysis a;
    try {
        a = MediaAnalysis::analyzePicture(file, options);
    } catch (const MediaIndexError&) {
        throw Failure(unreadable);
    }
    Probe p{a.width.value_or(0), a.height.value_or(0), std::nullopt};
    // For HEIF the size libheif reports replaces the one from the analysis; if libheif can't read
    // the file, the analysis's size stands.
    if (isHeif(file))
        if (const auto size = heifSize(file)) std::tie(p.width, p.height) = *size;
    if (a.thumbnail) writeThumbnail(*a.thumbnail, thumbnail);
    return p;
}

Probe probeVideo(const QString& file, const QString& thumbnail, const QString& name) {
    try {
        video::Decoding d(file, MediaAnalysisControl{}, "mov");
        const int index = d.videoStream();
        if (index < 0) throw Failure(quoted(name) + QStringLiteral(" has no picture in it."));
        // The stated size is checked before the decoder is opened, so a damaged header with absurd
        // dimensions is turned away early.
        const AVCodecParameters* par = d.input->streams[index]->codecpar;
        if (par->width <= 0 || par->height <= 0 || par->width > MediaAnalysis::largestSide ||
            par->height > MediaAnalysis::largestSide)
            refuse(name, QStringLiteral("its picture size can't be read."));
        d.openVideo(index, thumbnailSide);
        Probe p{par->width, par->height, d.durationOf(index)};
        // A quarter turn swaps the sides: 1920 by 1080 turned by 90 degrees is reported as 1080 by
        // 1920, while a half turn changes nothing.
        if (d.rotation() % 180 != 0) std::swap(p.width, p.height);
        // A tenth of the way in, but at most one second: 0.4 s for a 4 s clip, 1 s for a minute,
        // and the very start when the duration is unknown.
        const double at = p.duration ? std::min(*p.duration / 10, 1.0) : 0;
        std::optional<QImage> frame = d.frameAt(at);
        // The thumbnail's frame doubles as a test: a video whose frame can't be decoded here is
        // refused, even if its header reads well.
        if (!frame || frame->isNull()) refuse(name, QStringLiteral("its pictures can't be decoded."));
        writeThumbnail(*frame, thumbnail);
        return p;
    } catch (const MediaIndexError&) {
        refuse(name, QStringLiteral("it isn't a readable MP4 or MOV video."));
    }
}

}  // namespace

// Reads the file in chunks through the same checks as the copy. `name` serves only the failure
// messages.
QString sha256(const QString& file, const QString& name) {
    Descriptor in{openSource(file, name)};
    Sha256 hash;
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = readSome(in.fd, buffer.data(), chunk);
        if (n < 0) refuse(name, QStringLiteral("the file can't be read."));
        if (n == 0) break;
        hash.add(buffer.constData(), size_t(n));
    }
    return hash.finishHex();
}

Probe probe(const QString& file, MediaItem::Kind kind, const QString& thumbnail, const QString& name) {
    // The folder is made first because writeThumbnail() passes over a failed write in silence.
    QDir().mkpath(QFileInfo(thumbnail).absolutePath());
    return kind == MediaItem::Kind::image ? probePicture(file, thumbnail, name) : probeVideo(file, thumbnail, name);
}

// None when the video can't be read or has too few distinct frames. The hash is stored beside the
// edges, which ties them to the content they were measured on.
std::optional<FoundBars> findBars(const QString& sha256, const QString& video) {
    const std::optional<CropEdges> edges = BlackBars::findInVideo(video);
    if (!edges) return std::nullopt;
    return FoundBars{*edges, sha256, false};
}

MediaItem importFile(const QString& source, const QString& mediaFolder) {
    const QFileInfo info(source);
    const QString name = info.fileName();
    const std::optional<MediaItem::Kind> kind = MediaItem::kindFromUrl(QUrl::fromLocalFile(source));
    if (!kind) throw Failure(quoted(name) + QStringLiteral(" isn't a picture or an MP4 or MOV video."));
    const QString hash = sha256(source, name);
    // Equal content with the same suffix gets the same file name, so importing it twice keeps one
    // file. The suffix is lower-cased: "Clip.MOV" ends in ".mov".
    const QString fileName = hash + QLatin1Char('.') + info.suffix().toLower();
    // mkpath() makes the missing parents too, so this one call also creates the media folder that
    // the copy goes into.
    if (!QDir().mkpath(QDir(mediaFolder).filePath(QStringLiteral("Thumbnails"))))
        refuse(name, QStringLiteral("the show's media folder can't be made."));
    const QString destination = QDir(mediaFolder).filePath(fileName);
    const bool copied = copyInto(source, destination, name);
    // The size is taken from the file in the media folder, not from the source; the -1 of a failed
    // look becomes 0.
    const qint64 bytes = std::max<qint64>(0, fileSize(destination));
    const QString thumbnail = QDir(mediaFolder).filePath(QStringLiteral("Thumbnails/") + hash + QStringLiteral(".jpg"));
    Probe p;
    try {
        // Probes the file in the media folder, so the item describes the bytes the show will use,
        // whatever happens to the source later.
        p = probe(destination, *kind, thumbnail, name);
    } catch (...) {
        // Only this import's copy goes: an earlier one may be an item's file.
        if (copied) QFile::remove(destination);
        throw;
    }
    MediaItem item;
    item.sha256 = hash;
    // Only the last suffix goes: "intro.v2.mp4" is named "intro.v2".
    item.name = info.completeBaseName();
    item.kind = *kind;
    item.fileName = fileName;
    item.width = p.width;
    item.height = p.height;
    item.duration = p.duration;
    item.bytes = bytes;
    item.added = Date::now();
    // Runs after the probe has shown that the video decodes. It gives none rather than failing, so
    // the item is returned either way.
    if (*kind == MediaItem::Kind::video) item.bars = findBars(hash, destination);
    return item;
}

}  // namespace lumora::MediaImport
