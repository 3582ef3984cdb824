#pragma once

#include <optional>

#include <QString>

#include "media/sites/MediaDownloadFiling.h"
#include "media/sites/MediaZipUnpacker.h"

namespace lumora {

// Files a finished download: into its site and pack or title folder under a free, safe name,
// with its sidecar and where-from record; a zip pack is unpacked when `unpackZips` is on, and
// left as a zip with a note when it cannot be. Throws std::system_error when the folder cannot be
// made or the file cannot be moved (the download then stays where it was).
MediaDownloadFiling::Filed fileDownload(const QString& file, const MediaDownloadContext& context,
                                        const MediaDownloadDetails& details, const MediaSite& site,
                                        const QString& downloadFolder, const std::optional<QString>& writtenBy,
                                        bool unpackZips, const MediaZipUnpacker::Limits& limits = {});

}  // namespace lumora
