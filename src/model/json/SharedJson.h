#pragma once

#include <limits>
#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "model/core/Numbers.h"

// Forgiving readers of the controller app's members: a missing key, null or a value of the
// wrong type reads as none.
namespace lumora::sharedjson {

inline std::optional<QString> text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

inline std::optional<double> number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

// Whole numbers only: 2.5 is not an integer.
inline std::optional<int> integer(const QJsonObject& o, const char* key) {
    const std::optional<double> v = number(o, key);
    if (!v) return std::nullopt;
    const auto whole = num::exactInt(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return whole ? std::optional(int(*whole)) : std::nullopt;
}

inline std::optional<bool> flag(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

// Writes the key only when the value is set.
template <class T>
void putIfSet(QJsonObject& o, const char* key, const std::optional<T>& v) {
    if (v) o.insert(QLatin1String(key), *v);
}

}  // namespace lumora::sharedjson
