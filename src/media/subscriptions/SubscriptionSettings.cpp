/*
 * Turns the subscription settings into JSON and back, and keeps them either under one key of the
 * console's settings or in a file. Both stores share the same converters: save goes through
 * toJson, and load through subscriptionSettingsFromBytes, which parses the text and hands its
 * object to subscriptionSettingsFromJson. Reading falls back to defaults at each step, so a caller
 * cannot tell unreadable settings from ones that were never saved.
 */
#include "media/subscriptions/SubscriptionSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "model/json/Json.h"
#include "model/show/SettingsStore.h"

namespace lumora {

QJsonValue toJson(const SubscriptionSettings& settings) {
    QJsonObject o;
    QJsonArray sites;
    for (const MediaSite& site : settings.customSites) sites.append(toJson(site));
    o.insert(QStringLiteral("customSites"), sites);
    // An unset value leaves its key out, and settingsText reads a missing key back as none, so
    // unset and empty text stay distinct after a round trip.
    if (settings.destinationPath) o.insert(QStringLiteral("destinationPath"), *settings.destinationPath);
    if (settings.selectedSiteID) o.insert(QStringLiteral("selectedSiteID"), *settings.selectedSiteID);
    o.insert(QStringLiteral("addedFolders"), QJsonArray::fromStringList(settings.addedFolders));
    return o;
}

namespace {

std::optional<QString> settingsText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// One unreadable site empties the whole list, so no half of an operator's list comes back.
std::vector<MediaSite> settingsSites(const QJsonValue& v) {
    if (!v.isArray()) return {};
    std::vector<MediaSite> sites;
    for (const QJsonValue& element : v.toArray()) {
        try {
            sites.push_back(mediaSiteFromJson(element));
        } catch (const JsonError&) {
            return {};
        }
    }
    return sites;
}

QStringList settingsFolders(const QJsonValue& v) {
    if (!v.isArray()) return {};
    QStringList folders;
    for (const QJsonValue& element : v.toArray()) {
        // One entry that is not text drops the whole list, as with the sites: ["a", 5] gives an
        // empty list, not ["a"].
        if (!element.isString()) return {};
        folders.append(element.toString());
    }
    return folders;
}

}  // namespace

SubscriptionSettings subscriptionSettingsFromJson(const QJsonValue& v) {
    if (!v.isObject()) return {};
    const QJsonObject o = v.toObject();
    SubscriptionSettings s;
    // Each key is read on its own, so a bad site list empties customSites and still leaves the
    // destination, the selection and the folders as stored.
    s.customSites = settingsSites(o.value(QStringLiteral("customSites")));
    s.destinationPath = settingsText(o, "destinationPath");
    s.selectedSiteID = settingsText(o, "selectedSiteID");
    s.addedFolders = settingsFolders(o.value(QStringLiteral("addedFolders")));
    return s;
}

SubscriptionSettings subscriptionSettingsFromBytes(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Empty bytes count as a parse error, so an empty file gives the default record too.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    return subscriptionSettingsFromJson(doc.object());
}

UserDefaultsSubscriptionSettings::UserDefaultsSubscriptionSettings(QString key, SettingsStore& defaults)
    : key(std::move(key)), defaults(defaults) {}

SubscriptionSettings UserDefaultsSubscriptionSettings::load() {
    const QVariant v = defaults.value(key);
    if (!v.isValid()) return {};
    return subscriptionSettingsFromBytes(v.toByteArray());
}

void UserDefaultsSubscriptionSettings::save(const SubscriptionSettings& settings) {
    defaults.setValue(key, QJsonDocument(toJson(settings).toObject()).toJson(QJsonDocument::Compact));
}

FileSubscriptionSettings::FileSubscriptionSettings(QString path) : path(std::move(path)) {}

SubscriptionSettings FileSubscriptionSettings::load() {
    QFile file(path);
    // A file that does not exist yet, as before the first save, ends here with the defaults.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return subscriptionSettingsFromBytes(file.readAll());
}

QByteArray FileSubscriptionSettings::encode(const SubscriptionSettings& settings) {
    // QJsonObject keeps its keys sorted, so the same record always gives the same bytes.
    return QJsonDocument(toJson(settings).toObject()).toJson(QJsonDocument::Indented);
}

void FileSubscriptionSettings::save(const SubscriptionSettings& settings) {
    // A failed write leaves the old file whole; saving reports nothing, by design.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    // QSaveFile gathers the bytes in a temporary file, and commit puts it in place of the old one.
    // After a write error commit discards it, so the result of write needs no check of its own.
    file.write(encode(settings));
    file.commit();
}

}  // namespace lumora
