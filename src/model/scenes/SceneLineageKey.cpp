/*
 * Builds lineage keys and carries them to and from a text form and a JSON form. Both readers end
 * in the constructor that normalizes the name and clamps the count, so keys compare equal
 * whichever form they came from. The text form counts from 1, while the field and the JSON count
 * from 0.
 */
#include "model/scenes/SceneLineageKey.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QHashFunctions>
#include <QJsonObject>

#include "model/json/Json.h"
#include "model/core/Numbers.h"
#include "model/scenes/SceneNames.h"

namespace lumora {
namespace {

// An optional sign then decimal digits only, fitting 64 bits; nothing otherwise.
std::optional<qint64> decimal(QStringView text) {
    // The characters are checked by hand because toLongLong alone would also accept white space
    // around the number.
    const qsizetype first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    // Empty text or a lone sign has no digits.
    if (text.size() == first) return std::nullopt;
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    // Digits only, but too large for 64 bits.
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

// A negative count becomes 0 and one beyond int becomes the largest int, so the narrowing cast
// can't wrap.
SceneLineageKey::SceneLineageKey(const QString& name_, qint64 occurrence_)
    : name(SceneNames::normalized(name_)),
      occurrence(int(std::clamp<qint64>(occurrence_, 0, std::numeric_limits<int>::max()))) {}

SceneLineageKey SceneLineageKey::fromText(const QString& text) {
    const QString trimmed = text.trimmed();
    // The last mark counts: "Verse #2 #3" gives the name "verse #2" and occurrence 2.
    const qsizetype mark = trimmed.lastIndexOf(QLatin1String(" #"));
    if (mark >= 0) {
        const auto k = decimal(QStringView(trimmed).mid(mark + 2));
        // Without a count of 1 or more the mark stays part of the name, so "Song #0" is the name
        // "song #0", occurrence 0.
        if (k && *k > 0) return SceneLineageKey(trimmed.left(mark), *k - 1);
    }
    return SceneLineageKey(trimmed, 0);
}

QString SceneLineageKey::description() const {
    if (occurrence == 0) return name;
    // Widened before adding 1, since the occurrence may be the largest int.
    return name + QStringLiteral(" #") + QString::number(qint64(occurrence) + 1);
}

// Hashes the same two fields that == compares, so equal keys hash alike.
size_t qHash(const SceneLineageKey& key, size_t seed) noexcept { return qHashMulti(seed, key.name, key.occurrence); }

QJsonValue toJson(const SceneLineageKey& key) {
    return QJsonObject{{"name", key.name}, {"occurrence", key.occurrence}};
}

SceneLineageKey sceneLineageKeyFromJson(const QJsonValue& v) {
    if (v.isString()) return SceneLineageKey::fromText(v.toString());
    const QJsonObject o = json::toObject(v);
    // Odd values here are not losses worth failing over: the key is still made from what reads.
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue occurrence = o.value(QStringLiteral("occurrence"));
    const auto count = occurrence.isDouble() ? num::exactInt(occurrence.toDouble(), std::numeric_limits<qint64>::min(),
                                                             std::numeric_limits<qint64>::max())
                                             : std::nullopt;
    return SceneLineageKey(name.isString() ? name.toString() : QString(), count.value_or(0));
}

}  // namespace lumora
