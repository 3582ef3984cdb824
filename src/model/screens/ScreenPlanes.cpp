/*
 * Works out where canvases and areas stand in the room. A canvas placement stands upright and
 * turns by yaw alone, its height following from its width and the canvas's proportions; an area
 * either has a placement of its own, with pitch and roll, or takes its part of the canvas's plane.
 * ScreenCanvas::planes gathers the result for a whole canvas, and ownPlacement turns an area's
 * present position into a placement of its own.
 */
#include <cmath>
#include <numbers>

#include "model/geometry/Stage.h"
#include "model/screens/ScreenLayout.h"

namespace lumora {

namespace {

constexpr double toRadians = std::numbers::pi / 180;

// The canvas's height in metres at the placement's width; 0 for a canvas without a width.
double metresHigh(const ScreenPlacement& p, const ScreenSize& size) {
    return size.width > 0 ? p.width * double(size.height) / double(size.width) : 0;
}

}  // namespace

ScreenPlane ScreenPlacement::plane(const ScreenSize& size) const {
    ScreenPlane p;
    p.rect = {0, 0, double(size.width), double(size.height)};
    p.center = center;
    // The same directions as ScreenPlane::rotation gives with pitch and roll 0.
    p.across = {std::cos(yaw * toRadians), 0, -std::sin(yaw * toRadians)};
    p.up = {0, 1, 0};
    p.width = width;
    p.height = metresHigh(*this, size);
    return p;
}

Vec3 ScreenPlacement::point(double x, double y, const ScreenSize& size) const {
    const double w = size.width > 0 ? double(size.width) : 1;
    // On a 1920 pixel canvas 4 m wide, x 1440 lies (0.75 − 0.5) × 4 = 1 m from the centre.
    const double s = (x / w - 0.5) * width;
    const double h = double(std::max<qint64>(size.height, 1));
    return {center.x + std::cos(yaw * toRadians) * s, center.y + (0.5 - y / h) * metresHigh(*this, size),
            center.z - std::sin(yaw * toRadians) * s};
}

ScreenPlane ScreenPlacement::areaPlane(const ScreenRect& r, const ScreenSize& size) const {
    ScreenPlane p = plane(size);
    const double w = size.width > 0 ? double(size.width) : 1;
    const double h = double(std::max<qint64>(size.height, 1));
    p.center = point(r.x + r.width / 2, r.y + r.height / 2, size);
    p.rect = r;
    // An area keeps the canvas's scale: 960 of 1920 pixels on a 4 m canvas is 2 m.
    p.width = width * r.width / w;
    p.height = metresHigh(*this, size) * r.height / h;
    return p;
}

std::optional<ScreenPixel> ScreenPlacement::pixel(const Vec3& at, double within, const ScreenSize& size) const {
    const double high = metresHigh(*this, size);
    if (!(size.width > 0 && width > 0 && high > 0)) return std::nullopt;
    const Vec3 d = at - center;
    const double sy = std::sin(yaw * toRadians), cy = std::cos(yaw * toRadians);
    const double distance = sy * d.x + cy * d.z;
    if (!(std::abs(distance) <= within)) return std::nullopt;
    double u = 0.5 + (cy * d.x - sy * d.z) / width;
    double v = 0.5 - d.y / high;
    if (!onRectShare(u) || !onRectShare(v)) return std::nullopt;
    return ScreenPixel{u * double(size.width), v * double(size.height), distance};
}

ScreenAreaPlacement ScreenAreaPlacement::movedWithCanvas(const ScreenPlacement& from, const ScreenPlacement& to) const {
    const double delta = to.yaw - from.yaw;
    // The area turns with the canvas as one rigid piece about the vertical through its centre:
    // when the yaw grows by 90, an area 1 m to the +x side ends 1 m to the −z side. Its size,
    // pitch and roll stay as they were.
    const Vec3 r = center - from.center;
    const double c = std::cos(delta * toRadians), s = std::sin(delta * toRadians);
    ScreenAreaPlacement moved = *this;
    moved.center = {to.center.x + c * r.x + s * r.z, to.center.y + r.y, to.center.z + c * r.z - s * r.x};
    // An unturned move leaves the yaw exactly as stored, even beyond a whole turn.
    if (delta != 0) moved.yaw = std::fmod(yaw + delta, 360.0);
    return moved;
}

std::optional<ScreenPlane> ScreenCanvas::plane(const ScreenArea& a) const {
    if (a.placement) {
        const ScreenRotation turn = ScreenPlane::rotation(a.placement->yaw, a.placement->pitch, a.placement->roll);
        return ScreenPlane{a.rect, a.placement->center, turn.across, turn.up, a.placement->width, a.placement->height};
    }
    if (placement) return placement->areaPlane(a.rect, size);
    return std::nullopt;
}

bool ScreenCanvas::hasPlacedAreas() const {
    for (const ScreenArea& a : areas)
        if (a.placement) return true;
    return false;
}

std::vector<ScreenCanvas::AreaPlane> ScreenCanvas::planes() const {
    std::vector<AreaPlane> out;
    // One area placed on its own splits the canvas: each area is then an entry, and one with
    // neither its own placement nor a placed canvas is left out. The entries point into `areas`,
    // so they must not outlive it or a change to it.
    if (hasPlacedAreas()) {
        for (const ScreenArea& a : areas) {
            if (!(a.rect.width > 0 && a.rect.height > 0)) continue;
            if (std::optional<ScreenPlane> p = plane(a)) out.push_back({&a, *p});
        }
    } else if (placement) {
        out.push_back({nullptr, placement->plane(size)});
    }
    return out;
}

ScreenAreaPlacement ScreenCanvas::ownPlacement(const ScreenArea& a, const Stage& stage) const {
    if (a.placement) return *a.placement;
    ScreenAreaPlacement p;
    if (placement) {
        const ScreenPlane on = placement->areaPlane(a.rect, size);
        p.center = on.center;
        p.width = on.width;
        p.height = on.height;
        p.yaw = placement->yaw;
        return p;
    }
    // Nothing to start from: 2 m wide in the area's proportions, lower edge at height 0.6. For
    // 1920 × 1080 that is 1.125 m high with its centre at 1.1625.
    p.width = 2;
    p.height = a.rect.width > 0 ? 2 * a.rect.height / a.rect.width : 2;
    p.center = {0, 0.6 + p.height / 2, 0.15 - stage.depth / 2};
    return p;
}

// Answers whether planes() would give an entry for some canvas, without building the lists, so the
// conditions in the two have to stay in step.
bool ScreenLayout::anyInRoom(const std::vector<ScreenCanvas>& canvases) {
    for (const ScreenCanvas& c : canvases) {
        if (c.hasPlacedAreas()) {
            for (const ScreenArea& a : c.areas)
                if (a.rect.width > 0 && a.rect.height > 0 && c.plane(a)) return true;
        } else if (c.placement) {
            return true;
        }
    }
    return false;
}

}  // namespace lumora
