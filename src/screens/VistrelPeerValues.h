#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

// Values the screens app hands the link that it must not trust: version texts, media names and
// output pictures. Pure, so that each can be table-tested and fuzzed without a link.
namespace lumora::vistrel {

// The largest side of an output picture the link decodes.
inline constexpr int largestPreviewSide = 8192;

// The version order of the screens app: dotted parts, each its leading decimal digits; a run past
// 64 bits counts as the largest number.
bool versionAtLeast(const QString& version, const QString& least);

// 64 lower-case hexadecimal digits: the only names of media the link sends or asks about.
bool isMediaHash(const QString& text);

// A JPEG of at most largestPreviewSide on each side, checked before any pixel is decoded; none for
// anything else.
std::optional<QImage> decodePreviewJPEG(const QByteArray& bytes);

}  // namespace lumora::vistrel
