/*
 * Rotates vectors, finds perpendiculars and converts vectors to and from JSON objects.
 */
#include "model/geometry/Vec3.h"

#include <QJsonObject>

#include "model/json/Json.h"

namespace lumora {

Vec3 Vec3::rotated(const Vec3& k, double angle) const {
    const double c = std::cos(angle), s = std::sin(angle);
    // Turning (1, 0, 0) about (0, 1, 0) by 90° gives (0, 0, −1).
    return *this * c + k.cross(*this) * s + k * (k.dot(*this) * (1 - c));
}

Vec3 Vec3::perpendicular() const {
    // Switches axis for a unit vector lying close to x, where the cross product would nearly
    // vanish.
    const Vec3 reference = std::abs(x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 c = cross(reference);
    const double len = c.length();
    return len > 1e-9 ? c / len : Vec3{0, -1, 0};
}

QJsonValue toJson(const Vec3& v) { return QJsonObject{{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

Vec3 vec3FromJson(const QJsonValue& value) {
    const QJsonObject o = json::toObject(value);
    return {json::required(o, "x", json::toDouble), json::required(o, "y", json::toDouble),
            json::required(o, "z", json::toDouble)};
}

}  // namespace lumora
