/*
 * Builds the thumbnail's path from text alone; whether the picture exists is not looked up, so a
 * path returned here may lead to no file.
 */
#include "model/media/MediaThumbnail.h"

#include <QDir>

namespace lumora {

std::optional<QString> mediaThumbnailPath(const QString& mediaFolder, const QString& sha256) {
    if (sha256.size() != 64 || mediaFolder.isEmpty()) return std::nullopt;
    for (const QChar c : sha256)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return std::nullopt;
    return QDir(mediaFolder).filePath(QStringLiteral("Thumbnails/") + sha256 + QStringLiteral(".jpg"));
}

}  // namespace lumora
