/*
 * Takes a finished download out of staging and files it. The destination folder and name are
 * settled first; a zip may then be unpacked, and if that fails the zip itself is moved like any
 * other file. Up to the move a failure throws, while a sidecar or origin record that cannot be
 * written afterwards does not undo the filing.
 */
#include "media/sites/MediaFileDownload.h"

#include <cerrno>
#include <system_error>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaDownloadSidecar.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaZipUnpacker.h"

namespace lumora {

MediaDownloadFiling::Filed fileDownload(const QString& file, const MediaDownloadContext& context,
                                        const MediaDownloadDetails& details, const MediaSite& site,
                                        const QString& downloadFolder, const std::optional<QString>& writtenBy,
                                        bool unpackZips, const MediaZipUnpacker::Limits& limits) {
    const QString destination = MediaDownloadFiling::destinationFolder(details, site, downloadFolder);
    // A code of 0 would read as success in the exception, so EIO stands in for it.
    if (!QDir().mkpath(destination))
        throw std::system_error(errno ? errno : EIO, std::generic_category(), "couldn't make the download's folder");
    const QString name = MediaDownloadFiling::fileName(context.suggestedFilename, context.mimeType, &details);
    const QString cameFrom = QFileInfo(file).absolutePath();

    std::optional<QString> note;
    // The content is tested too, so a zip delivered under another extension is still unpacked.
    if (unpackZips && (QFileInfo(name).suffix().toLower() == QLatin1String("zip") || MediaZipArchive::looksLikeZip(file))) {
        try {
            MediaDownloadFiling::Filed filed =
                MediaZipUnpacker::unpack(file, destination, context, details, writtenBy, limits);
            MediaDownloadFiling::removeEmptyStaging(cameFrom);
            return filed;
        } catch (const MediaZipUnpacker::Failure& failure) {
            // Control falls through to the ordinary move, which needs the zip still at `file`.
            note = QStringLiteral("Left as a zip: ") + failure.description() + QLatin1Char('.');
        } catch (const std::system_error& error) {
            note = QStringLiteral("Left as a zip: ") + QString::fromLocal8Bit(error.code().message()) + QLatin1Char('.');
        }
    }

    const QString target = MediaDownloadFiling::freePath(QDir(destination).filePath(name));
    MediaDownloadFiling::moveWithoutReplacing(file, target);
    // Must follow the move, since only an empty folder is removed.
    MediaDownloadFiling::removeEmptyStaging(cameFrom);

    MediaDownloadFiling::Filed filed;
    filed.media = target;
    filed.folder = destination;
    filed.note = note;
    // QSaveFile replaces the target only on commit, so readers never see half a sidecar.
    QSaveFile sidecar(MediaDownloadFiling::sidecarPath(target));
    if (sidecar.open(QIODevice::WriteOnly) &&
        sidecar.write(MediaDownloadSidecar::make(details, QFileInfo(target).fileName(), Date::now(), writtenBy).jsonData()) >= 0 &&
        sidecar.commit())
        filed.sidecar = sidecar.fileName();
    try {
        // The page goes first and the download address last, the order setWhereFroms reads them
        // in.
        setWhereFroms(target, MediaDownloadFiling::webSource({details.sourceURL ? details.sourceURL : context.pageURL, context.downloadURL}));
    } catch (const std::runtime_error&) {
        // The record is a courtesy: a file system that refuses it keeps the file all the same.
    }
    return filed;
}

}  // namespace lumora
