/*
 * Opens and reads regular files through POSIX descriptors. One helper checks the file's type and
 * returns a bare descriptor; a byte source then owns it and closes it when destroyed, both for the
 * opener's callers and for the read of a whole file.
 */
#include "media/index/MediaFiles.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace lumora {

namespace {

class SystemByteSource : public MediaByteSource {
public:
    explicit SystemByteSource(int fd) : fd(fd) {}
    ~SystemByteSource() override { ::close(fd); }
    qint64 read(char* buffer, qint64 size) override {
        // A signal can interrupt the call before it has read anything; it is then repeated, so
        // EINTR never reaches the caller as an error.
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size_t(size));
            if (n >= 0) return qint64(n);
            if (errno == EINTR) continue;
            why = QString::fromLocal8Bit(std::strerror(errno));
            return -1;
        }
    }
    QString error() const override { return why; }

private:
    int fd;
    QString why;
};

class SystemFileOpener : public MediaFileOpener {
public:
    std::unique_ptr<MediaByteSource> open(const QString& path) override {
        const int fd = openRegularFile(path);
        if (fd < 0) return nullptr;
        return std::make_unique<SystemByteSource>(fd);
    }
};

}  // namespace

std::shared_ptr<MediaFileOpener> systemMediaFileOpener() { return std::make_shared<SystemFileOpener>(); }

int openRegularFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    // Asked of the open descriptor rather than the path, so the file checked is the file read even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never block anyway; clear the flag so none returns EAGAIN.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<QByteArray> readRegularMediaFile(const QString& path, qint64 limit) {
    const int fd = openRegularFile(path);
    if (fd < 0) return std::nullopt;
    QByteArray bytes;
    SystemByteSource source(fd);
    char buffer[65536];
    while (bytes.size() < limit) {
        // The last read asks only for what is left: with a limit of 100,000, 65,536 bytes and then
        // 34,464. A longer file is cut at the limit without an error.
        const qint64 n = source.read(buffer, std::min<qint64>(sizeof buffer, limit - bytes.size()));
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

}  // namespace lumora
