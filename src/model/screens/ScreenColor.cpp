#include "model/screens/ScreenColor.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const ScreenColor& c) { return QJsonObject{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }

ScreenColor screenColorFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenColor c;
    c.r = json::forgiving(o, "r", c.r, json::toDouble);
    c.g = json::forgiving(o, "g", c.g, json::toDouble);
    c.b = json::forgiving(o, "b", c.b, json::toDouble);
    c.a = json::forgiving(o, "a", c.a, json::toDouble);
    return c;
}

}  // namespace lumora
