#pragma once

#include <optional>
#include <set>

#include <QPointF>

#include "ui/stage/view/StageCamera.h"

namespace lumora {

class SettingsStore;

// The operator's cameras of the three views and how the mouse, the wheel and the walking keys move
// them. None means the mode's standard view.
struct StageCameras {
    std::optional<View3D> view3D;
    std::optional<ViewAdjust> front;
    std::optional<ViewAdjust> top;
    bool operator==(const StageCameras&) const = default;

    enum class Walk { forward, left, back, right, down, up };

    // The stored cameras, each clamped into its range; a value with a number that is not finite is
    // refused (the view falls back to its standard framing).
    static StageCameras load(const SettingsStore& settings);
    // Writes all three keys; an absent camera removes its key.
    void save(SettingsStore& settings) const;

    ViewAdjust currentAdjust(StageCamera::Mode mode) const;
    View3D walker(const Stage& stage) const { return view3D ? *view3D : View3D::standard(stage); }

    // A wheel step: Δ × 0.01 precise, × 0.08 a wheel; Alt in perspective steps the walker in or out.
    void scrolled(const StageCamera& camera, double delta, bool precise, bool alt, std::optional<QPointF> at);
    // Zoom by a factor, about the pointer in the top view when one is given.
    void zoom(const StageCamera& camera, double factor, std::optional<QPointF> at);
    void setWalkerZoom(const Stage& stage, double zoom);
    // The zoom a pinch starts from: the lens in perspective, else the adjustment's.
    double zoomInForce(StageCamera::Mode mode, const Stage& stage) const;
    // A pinch: the zoom at its start times its whole magnification so far, so it never compounds.
    void pinched(StageCamera::Mode mode, const Stage& stage, double startZoom, double magnification);
    // Right-button drag: look around in perspective (inverted on request), else pan.
    void rightDragged(const StageCamera& camera, QPointF delta, bool lookInverted);
    // Middle-button drag: the stage follows the pointer.
    void pan(const StageCamera& camera, QPointF delta);
    // An orbit from the walker at the press by the whole travel since.
    void orbit(const View3D& start, QPointF travel, bool lookInverted);
    // One step of the walking keys, dt seconds; `rightHeld` makes left and right step aside.
    void walkStep(const StageCamera& camera, double dt, const std::set<Walk>& held, bool fast, bool rightHeld);
    void reset(StageCamera::Mode mode);
    bool isStandard(StageCamera::Mode mode) const;
};

// The floor under the walker's target: the deck or the house floor.
double floorUnder(const Stage& stage, const Vec3& target);

// View3D clamped into its ranges, or none when a number is not finite.
std::optional<View3D> checkedView3D(std::optional<View3D> v);
std::optional<ViewAdjust> checkedAdjust(std::optional<ViewAdjust> a);

}  // namespace lumora
