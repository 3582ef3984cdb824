/*
 * Opens the file dialog for media to import and filters a list of dropped paths down to the kinds
 * the show can hold.
 */
#include "ui/media/MediaImportChooser.h"

#include <QFileDialog>
#include <QUrl>

#include "model/media/MediaItem.h"

namespace lumora::MediaImport {

QStringList choosePictures(QWidget* parent) {
    // The patterns list each extension in lower and upper case, for platforms where dialog filters
    // match case. The empty third argument names no starting folder.
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Pictures and MP4 or MOV videos to copy into the show"), QString(),
                                         QStringLiteral("Pictures and videos (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff *.gif "
                                                        "*.bmp *.webp *.mp4 *.mov *.m4v *.PNG *.JPG *.JPEG *.HEIC *.HEIF *.TIF "
                                                        "*.TIFF *.GIF *.BMP *.WEBP *.MP4 *.MOV *.M4V)"));
}

QStringList importable(const QStringList& files) {
    QStringList kept;
    for (const QString& f : files)
        if (MediaItem::kindFromUrl(QUrl::fromLocalFile(f))) kept << f;
    return kept;
}

}  // namespace lumora::MediaImport
