/*
 * Decides whether a site's answer is saved and gets a download described, branching on the site's
 * kind. The two functions share no state, and a description reaches the caller only through done,
 * which may run after the call has returned.
 */
#include "media/ziveredida/MediaSiteClients.h"

#include "media/sites/MotionWorship.h"
#include "media/ziveredida/ZivEredida.h"

namespace lumora {

bool mediaSiteWantsDownload(const MediaSite& site, const std::optional<QUrl>& url, const std::optional<QString>& mimeType,
                            bool isAttachment, bool canShow) {
    // Stands before the attachment test, so a preview sent as an attachment is still not saved.
    if (site.kind == MediaSite::Kind::motionWorship && url && MotionWorship::isPreview(*url)) return false;
    if (isAttachment || !canShow) return true;
    if (site.kind == MediaSite::Kind::zivEredida && url && ZivEredida::downloadIDs(url)) return true;
    // A missing type becomes empty text and matches nothing below; lower-casing lets Video/MP4
    // count as video.
    const QString type = mimeType.value_or(QString()).toLower();
    if (type.startsWith(QLatin1String("video/")) || type.startsWith(QLatin1String("audio/"))) return true;
    return type == QLatin1String("application/zip") || type == QLatin1String("application/x-zip-compressed") ||
           type == QLatin1String("application/octet-stream");
}

void describeMediaDownload(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
                           Scheduler& scheduler, std::function<void(std::optional<MediaDownloadDetails>)> done) {
    switch (site.kind) {
    case MediaSite::Kind::zivEredida:
        // Context and site are captured by copy because the answer can arrive after this call has
        // returned.
        ZivEredida::downloadDetails(context, site, fetcher, scheduler, 8,
                                    [context, site, done = std::move(done)](std::optional<MediaDownloadDetails> details) {
                                        done(details ? details : MediaDownloadResolver::basicDetails(context, site));
                                    });
        return;
    case MediaSite::Kind::motionWorship:
        MotionWorship::details(context, site, fetcher, std::move(done));
        return;
    case MediaSite::Kind::custom:
        break;
    }
    done(MediaDownloadResolver::basicDetails(context, site));
}

}  // namespace lumora
