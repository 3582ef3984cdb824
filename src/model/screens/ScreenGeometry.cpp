#include "model/screens/ScreenGeometry.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

QJsonValue toJson(const ScreenRect& r) {
    return QJsonObject{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

QJsonValue toJson(const ScreenSize& s) {
    return QJsonObject{{"width", double(s.width)}, {"height", double(s.height)}};
}

ScreenRect screenRectFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenRect r;
    r.x = json::forgiving(o, "x", r.x, json::toDouble);
    r.y = json::forgiving(o, "y", r.y, json::toDouble);
    r.width = json::forgiving(o, "width", r.width, json::toDouble);
    r.height = json::forgiving(o, "height", r.height, json::toDouble);
    return r;
}

ScreenSize screenSizeFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenSize s;
    s.width = json::forgiving(o, "width", s.width, json::toInt64);
    s.height = json::forgiving(o, "height", s.height, json::toInt64);
    return s;
}

}  // namespace lumora
