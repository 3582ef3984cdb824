#pragma once

#include <map>
#include <optional>

#include <QString>
#include <QUrl>

namespace lumora {

// Pairing tokens, one per screens app (keyed by its health's host). Each is kept with the base
// URL it was paired at, so the link sends it only there.
class VistrelTokenStore {
public:
    virtual ~VistrelTokenStore() = default;
    virtual std::optional<QString> token(const QString& key, const QUrl& pairedAt) = 0;
    virtual void save(const QString& token, const QString& key, const QUrl& pairedAt) = 0;
    virtual void remove(const QString& key) = 0;
};

// For the snapshot renderer; starts empty.
class MemoryVistrelTokens : public VistrelTokenStore {
public:
    std::optional<QString> token(const QString& key, const QUrl& pairedAt) override;
    void save(const QString& token, const QString& key, const QUrl& pairedAt) override;
    void remove(const QString& key) override;

private:
    std::map<QString, std::pair<QString, QUrl>> tokens;
};

// The Secret Service (libsecret) under `service`: items with the attributes service, key and
// url, labelled "Vistrel pairing (key)". Where no Secret Service answers, a file readable by its
// owner only (0600) in the application-support folder. A token that can be kept in neither is
// kept in memory for this run, and the loss is logged (never the token).
class SystemVistrelTokens : public VistrelTokenStore {
public:
    SystemVistrelTokens(QString service, QString fallbackFile);
    std::optional<QString> token(const QString& key, const QUrl& pairedAt) override;
    void save(const QString& token, const QString& key, const QUrl& pairedAt) override;
    void remove(const QString& key) override;

    // $XDG_DATA_HOME/com.orvane.lumora/vistrel-tokens.json
    static QString defaultFallbackFile();

private:
    bool saveToFile(const QString& token, const QString& key, const QUrl& pairedAt);
    const QString service;
    const QString file;
    MemoryVistrelTokens unkept;
};

}  // namespace lumora
