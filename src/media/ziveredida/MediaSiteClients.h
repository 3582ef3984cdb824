#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "dmx/Scheduler.h"
#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaSiteFetching.h"

namespace lumora {

// Whether a site's answer is saved as a download rather than shown: never a Motion Worship
// preview; always an attachment or what the view cannot show; a ZivEredida file link; video,
// audio and zip or binary answers.
bool mediaSiteWantsDownload(const MediaSite& site, const std::optional<QUrl>& url, const std::optional<QString>& mimeType,
                            bool isAttachment, bool canShow);

// Describes a download by its site's own client, chosen by the site's kind; the ZivEredida
// client's lookups are bounded by 8 seconds, and the page facts describe what it cannot.
void describeMediaDownload(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
                           Scheduler& scheduler, std::function<void(std::optional<MediaDownloadDetails>)> done);

}  // namespace lumora
