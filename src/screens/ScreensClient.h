#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "model/screens/ScreenInfo.h"
#include "model/screens/ScreenLook.h"
#include "model/screens/ScreenMessage.h"
#include "model/screens/VistrelHealth.h"
#include "screens/ScreensFailure.h"

class QJsonValue;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace lumora {

class UptimeClock;

// The console's client of one screens app at one base URL. Every request ends in its record or in
// exactly one ScreensFailure, delivered on the thread the client lives on; nothing blocks.
class ScreensClient : public QObject {
    Q_OBJECT
public:
    using Failure = ScreensFailure;
    template <class T>
    using Done = std::function<void(ScreensOutcome<T>)>;

    struct Reply {
        QByteArray body;
        int status = 0;
    };
    struct HealthReply {
        VistrelHealth health;
        bool authorized = false;
        bool local = false;
        std::optional<double> clock;
        double took = 0;  // seconds from sending to the reply, never negative
        std::optional<ScreenMessageState> messages;
    };
    struct LookReply {
        VistrelHealth health;
        std::vector<QString> missingMedia;
    };

    // `clock` times the health round trip; the system's uptime when none is given.
    explicit ScreensClient(QUrl baseURL, std::optional<QString> token = std::nullopt,
                           const UptimeClock* clock = nullptr, QObject* parent = nullptr);
    ~ScreensClient() override;

    QUrl baseURL() const;
    std::optional<QString> token() const;
    void setToken(std::optional<QString> token);

    // The request for `path`, with the control header and the token; the bare base URL when base
    // and path make no URL.
    QNetworkRequest request(const QString& path, const QString& mediaType = {}) const;

    void send(const QByteArray& method, const QString& path, Done<Reply> done);
    void sendJSON(const QByteArray& method, const QString& path, const QJsonValue& body, Done<Reply> done);

    void health(Done<HealthReply> done);
    void requestPairing(const QString& name, Done<ScreensDone> done);
    // Keeps the token only when the pairing succeeds.
    void pair(const QString& code, const QString& id, const QString& name, Done<QString> done);
    void sendLook(const ScreenLook& look, Done<LookReply> done);
    void hasMedia(const QString& hash, Done<bool> done);
    // Streams the file from disk; `progress` hears 0...1 as the bytes go out.
    void upload(const QString& filePath, const QString& hash, std::optional<QString> mediaType,
                std::function<void(double)> progress, Done<QString> done);
    void sendInfo(const ScreenInfoUpdate& update, Done<ScreensDone> done);
    void requestUpdateCheck(Done<ScreensDone> done);
    void preview(const QString& outputID, Done<QByteArray> done);

    // SHA-256 of the file's bytes read in pieces of 4 MiB; throws std::runtime_error when the
    // file can't be read. Blocking: run it off the main thread for large files.
    static QString mediaHash(const QString& filePath);

private:
    struct Sent;
    void run(QNetworkReply* reply, qint64 limit, Done<Reply> done);
    std::optional<QNetworkRequest> strictRequest(const QString& path) const;
    QNetworkRequest withHeaders(QNetworkRequest r, const QString& mediaType) const;

    mutable std::mutex lock;
    const QUrl base;
    std::optional<QString> heldToken;
    const UptimeClock* clock;
    std::unique_ptr<QNetworkAccessManager> network;
};

}  // namespace lumora
