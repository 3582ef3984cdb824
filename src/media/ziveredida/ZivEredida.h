#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QUrl>

#include "dmx/Scheduler.h"
#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaSiteFetching.h"
#include "media/ziveredida/ZivEredidaPage.h"

namespace lumora::ZivEredida {

// A UUID, or 16 to 64 hexadecimal digits and dashes.
bool isID(const QString& text);
// The asset and file ids of a .../assets/<id>/files/<id>/download link, lower-cased.
std::optional<FileIDs> downloadIDs(const std::optional<QUrl>& url);
// The asset id of an /assets/<id> page.
std::optional<QString> assetID(const std::optional<QUrl>& url);
QUrl assetURL(const QString& assetID, const QUrl& base);
// The Inertia request for an asset's page object.
MediaSiteRequest pageRequest(const QString& assetID, const QUrl& base, const std::optional<QString>& version);

// An asset's page: its page object asked for first, its HTML page after an answer that will not
// do. `done` gets the page, or the fetcher's failure, or a MediaSiteError.
struct PageOutcome {
    std::optional<ZivEredidaPage> page;
    std::optional<MediaSiteError> error;
    QString failure;  // the transport's, when the fetch itself failed
};
void fetchPage(const QString& assetID, const QUrl& base, const std::optional<QString>& version, MediaSiteFetching& fetcher,
               std::function<void(PageOutcome)> done);
// The page's asset; none for every failure.
void asset(const QString& id, const QUrl& base, const std::optional<QString>& version, MediaSiteFetching& fetcher,
           std::function<void(std::optional<ZivEredidaAsset>)> done);

// Describes a download of the site from the page on show and, when that does not tell enough,
// the asset's own page, asked for within `timeout` seconds; none when the download cannot be
// matched to an asset. `fetcher` must outlive the answer.
void downloadDetails(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
                     Scheduler& scheduler, double timeout, std::function<void(std::optional<MediaDownloadDetails>)> done);

}  // namespace lumora::ZivEredida
