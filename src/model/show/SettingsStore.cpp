/*
 * Keeps user settings by key and tells listeners of each change. The public setValue() and
 * remove() call the subclass's write() or erase() and then emit changed(). QSettingsStore puts
 * each change into its INI file before that signal goes out.
 */
#include "model/show/SettingsStore.h"

#include <QSettings>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSettings, "com.orvane.lumora.Show")

namespace lumora {
namespace {

// A failed save is only logged: the caller is not told, and changed() is still emitted.
void flush(QSettings& settings) {
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcSettings) << "couldn't save the settings file:" << settings.fileName();
}

}  // namespace

// Stores before it signals, so a listener that calls value() gets the new value. The signal also
// goes out when the value is the same as before.
void SettingsStore::setValue(const QString& key, const QVariant& value) {
    write(key, value);
    emit changed(key);
}

void SettingsStore::remove(const QString& key) {
    erase(key);
    emit changed(key);
}

QSettingsStore::QSettingsStore(QObject* parent) : QSettingsStore(defaultPath(), parent) {}

QSettingsStore::QSettingsStore(const QString& path, QObject* parent)
    : SettingsStore(parent), settings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the full type to
// delete it.
QSettingsStore::~QSettingsStore() = default;

QString QSettingsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.orvane.lumora/settings.ini");
}

QVariant QSettingsStore::value(const QString& key) const { return settings->value(key); }

// Written through at once: a setting must survive the program being killed.
void QSettingsStore::write(const QString& key, const QVariant& value) {
    settings->setValue(key, value);
    flush(*settings);
}

// QSettings removes the keys below this one too: erasing "a" also takes "a/b".
void QSettingsStore::erase(const QString& key) {
    settings->remove(key);
    flush(*settings);
}

}  // namespace lumora
