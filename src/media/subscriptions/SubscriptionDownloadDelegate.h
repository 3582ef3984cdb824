#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <QUrl>

#include "media/subscriptions/SubscriptionDownload.h"

namespace lumora {

class SubscriptionBrowser;

// What the web view tells of a download's answer when it asks where to write.
struct SubscriptionDownloadResponse {
    QString suggestedFilename;
    std::optional<QString> mimeType;
    std::optional<QUrl> url;
    qint64 expectedLength = -1;
};

// The one object the web engine reports every download to: staging, describing, filing.
class SubscriptionDownloadDelegate {
public:
    explicit SubscriptionDownloadDelegate(SubscriptionBrowser& browser) : browser(&browser) {}

    std::shared_ptr<SubscriptionDownload> record(SubscriptionWebDownload* download) const;
    void add(SubscriptionWebDownload* download, std::shared_ptr<SubscriptionDownload> record);

    // The staging file to write, or none to cancel the download.
    std::optional<QString> decideDestination(SubscriptionWebDownload* download, const SubscriptionDownloadResponse& response);
    void didFinish(SubscriptionWebDownload* download);
    // `code` -999 is a cancelled request.
    void didFail(SubscriptionWebDownload* download, int code, const QString& description,
                 std::optional<QByteArray> resumeData);
    // The web view's byte counts; a download that would leave the disk below its reserve stops.
    void progress(SubscriptionWebDownload* download, qint64 received, qint64 total);
    void willRedirect(SubscriptionWebDownload* download, const QUrl& to);
    void file(const std::shared_ptr<SubscriptionDownload>& record);

    static constexpr int cancelledCode = -999;

private:
    void describe(const std::shared_ptr<SubscriptionDownload>& record);
    void fileWith(const std::shared_ptr<SubscriptionDownload>& record, MediaDownloadDetails details);

    QPointer<SubscriptionBrowser> browser;
    std::map<SubscriptionWebDownload*, std::shared_ptr<SubscriptionDownload>> records;
};

}  // namespace lumora
