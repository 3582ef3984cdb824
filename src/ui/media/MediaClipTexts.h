#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "model/media/MediaItem.h"
#include "model/screens/VistrelHealth.h"

// What a show media item's clip row says, and the remarks its trim-and-crop sheet hands the editor.
namespace lumora::mediaclip {

// "Plays the whole file · Cropped: none"; a picture has only its crop part.
QString summary(const MediaItem& item);
// The found bars of this very file when they are worth offering over the item's crop.
std::optional<FoundBars> offeredBars(const MediaItem& item);
// "Black bars in the file: top and bottom 108 px."
QString offerText(const MediaItem& item);

struct NoteFacts {
    bool onScreensNow = false;   // a backdrop of the live look shows the item
    bool newerVersion = false;   // the item opened was replaced while the sheet was up
    bool isVideo = false;
    // The screens app's health report; none without a link or before its first report.
    std::optional<VistrelHealth> health;
};
QStringList notes(const NoteFacts& facts);

QString fileMissing();
QString itemGone();

}  // namespace lumora::mediaclip
