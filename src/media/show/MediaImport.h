#pragma once

#include <exception>
#include <optional>

#include <QString>

#include "model/media/MediaItem.h"
#include "model/screens/CropEdges.h"

// Bringing one picture or video into the show's media folder: named by the SHA-256 of its bytes,
// copied, probed, given a thumbnail and, for a video, searched for black bars. Runs off the main
// thread; nothing here touches the show.
namespace lumora::MediaImport {

// The operator's one sentence for a file that could not be imported.
struct Failure : std::exception {
    QString message;
    explicit Failure(QString message) : message(std::move(message)) {}
    const char* what() const noexcept override { return "media import failed"; }
    bool operator==(const Failure& o) const { return message == o.message; }
};

struct Probe {
    qint64 width = 0;
    qint64 height = 0;
    std::optional<double> duration;
};

inline constexpr int thumbnailSide = 320;
inline constexpr double thumbnailQuality = 0.8;
// Picture files past this are refused before they are read.
inline constexpr qint64 largestPictureBytes = qint64(512) << 20;

// Throws Failure.
MediaItem importFile(const QString& source, const QString& mediaFolder);
// Throws Failure; the thumbnail is written as a side effect and its absence is no failure.
Probe probe(const QString& file, MediaItem::Kind kind, const QString& thumbnail, const QString& name);
std::optional<FoundBars> findBars(const QString& sha256, const QString& video);
// The hash of a regular file's bytes, read a mebibyte at a time; throws Failure.
QString sha256(const QString& file, const QString& name);

}  // namespace lumora::MediaImport
