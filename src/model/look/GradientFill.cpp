/*
 * Hashes a gradient fill and converts it to and from JSON, using the saved names of direction and
 * style in the hash as well as in the object.
 */
#include "model/look/GradientFill.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

// Each stop's hash seeds the next, so the order of the stops counts here as it does in ==. Without
// stops the seed passes on unchanged to direction and style.
size_t qHash(const GradientFill& fill, size_t seed) {
    for (const RGB& stop : fill.stops) seed = qHashMulti(seed, stop.r, stop.g, stop.b);
    return qHashMulti(seed, toJson(fill.direction).toString(), toJson(fill.style).toString());
}

QJsonValue toJson(const GradientFill& fill) {
    return QJsonObject{
        {"stops", json::writeList(fill.stops, [](const RGB& c) { return toJson(c); })},
        {"direction", toJson(fill.direction)},
        {"style", toJson(fill.style)},
    };
}

GradientFill gradientFillFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    GradientFill fill;
    fill.stops = json::required(o, "stops", [](const QJsonValue& s) { return json::list(s, [](const QJsonValue& c) { return rgbFromJson(c); }); });
    fill.direction = json::required(o, "direction", gradientDirectionFromJson);
    fill.style = json::required(o, "style", gradientStyleFromJson);
    return fill;
}

}  // namespace lumora
