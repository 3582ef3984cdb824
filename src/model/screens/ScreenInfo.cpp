/*
 * Carries named facts and their batches to and from JSON. The JSON type alone tells the kind of a
 * value, so writing and reading must stay matched.
 */
#include "model/screens/ScreenInfo.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const ScreenInfoValue& v) {
    switch (v.kind) {
    case ScreenInfoValue::Kind::text: return v.text;
    case ScreenInfoValue::Kind::number: return v.value;
    // Wrapped in an object because a bare number would read back as a number, not a moment.
    case ScreenInfoValue::Kind::moment: return QJsonObject{{"at", v.value}};
    }
    return v.text;
}

QJsonValue toJson(const ScreenInfoUpdate& u) {
    return QJsonObject{
        {"source", u.source},
        {"values", json::writeStringMap(u.values, [](const ScreenInfoValue& v) { return toJson(v); })},
        {"replace", u.replace},
    };
}

ScreenInfoValue screenInfoValueFromJson(const QJsonValue& v) {
    if (v.isString()) return ScreenInfoValue::ofText(v.toString());
    if (v.isDouble()) return ScreenInfoValue::ofNumber(v.toDouble());
    // A truth value has no kind of its own: true becomes the text "yes" and is later written as
    // that string.
    if (v.isBool()) return ScreenInfoValue::ofText(v.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
    if (v.isObject()) {
        const QJsonValue at = v.toObject().value(QLatin1String("at"));
        // An object whose "at" is missing or no number, such as {"at": "noon"}, falls through to
        // the empty text.
        if (at.isDouble()) return ScreenInfoValue::ofMoment(at.toDouble());
    }
    return ScreenInfoValue::ofText({});
}

ScreenInfoUpdate screenInfoUpdateFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenInfoUpdate u;
    u.source = json::forgiving(o, "source", u.source, json::toString);
    u.values = json::forgiving(o, "values", u.values, [](const QJsonValue& values) {
        // The value reader turns odd values into empty text, so one of them does not cost the
        // batch its other facts.
        return json::stringMap(values, [](const QJsonValue& x) { return screenInfoValueFromJson(x); });
    });
    u.replace = json::forgiving(o, "replace", u.replace, json::toBool);
    return u;
}

}  // namespace lumora
