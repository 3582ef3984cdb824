#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "media/sites/MediaSite.h"

namespace lumora {

// A site's answer: any status counts, judging it is the caller's business.
struct MediaSiteResponse {
    qint64 status = 0;  // 0 for an answer that is not HTTP
    std::map<QString, QString> headers;  // names lower-cased
    QByteArray body;

    bool operator==(const MediaSiteResponse&) const = default;

    // Names lower-cased; of two that become one, the first met is kept.
    static MediaSiteResponse make(qint64 status, const std::vector<std::pair<QString, QString>>& headers, QByteArray body);
    // UTF-8, invalid sequences repaired.
    QString text() const;
    bool isJSON() const;
};

// What a site client throws when an answer will not do; site clients turn it into "nothing found".
class MediaSiteError : public std::runtime_error {
public:
    enum class Kind { status, unreadable };
    static MediaSiteError status(qint64 code);
    static MediaSiteError unreadable(const QString& reason);
    Kind kind;
    qint64 code = 0;
    QString reason;
    QString text() const;
    bool operator==(const MediaSiteError& other) const {
        return kind == other.kind && code == other.code && reason == other.reason;
    }

private:
    MediaSiteError(Kind kind, qint64 code, QString reason);
};

// One fetch's outcome: an answer, or the transport's failure in a few words.
struct MediaSiteFetched {
    std::optional<MediaSiteResponse> response;
    QString failure;
};

// Reads pages and JSON from a site. The answer arrives once, on the caller's thread.
class MediaSiteFetching {
public:
    virtual ~MediaSiteFetching() = default;
    virtual void fetch(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done) = 0;
};

// Plain HTTP with a fresh session per fetch: no cookie jar, no cache, nothing shared. Bodies are
// capped, redirects go to web addresses only, and a redirect to another origin loses the
// caller's Cookie, Authorization and User-Agent.
class NetworkSiteFetcher : public MediaSiteFetching {
public:
    static constexpr qint64 maxBodyBytes = 16 * 1024 * 1024;
    static constexpr int maxRedirects = 10;

    explicit NetworkSiteFetcher(std::map<QString, QString> headers = {}, double timeout = 20)
        : headers(std::move(headers)), timeout(timeout) {}
    void fetch(const MediaSiteRequest& request, std::function<void(MediaSiteFetched)> done) override;

private:
    std::map<QString, QString> headers;
    double timeout;
};

}  // namespace lumora
