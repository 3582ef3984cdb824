#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace lumora {

// The newest release of the screens app, as the maker's feed gives it.
struct VistrelRelease {
    QString version;
    QString build;
    QUrl url;
    std::optional<QString> notes;

    bool operator==(const VistrelRelease&) const = default;
};

QJsonValue toJson(const VistrelRelease& r);
// Strict: a missing or mistyped required key, or a "url" that is no URL, reads as none.
std::optional<VistrelRelease> readVistrelRelease(const QByteArray& body);

class VistrelReleaseFetching {
public:
    virtual ~VistrelReleaseFetching() = default;
    // Never fails: every problem gives none.
    virtual void fetchLatest(std::function<void(std::optional<VistrelRelease>)> done) = 0;
};

// Reads the feed afresh each time: no cache, 10 s without progress or 15 s in all, 4 MiB at most.
class VistrelReleaseFeed : public VistrelReleaseFetching {
public:
    explicit VistrelReleaseFeed(QUrl url);
    ~VistrelReleaseFeed() override;
    void fetchLatest(std::function<void(std::optional<VistrelRelease>)> done) override;

    const QUrl url;

private:
    std::unique_ptr<QNetworkAccessManager> network;
};

}  // namespace lumora
