#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "screens/ScreensClient.h"
#include "screens/ScreensEvents.h"

namespace lumora {

// What the link asks of one screens app at one base URL. Every request ends in exactly one call of
// its `done`, later, on the main thread; nothing blocks but `sendAndWait`.
class VistrelClient {
public:
    template <class T>
    using Done = std::function<void(ScreensOutcome<T>)>;
    // The file's hash, or why the file couldn't be read.
    using HashDone = std::function<void(std::optional<QString> hash, QString why)>;

    virtual ~VistrelClient() = default;

    virtual QUrl baseURL() const = 0;
    virtual std::optional<QString> token() const = 0;
    virtual void setToken(std::optional<QString> token) = 0;

    virtual void health(Done<ScreensClient::HealthReply> done) = 0;
    virtual void send(const QByteArray& method, const QString& path, Done<QByteArray> done) = 0;
    virtual void sendJSON(const QByteArray& method, const QString& path, const QJsonValue& body,
                          Done<QByteArray> done) = 0;
    virtual void sendLook(const ScreenLook& look, Done<ScreensClient::LookReply> done) = 0;
    virtual void sendInfo(const ScreenInfoUpdate& update, Done<ScreensDone> done) = 0;
    virtual void hasMedia(const QString& hash, Done<bool> done) = 0;
    // Reads the file off the main thread.
    virtual void fileHash(const QString& filePath, HashDone done) = 0;
    virtual void upload(const QString& filePath, const QString& hash, Done<QString> done) = 0;
    virtual void requestPairing(const QString& name, Done<ScreensDone> done) = 0;
    // GET /preview/<id>, the id percent-encoded.
    virtual void preview(const QString& outputID, Done<QByteArray> done) = 0;
    virtual void requestUpdateCheck(Done<ScreensDone> done) = 0;
    virtual void pair(const QString& code, const QString& id, const QString& name, Done<QString> done) = 0;

    // The events socket, kept open (and reopened after each close) until `closeEvents`; every
    // update reaches `onUpdate` on the main thread, never after the close.
    virtual void openEvents(ScreensEvents::Timing timing, std::function<void(const ScreensEvents::Update&)> onUpdate) = 0;
    virtual void closeEvents() = 0;

    // At quit the main thread's own network can't finish a reply while it waits, so this request
    // goes from a worker of its own; returns when it ended or after `wait` seconds.
    virtual void sendAndWait(const QByteArray& method, const QString& path, const QJsonValue& body, double wait) = 0;
};

// The real one, over ScreensClient.
class NetworkVistrelClient final : public VistrelClient {
public:
    explicit NetworkVistrelClient(QUrl baseURL);
    ~NetworkVistrelClient() override;

    QUrl baseURL() const override { return client->baseURL(); }
    std::optional<QString> token() const override { return client->token(); }
    void setToken(std::optional<QString> token) override { client->setToken(std::move(token)); }

    void health(Done<ScreensClient::HealthReply> done) override { client->health(std::move(done)); }
    void send(const QByteArray& method, const QString& path, Done<QByteArray> done) override;
    void sendJSON(const QByteArray& method, const QString& path, const QJsonValue& body, Done<QByteArray> done) override;
    void sendLook(const ScreenLook& look, Done<ScreensClient::LookReply> done) override {
        client->sendLook(look, std::move(done));
    }
    void sendInfo(const ScreenInfoUpdate& update, Done<ScreensDone> done) override {
        client->sendInfo(update, std::move(done));
    }
    void hasMedia(const QString& hash, Done<bool> done) override { client->hasMedia(hash, std::move(done)); }
    void fileHash(const QString& filePath, HashDone done) override;
    void upload(const QString& filePath, const QString& hash, Done<QString> done) override {
        client->upload(filePath, hash, std::nullopt, {}, std::move(done));
    }
    void requestPairing(const QString& name, Done<ScreensDone> done) override {
        client->requestPairing(name, std::move(done));
    }
    void pair(const QString& code, const QString& id, const QString& name, Done<QString> done) override {
        client->pair(code, id, name, std::move(done));
    }
    void preview(const QString& outputID, Done<QByteArray> done) override { client->preview(outputID, std::move(done)); }
    void requestUpdateCheck(Done<ScreensDone> done) override { client->requestUpdateCheck(std::move(done)); }
    void sendAndWait(const QByteArray& method, const QString& path, const QJsonValue& body, double wait) override;
    void openEvents(ScreensEvents::Timing timing, std::function<void(const ScreensEvents::Update&)> onUpdate) override;
    void closeEvents() override;

private:
    std::unique_ptr<ScreensClient> client;
    std::unique_ptr<ScreensEvents> events;
    std::shared_ptr<bool> eventsOpen;
};

}  // namespace lumora
