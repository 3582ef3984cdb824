#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace lumora {

// Which file is at a path and how it was last written: a file replaced or written to since shows a
// different stamp.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// None when nothing readable is there.
std::optional<FileStamp> fileStampOf(const QString& path);
std::optional<FileStamp> fileStampOf(int fd);

}  // namespace lumora
