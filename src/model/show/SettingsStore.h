#pragma once

#include <memory>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QSettings;

// The show's log category, for what the settings and the key store report.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

namespace lumora {

// The user defaults under plain keys ("lengthUnit", "liveFadeSeconds", "locked", ...).
// Views listen to `changed` so a setting made in one window shows in every other.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // An invalid QVariant when the key holds nothing.
    virtual QVariant value(const QString& key) const = 0;
    bool contains(const QString& key) const { return value(key).isValid(); }
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

signals:
    void changed(const QString& key);

protected:
    virtual void write(const QString& key, const QVariant& value) = 0;
    virtual void erase(const QString& key) = 0;
};

// The real defaults: an INI file in the user's configuration folder. INI keeps values as text,
// so read them back through QVariant's conversions (toBool, toDouble, ...).
class QSettingsStore : public SettingsStore {
    Q_OBJECT
public:
    explicit QSettingsStore(QObject* parent = nullptr);
    explicit QSettingsStore(const QString& path, QObject* parent = nullptr);
    ~QSettingsStore() override;

    // $XDG_CONFIG_HOME/com.orvane.lumora/settings.ini
    static QString defaultPath();

    QVariant value(const QString& key) const override;

protected:
    void write(const QString& key, const QVariant& value) override;
    void erase(const QString& key) override;

private:
    std::unique_ptr<QSettings> settings;
};

// Keeps everything in memory, for tests and the demo and snapshot modes.
class InMemorySettingsStore : public SettingsStore {
    Q_OBJECT
public:
    using SettingsStore::SettingsStore;

    QVariant value(const QString& key) const override { return values.value(key); }

protected:
    void write(const QString& key, const QVariant& value) override { values.insert(key, value); }
    void erase(const QString& key) override { values.remove(key); }

private:
    QVariantMap values;
};

}  // namespace lumora
