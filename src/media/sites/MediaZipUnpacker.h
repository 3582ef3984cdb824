#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadFiling.h"
#include "media/sites/MediaZipArchive.h"

namespace lumora {

// Unpacks a zip pack from a site, which is hostile until proven otherwise: the directory is
// checked against limits first, then every entry is written in process under a private work
// folder, counted as it is written, and each media file is filed with a description of its own.
struct MediaZipUnpacker {
    struct Limits {
        int64_t maxEntries = 10000;
        uint64_t maxBytes = 429496729600ull;  // 400 GiB; also the ceiling while writing
        uint64_t keepFree = 2147483648ull;    // 2 GiB left on the disk
        double maxRatio = 200.0;              // for entries above 64 MiB
        bool operator==(const Limits&) const = default;
    };

    // Why a pack was left as a zip, as a sentence that follows the caller's words.
    class Failure : public std::runtime_error {
    public:
        enum class Kind { unreadable, unsafeName, link, encrypted, tooMany, tooBig, noRoom, bomb, ditto, grewPastItsSize, empty };
        static Failure withText(Kind kind, QString text);
        static Failure withNumbers(Kind kind, uint64_t first, uint64_t second = 0);
        static Failure plain(Kind kind);
        Kind kind;
        QString text;  // a name, a reason or a message
        uint64_t first = 0, second = 0;
        QString description() const;
        bool operator==(const Failure& o) const {
            return kind == o.kind && text == o.text && first == o.first && second == o.second;
        }

    private:
        Failure(Kind kind, QString text, uint64_t first, uint64_t second);
    };

    // One item found after extraction.
    struct Extracted {
        QString path;         // inside the work folder
        QStringList folders;  // between the work folder and the item, outermost first
        bool isPackage = false;
        bool operator==(const Extracted&) const = default;
    };

    static constexpr int64_t maxDirectoryBytes = 64 * 1024 * 1024;

    static MediaDownloadFiling::Filed unpack(const QString& pack, const QString& destination,
                                             const MediaDownloadContext& context, const MediaDownloadDetails& details,
                                             const std::optional<QString>& writtenBy, const Limits& limits);
    static MediaZipArchive check(const QString& pack, std::optional<uint64_t> freeBytes, const Limits& limits);
    static std::optional<uint64_t> freeSpace(const QString& folder);
    // Writes every entry under `workFolder` (which must not exist yet), never more than an entry
    // declares nor more than the ceiling in all.
    static std::vector<Extracted> extract(const QString& pack, const MediaZipArchive& archive, const QString& workFolder,
                                          uint64_t declaredTotal, uint64_t maxBytes);
    static uint64_t ceiling(uint64_t declaredTotal, uint64_t maxBytes);
    static std::vector<Extracted> collectItems(const QString& folder);
    static void tidyPackage(const QString& folder);
    // The file browser's order: without regard to case, numbers by value ("Clip 2" before "Clip 10").
    static int fileBrowserOrder(const QString& a, const QString& b);
    static bool looksLikePackage(const QString& name);
    static uint64_t regularFileBytes(const QString& folder);

    static const QSet<QString>& mediaExtensions();
    static QStringList nameWords(const QString& text);
    static std::optional<size_t> matchItem(const QString& named, const QStringList& titles);
    static MediaDownloadDetails itemDetails(const MediaDownloadDetails& pack, const MediaDownloadItem* item,
                                            const QString& name, const QStringList& folderTags,
                                            const std::optional<QString>& packTitle, bool oneMediaFile);
    static QString note(qint64 unpacked, qint64 matched, qint64 listed);
    // A file size as the operator reads it: "6.15 GB".
    static QString byteCountText(uint64_t bytes);
};

}  // namespace lumora
