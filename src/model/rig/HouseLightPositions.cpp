/*
 * Works out where new house lights go and which way they face. The stage is first reduced to one
 * box: a ceiling height, a depth range beyond the downstage edge and a width. Depending on the
 * style, that box is filled with a grid, whose points are pulled back inside a drawn room, or the
 * lights go along the side walls, found by crossing the walls at each depth. Nothing is kept
 * between calls: a place follows from the stage, the style, the index and the total count.
 */
#include "model/rig/HouseLightPositions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>

#include "model/geometry/Stage.h"
#include "model/geometry/StageGeometry.h"

namespace lumora {

namespace {

// The house area the placements spread over, and the room's extent across.
struct HouseBounds {
    double top = 0;
    double front = 0;
    double back = 0;
    double minX = 0;
    double maxX = 0;
    double span() const { return back - front; }
    double mid() const { return (front + back) / 2; }
};

HouseBounds houseBounds(const Stage& stage) {
    HouseBounds b;
    // Heights count from the deck, so the house floor lies below zero by the deck height; a
    // negative deck height counts as none.
    const double houseFloor = -std::max(stage.deckHeight, 0.0);
    b.top = std::max(houseFloor + stage.roomHeight, stage.height);
    b.front = downstageEdge(stage) + 1.2;
    // The back stays at least 1.0 beyond the front, so even a very short house has a positive
    // span.
    b.back = std::max(backOfHouse(stage) - 1.0, b.front + 1.0);
    const std::vector<Vec3> corners = roomCorners(stage);
    if (corners.empty()) {
        b.minX = -halfRoomWidth(stage);
        b.maxX = halfRoomWidth(stage);
    } else {
        b.minX = b.maxX = corners.front().x;
        for (const Vec3& c : corners) {
            b.minX = std::min(b.minX, c.x);
            b.maxX = std::max(b.maxX, c.x);
        }
    }
    return b;
}

Vec3 meanOf(const std::vector<Vec3>& points) {
    Vec3 sum{0, 0, 0};
    for (const Vec3& p : points) sum = sum + p;
    return points.empty() ? sum : sum * (1.0 / double(points.size()));
}

// A grid point outside a drawn room moves towards the middle of the house until just inside.
std::pair<double, double> pullInsideRoom(const Stage& stage, double x, double z) {
    const std::vector<Vec3> outline = roomCorners(stage);
    if (outline.size() < 3 || polygonContains(outline, x, z)) return {x, z};
    const std::vector<Vec3> house = clipOutline(outline, downstageEdge(stage), std::nullopt);
    const Vec3 centre = house.size() >= 3 ? meanOf(house) : meanOf(outline);
    if (!polygonContains(outline, centre.x, centre.z)) return {centre.x, centre.z};
    // Bisects the line from the point (0) to the centre (1). `low` stays outside the room and
    // `high` inside, which holds at the start because both ends were tested above.
    double low = 0, high = 1;
    for (int k = 0; k < 30; ++k) {
        const double f = (low + high) / 2;
        if (polygonContains(outline, x + (centre.x - x) * f, z + (centre.z - z) * f))
            high = f;
        else
            low = f;
    }
    // Goes another 2% of the way past the wall found, but not beyond the centre.
    const double f = std::min(high + 0.02, 1.0);
    return {x + (centre.x - x) * f, z + (centre.z - z) * f};
}

struct WallCrossing {
    double x = 0;
    Vec3 normal;
};

// The side wall at that depth: the outermost wall segment crossing it whose normal faces across.
WallCrossing sideWallCrossing(const Stage& stage, bool left, double depth) {
    std::optional<WallCrossing> best;
    for (const Wall& w : roomWalls(stage)) {
        // A positive product means both ends lie on the same side of the depth. An end exactly at
        // the depth gives zero and still counts as a crossing.
        if ((w.start.z - depth) * (w.end.z - depth) > 0) continue;
        // A wall of constant depth would make the division for `t` below divide by zero.
        if (std::abs(w.end.z - w.start.z) <= 1e-9) continue;
        if (left ? !(w.normal.x > 0.05) : !(w.normal.x < -0.05)) continue;
        const double t = (depth - w.start.z) / (w.end.z - w.start.z);
        const double x = w.start.x + (w.end.x - w.start.x) * t;
        if (!best || (left ? x < best->x : x > best->x)) best = WallCrossing{x, w.normal};
    }
    if (best) return *best;
    const double half = halfRoomWidth(stage);
    return left ? WallCrossing{-half, Vec3{1, 0, 0}} : WallCrossing{half, Vec3{-1, 0, 0}};
}

std::vector<HousePlacement> overHouse(const Stage& stage, const HouseBounds& b, int count, HouseStyle style) {
    const double width = b.maxX - b.minX;
    const double usable = 0.8 * width;
    const double cx = (b.minX + b.maxX) / 2;
    const double x0 = cx - 0.4 * width;
    // Picks columns so that the grid cells come out roughly square. Ten fixtures with 8 usable
    // across and a span of 8 give sqrt(10) = 3.16, so 3 columns and 4 rows; the last row holds one
    // fixture, which is centred.
    const int cols = std::clamp(int(std::floor(std::sqrt(count * usable / std::max(b.span(), 1.0)) + 0.5)), 1, count);
    const int rows = (count + cols - 1) / cols;
    std::vector<HousePlacement> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int row = i / cols, column = i % cols;
        const int inRow = row == rows - 1 ? count - (rows - 1) * cols : cols;
        double x = inRow == 1 ? cx : x0 + column * usable / (inRow - 1);
        double z = rows == 1 ? b.mid() : b.front + row * b.span() / (rows - 1);
        std::tie(x, z) = pullInsideRoom(stage, x, z);
        // Pendants hang 1.5 below the top, higher if needed to clear the floor by 2.4, but stay
        // 0.3 below the top. With the top at 3.0 over a floor at 0, that is 2.4 rather than 1.5.
        const double y = style == HouseStyle::can
                             ? b.top - 0.05
                             : std::min(b.top - 0.3, std::max(b.top - 1.5, floorHeight(stage, z) + 2.4));
        out.push_back({Vec3{x, y, z}, 0});
    }
    return out;
}

std::vector<HousePlacement> onSideWalls(const Stage& stage, const HouseBounds& b, int count, HouseStyle style) {
    // Even indices go left and odd ones right, two to a depth. Five fixtures make 3 depths, the
    // last with a left one only.
    const int perSide = (count + 1) / 2;
    std::vector<HousePlacement> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int k = i / 2;
        const double z = perSide == 1 ? b.mid() : b.front + k * b.span() / (perSide - 1);
        const WallCrossing wall = sideWallCrossing(stage, i % 2 == 0, z);
        const double x = wall.x + 0.08 * wall.normal.x;
        const double zOff = z + 0.08 * wall.normal.z;
        const double y = style == HouseStyle::sconce ? floorHeight(stage, zOff) + 2.1 : b.top - 0.3;
        // Yaw 0 faces +z and 90 faces +x, so a right wall whose normal is -x gives -90, stored as
        // 270.
        double yaw = std::atan2(wall.normal.x, wall.normal.z) * 180 / std::numbers::pi;
        if (yaw < 0) yaw += 360;
        out.push_back({Vec3{x, y, zOff}, yaw});
    }
    return out;
}

}  // namespace

std::vector<HousePlacement> houseLightPositions(const Stage& stage, int count, HouseStyle style) {
    if (count <= 0) return {};
    const HouseBounds bounds = houseBounds(stage);
    return isSconceOrCove(style) ? onSideWalls(stage, bounds, count, style) : overHouse(stage, bounds, count, style);
}

}  // namespace lumora
