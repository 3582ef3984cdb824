/*
 * Asks the system for the status of a path or an open descriptor and reduces it to a stamp; both
 * ways share one conversion, so their stamps can be compared with each other.
 */
#include "store/FileStamp.h"

#include <sys/stat.h>

#include <QFile>

namespace lumora {

namespace {

FileStamp stampFromStat(const struct stat& info) {
    // The time is one count of nanoseconds: 2 s and 5 ns give 2'000'000'005.
    return FileStamp{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                     int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + int64_t(info.st_mtim.tv_nsec)};
}

}  // namespace

std::optional<FileStamp> fileStampOf(const QString& path) {
    struct stat info {};
    // A folder, pipe or device gives none, just as a failed call does. A symbolic link is
    // followed, so the stamp is that of the file it leads to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return stampFromStat(info);
}

std::optional<FileStamp> fileStampOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return stampFromStat(info);
}

}  // namespace lumora
