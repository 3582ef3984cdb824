#pragma once

#include <array>
#include <optional>

#include "model/geometry/Vec3.h"
#include "model/screens/ScreenGeometry.h"

namespace lumora {

// Where a room point falls on a screen: canvas pixels and the signed distance in front of it.
struct ScreenPixel {
    double x = 0;
    double y = 0;
    double distance = 0;  // metres, positive in front of the face

    bool operator==(const ScreenPixel&) const = default;
};

// Whether a share across or down a rectangle lies on it, ends included, allowing for the rounding
// of a point worked out from a turned plane (its corners come back a hair outside otherwise);
// the share is then held to 0…1.
bool onRectShare(double& share);

// The unit directions of a turned screen: growing canvas x, the picture's top, and its facing.
struct ScreenRotation {
    Vec3 across;
    Vec3 up;
    Vec3 facing;

    bool operator==(const ScreenRotation&) const = default;
};

// The flat rectangle a placed canvas or area occupies in the room.
struct ScreenPlane {
    ScreenRect rect;  // the canvas pixels it shows
    Vec3 center;      // the room point of the middle of `rect`
    Vec3 across;      // unit direction of growing canvas x
    Vec3 up;          // unit direction towards the top of the picture
    double width = 0;   // metres across
    double height = 0;  // metres up

    bool operator==(const ScreenPlane&) const = default;

    // Yaw turns about the vertical (0 faces +z), pitch tips the facing up, roll lowers the right edge.
    static ScreenRotation rotation(double yaw, double pitch, double roll);

    Vec3 facing() const { return across.cross(up); }
    // The room point of a canvas pixel.
    Vec3 point(double x, double y) const;
    // Top left, top right, bottom right, bottom left of a pixel rectangle.
    std::array<Vec3, 4> corners(const ScreenRect& r) const;
    // The pixel under a room point within `within` metres of the face, edges included.
    std::optional<ScreenPixel> pixel(const Vec3& at, double within) const;
    // Whether the other plane's rectangle, projected into this plane, overlaps this one (touching
    // counts); the distance between the planes is not looked at.
    bool overlapsInPlane(const ScreenPlane& other) const;
    // Whether an edge of the other plane's rectangle passes through this one.
    bool isCrossed(const ScreenPlane& byEdgesOf) const;
};

}  // namespace lumora
