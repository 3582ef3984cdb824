#pragma once

#include <cstddef>
#include <functional>

#include <QJsonValue>
#include <QString>

namespace lumora {

// Tells apart scenes of the same name: the name in normal form and how many scenes of that name
// come before it in the list. Every maker keeps the name normal and the occurrence at 0 or more.
struct SceneLineageKey {
    QString name;
    int occurrence = 0;

    SceneLineageKey() = default;
    SceneLineageKey(const QString& name, qint64 occurrence);
    // Reads "name" or "name #3" (the third of that name, occurrence 2).
    static SceneLineageKey fromText(const QString& text);

    // The name alone for the first of a name, else the name, " #" and the 1-based count.
    QString description() const;

    bool operator==(const SceneLineageKey&) const = default;
};

size_t qHash(const SceneLineageKey& key, size_t seed = 0) noexcept;

QJsonValue toJson(const SceneLineageKey& key);
// Accepts the object form or the text form; anything else fails.
SceneLineageKey sceneLineageKeyFromJson(const QJsonValue& v);

}  // namespace lumora

template <>
struct std::hash<lumora::SceneLineageKey> {
    size_t operator()(const lumora::SceneLineageKey& key) const noexcept { return lumora::qHash(key); }
};
