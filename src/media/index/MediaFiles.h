#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

namespace lumora {

// An open regular file, read from start to end.
class MediaByteSource {
public:
    virtual ~MediaByteSource() = default;
    // Up to `size` bytes; 0 at the end; -1 on a read error.
    virtual qint64 read(char* buffer, qint64 size) = 0;
    virtual QString error() const = 0;
};

// Opens media files for reading. The real one opens only regular files, without blocking (a FIFO
// named clip.mp4 is refused, never waited on); tests stand in with one that counts.
class MediaFileOpener {
public:
    virtual ~MediaFileOpener() = default;
    // None when the path is not a regular file that can be read.
    virtual std::unique_ptr<MediaByteSource> open(const QString& path) = 0;
};

std::shared_ptr<MediaFileOpener> systemMediaFileOpener();

// The file's descriptor when `path` is a regular file opened for reading (O_NONBLOCK, then fstat);
// -1 otherwise. The caller closes it.
int openRegularFile(const QString& path);
// At most `limit` bytes of a regular file; none when it is no regular file or cannot be read.
std::optional<QByteArray> readRegularMediaFile(const QString& path, qint64 limit);

}  // namespace lumora
