#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "media/sites/MediaDownload.h"
#include "media/sites/MediaSite.h"
#include "media/sites/MediaSiteFetching.h"

namespace lumora {

// One post of the Motion Worship site, as its WordPress API gives it.
struct MotionWorshipPost {
    qint64 id = 0;
    QString slug;
    QString title;  // plain text; the slug when the answer had none
    std::optional<QUrl> link;
    std::vector<qint64> categories;
    std::vector<qint64> tags;
    std::optional<QString> excerpt;  // plain text, never empty

    bool operator==(const MotionWorshipPost&) const = default;

    // None unless `json` is an object with a usable "id".
    static std::optional<MotionWorshipPost> fromJson(const QJsonValue& json);
};

// The Motion Worship site's vocabulary: its REST requests and the readers of their answers. Pure:
// nothing is sent here, and answers of the wrong shape read as nothing found.
namespace MotionWorship {

inline constexpr const char* postFields = "id,slug,title,categories,tags,link,excerpt";

// What a page or file address of the site names.
struct PostReference {
    std::optional<qint64> id;
    std::optional<QString> category;
    std::optional<QString> slug;
    bool operator==(const PostReference&) const = default;
};

MediaSiteRequest postRequest(qint64 id, const QUrl& root);
MediaSiteRequest slugRequest(const QString& slug, const QUrl& root);
MediaSiteRequest searchRequest(const QString& search, const QUrl& root);
// `taxonomy` is "categories" or "tags".
MediaSiteRequest termsRequest(const QString& taxonomy, const std::vector<qint64>& ids, const QUrl& root);

std::vector<MotionWorshipPost> posts(const QByteArray& body);
std::map<qint64, QString> termNames(const QByteArray& body);
std::optional<qint64> integer(const QJsonValue& value);
std::optional<QString> renderedText(const QJsonValue& value);
QString cleanExcerpt(const QString& text);

std::optional<PostReference> postID(const std::optional<QUrl>& address);
bool isPreview(const QUrl& address);

// A file name's words without its extension and the size, codec and preview words at its end.
QStringList fileWords(const QString& fileName);
std::optional<QString> slugFromFileName(const QString& fileName);
// The post whose title shares most of the words (an exact slug counts one more); none under 0.5.
std::optional<MotionWorshipPost> bestMatch(const std::vector<MotionWorshipPost>& posts, const QStringList& words);
// Names of the terms by id; empty when nothing is asked or the answer will not do.
void termNames(const QString& taxonomy, const std::vector<qint64>& ids, const QUrl& root, MediaSiteFetching& fetcher,
               std::function<void(std::map<qint64, QString>)> done);
// Describes a download from its post, found by an address's id, a slug from the file name or a
// search, in at most seven requests; none when no post is found. `fetcher` must outlive the
// answer, which arrives once on the fetcher's thread.
void details(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
             std::function<void(std::optional<MediaDownloadDetails>)> done);

}  // namespace MotionWorship

}  // namespace lumora
