#pragma once

#include <array>
#include <cstddef>

#include <QJsonObject>
#include <QString>

#include "model/json/Json.h"

namespace lumora::json {

// Reports that a value read at `key` was brought into range.
void noteClamped(const QString& key, double read, double kept);

// A forgiving number held to [lo, hi] (NaN gives lo); a value moved into range is reported.
double clampedNumber(const QJsonObject& o, const QString& key, double fallback, double lo, double hi);

// A number held to [lo, hi] after reading, reported under `key` when it moved.
double keepWithin(double v, double lo, double hi, const QString& key);

// A forgiving enumeration: an unknown text or a value that is not text gives the fallback, reported.
template <class E, size_t N>
E forgivingEnum(const QJsonObject& o, const QString& key, const std::array<EnumName<E>, N>& table, E fallback) {
    return forgiving(o, key, fallback, [&](const QJsonValue& v) { return enumFromJson(v, table); });
}

}  // namespace lumora::json
