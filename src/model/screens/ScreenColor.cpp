/*
 * Writes a colour as an object of four components and reads it back through one template that
 * serves both kinds of JSON value.
 */
#include "model/screens/ScreenColor.h"

#include <QJsonObject>

#include "model/json/FastJson.h"
#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const ScreenColor& c) { return QJsonObject{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

namespace {

// One rule for Qt's values and the fast reader's.
template <class V>
ScreenColor readScreenColor(const V& v) {
    const auto o = json::toObject(v);
    ScreenColor c;
    // The fresh colour's own members serve as the fallbacks, so {"r": 1} reads as 1, 0, 0 with
    // alpha 1.
    c.r = json::forgiving(o, "r", c.r, json::toDouble);
    c.g = json::forgiving(o, "g", c.g, json::toDouble);
    c.b = json::forgiving(o, "b", c.b, json::toDouble);
    c.a = json::forgiving(o, "a", c.a, json::toDouble);
    return c;
}

}  // namespace

ScreenColor screenColorFromJson(const QJsonValue& v) { return readScreenColor(v); }
ScreenColor screenColorFromFastJson(const json::FastValue& v) { return readScreenColor(v); }

}  // namespace lumora
