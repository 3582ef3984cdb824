#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "media/sites/MediaSignIn.h"

namespace lumora {

// One subscription site that worship media is downloaded from.
struct MediaSite {
    enum class Kind { zivEredida, motionWorship, custom };

    QString id;
    QString name;
    Kind kind = Kind::custom;
    QUrl startURL;
    QStringList hosts;
    std::optional<MediaSignIn> signIn;

    bool operator==(const MediaSite&) const = default;

    // Without hosts, the start page's host less a leading "www." is the one host.
    static MediaSite make(QString id, QString name, Kind kind, QUrl startURL,
                          std::optional<QStringList> hosts = std::nullopt,
                          std::optional<MediaSignIn> signIn = std::nullopt);
    // A site the operator adds by its address, named by the given name or its host.
    static MediaSite custom(const QUrl& address, const std::optional<QString>& name = std::nullopt);

    static const MediaSite& zivEredida();
    static const MediaSite& motionWorship();
    static const std::vector<MediaSite>& builtIn();

    bool matches(const std::optional<QUrl>& url) const;
    // The root that the site's own requests go to on behalf of a page.
    QUrl baseURL(const std::optional<QUrl>& page) const;
    std::optional<QUrl> signInURL() const;

    static std::optional<Kind> kindFromText(const QString& text);
    static QString kindText(Kind kind);
};

// The same scheme, host and port with the path "/"; none when it cannot be made.
std::optional<QUrl> rootURL(const QUrl& url);

// A request handed to a site fetcher.
struct MediaSiteRequest {
    QUrl url;
    std::map<QString, QString> headers;
    bool operator==(const MediaSiteRequest&) const = default;
};

QJsonValue toJson(const MediaSite& site);
// Fails without a readable "id", "name" or "startURL"; every other key is read forgivingly.
MediaSite mediaSiteFromJson(const QJsonValue& v);

}  // namespace lumora
