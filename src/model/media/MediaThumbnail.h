#pragma once

#include <optional>

#include <QString>

namespace lumora {

// The thumbnail of a media item in the show's media folder: "Thumbnails/<sha256>.jpg". The digest
// comes from show.json, so only 64 lower-case hex characters make a path; anything else (a path
// separator, "..", an empty text) is no picture.
std::optional<QString> mediaThumbnailPath(const QString& mediaFolder, const QString& sha256);

}  // namespace lumora
