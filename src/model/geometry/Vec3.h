#pragma once

#include <cmath>

#include <QJsonValue>

namespace lumora {

// A point, direction or offset in the room, in metres: x toward stage left, y up, z downstage.
struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const Vec3&) const = default;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }

    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    double length() const { return std::sqrt(dot(*this)); }

    // Rodrigues' rotation about a unit axis by an angle in radians (right-handed).
    Vec3 rotated(const Vec3& axis, double angle) const;
    // A unit vector at right angles to this one; (0, -1, 0) for a zero vector.
    Vec3 perpendicular() const;
};

inline Vec3 operator*(double s, const Vec3& v) { return v * s; }

QJsonValue toJson(const Vec3& v);
Vec3 vec3FromJson(const QJsonValue& v);

}  // namespace lumora
