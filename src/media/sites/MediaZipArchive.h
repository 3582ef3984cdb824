#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>

namespace lumora {

// A zip pack's central directory, read byte by byte without decompressing anything.
struct MediaZipArchive {
    struct Entry {
        QString name;  // as stored, forward slashes
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint16_t method = 0;
        bool isDirectory = false;
        bool isSymlink = false;
        bool isEncrypted = false;
        bool operator==(const Entry&) const = default;
    };

    // Why a file is no readable pack; its text is the case's name ("truncated").
    class Problem : public std::runtime_error {
    public:
        enum class Kind { notAZip, split, truncated, tooBig };
        explicit Problem(Kind kind);
        Kind kind;
        QString text() const;
    };

    std::vector<Entry> entries;

    uint64_t totalUncompressedSize() const;

    // Throws Problem, or std::system_error when the file cannot be opened or read.
    static MediaZipArchive read(const QString& path, int64_t maxDirectoryBytes);
    // The first four bytes are a local header or an empty pack's end record.
    static bool looksLikeZip(const QString& path);
    // Empty, NUL, absolute, a drive letter, or a ".." piece: unpacking it could leave the folder.
    static bool isUnsafeName(const QString& name);
    // The same reading over a whole pack in memory.
    static MediaZipArchive fromBytes(const QByteArray& bytes, int64_t maxDirectoryBytes);
};

}  // namespace lumora
