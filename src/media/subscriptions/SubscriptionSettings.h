#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include "media/sites/MediaSite.h"

namespace lumora {

class SettingsStore;

// What the Subscriptions window remembers between runs.
struct SubscriptionSettings {
    std::vector<MediaSite> customSites;
    std::optional<QString> destinationPath;
    std::optional<QString> selectedSiteID;
    QStringList addedFolders;

    bool operator==(const SubscriptionSettings&) const = default;
};

QJsonValue toJson(const SubscriptionSettings& settings);
// Lenient key by key; anything but an object gives the default record.
SubscriptionSettings subscriptionSettingsFromJson(const QJsonValue& v);
SubscriptionSettings subscriptionSettingsFromBytes(const QByteArray& bytes);

// Where the settings are kept: loading never fails, saving reports nothing.
class SubscriptionSettingsStore {
public:
    virtual ~SubscriptionSettingsStore() = default;
    virtual SubscriptionSettings load() = 0;
    virtual void save(const SubscriptionSettings& settings) = 0;
};

// Compact JSON under one key of the console's settings.
class UserDefaultsSubscriptionSettings : public SubscriptionSettingsStore {
public:
    UserDefaultsSubscriptionSettings(QString key, SettingsStore& defaults);
    SubscriptionSettings load() override;
    void save(const SubscriptionSettings& settings) override;

    static QString defaultKey() { return QStringLiteral("subscriptionBrowser"); }

private:
    QString key;
    SettingsStore& defaults;
};

// Pretty-printed JSON with sorted keys, replaced whole on each save.
class FileSubscriptionSettings : public SubscriptionSettingsStore {
public:
    explicit FileSubscriptionSettings(QString path);
    SubscriptionSettings load() override;
    void save(const SubscriptionSettings& settings) override;

    static QByteArray encode(const SubscriptionSettings& settings);

private:
    QString path;
};

// The demo's: kept for the run only.
class MemorySubscriptionSettings : public SubscriptionSettingsStore {
public:
    explicit MemorySubscriptionSettings(SubscriptionSettings start = {}) : settings(std::move(start)) {}
    SubscriptionSettings load() override { return settings; }
    void save(const SubscriptionSettings& s) override { settings = s; }

private:
    SubscriptionSettings settings;
};

}  // namespace lumora
