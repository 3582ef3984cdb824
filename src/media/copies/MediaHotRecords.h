#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "model/core/Date.h"

namespace lumora {

// A file some owner wants kept on this computer, known by the SHA-256 of its bytes.
struct MediaHotWant {
    QString sha256;                  // 64 lower-case hexadecimal digits
    std::vector<QString> sources;    // paths where it can be read, best first
    QString fileExtension;           // lower-case, no dot
    std::optional<QString> follows;  // a source whose newer versions are taken

    MediaHotWant() = default;
    // Lower-cases the hash and the extension; the paths stay as given.
    MediaHotWant(QString sha256, std::vector<QString> sources, QString fileExtension = {},
                 std::optional<QString> follows = std::nullopt);
    bool operator==(const MediaHotWant&) const = default;
};

// One copy held in the cache folder.
struct MediaHotEntry {
    QString sha256;
    QString fileExtension;
    int64_t bytes = 0;
    Date copiedAt;
    Date lastUsed;
    std::optional<QString> sourcePath;
    std::optional<int64_t> sourceSize;
    std::optional<Date> sourceModified;
    std::optional<bool> sourceChanged;
    std::optional<QString> followedPath;
    std::optional<int64_t> followedSize;
    std::optional<Date> followedModified;
    std::optional<QString> replaces;
    std::optional<Date> updatedAt;
    std::optional<QString> replacedBy;

    bool operator==(const MediaHotEntry&) const = default;
    // The copy's name in the cache folder: the dot stays even when the extension is empty.
    QString fileName() const { return sha256 + u'.' + fileExtension; }
};

// A newer version of a file replaced an older one.
struct MediaHotUpdate {
    QString old;
    QString newer;  // "new" in the file
    QString path;
    Date at;
    int64_t bytes = 0;
    bool operator==(const MediaHotUpdate&) const = default;
};

struct MediaHotManifest {
    std::map<QString, MediaHotEntry> entries;  // by sha256
    std::map<QString, MediaHotUpdate> updates;  // by the old hash
    bool operator==(const MediaHotManifest&) const = default;
};

// A source file's size and modification date, either unknown.
struct MediaHotStamp {
    std::optional<int64_t> size;
    std::optional<Date> modified;
    bool operator==(const MediaHotStamp&) const = default;
    // The same file state: equal sizes (both unknown counts as equal) and dates both unknown or
    // less than a millisecond apart.
    bool matches(const MediaHotStamp& other) const;
    // Of the file at `path`, following links; both unknown when it cannot be read.
    static MediaHotStamp of(const QString& path);
};

// A hash as the cache takes it: lower-cased, and kept only with exactly 64 hexadecimal digits.
std::optional<QString> mediaHotHash(const QString& text);
// Whether an extension can name a copy file: at most 16 of [a-z0-9], so no name leaves the folder.
bool isMediaHotExtension(const QString& extension);

// HotMedia.json: pretty-printed, keys sorted, absent optionals left out.
QByteArray encodeMediaHotManifest(const MediaHotManifest& manifest);
// Entries and updates decode one by one: a bad one alone is dropped, as is one whose key is not
// its own hash or whose extension could name a file outside the folder. Not JSON: empty.
MediaHotManifest decodeMediaHotManifest(const QByteArray& json);

// The update records met walking from `hash` through old → new; a loop ends the walk.
std::vector<MediaHotUpdate> mediaHotUpdateChain(const MediaHotManifest& manifest, const QString& hash);

}  // namespace lumora
