/*
 * Handles objects tagged by a single case key: findCase looks up which allowed name is present,
 * and writeCase builds the same shape.
 */
#include "model/json/JsonCase.h"

namespace lumora::json {

FoundCase findCase(const QJsonValue& v, std::span<const char* const> names) {
    const QJsonObject o = toObject(v);
    int found = -1, count = 0, index = 0;
    for (const char* name : names) {
        if (o.contains(QLatin1String(name))) {
            found = index;
            ++count;
        }
        ++index;
    }
    // No match leaves found at -1, so this must fail before names is indexed; two matches are
    // ambiguous.
    if (count != 1) fail(QStringLiteral("Invalid number of keys found, expected one."));
    const QString key = QLatin1String(names[size_t(found)]);
    KeyScope scope(key);
    return {found, key, toObject(o.value(key))};
}

QJsonObject writeCase(const char* name, QJsonObject payload) {
    return QJsonObject{{QLatin1String(name), payload}};
}

}  // namespace lumora::json
