#pragma once

#include <vector>

#include <QString>

#include "model/media/IndexedMedia.h"

namespace lumora {

// The four search texts of an item (one column each in the word search) and its English passage,
// which the embedder turns into the item's meaning vector.
struct MediaItemText {
    QString names;
    QString tags;
    QString body;
    QString labels;
    QString passage;  // at most 1200 characters

    bool operator==(const MediaItemText&) const = default;

    static MediaItemText make(const std::vector<MediaPath>& paths, const std::vector<MediaLabel>& labels);
    // SHA-256 of the passage's UTF-8 bytes, 64 lower-case hexadecimal digits.
    QString passageHash() const;
};

// The last path component without its extension (a leading dot is no extension).
QString mediaBaseName(const QString& path);

}  // namespace lumora
