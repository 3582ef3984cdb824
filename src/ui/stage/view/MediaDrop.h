#pragma once

#include <optional>

#include <QString>

namespace lumora::MediaDrop {

// The text the media library gives a dragged item: "lumora-media:" and the file's SHA-256.
inline constexpr const char* kPrefix = "lumora-media:";

// The hash of a dropped media item: exactly 64 hexadecimal characters after the prefix, in lower
// case; none for any other text, a longer or shorter tail included.
std::optional<QString> hash(const QString& dropped);

}  // namespace lumora::MediaDrop
