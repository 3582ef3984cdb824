/*
 * Converts the user's own keys to and from JSON. Both directions pass through a QJsonObject, so a
 * caller that already holds one can skip the text step.
 */
#include "keys/KeyShortcutsFile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumora {

QJsonObject KeyShortcutsFile::toJson() const {
    QJsonObject keysObject;
    for (const auto& [id, strings] : keys) keysObject.insert(id, QJsonArray::fromStringList(strings));
    QJsonObject object;
    if (kind) object.insert("kind", *kind);
    object.insert("keys", keysObject);
    return object;
}

QByteArray KeyShortcutsFile::encoded() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Indented); }

KeyShortcutsFile KeyShortcutsFile::fromObject(const QJsonObject& object) {
    KeyShortcutsFile file;
    if (const QJsonValue kind = object.value("kind"); kind.isString()) file.kind = kind.toString();
    const QJsonObject entries = object.value("keys").toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // With keys {"a": "x", "b": [1, "y"], "c": []}, a is dropped, b keeps just y, and c stays
        // as an entry with an empty list.
        if (!it.value().isArray()) continue;
        QStringList strings;
        for (const QJsonValue& element : it.value().toArray())
            if (element.isString()) strings << element.toString();
        file.keys.emplace(it.key(), strings);
    }
    return file;
}

std::optional<KeyShortcutsFile> KeyShortcutsFile::fromJson(const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // Malformed bytes parse to a null document, so they end here just as a top-level array does.
    if (!document.isObject()) return std::nullopt;
    return fromObject(document.object());
}

}  // namespace lumora
