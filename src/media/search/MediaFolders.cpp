/*
 * Turns the list of media folders into JSON and back, and keeps it as one compact JSON value under
 * a single settings key. Reading is lenient: what cannot be used is passed over or filled in, and
 * no error is reported.
 */
#include "media/search/MediaFolders.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "model/show/SettingsStore.h"

namespace lumora {

QString MediaFolder::newID() { return QStringLiteral("folder-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

// The name is the last part of the path: "/media/Clips" gives "Clips". A path ending in "/" would
// give an empty name.
MediaFolder MediaFolder::at(const QString& standardPath) { return {newID(), standardPath, QFileInfo(standardPath).fileName()}; }

QJsonValue toJson(const MediaFolder& folder) {
    QJsonObject o{{"id", folder.id}, {"path", folder.path}, {"name", folder.name}};
    // Written only when true; the reader takes a missing key as false.
    if (folder.mountPoint) o.insert(QLatin1String("mountPoint"), true);
    return o;
}

QJsonValue toJson(const MediaFolderSettings& settings) {
    QJsonArray folders;
    for (const MediaFolder& f : settings.folders) folders.append(toJson(f));
    return QJsonObject{{"folders", folders}};
}

MediaFolderSettings mediaFolderSettingsFromJson(const QJsonValue& v) {
    MediaFolderSettings out;
    const QJsonValue folders = v.toObject().value(QLatin1String("folders"));
    for (const QJsonValue& element : folders.toArray()) {
        const QJsonObject o = element.toObject();
        const QJsonValue path = o.value(QLatin1String("path"));
        // An entry without a path is dropped and the others are kept. A missing id or name is made
        // up instead, and such an id differs at each load until the list is saved.
        if (!path.isString()) continue;
        const QJsonValue id = o.value(QLatin1String("id"));
        const QJsonValue name = o.value(QLatin1String("name"));
        out.folders.push_back({id.isString() ? id.toString() : MediaFolder::newID(), path.toString(),
                               name.isString() ? name.toString() : QFileInfo(path.toString()).fileName(),
                               o.value(QLatin1String("mountPoint")).toBool(false)});
    }
    return out;
}

MediaFolderSettings UserDefaultsMediaFolderSettings::load() {
    const QVariant stored = defaults.value(QString::fromLatin1(key));
    // save stores a byte array, so a value of another type, or none, counts as no folders, as does
    // text that does not parse to a JSON object.
    if (stored.typeId() != QMetaType::QByteArray) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toByteArray());
    if (!doc.isObject()) return {};
    return mediaFolderSettingsFromJson(doc.object());
}

void UserDefaultsMediaFolderSettings::save(const MediaFolderSettings& settings) {
    defaults.setValue(QString::fromLatin1(key), QJsonDocument(toJson(settings).toObject()).toJson(QJsonDocument::Compact));
}

}  // namespace lumora
