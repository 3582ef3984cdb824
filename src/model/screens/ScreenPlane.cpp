/*
 * Does the geometry of a flat screen standing in the room. point and pixel go opposite ways
 * between canvas pixels and room points, and corners is built on point; overlapsInPlane and
 * isCrossed take the other screen's corners and test them against this one. The sums hold only
 * while `across` and `up` are unit vectors at right angles.
 */
#include "model/screens/ScreenPlane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora {

namespace {

constexpr double planeSlack = 1e-9;
constexpr double shareSlack = 1e-12;

struct PlanePoint {
    double x = 0;
    double y = 0;
    double along(const PlanePoint& axis) const { return x * axis.x + y * axis.y; }
};

}  // namespace

bool onRectShare(double& share) {
    // Written as a negation so that a NaN share is refused; a refused share is left as it was.
    if (!(share >= -shareSlack && share <= 1 + shareSlack)) return false;
    share = share < 0 ? 0 : share > 1 ? 1 : share;
    return true;
}

ScreenRotation ScreenPlane::rotation(double yaw, double pitch, double roll) {
    const double k = std::numbers::pi / 180;
    const double sy = std::sin(yaw * k), cy = std::cos(yaw * k);
    const double sp = std::sin(pitch * k), cp = std::cos(pitch * k);
    const double sr = std::sin(roll * k), cr = std::cos(roll * k);
    // With all angles 0 this gives across +x, up +y and facing +z; yaw 90 turns across to −z and
    // facing to +x.
    return {
        {cy * cr + sy * sp * sr, -cp * sr, -sy * cr + cy * sp * sr},
        {cy * sr - sy * sp * cr, cp * cr, -cy * sp * cr - sy * sr},
        {sy * cp, sp, cy * cp},
    };
}

Vec3 ScreenPlane::point(double x, double y) const {
    // Canvas y grows downwards and `up` upwards, so t is flipped. A rectangle without width or
    // height falls back to the middle in that direction.
    const double s = rect.width > 0 ? (x - (rect.x + rect.width / 2)) / rect.width * width : 0;
    const double t = rect.height > 0 ? (rect.y + rect.height / 2 - y) / rect.height * height : 0;
    return center + across * s + up * t;
}

std::array<Vec3, 4> ScreenPlane::corners(const ScreenRect& r) const {
    return {point(r.x, r.y), point(r.x + r.width, r.y), point(r.x + r.width, r.y + r.height), point(r.x, r.y + r.height)};
}

std::optional<ScreenPixel> ScreenPlane::pixel(const Vec3& at, double within) const {
    if (!(width > 0 && height > 0 && rect.width > 0 && rect.height > 0)) return std::nullopt;
    const Vec3 d = at - center;
    const double distance = facing().dot(d);
    if (!(std::abs(distance) <= within)) return std::nullopt;
    double u = 0.5 + across.dot(d) / width;
    double v = 0.5 - up.dot(d) / height;
    if (!onRectShare(u) || !onRectShare(v)) return std::nullopt;
    return ScreenPixel{rect.x + rect.width * u, rect.y + rect.height * v, distance};
}

bool ScreenPlane::overlapsInPlane(const ScreenPlane& a) const {
    const std::array<Vec3, 4> p = a.corners(a.rect);
    std::array<PlanePoint, 4> q;
    for (size_t i = 0; i < 4; ++i) q[i] = {across.dot(p[i] - center), up.dot(p[i] - center)};
    const double w = width / 2, h = height / 2;
    const std::array<PlanePoint, 4> own{{{-w, h}, {w, h}, {w, -h}, {-w, -h}}};
    // Separating axes: the normals of this rectangle's sides and of the other's projected sides.
    // Opposite sides stay parallel in projection, so two each are enough; a side seen end on gives
    // a zero axis, which separates nothing.
    const std::array<PlanePoint, 4> axes{{
        {1, 0}, {0, 1}, {-(q[1].y - q[0].y), q[1].x - q[0].x}, {-(q[2].y - q[1].y), q[2].x - q[1].x}}};
    for (const PlanePoint& axis : axes) {
        double minB = own[0].along(axis), maxB = minB, minA = q[0].along(axis), maxA = minA;
        for (size_t i = 1; i < 4; ++i) {
            minB = std::min(minB, own[i].along(axis));
            maxB = std::max(maxB, own[i].along(axis));
            minA = std::min(minA, q[i].along(axis));
            maxA = std::max(maxA, q[i].along(axis));
        }
        if (minA - planeSlack > maxB || minB - planeSlack > maxA) return false;
    }
    return true;
}

bool ScreenPlane::isCrossed(const ScreenPlane& a) const {
    const std::array<Vec3, 4> p = a.corners(a.rect);
    const Vec3 n = across.cross(up);
    for (size_t i = 0; i < 4; ++i) {
        const Vec3& from = p[i];
        const Vec3 edge = p[(i + 1) % 4] - from;
        const double den = n.dot(edge);
        // An edge parallel to this plane has no single crossing point, so screens lying in the
        // same plane are not found here; overlapsInPlane is for those.
        if (std::abs(den) <= 1e-12) continue;
        // Share along the edge where it meets the plane: from 1 m in front to 3 m behind gives
        // 0.25.
        const double s = n.dot(center - from) / den;
        if (!(s >= -planeSlack && s <= 1.000000001)) continue;
        const Vec3 x = from + edge * s - center;
        if (std::abs(across.dot(x)) <= width / 2 + planeSlack && std::abs(up.dot(x)) <= height / 2 + planeSlack) return true;
    }
    return false;
}

}  // namespace lumora
