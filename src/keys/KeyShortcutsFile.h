#pragma once

#include <map>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace lumora {

// The user's own keys: as stored in the settings and as the keys file carries them.
struct KeyShortcutsFile {
    std::optional<QString> kind;
    // action id -> key combinations in their file text
    std::map<QString, QStringList> keys;

    bool operator==(const KeyShortcutsFile&) const = default;

    QJsonObject toJson() const;
    // Pretty-printed with sorted keys, so the same keys always give the same bytes.
    QByteArray encoded() const;
    // Lenient: a kind or keys of the wrong type read as none, an entry that isn't an array is dropped,
    // and so is every element that isn't a string. Nothing when the top level isn't an object.
    static std::optional<KeyShortcutsFile> fromJson(const QByteArray& data);
    static KeyShortcutsFile fromObject(const QJsonObject& object);
};

}  // namespace lumora
