/*
 * Holds numbers read from JSON to a range and reports the ones it moves.
 */
#include "model/json/JsonClamp.h"

#include "model/core/Numbers.h"

namespace lumora::json {

void noteClamped(const QString& key, double read, double kept) {
    noteDropped(key, QStringLiteral("was %1 and is kept as %2").arg(read).arg(kept));
}

double keepWithin(double v, double lo, double hi, const QString& key) {
    const double kept = num::clamp(v, lo, hi);
    // NaN equals nothing, so it is reported as well.
    if (!(kept == v)) noteClamped(key, v, kept);
    return kept;
}

double clampedNumber(const QJsonObject& o, const QString& key, double fallback, double lo, double hi) {
    if (!has(o, key)) return fallback;
    // An unreadable value's fallback is still clamped below, unlike an absent key's.
    const double v = forgiving(o, key, fallback, toDouble);
    return keepWithin(v, lo, hi, key);
}

}  // namespace lumora::json
