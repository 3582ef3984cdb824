/*
 * Turns wheel, pinch, drag and walking-key input into new cameras for the perspective, front and
 * top views, and keeps them in the settings as JSON. A move starts from the camera in force,
 * stored or standard, changes a copy and stores that, so the first move is what makes a view
 * non-standard; reset empties it again. Perspective moves a View3D round its target, while front
 * and top share a ViewAdjust of offset and zoom.
 */
#include "ui/stage/view/CameraMoves.h"

#include <algorithm>
#include <cmath>

#include <QJsonDocument>
#include <QJsonObject>

#include "model/geometry/StageGeometry.h"
#include "model/show/SettingsStore.h"

namespace lumora {

namespace {

constexpr const char* kWalkerKey = "camera3D.walker";
constexpr const char* kFrontKey = "cameraFront";
constexpr const char* kTopKey = "cameraTop";

// A missing key, text that does not parse and JSON that is not an object all give the same null
// value.
QJsonValue storedCamera(const SettingsStore& settings, const char* key) {
    const QVariant v = settings.value(QLatin1String(key));
    if (!v.isValid()) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(v.toByteArray());
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
}

void storeCamera(SettingsStore& settings, const char* key, const std::optional<QJsonValue>& value) {
    if (!value) settings.remove(QLatin1String(key));
    else settings.setValue(QLatin1String(key), QJsonDocument(value->toObject()).toJson(QJsonDocument::Compact));
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double adjustZoom(double z) { return std::clamp(z, 0.25, 8.0); }

}  // namespace

std::optional<View3D> checkedView3D(std::optional<View3D> v) {
    if (!v) return v;
    // This has to come before the clamps, because std::clamp lets NaN through.
    if (!finite(v->target) || !std::isfinite(v->turn) || !std::isfinite(v->height) || !std::isfinite(v->distance) ||
        !std::isfinite(v->zoom))
        return std::nullopt;
    // Height is an angle in degrees; short of ±90 the line of sight keeps a horizontal part for
    // turn to act on. The moves below repeat these three ranges, so change them together.
    v->height = std::clamp(v->height, -80.0, 80.0);
    v->distance = std::clamp(v->distance, 1.5, 12.0);
    v->zoom = std::clamp(v->zoom, 0.4, 5.0);
    return v;
}

std::optional<ViewAdjust> checkedAdjust(std::optional<ViewAdjust> a) {
    if (!a) return a;
    if (!finite(a->offset) || !std::isfinite(a->zoom)) return std::nullopt;
    a->zoom = adjustZoom(a->zoom);
    return a;
}

StageCameras StageCameras::load(const SettingsStore& settings) {
    StageCameras c;
    c.view3D = checkedView3D(view3DFromJson(storedCamera(settings, kWalkerKey)));
    c.front = checkedAdjust(viewAdjustFromJson(storedCamera(settings, kFrontKey)));
    c.top = checkedAdjust(viewAdjustFromJson(storedCamera(settings, kTopKey)));
    return c;
}

void StageCameras::save(SettingsStore& settings) const {
    storeCamera(settings, kWalkerKey, view3D ? std::optional(toJson(*view3D)) : std::nullopt);
    storeCamera(settings, kFrontKey, front ? std::optional(toJson(*front)) : std::nullopt);
    storeCamera(settings, kTopKey, top ? std::optional(toJson(*top)) : std::nullopt);
}

ViewAdjust StageCameras::currentAdjust(StageCamera::Mode mode) const {
    if (mode == StageCamera::Mode::front && front) return *front;
    if (mode == StageCamera::Mode::top && top) return *top;
    return {};
}

double floorUnder(const Stage& stage, const Vec3& target) {
    // The deck's surface is height 0; outside its outline the floor height is looked up from z.
    return polygonContains(deckOutline(stage), target.x, target.z) ? 0 : floorHeight(stage, target.z);
}

void StageCameras::scrolled(const StageCamera& camera, double delta, bool precise, bool alt, std::optional<QPointF> at) {
    // The step goes through exp, so equal steps up and down cancel out until a limit is met. A
    // wheel delta of 1 gives s = 0.08: zoom × 1.083, or with Alt a distance of 6 becomes 5.54.
    const double s = delta * (precise ? 0.01 : 0.08);
    if (camera.mode() == StageCamera::Mode::perspective && alt) {
        View3D w = walker(camera.stage());
        w.distance = std::clamp(w.distance * std::exp(-s), 1.5, 12.0);
        view3D = w;
        return;
    }
    zoom(camera, std::exp(s), at);
}

void StageCameras::zoom(const StageCamera& camera, double factor, std::optional<QPointF> at) {
    const StageCamera::Mode mode = camera.mode();
    if (mode == StageCamera::Mode::perspective) {
        setWalkerZoom(camera.stage(), walker(camera.stage()).zoom * factor);
        return;
    }
    ViewAdjust a = currentAdjust(mode);
    const double z = adjustZoom(a.zoom * factor);
    if (mode == StageCamera::Mode::top && at && a.zoom > 0) {
        const QSizeF size = camera.size();
        const Vec3 g1 = camera.viewRay(*at).origin;
        const Vec3 g0 = camera.viewRay(QPointF(size.width() / 2, size.height() / 2)).origin;
        // Keeps the ground under the pointer in place. With the pointer 4 right of the centre and
        // zoom going from 1 to 2, the offset moves 4 × (1 − 1/2) = 2, and the 2 left over fill the
        // same screen distance. It needs the old a.zoom, and z already clamped, so that nothing
        // shifts once the limit is reached.
        a.offset.x += (g1.x - g0.x) * (1 - a.zoom / z);
        a.offset.z += (g1.z - g0.z) * (1 - a.zoom / z);
    }
    a.zoom = z;
    (mode == StageCamera::Mode::front ? front : top) = a;
}

void StageCameras::setWalkerZoom(const Stage& stage, double z) {
    View3D w = walker(stage);
    w.zoom = std::clamp(z, 0.4, 5.0);
    view3D = w;
}

double StageCameras::zoomInForce(StageCamera::Mode mode, const Stage& stage) const {
    return mode == StageCamera::Mode::perspective ? walker(stage).zoom : currentAdjust(mode).zoom;
}

void StageCameras::pinched(StageCamera::Mode mode, const Stage& stage, double startZoom, double magnification) {
    // A number that is not finite leaves the camera as it was, since the clamp would store a NaN.
    if (!std::isfinite(magnification) || !std::isfinite(startZoom)) return;
    if (mode == StageCamera::Mode::perspective) {
        setWalkerZoom(stage, startZoom * magnification);
        return;
    }
    ViewAdjust a = currentAdjust(mode);
    a.zoom = adjustZoom(startZoom * magnification);
    (mode == StageCamera::Mode::front ? front : top) = a;
}

void StageCameras::rightDragged(const StageCamera& camera, QPointF delta, bool lookInverted) {
    if (camera.mode() != StageCamera::Mode::perspective) {
        pan(camera, delta);
        return;
    }
    View3D w = walker(camera.stage());
    // A quarter of a degree per point, so 100 points turn 25°. Turn is not wrapped, and
    // lookInverted affects only the vertical part.
    w.turn -= 0.25 * delta.x();
    w.height = std::clamp(w.height + (lookInverted ? -0.25 : 0.25) * delta.y(), -80.0, 80.0);
    view3D = w;
}

void StageCameras::pan(const StageCamera& camera, QPointF delta) {
    const StageCamera::Mode mode = camera.mode();
    if (mode == StageCamera::Mode::perspective) {
        View3D w = walker(camera.stage());
        // The drag covers more ground from further away and less when zoomed in: at distance 6 and
        // zoom 1, 75 points move the target by 1. The floor of 0.5 caps the speed at wide zooms.
        const double k = (w.distance + 6) / 900 / std::max(w.zoom, 0.5);
        // The target goes against the pointer sideways; since screen y grows downwards, a drag
        // down raises it, and the stage sinks with the pointer.
        w.moveTarget(w.sideways() * (-delta.x() * k) + Vec3{0, delta.y() * k, 0}, floorUnder(camera.stage(), w.target));
        view3D = w;
        return;
    }
    ViewAdjust a = currentAdjust(mode);
    const double k = camera.metresPerPoint();
    // Screen axes of the top view: right is +x and up is −z, towards upstage. The front view takes
    // them from the camera instead.
    Vec3 r{1, 0, 0}, u{0, 0, -1};
    if (mode == StageCamera::Mode::front) {
        const CameraBasis b = camera.basis();
        r = b.right;
        u = b.up;
    }
    a.offset = a.offset - r * (delta.x() * k) + u * (delta.y() * k);
    (mode == StageCamera::Mode::front ? front : top) = a;
}

void StageCameras::orbit(const View3D& start, QPointF travel, bool lookInverted) {
    // Worked out from the camera at the press, not the current one, so the whole travel can be
    // passed again on each event without adding up.
    View3D w = start;
    w.turn = start.turn - 0.3 * travel.x();
    const double u = 0.25 * travel.y();
    w.height = std::clamp(lookInverted ? start.height - u : start.height + u, -80.0, 80.0);
    view3D = w;
}

void StageCameras::walkStep(const StageCamera& camera, double dt, const std::set<Walk>& held, bool fast, bool rightHeld) {
    const auto has = [&](Walk w) { return held.count(w) ? 1.0 : 0.0; };
    const double fwd = has(Walk::forward) - has(Walk::back);
    const double side = has(Walk::right) - has(Walk::left);
    const double vert = has(Walk::up) - has(Walk::down);
    // Opposite keys cancel. Returning here keeps an idle step from storing a standard camera as a
    // moved one; it also means the front view's length below cannot be zero.
    if (fwd == 0 && side == 0 && vert == 0) return;
    const double speed = (fast ? 9 : 3) * dt;
    const StageCamera::Mode mode = camera.mode();
    if (mode == StageCamera::Mode::perspective) {
        View3D w = walker(camera.stage());
        double aside = side;
        // Without the right button the side keys turn the view, 90° a second or 150 when fast, and
        // do not step aside.
        if (side != 0 && !rightHeld) {
            w.turn -= side * dt * (fast ? 150 : 90);
            aside = 0;
        }
        const double th = w.turn * M_PI / 180, ph = std::clamp(w.height, -80.0, 80.0) * M_PI / 180;
        // Forward runs along the line of sight, so height tilts the path: at turn 0 and height 0
        // it is (0, 0, −1), straight upstage.
        const Vec3 move = w.sideways() * aside + Vec3{0, vert, 0} -
                          Vec3{std::sin(th) * std::cos(ph), std::sin(ph), std::cos(th) * std::cos(ph)} * fwd;
        // Turning alone leaves no movement, and dividing by its length would give NaN. Scaling to
        // unit length makes diagonals no faster than straight steps.
        if (move.length() > 0)
            w.moveTarget(move / move.length() * speed, floorUnder(camera.stage(), w.target));
        view3D = w;
        return;
    }
    ViewAdjust a = currentAdjust(mode);
    if (mode == StageCamera::Mode::front) {
        const double l = std::sqrt(side * side + vert * vert + fwd * fwd);
        a.offset += Vec3{side, vert, -fwd} / l * speed;
        front = a;
        return;
    }
    if (side != 0 || fwd != 0) {
        const double l = std::hypot(side, fwd);
        // Dividing by the zoom keeps the speed on screen steady: at zoom 2 a step covers half the
        // ground.
        const double w = speed / std::max(a.zoom, 0.25);
        a.offset.x += side / l * w;
        a.offset.z += -fwd / l * w;
    }
    // Up zooms out, as if the camera rose: one second takes zoom 1 to about 0.30.
    if (vert != 0) a.zoom = adjustZoom(a.zoom * std::exp(-vert * dt * (fast ? 2.4 : 1.2)));
    top = a;
}

void StageCameras::reset(StageCamera::Mode mode) {
    switch (mode) {
    case StageCamera::Mode::perspective: view3D.reset(); break;
    case StageCamera::Mode::front: front.reset(); break;
    case StageCamera::Mode::top: top.reset(); break;
    }
}

// Tests whether a camera is stored, not its numbers, so a view moved back by hand to the standard
// framing still counts as changed.
bool StageCameras::isStandard(StageCamera::Mode mode) const {
    switch (mode) {
    case StageCamera::Mode::perspective: return !view3D;
    case StageCamera::Mode::front: return !front;
    case StageCamera::Mode::top: return !top;
    }
    return true;
}

}  // namespace lumora
