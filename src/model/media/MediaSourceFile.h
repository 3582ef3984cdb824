#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "model/media/IndexedMedia.h"

namespace lumora {

// One media file a scan found.
struct MediaSourceFile {
    QString path;                   // as found under the source; a link keeps its own path
    std::optional<QString> target;  // the file actually read behind a link
    IndexedMedia::Kind kind = IndexedMedia::Kind::still;
    qint64 size = 0;
    double modified = 0;  // seconds since 1970
    std::optional<quint64> fileID;
    QStringList folders;
    std::vector<MediaProviderText> provided;

    bool operator==(const MediaSourceFile&) const = default;

    // Extensions of files still being written or downloaded, which scans skip (lower case).
    static bool isPartialSuffix(const QString& lowerExtension);
    // Folder names of network-storage system folders, never entered (lower case).
    static bool isSkippedFolder(const QString& lowerName);
};

// What one scan of a source returns.
struct MediaSourceScan {
    std::vector<MediaSourceFile> files;
    std::optional<QStringList> scope;  // the folders covered; none for the whole source
    QStringList unreachable;

    bool operator==(const MediaSourceScan&) const = default;

    // Whether the scan looked at the place of a known path: in no unreachable folder and, with a
    // scope, in one of its folders.
    bool covers(const QString& path) const;
};

// P lies in folder F when it equals F or begins with F and "/" (F's one trailing "/" ignored).
bool mediaPathLiesIn(const QString& path, const QString& folder);
// The text after the last dot of the file name; empty without one (or when the dot leads the name).
QString mediaFileExtension(const QString& fileName);
// The kind of a file name by its extension; none when it is no media.
std::optional<IndexedMedia::Kind> mediaKindOfFile(const QString& fileName);

size_t qHash(const MediaSourceFile& file, size_t seed = 0);

}  // namespace lumora
