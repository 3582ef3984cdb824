#pragma once

#include <map>
#include <optional>

#include <QImage>
#include <QList>
#include <QString>

#include "model/media/MediaItem.h"

namespace lumora {

class ShowStore;

// The picture on the wall cropped top and bottom, the clip editor cropping it, and a video of our
// own ("Slow clouds", no file) on the wall and in the clip editor with its black bars found.
// Leaves the crop, the video item and the video on the wall in the show.
void shootBackdropMedia(ShowStore& store, const MediaItem& picture, const std::optional<QString>& pictureURL,
                        const QString& folder);

// The video's item as the group adds it.
MediaItem slowCloudsItem();
// Frame `index` of the video's strip (a still picture for -1): black bars of 12 % above and below,
// a blue gradient between; brightness above 1 is held at 1.
QImage slowCloudsFrame(int index);
// Small frames by index for the trim's first and last frames, only for a strip of more than five.
std::map<qint64, QImage> slowCloudsThumbnails(const QList<QImage>& strip);

}  // namespace lumora
